/*
 * The free area is found by subtraction: the primary display's user area, less the native frame of
 * the editor's window, less the standalone notice bar. The size test asks for that same rectangle,
 * so the two answers agree.
 */
#include "OrnEditorRoom.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

int OrnEditorRoom::standaloneNoticeNow()
{
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        if (holder->getProcessorHasPotentialFeedbackLoop() && (bool) holder->getMuteInputValue().getValue())
            return standaloneNoticeHeight;

    return 0;
}

juce::Rectangle<int> OrnEditorRoom::forEditor (const juce::Component* editor)
{
    // Used when no primary display is reported, so a caller still gets a positive size.
    juce::Rectangle<int> area { 0, 0, 1024, 768 };

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;

    // Until the editor sits in a window with a known frame, one of these steps gives nothing and
    // the area stays undiminished.
    if (editor != nullptr)
        if (auto* top = editor->getTopLevelComponent())
            if (auto* peer = top->getPeer())
                if (const auto frame = peer->getFrameSizeIfPresent())
                    area = frame->subtractedFrom (area);

    return area.withTrimmedTop (standaloneNoticeNow());
}

bool OrnEditorRoom::fits (const juce::Component* editor, int width, int height)
{
    const auto room = forEditor (editor);
    return width > 0 && height > 0 && width <= room.getWidth() && height <= room.getHeight();
}
