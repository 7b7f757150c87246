#pragma once

#include "OrnSettingsComponentBase.h"
#include "OrnSettingsControlRow.h"

#include <vector>

/** A settings page laid out from its table: it owns the children, forwards every control event to
    the base's handlers and fills the page colour. The layout is fixed; resizing moves nothing. */
class OrnSettingsPage : public OrnSettingsComponentBase,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener,
                        public juce::Slider::Listener
{
public:
    static constexpr juce::uint32 fillColour = 0xff323e44;

    /** followsEngine: the page registers with the engine so that setting changes reach it. */
    OrnSettingsPage (ORNAudioProcessor& processor, const std::vector<OrnSettingsControlRow>& table,
                     bool followsEngine, int width = 320, int height = 320);
    ~OrnSettingsPage() override;

    void buttonClicked (juce::Button* b) override { handleButtonClick (b); }
    void comboBoxChanged (juce::ComboBox* c) override { handleComboBoxChange (c); }
    void sliderValueChanged (juce::Slider* s) override { handleSliderChange (s); }

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** Child i in table order. */
    juce::Component* getControl (int i) const { return i >= 0 && i < (int) controls.size() ? controls[(size_t) i].get() : nullptr; }

private:
    void build (const std::vector<OrnSettingsControlRow>& table);
    std::unique_ptr<juce::Component> create (const OrnSettingsControlRow& row);

    std::vector<std::unique_ptr<juce::Component>> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnSettingsPage)
};
