#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bxjuce
{
/** An LED or a bar meter drawn as one frame of a vertical image strip: value 0 shows the top
    frame, values toward 1 the later ones. The same class serves 11-frame LEDs and 101-frame
    meters. */
class BxLed : public juce::Component
{
public:
    BxLed (juce::Image strip, int frameCount);

    /** Replaces the strip; the caller repaints. */
    void setImage (juce::Image strip, int frameCount);

    /** Repaints only when the value changes. */
    void setValue (float newValue);
    float getValue() const noexcept { return value; }

    const juce::Image& getImage() const noexcept { return image; }
    int getFrameCount() const noexcept { return frameCount; }

    /** The frame that the current value shows. */
    int getFrameIndex() const noexcept;

    std::function<void (const juce::MouseEvent&)> onMouseDown, onMouseUp;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    juce::Image image;
    // A strip has at least one frame; a count of 0 or less is taken as one whole-image frame.
    int frameCount = 1;
    float value = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxLed)
};
}
