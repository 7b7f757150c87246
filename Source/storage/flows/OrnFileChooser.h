#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The operating system's file chooser as the program flows use it. An implementation holds at
    most one open chooser: opening another one replaces (and dismisses) the previous one, whose
    completion is then never called. */
class OrnFileChooser
{
public:
    struct Request
    {
        juce::String title;
        juce::File initialFile;     ///< none: the start folder of the patterns' kind of file
        juce::String patterns;      ///< "*.ork8kprog", several separated by ';'
        bool forSaving = false;     ///< a save dialog; otherwise an open dialog for files
    };

    /** Receives the chosen file, or a default-constructed File when the user cancelled. */
    using Completion = std::function<void (const juce::File& chosen)>;

    virtual ~OrnFileChooser() = default;

    /** Opens the chooser asynchronously; the completion runs later on the message thread. */
    virtual void browse (const Request& request, Completion completion) = 0;

    /** Where a dialog for these patterns starts when its request names no file: the folder of
        the last file chosen of that kind, else the user's documents folder. */
    virtual juce::File getStartFolder (const juce::String& patterns) const = 0;
};
