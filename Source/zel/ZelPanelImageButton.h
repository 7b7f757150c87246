#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One of the panel's 25 buttons. When a click comes and goes before the button has been
    painted pressed (a quick tap, a busy message thread), the framework shows it pressed once
    more while the mouse comes up; the runtime asks isReleasingMouse so that this is not taken
    for a second press. */
class ZelPanelImageButton final : public juce::ImageButton
{
public:
    using juce::ImageButton::ImageButton;

    bool isReleasingMouse() const noexcept { return releasingMouse; }

    void mouseUp (const juce::MouseEvent&) override;

private:
    bool releasingMouse = false;
};
