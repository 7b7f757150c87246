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
        juce::File initialFile;     ///< none: the dialog's own default location
        juce::String patterns;      ///< "*.ork8kprog", several separated by ';'
        bool forSaving = false;     ///< a save dialog; otherwise an open dialog for files
    };

    /** Receives the chosen file, or a default-constructed File when the user cancelled. */
    using Completion = std::function<void (const juce::File& chosen)>;

    virtual ~OrnFileChooser() = default;

    /** Opens the chooser asynchronously; the completion runs later on the message thread. */
    virtual void browse (const Request& request, Completion completion) = 0;
};
