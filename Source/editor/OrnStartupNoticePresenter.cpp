#include "OrnStartupNoticePresenter.h"

#include "bxjuce/widgets/BxAlertComponent.h"

OrnStartupNoticePresenter::OrnStartupNoticePresenter (juce::Component& e, ORNAudioProcessor& p)
    : editor (e), processor (p)
{
    // Kept running: a program list that opens later may find the bank damaged as well.
    startTimer (checkIntervalMs);
}

OrnStartupNoticePresenter::~OrnStartupNoticePresenter()
{
    stopTimer();
}

void OrnStartupNoticePresenter::timerCallback()
{
    if (! editor.isShowing() || shownNotice != nullptr)
        return;

    if (const auto notice = processor.takeStartupNotice())
        shownNotice = new bxjuce::BxAlertComponent (&editor, notice->title, notice->message, { TRANS ("OK") }, false, nullptr);
}
