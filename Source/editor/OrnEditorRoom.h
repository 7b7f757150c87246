#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How large an editor may be so that its whole window stays on the main display.

    The window is more than the editor: the native frame around it once the window has one,
    and, in the standalone program, the framework's notice bar above the editor while the audio
    input is muted. An editor sized to the display alone runs off its edges by that much. */
class OrnEditorRoom
{
public:
    /** The framework's notice bar (its standalone window's notification area). */
    static constexpr int standaloneNoticeHeight = 30;

    /** The size an editor can take on the main display; editor may be null (no frame known). */
    static juce::Rectangle<int> forEditor (const juce::Component* editor);

    /** True when a positive size fits that room. */
    static bool fits (const juce::Component* editor, int width, int height);

    /** The height the standalone window adds above its editor now (0 in any other wrapper). */
    static int standaloneNoticeNow();

    OrnEditorRoom() = delete;
};
