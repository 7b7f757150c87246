#pragma once

#include "OrnCore.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A steady trace of one of the voice's signals: the latest samples of a scope tap, a whole
    number of periods starting at a rising zero crossing, and the tone's frequency in a label.
    The period search (average magnitude difference) runs in paint, about 30 times a second. */
class OrnScopeComponent final : public juce::Component,
                                private juce::Timer,
                                private juce::Slider::Listener,
                                private juce::Button::Listener
{
public:
    using Source = OrnCore::ScopeTap;

    struct PeriodSearch
    {
        int start = 0, period = 0, length = 0;
        bool found = false;
    };

    OrnScopeComponent();
    ~OrnScopeComponent() override;

    /** The tap to show; the voice writes a tap's ring only while some display shows it. */
    void setSource (const Source* newSource) noexcept;
    const Source* getSource() const noexcept { return source; }
    void setPeriodsShown (float periods) noexcept { periodsShown = periods; }

    /** The display gain, limited to 0.5..4 and snapped to steps of 0.1. */
    void setDisplayValue (float gain);
    float getDisplayGain() const noexcept { return displayGain; }

    int getLastPeriod() const noexcept { return lastPeriod; }
    float getFrequency() const noexcept { return frequency; }
    const juce::Label& getFrequencyLabel() const noexcept { return frequencyLabel; }

    /** The frequency as the label writes it: "%4.1fHz" below 1 kHz, else "%4.1fkHz". */
    static juce::String frequencyText (float hz);

    static float averageMagnitudeDifference (const float* x, int n, int lag) noexcept;
    static PeriodSearch findPeriod (const float* x, int n, int previous, float periods, double rate) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One step of the label's timer, as the 33 ms tick runs it. */
    void timerCallback() override;

    static constexpr int arrayCapacity = 4096;
    static constexpr int samplesPerPaint = 2048;

private:
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    const Source* source = nullptr;
    double sampleRate = 44100.0;
    float displayGain = 1.0f;
    float periodsShown = 2.0f;
    juce::HeapBlock<float> samples, detectionSamples;
    int lastPeriod = 0;
    float frequency = 0.0f;

    juce::Slider gainSlider;
    juce::TextButton zoomButton { "+" };
    juce::Label frequencyLabel;
    juce::Rectangle<int> boundsBeforeZoom;
    bool zoomed = false;

    /** What the trace was last drawn from: while none of it changes, a repaint would draw
        the same picture, and an idle scope costs the message thread nothing. */
    struct Shown
    {
        const Source* source = nullptr;
        const Source* link = nullptr;
        int writeIndex = -1, filled = -1, linkWriteIndex = -1;
        float periods = 0.0f;

        bool operator== (const Shown& other) const noexcept
        {
            return source == other.source && link == other.link && writeIndex == other.writeIndex && filled == other.filled
                && linkWriteIndex == other.linkWriteIndex && juce::exactlyEqual (periods, other.periods);
        }
    };

    Shown currentInputs() const noexcept;
    Shown shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnScopeComponent)
};
