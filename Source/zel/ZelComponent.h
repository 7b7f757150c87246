#pragma once

#include "bxjuce/widgets/BxCharacterLcd.h"
#include "bxjuce/widgets/BxLed.h"
#include "zel/ZelKeyFocus.h"
#include "zel/ZelPanelImageButton.h"
#include "ZelPanelLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class ORNAudioProcessor;

/** The on-screen ZEL4400 front panel at its design size of 1024 x 384: the panel picture with
    seven knobs, the VALUE slider, the display contrast knob, 25 panel buttons, the character
    display, four LEDs, a settings button, a power switch and an invisible button over the
    logo, all placed from ZelPanelLayout, the table the picture is painted from. It also turns
    the computer keyboard into panel buttons, holding the keyboard focus while it shows.

    The component makes its own Runtime, which brings it to life against the processor; the
    owner scales it and sets the callbacks. Without a display or settings callback those clicks
    open the runtime's own program list and settings pages over the panel. Message thread only. */
class ZelComponent : public juce::Component,
                     public juce::Slider::Listener,
                     public juce::Button::Listener
{
public:
    class Runtime;

    /** Draws a rotary slider as one frame of a vertical filmstrip of square frames. */
    class FilmstripSliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        FilmstripSliderLookAndFeel (juce::Image strip, int frameCount);
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float startAngle, float endAngle, juce::Slider&) override;

    private:
        juce::Image strip;
        int frames;
    };

    /** Draws the VALUE slider as its thumb picture alone: the track is printed on the panel. */
    class ValueSliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit ValueSliderLookAndFeel (juce::Image thumb);
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override { return 20; }

    private:
        juce::Image thumb;
    };

    /** Builds the panel and brings it to life against the processor. */
    explicit ZelComponent (ORNAudioProcessor&);
    ~ZelComponent() override;

    /** Starts the panel afresh from the processor's panel record, replacing its runtime. */
    void attachRuntime();
    Runtime* getRuntime() const noexcept { return runtime.get(); }

    std::function<void()> onLogoClick, onSettingsClick, onDisplayClick;

    /** A line on the display for a moved knob, the value at the right end; while sticky it stays
        until replaced, else for one second. */
    void showHint (const juce::String& label, const juce::String& value, bool sticky);

    //==============================================================================
    static constexpr int numKnobs = ork::zel::ZelPanelLayout::numKnobs;
    static constexpr int numButtons = ork::zel::ZelPanelLayout::numButtons;

    /** The framework's key code of each panel button (by the model's button index), 0 for none. */
    static int keyCodeFor (int panelButton) noexcept;

    juce::Slider& getKnob (int i) noexcept { return *knobs[(size_t) i]; }
    /** By the model's button index. */
    ZelPanelImageButton& getPanelButton (int panelButton) noexcept { return *buttonsByIndex[(size_t) panelButton]; }
    juce::Slider& getValueSlider() noexcept { return valueSlider; }
    juce::Slider& getContrastKnob() noexcept { return contrastKnob; }
    bxjuce::BxCharacterLcd& getDisplay() noexcept { return display; }
    bxjuce::BxLed& getLed (int i) noexcept { return *leds[(size_t) i]; }
    juce::ImageButton& getLogoButton() noexcept { return logoButton; }
    juce::ImageButton& getSettingsButton() noexcept { return settingsButton; }

    /** The display's text as its cells hold it (display codes as characters). */
    juce::String getDisplayText() const;

    void paint (juce::Graphics&) override;
    void resized() override {}
    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

private:
    ORNAudioProcessor& processor;

    std::unique_ptr<ValueSliderLookAndFeel> valueSliderLookAndFeel;
    std::unique_ptr<Runtime> runtime;

    std::array<std::unique_ptr<juce::Slider>, numKnobs> knobs;
    std::array<std::unique_ptr<FilmstripSliderLookAndFeel>, numKnobs> knobLookAndFeels;

    std::array<std::unique_ptr<ZelPanelImageButton>, numButtons> buttons;  // creation order
    std::array<ZelPanelImageButton*, numButtons> buttonsByIndex {};

    juce::Slider valueSlider, contrastKnob;
    std::unique_ptr<FilmstripSliderLookAndFeel> contrastLookAndFeel;

    juce::ImageButton logoButton;
    bxjuce::BxCharacterLcd display;
    std::array<std::unique_ptr<bxjuce::BxLed>, ork::zel::ZelPanelLayout::numLeds> leds;
    juce::ImageButton settingsButton, powerSwitch;
    juce::Image panelImage;

    // Last: it takes the focus for a panel that is complete.
    ZelKeyFocus keyFocus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelComponent)
};
