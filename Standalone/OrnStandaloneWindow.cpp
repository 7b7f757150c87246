#include "OrnStandaloneWindow.h"

#include "editor/ORNAudioProcessorEditor.h"

namespace
{
// How often the window looks for the frame while the window manager has not reported it, and
// how many more looks follow the frame's arrival: the manager may still act on the place the
// framework asked for before the frame was known and move the window after the first fit.
constexpr int framePollMilliseconds = 50;
constexpr int looksAfterFrame = 40;
}

OrnStandaloneWindow::~OrnStandaloneWindow()
{
    stopTimer();
    cancelPendingUpdate();
}

bool OrnStandaloneWindow::fitToDisplay()
{
    auto* peer = getPeer();

    if (peer == nullptr || ! isShowing())
        return false;

    const auto frame = peer->getFrameSizeIfPresent();

    if (! frame)
        return false;

    const auto before = frame->addedTo (getBounds());
    bool rescaled = false;

    if (auto* processor = getAudioProcessor())
        if (auto* editor = dynamic_cast<ORNAudioProcessorEditor*> (processor->getActiveEditor()))
            rescaled = editor->fitToRoom();

    // The framework sizes the window around its content at once; a window scaled down stays
    // centred where it was, then the whole of it, title bar included, moves onto the display.
    auto framed = frame->addedTo (getBounds());

    if (rescaled)
        framed.setCentre (before.getCentre());

    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (const auto* display = displays.getDisplayForRect (framed))
        framed = framed.constrainedWithin (display->userArea);

    const juce::Point<int> topLeft { framed.getX() + frame->getLeft(), framed.getY() + frame->getTop() };

    if (topLeft != getPosition())
        setTopLeftPosition (topLeft);

    return true;
}

void OrnStandaloneWindow::visibilityChanged()
{
    juce::StandaloneFilterWindow::visibilityChanged();

    if (isShowing())
    {
        looksLeft = looksAfterFrame;
        startTimer (framePollMilliseconds);
    }
    else
        stopTimer();
}

void OrnStandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();

    // Not from inside the framework's resize: the fit resizes the window again.
    triggerAsyncUpdate();
}

void OrnStandaloneWindow::timerCallback()
{
    // The frame comes with no event of its own (the framework reads it on a property change);
    // once the manager has settled, every later change of the window's size brings the next fit
    // and the player may move the window where they like.
    if (fitToDisplay() && --looksLeft <= 0)
        stopTimer();
}

void OrnStandaloneWindow::handleAsyncUpdate()
{
    fitToDisplay();
}
