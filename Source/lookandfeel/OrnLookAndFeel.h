#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The product's look: the framework's dark scheme in the embedded Alata face, wider scroll
    bars, larger button and menu fonts, tabs that share their bar, and rotary knobs drawn from
    pre-rendered filmstrips chosen by the knob's thumb colour. The processor makes one the
    default look-and-feel; the variants below replace single drawing operations for the
    controls that screens give them to. */
class OrnLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrnLookAndFeel();
    ~OrnLookAndFeel() override;

    /** Whether the embedded font became the default sans-serif face. */
    bool usesEmbeddedFont() const noexcept { return embeddedFace != nullptr; }

    static constexpr juce::uint32 redKnobColour = 0xffff0000;
    static constexpr juce::uint32 cyanKnobColour = 0xff00ffff;

    /** The strip resource a knob with this thumb colour is drawn from. */
    static const char* knobStripFor (juce::Colour thumbColour) noexcept;
    /** The filmstrip frame for the slider's value: frame k at k % of the travel, rounded up,
        so any value above the minimum shows at least frame 1. */
    static int knobFrameIndex (const juce::Slider&, int numFrames) noexcept;

    int getDefaultScrollbarWidth() override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int width, int height) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

protected:
    /** An embedded image, decoded once per process through the image cache; invalid when the
        program carries no such resource. */
    virtual juce::Image getArtwork (const char* resourceName) const;

private:
    juce::Typeface::Ptr embeddedFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnLookAndFeel)
};
