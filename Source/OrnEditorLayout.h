#pragma once

namespace juce
{
class Component;
}

/** What the processor needs from the product's editor when it keeps the editor's size and
    layout in the plug-in state and applies them again after a restore, and what the settings
    pages need to change the layout. The editor holds at most one of its screens at a time. */
class OrnEditorLayout
{
public:
    enum class Screen
    {
        none,
        editView,       ///< desktop layout, every section on one panel
        playView,       ///< desktop layout, the play view with the emulated panel
        landscape,
        portrait
    };

    virtual ~OrnEditorLayout() = default;

    virtual Screen getScreen() const = 0;

    /** 0 desktop (edit or play view, by the processor's edit-view flag), 1 landscape,
        2 portrait; with resize set the editor also takes the new screen's default size. */
    virtual void setLayout (int layout, bool resize) = 0;

    /** The default size of the active layout, within the main display's user area. */
    virtual void computeDefaultSize (int& width, int& height) const = 0;

    /** The screen shown now; null before the first layout. */
    virtual juce::Component* getActiveLayoutComponent() const = 0;

    /** The layout number that the plug-in state stores for a screen. */
    static int layoutOf (Screen screen) noexcept
    {
        switch (screen)
        {
            case Screen::landscape: return 1;
            case Screen::portrait:  return 2;
            case Screen::none:
            case Screen::editView:
            case Screen::playView:  break;
        }

        return 0;
    }
};
