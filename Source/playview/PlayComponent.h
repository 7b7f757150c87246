#pragma once

#include "playview/FilmstripKnobLookAndFeel.h"
#include "playview/PlayPanel.h"
#include "playview/RackLayout.h"

#include <array>

class ORNAudioProcessor;

/** The desktop play view: the instrument panel over a rack of the five effect units, whose
    fifteen knobs follow the effect parameters. A fixed 1024 x 768 design that the editor scales
    as a whole. */
class PlayComponent final : public juce::Component
{
public:
    class Runtime;

    /** Builds the rack and its knobs; nothing here needs a processor. */
    PlayComponent();
    ~PlayComponent() override;

    /** Binds the knobs to the processor's parameters and places the panel above the rack (a
        null panel leaves its area empty). Called once, right after construction. */
    void attachProcessor (ORNAudioProcessor& processor, std::unique_ptr<PlayPanel> panel);

    PlayPanel* getPanel() const noexcept { return panel.get(); }

    /** Knob i in the order of the rack's layout table. */
    juce::Slider& getKnob (int i) noexcept { return knobs[(size_t) i].slider; }
    FilmstripKnobLookAndFeel& getKnobLookAndFeel (int i) noexcept { return knobs[(size_t) i].look; }

    void paint (juce::Graphics&) override;

private:
    struct Knob
    {
        FilmstripKnobLookAndFeel look;   // outlives the slider that draws with it
        juce::Slider slider;

        ~Knob() { slider.setLookAndFeel (nullptr); }
    };

    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<PlayPanel> panel;
    std::array<Knob, ork::playview::RackLayout::numKnobs> knobs;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayComponent)
};
