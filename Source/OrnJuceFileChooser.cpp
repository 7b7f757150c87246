#include "OrnJuceFileChooser.h"

void OrnJuceFileChooser::browse (const Request& request, Completion completion)
{
    chooser = std::make_unique<juce::FileChooser> (TRANS (request.title), request.initialFile, request.patterns);

    const int flags = (request.forSaving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                      | juce::FileBrowserComponent::canSelectFiles;

    chooser->launchAsync (flags, [completion = std::move (completion)] (const juce::FileChooser& c)
    {
        if (completion)
            completion (c.getResult());
    });
}
