#include "OrnJuceFileChooser.h"

OrnJuceFileChooser::OrnJuceFileChooser (Launcher l)
    : launcher (std::move (l))
{
}

int OrnJuceFileChooser::flagsFor (const Request& request) noexcept
{
    // Every save here puts a whole file in the user's place: one that is there already is
    // replaced only once the user has said so.
    return request.forSaving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting
                             : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
}

void OrnJuceFileChooser::browse (const Request& request, Completion completion)
{
    chooser = std::make_unique<juce::FileChooser> (TRANS (request.title), request.initialFile, request.patterns);

    auto finished = [completion = std::move (completion)] (const juce::FileChooser& c)
    {
        if (completion)
            completion (c.getResult());
    };

    if (launcher)
        launcher (*chooser, flagsFor (request), std::move (finished));
    else
        chooser->launchAsync (flagsFor (request), std::move (finished));
}
