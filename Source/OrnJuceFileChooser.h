#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "OrnChooserFolders.h"
#include "OrnFileChooser.h"

/** The operating system's file dialog through the framework's file chooser. It keeps the one
    open chooser; opening another destroys the previous one. A save dialog asks before it
    replaces a file that exists. */
class OrnJuceFileChooser : public OrnFileChooser
{
public:
    /** Shows a framework chooser with the dialog flags; the completion gets the chooser back. */
    using Launcher = std::function<void (juce::FileChooser& chooser, int flags,
                                         std::function<void (const juce::FileChooser&)> completion)>;

    /** Without a launcher the chooser's own asynchronous dialog opens. The dialogs start in
        the folders' start folder of their kind and leave a chosen file's folder there. */
    explicit OrnJuceFileChooser (Launcher launcher = {}, OrnChooserFolders& folders = OrnChooserFolders::forProcess());

    void browse (const Request& request, Completion completion) override;
    juce::File getStartFolder (const juce::String& patterns) const override;

    /** The framework's dialog flags for a request. */
    static int flagsFor (const Request& request) noexcept;

private:
    Launcher launcher;
    OrnChooserFolders& folders;
    std::unique_ptr<juce::FileChooser> chooser;
};
