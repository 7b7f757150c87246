#include "OrnJuceFileChooser.h"

OrnJuceFileChooser::OrnJuceFileChooser (Launcher l, OrnChooserFolders& f)
    : launcher (std::move (l)), folders (f)
{
}

juce::File OrnJuceFileChooser::getStartFolder (const juce::String& patterns) const
{
    return folders.getStartFolder (patterns);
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
    // Without a start the framework's dialogs open in the process's working folder, wherever
    // the program was started from.
    const auto start = request.initialFile != juce::File() ? request.initialFile : folders.getStartFolder (request.patterns);
    chooser = std::make_unique<juce::FileChooser> (TRANS (request.title), start, request.patterns);

    auto finished = [completion = std::move (completion), patterns = request.patterns, &kept = folders] (const juce::FileChooser& c)
    {
        const auto chosen = c.getResult();
        kept.remember (patterns, chosen);

        if (completion)
            completion (chosen);
    };

    if (launcher)
        launcher (*chooser, flagsFor (request), std::move (finished));
    else
        chooser->launchAsync (flagsFor (request), std::move (finished));
}
