#pragma once

#include "ORNAudioProcessor.h"
#include "OrnEditorLayout.h"
#include "editor/OrnAspectConstrainer.h"
#include "editor/OrnStartupNoticePresenter.h"
#include "editor/OrnXEventWake.h"

#include <juce_audio_processors/juce_audio_processors.h>

class OrnMainMobileLSComponent;
class OrnMainMobilePTComponent;
class OrnMainLargeComponent;
class PlayComponent;

/** The plug-in's editor: it picks a layout (the saved one, else by the main display's size),
    shows one layout component at a time scaled uniformly to the window, keeps the size and
    layout in the processor for the plug-in state, and starts the update check once per
    processor.

    The desktop layout shows the edit view while the processor's edit-view flag is set, the play
    view while it is clear. */
class ORNAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                      public OrnEditorLayout
{
public:
    explicit ORNAudioProcessorEditor (ORNAudioProcessor& processor);
    ~ORNAudioProcessorEditor() override;

    /** 0 desktop, 1 landscape, 2 portrait, by the main display's size. */
    static int chooseLayoutForDisplay();

    void setLayout (int type, bool resize) override;
    void computeDefaultSize (int& width, int& height) const override;
    Screen getScreen() const override;

    int getLayoutType() const;

    /** Takes the default size when the present one does not fit the room its window has on the
        display now: a window manager's frame arrives only after the window is shown, and a
        notice bar may come or go. Returns whether the size changed. */
    bool fitToRoom();
    juce::Component* getActiveLayoutComponent() const override;

    /** Stores the flag in the processor and shows the desktop view it selects. */
    void setEditViewFlag (bool showEditView);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** The smallest part of its layout's design size an editor in a window of its own takes. */
    static constexpr double smallestScale = 0.5;
    static int smallestWidth (const juce::Component& layout);
    static int smallestHeight (const juce::Component& layout);
    bool isThumbnail (int width, int height) const;

    void applyAspectRatio (juce::Component& layout);
    void showPlayView();
    void showEditView();

    /** Switches desktop views from a posted message, so that the view that asked has returned
        from its click handler before the switch deletes it. */
    void requestDesktopView (bool showEditView);

    ORNAudioProcessor& ornProcessor;
    const bool ownWindow;
    OrnAspectConstrainer aspectConstrainer;
    OrnXEventWake xEventWake;
    std::unique_ptr<PlayComponent> playView;
    std::unique_ptr<OrnMainLargeComponent> editView;
    std::unique_ptr<OrnMainMobileLSComponent> landscape;
    std::unique_ptr<OrnMainMobilePTComponent> portrait;
    OrnStartupNoticePresenter startupNotice { *this, ornProcessor };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORNAudioProcessorEditor)
};
