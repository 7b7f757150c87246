#include "BxLed.h"

namespace bxjuce
{
BxLed::BxLed (juce::Image strip, int frames)
{
    setImage (std::move (strip), frames);
}

void BxLed::setImage (juce::Image strip, int frames)
{
    image = std::move (strip);
    frameCount = juce::jmax (1, frames);
}

void BxLed::setValue (float newValue)
{
    if (juce::exactlyEqual (newValue, value))
        return;

    value = newValue;
    repaint();
}

int BxLed::getFrameIndex() const noexcept
{
    // Truncation, not rounding: a meter shows its last frame only at full scale. Written so
    // that a NaN value shows the first frame rather than reaching an undefined conversion.
    const auto scaled = (double) value * frameCount;

    if (! (scaled > 0.0))
        return 0;

    return scaled >= (double) (frameCount - 1) ? frameCount - 1 : (int) scaled;
}

void BxLed::paint (juce::Graphics& g)
{
    const int frameHeight = image.getHeight() / frameCount;

    if (! image.isValid() || frameHeight <= 0)
        return;

    g.drawImage (image, 0, 0, getWidth(), getHeight(),
                 0, getFrameIndex() * frameHeight, image.getWidth(), frameHeight);
}

void BxLed::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown)
        onMouseDown (e);
}

void BxLed::mouseUp (const juce::MouseEvent& e)
{
    if (onMouseUp)
        onMouseUp (e);
}
}
