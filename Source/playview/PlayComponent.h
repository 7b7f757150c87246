#pragma once

#include "playview/FilmstripKnobLookAndFeel.h"
#include "playview/PlayPanel.h"
#include "RackLayout.h"
#include "screens/OrnOverlaySlot.h"

#include <array>

class ORNAudioProcessor;
class ORNSettingsComponent;
class OrnProgramListLarge;

/** The desktop play view: the instrument panel over a rack of the five effect units, whose
    fifteen knobs follow the effect parameters. A fixed 1024 x 768 design that the editor scales
    as a whole. A click on the panel's display opens the desktop program list over the whole
    view, its settings button the desktop settings page. */
class PlayComponent final : public juce::Component
{
public:
    class Runtime;

    /** Builds the rack and its knobs; nothing here needs a processor. */
    PlayComponent();
    ~PlayComponent() override;

    /** Binds the knobs to the processor's parameters and places the panel above the rack (a
        null panel leaves its area empty), whose display and settings button then open the
        program list and the settings page. Called once, right after construction. */
    void attachProcessor (ORNAudioProcessor& processor, std::unique_ptr<PlayPanel> panel);

    /** Open the page over the whole view, or bring the open one to the front with the keyboard
        focus. Its own close button ends it. Nothing before attachProcessor. */
    void openProgramList();
    void openSettings();

    OrnProgramListLarge* getProgramList() const noexcept { return programList.get(); }
    ORNSettingsComponent* getSettings() const noexcept { return settings.get(); }

    PlayPanel* getPanel() const noexcept { return panel.get(); }
    Runtime* getRuntime() const noexcept { return runtime.get(); }

    /** Knob i in the order of the rack's layout table. */
    juce::Slider& getKnob (int i) noexcept { return knobs[(size_t) i].slider; }
    FilmstripKnobLookAndFeel& getKnobLookAndFeel (int i) noexcept { return knobs[(size_t) i].look; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct Knob
    {
        FilmstripKnobLookAndFeel look;   // outlives the slider that draws with it
        juce::Slider slider;

        ~Knob() { slider.setLookAndFeel (nullptr); }
    };

    // Declared first so that the pages go last, after everything they were opened over.
    OrnOverlaySlot<ORNSettingsComponent> settings;
    OrnOverlaySlot<OrnProgramListLarge> programList;

    ORNAudioProcessor* processor = nullptr;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<PlayPanel> panel;
    std::array<Knob, ork::playview::RackLayout::numKnobs> knobs;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayComponent)
};
