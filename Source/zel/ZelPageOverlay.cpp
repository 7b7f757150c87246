#include "zel/ZelPageOverlay.h"

ZelPageOverlay::ZelPageOverlay (std::unique_ptr<juce::Component> p) : page (std::move (p))
{
    setOpaque (true);
    page->setBounds (0, 0, designWidth, designHeight);
    addAndMakeVisible (*page);
}

ZelPageOverlay::~ZelPageOverlay() = default;

float ZelPageOverlay::getScale() const noexcept
{
    return page->getTransform().mat00;
}

void ZelPageOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (fillColour));
}

void ZelPageOverlay::resized()
{
    const float scale = juce::jmin ((float) getHeight() / designHeight, (float) getWidth() / designWidth);
    page->setTransform (juce::AffineTransform::scale (scale).translated (((float) getWidth() - designWidth * scale) * 0.5f,
                                                                         ((float) getHeight() - designHeight * scale) * 0.5f));
}
