/*
 * Adapts ZelComponent to the PlayPanel interface, so that the play view needs to know the
 * interface alone. The wrapper gives the component its whole area and forwards hints and click
 * actions to it.
 */
#include "playview/PlayPanel.h"

#include "zel/ZelComponent.h"

namespace
{
/** The emulated front panel in the play view's panel area. */
class ZelPlayPanel final : public PlayPanel
{
public:
    explicit ZelPlayPanel (ORNAudioProcessor& processor) : panel (processor)
    {
        addAndMakeVisible (panel);
    }

    void resized() override { panel.setBounds (getLocalBounds()); }

    void showHint (const juce::String& label, const juce::String& value, bool sticky) override
    {
        panel.showHint (label, value, sticky);
    }

    // Setting an action replaces the one before it.
    void setLogoClickAction (std::function<void()> action) override { panel.onLogoClick = std::move (action); }
    void setDisplayClickAction (std::function<void()> action) override { panel.onDisplayClick = std::move (action); }
    void setSettingsClickAction (std::function<void()> action) override { panel.onSettingsClick = std::move (action); }

private:
    ZelComponent panel;
};
} // namespace

std::unique_ptr<PlayPanel> createPlayPanel (ORNAudioProcessor& processor)
{
    // Never null here, though the interface allows it; the caller owns the panel.
    return std::make_unique<ZelPlayPanel> (processor);
}
