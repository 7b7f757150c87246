#pragma once

#include "ORNAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows the processor's start-up notices (a damaged user bank set aside, a file that could not
    be opened) over an editor once that editor is on screen: a host may make an editor long
    before it shows it, and a notice shown in an unseen editor would be told to nobody. The
    processor hands each notice out once, so however many editors it has, the player reads it
    once; a second notice waits until the player has closed the first. */
class OrnStartupNoticePresenter final : private juce::Timer
{
public:
    OrnStartupNoticePresenter (juce::Component& editor, ORNAudioProcessor& processor);
    ~OrnStartupNoticePresenter() override;

    /** How often the editor is looked at; the notice appears within this time of showing. */
    static constexpr int checkIntervalMs = 250;

private:
    void timerCallback() override;

    juce::Component& editor;
    ORNAudioProcessor& processor;
    juce::Component::SafePointer<juce::Component> shownNotice;

    JUCE_DECLARE_NON_COPYABLE (OrnStartupNoticePresenter)
};
