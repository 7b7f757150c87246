#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The product look-and-feel. Its sans-serif face is the embedded Alata font when the program
    carries it; otherwise the framework's default face stays. */
class OrnLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrnLookAndFeel();
    ~OrnLookAndFeel() override;

    /** Whether the embedded font became the default sans-serif face. */
    bool usesEmbeddedFont() const noexcept { return embeddedFace != nullptr; }

private:
    juce::Typeface::Ptr embeddedFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnLookAndFeel)
};
