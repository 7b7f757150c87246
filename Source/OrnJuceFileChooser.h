#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "storage/OrnFileChooser.h"

/** The operating system's file dialog through the framework's file chooser. It keeps the one
    open chooser; opening another destroys the previous one. */
class OrnJuceFileChooser : public OrnFileChooser
{
public:
    void browse (const Request& request, Completion completion) override;

private:
    std::unique_ptr<juce::FileChooser> chooser;
};
