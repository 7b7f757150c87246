#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A landscape touch page shown over the panel: laid out at its own design size of 568 x 320
    and scaled uniformly to fit, centred on the page colour, which fills the rest. */
class ZelPageOverlay : public juce::Component
{
public:
    static constexpr int designWidth = 568, designHeight = 320;
    static constexpr juce::uint32 fillColour = 0xff323e44;

    explicit ZelPageOverlay (std::unique_ptr<juce::Component> page);
    ~ZelPageOverlay() override;

    /** The page's scale on the overlay. */
    float getScale() const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::Component& getPageComponent() const noexcept { return *page; }

private:
    std::unique_ptr<juce::Component> page;

    JUCE_DECLARE_NON_COPYABLE (ZelPageOverlay)
};
