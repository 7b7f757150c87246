#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ORNAudioProcessor;

/** The instrument panel that the play view holds above its rack: what the view and the editor
    need of it. The panel owns its own controls and runtime; the view only places it and shows
    the touched knob on its character display. */
class PlayPanel : public juce::Component
{
public:
    /** Shows the label on the left and the value right-aligned on the panel's one-line display,
        for a second after the last call, or for as long as sticky stays true. */
    virtual void showHint (const juce::String& label, const juce::String& value, bool sticky) = 0;

    /** The invisible button over the panel's logo; the editor makes it ask for the edit view. */
    virtual void setLogoClickAction (std::function<void()> action) = 0;

    /** A click on the panel's display and its settings button: the view opens its own program
        list and settings page over itself instead of the panel's small ones. */
    virtual void setDisplayClickAction (std::function<void()> action) = 0;
    virtual void setSettingsClickAction (std::function<void()> action) = 0;
};

/** The product's panel for a processor, or null while the build has none. */
std::unique_ptr<PlayPanel> createPlayPanel (ORNAudioProcessor& processor);
