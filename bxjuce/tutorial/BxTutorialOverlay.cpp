/*
 * Turns a tutorial step into component bounds and, in edit mode, turns mouse drags back into
 * design rectangles. setStep stores the rectangles and texts, then updateCardBounds,
 * placeEndButton and placeHighlightFrame lay them out; resizing the overlay or changing the design
 * size runs the same chain. The card has to come first because the close cross takes its position
 * from the card's bounds. Live overrides win over the design rectangles until the next setStep
 * clears them, so they must be set after it. While editing, a Handle or an EditableArea moves its
 * component and reportEditedRects converts the result, stores it and passes it to onRectsEdited.
 */
#include "BxTutorialOverlay.h"

#include "bxjuce/widgets/BxAlertComponent.h"

#include <cmath>
#include <limits>

namespace bxjuce
{

namespace
{
// Time between two changes of the outline, so a full bright and dim cycle takes 500 ms.
constexpr int blinkPeriodMs = 250;
constexpr int endButtonSize = 32;
constexpr int cardPadding = 12;
constexpr int cardMargin = 8;
// In design units, not pixels: Handle::mouseDrag scales it to the screen, designRectFromScreen
// applies it directly.
constexpr int minimumEditedDesignSize = 16;

const juce::Colour outlineColour { 0xffff0000 };
const juce::Colour cardFill { 0xe0000000 };
const juce::Colour cardBorder { 0xffffffff };
const juce::Colour headerText { 0xff00ffff };
const juce::Colour bodyText { 0xffffffff };

// Converts to int without the undefined behaviour of casting a double outside int's range: NaN
// gives 0 and larger values stop at the int limits. The cast drops fractions, so callers floor,
// ceil or round first.
int saturate (double v) noexcept
{
    if (std::isnan (v))
        return 0;

    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), v);
}

std::unique_ptr<juce::Label> makeLabel (float height, juce::Colour colour, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label>();
    label->setFont (juce::Font (juce::FontOptions (height)));
    label->setColour (juce::Label::textColourId, colour);
    label->setJustificationType (justification);
    // A scale of 1 keeps long text from being squeezed horizontally to fit.
    label->setMinimumHorizontalScale (1.0f);
    // Presses on the text fall through to the card, which can then be dragged by its labels too.
    label->setInterceptsMouseClicks (false, false);
    label->setBorderSize ({});
    return label;
}

// Null while the component is not inside an overlay, as the highlight frame is when editing is
// off; the mouse handlers check for that.
BxTutorialOverlay* overlayOf (juce::Component& c)
{
    return c.findParentComponentOfClass<BxTutorialOverlay>();
}
} // namespace

//==============================================================================
BxTutorialOverlay::BxTutorialOverlay()
    : card (std::make_unique<Card> (*this)),
      counterLabel (makeLabel (14.0f, headerText, juce::Justification::topRight)),
      titleLabel (makeLabel (14.0f, headerText, juce::Justification::topLeft)),
      textLabel (makeLabel (15.0f, bodyText, juce::Justification::topLeft)),
      nextButton (std::make_unique<juce::TextButton> (TRANS ("Next"))),
      endButton (std::make_unique<EndButton>()),
      highlightFrame (std::make_unique<HighlightFrame>())
{
    setOpaque (false);
    // The layer itself takes no clicks but its children do, which leaves the screen beneath usable
    // around the card.
    setInterceptsMouseClicks (false, true);

    addAndMakeVisible (*card);
    // The cross is a child of the overlay, not of the card, so it does not move along with the
    // card; placeEndButton has to follow every change of the card's position.
    addAndMakeVisible (*endButton);
    card->addAndMakeVisible (*counterLabel);
    card->addAndMakeVisible (*titleLabel);
    card->addAndMakeVisible (*textLabel);
    card->addAndMakeVisible (*nextButton);

    nextButton->addListener (this);
    endButton->addListener (this);

    startTimer (blinkPeriodMs);
}

BxTutorialOverlay::~BxTutorialOverlay()
{
    stopTimer();
}

juce::Button& BxTutorialOverlay::getEndButton() noexcept
{
    return *endButton;
}

void BxTutorialOverlay::setCallbacks (std::function<void()> next, std::function<void()> end)
{
    onNext = std::move (next);
    onEnd = std::move (end);
}

// A new canvas size changes scale and origin, so everything placed from design rectangles is
// placed again. Overrides stay in force, as they are not in design coordinates.
void BxTutorialOverlay::setDesignSize (int width, int height)
{
    designWidth = width;
    designHeight = height;
    updateCardBounds();
    placeEndButton();
    placeHighlightFrame();
    repaint();
}

void BxTutorialOverlay::setStep (BxTutorialRect highlight, BxTutorialRect cardArea, const juce::String& counter,
                                 const juce::String& title, const juce::String& text, bool last, bool next)
{
    highlightRect = highlight;
    cardRect = cardArea;
    isLast = last;
    showNext = next;

    counterLabel->setText (counter, juce::dontSendNotification);
    titleLabel->setText (title, juce::dontSendNotification);
    textLabel->setText (text, juce::dontSendNotification);

    nextButton->setButtonText (isLast ? TRANS ("Done") : TRANS ("Next"));
    // Visibility must be settled before updateCardBounds, because layoutCard gives the button's
    // space to the text when the button is hidden.
    nextButton->setVisible (showNext);
    endButton->setVisible (true);

    // Live areas and the hidden outline belong to the previous step; left in place, they would put
    // the new step's outline or card at the old spot.
    highlightOverride = {};
    cardOverride = {};
    outlineHidden = false;

    updateCardBounds();
    placeEndButton();
    placeHighlightFrame();
    repaint();
}

// An area with size replaces the step's rectangle and ends hideOutline. An empty one drops the
// live area: the design rectangle is outlined again, unless hideOutline is in force, which an
// empty area does not lift.
void BxTutorialOverlay::setHighlightOverride (juce::Rectangle<int> area)
{
    const bool hasArea = area.getWidth() > 0 && area.getHeight() > 0;

    // The screens ask again on every tick of their timer.
    if (area == highlightOverride && ! (hasArea && outlineHidden))
        return;

    highlightOverride = area;

    if (hasArea)
        outlineHidden = false;

    placeHighlightFrame();
    repaint();
}

// Clears the live area as well as setting the flag, since getOutlineArea looks at the live area
// first and would still return it.
void BxTutorialOverlay::hideOutline()
{
    if (outlineHidden && highlightOverride.isEmpty())
        return;

    highlightOverride = {};
    outlineHidden = true;
    placeHighlightFrame();
    repaint();
}

// Asks for the area, not the blink phase, so it stays true while the outline is dimmed. In edit
// mode a hidden outline still counts as shown if the step's rectangle has a size.
bool BxTutorialOverlay::isOutlineShown() const noexcept
{
    const auto area = getOutlineArea();
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f;
}

// An empty area returns the card to the step's design rectangle.
void BxTutorialOverlay::setCardOverride (juce::Rectangle<int> area)
{
    cardOverride = area;
    updateCardBounds();
    // The close button belongs to the card wherever the card goes.
    placeEndButton();
}

//==============================================================================
float BxTutorialOverlay::getDesignScale() const noexcept
{
    const auto dw = (float) (designWidth < 2 ? 1 : designWidth);
    const auto dh = (float) (designHeight < 2 ? 1 : designHeight);
    return juce::jmin ((float) getWidth() / dw, (float) getHeight() / dh);
}

// Centres the scaled canvas: with 1000 x 500 in 500 x 500 the canvas is 250 high on screen, so the
// origin is (0, 125).
juce::Point<float> BxTutorialOverlay::getDesignOrigin() const noexcept
{
    const auto dw = (float) (designWidth < 2 ? 1 : designWidth);
    const auto dh = (float) (designHeight < 2 ? 1 : designHeight);
    const auto s = getDesignScale();
    return { (float) getWidth() / 2.0f - dw * s / 2.0f, (float) getHeight() / 2.0f - dh * s / 2.0f };
}

juce::Rectangle<float> BxTutorialOverlay::mapDesignRect (BxTutorialRect r) const noexcept
{
    const auto s = getDesignScale();
    const auto origin = getDesignOrigin();
    return { origin.x + (float) r.x * s, origin.y + (float) r.y * s, (float) r.w * s, (float) r.h * s };
}

// Takes the live card area, or else the scaled design rectangle, and fits it inside the overlay
// with a margin on each side. Size is limited before position, so the position can rely on a width
// and height that fit.
void BxTutorialOverlay::updateCardBounds()
{
    juce::Rectangle<int> area;

    if (cardOverride.getWidth() > 0 && cardOverride.getHeight() > 0)
    {
        area = cardOverride;
    }
    else
    {
        const auto s = (double) getDesignScale();
        const auto origin = getDesignOrigin();
        // Edges are rounded outwards, so the card covers at least its scaled rectangle. Width and
        // height are then taken from the rounded edges, in double because their difference could
        // overflow an int.
        const auto left = saturate (std::floor (origin.x + (double) cardRect.x * s));
        const auto top = saturate (std::floor (origin.y + (double) cardRect.y * s));
        const auto right = saturate (std::ceil (origin.x + ((double) cardRect.x + (double) cardRect.w) * s));
        const auto bottom = saturate (std::ceil (origin.y + ((double) cardRect.y + (double) cardRect.h) * s));
        area = { left, top, saturate ((double) right - (double) left), saturate ((double) bottom - (double) top) };
    }

    const int W = getWidth(), H = getHeight();

    // There is no room for a card between the margins, as before the overlay gets its first size;
    // the card keeps its former bounds.
    if (W <= 2 * cardMargin || H <= 2 * cardMargin)
        return;

    const int w = juce::jmin (area.getWidth(), W - 2 * cardMargin);
    const int h = juce::jmin (area.getHeight(), H - 2 * cardMargin);
    // With W = 100, an area at x = 50 and 60 wide moves to min (50, 100 - 8 - 60) = 32, so its
    // right edge ends at 92, 8 short of the border.
    const int x = area.getX() < cardMargin ? cardMargin : juce::jmin (area.getX(), W - cardMargin - w);
    const int y = area.getY() < cardMargin ? cardMargin : juce::jmin (area.getY(), H - cardMargin - h);

    card->setBounds (x, y, w, h);
    // Needed even though Card::resized lays out too: a new step can show or hide the button
    // without changing the card's size.
    layoutCard();
}

// Divides the card into a header row, the text and the button at the bottom right. Each part is
// limited to the space left, so a small card yields empty parts and not negative sizes. It must
// not change the card's own bounds, because Card::resized calls it.
void BxTutorialOverlay::layoutCard()
{
    const int CW = card->getWidth(), CH = card->getHeight();
    // For a card of 300 x 160 the content is 276 x 136 and its right edge is 288; the counter then
    // takes 48 of the width, from x = 240.
    const int contentW = juce::jmax (0, CW - 2 * cardPadding);
    const int contentH = juce::jmax (0, CH - 2 * cardPadding);
    const int right = CW > 2 * cardPadding ? CW - cardPadding : cardPadding;

    const int headerH = juce::jmin (contentH, 36);
    const int counterW = juce::jmin (contentW, 48);
    counterLabel->setBounds (right - counterW, cardPadding, counterW, headerH);

    // The title starts right of the close cross that sits in the card's top-left corner.
    const int titleSpace = (contentW - counterW) - juce::jmin (contentW - counterW, 8);
    const int inset = juce::jmin (titleSpace, juce::jmax (0, endButtonSize - 8));
    // In the 300 wide card titleSpace is 276 - 48 - 8 = 220 and the inset 24, so the title runs
    // from 36 to 232 and leaves 8 before the counter.
    titleLabel->setBounds (cardPadding + inset, cardPadding, titleSpace - inset, headerH);

    int rest = contentH - headerH;

    if (nextButton->isVisible())
    {
        // The width follows the translated text, at least 80 but no wider than the content.
        const int fit = getLookAndFeel().getTextButtonWidthToFitText (*nextButton, 28);
        const int buttonW = juce::jmin (contentW, juce::jmax (80, fit));
        const int buttonH = juce::jmin (rest, 28);
        // The button comes off the bottom first and the text gets what remains. In the 160 high
        // card rest goes from 100 to 72, the button sits at y = 120 to 148, and a gap of 6 leaves
        // 66 for the text.
        rest -= buttonH;
        nextButton->setBounds (right - buttonW, cardPadding + headerH + rest, buttonW, buttonH);
        rest -= juce::jmin (rest, 6);
    }

    textLabel->setBounds (cardPadding, cardPadding + headerH, contentW, rest);
    // The grips depend on the card's size and must lie above the labels to receive the mouse.
    card->placeHandles();
}

void BxTutorialOverlay::placeEndButton()
{
    endButton->setBounds (card->getX() + 8, card->getY() + 8, endButtonSize, endButtonSize);
    // Raised without taking the keyboard focus, since the cross overlaps the card. That could also
    // lift it above an open question, hence the call that follows.
    endButton->toFront (false);
    keepConfirmationOnTop();
}

void BxTutorialOverlay::keepConfirmationOnTop()
{
    // Whatever the overlay raises stays beneath its open question, which must be answered
    // before anything else on the overlay takes a click.
    if (endConfirmation != nullptr)
        endConfirmation->toFront (false);
}

void BxTutorialOverlay::resized()
{
    updateCardBounds();
    placeEndButton();
    placeHighlightFrame();
}

//==============================================================================
juce::Rectangle<float> BxTutorialOverlay::getOutlineArea() const noexcept
{
    if (highlightOverride.getWidth() > 0 && highlightOverride.getHeight() > 0)
        return highlightOverride.toFloat();

    // An author editing the script still sees and moves the step's own rectangle.
    if (outlineHidden && ! editable)
        return {};

    return mapDesignRect (highlightRect);
}

void BxTutorialOverlay::paint (juce::Graphics& g)
{
    // In edit mode the frame component draws the outline itself; drawing here too would double it.
    if (highlightFrame->isVisible())
        return;

    const auto area = getOutlineArea();

    if (! (area.getWidth() > 0.0f && area.getHeight() > 0.0f))
        return;

    // The blink dims the outline to 35 percent and does not remove it, so the target stays marked
    // in both phases.
    g.setColour (outlineColour.withAlpha (blinkOn ? 1.0f : 0.35f));
    g.drawRoundedRectangle (area, 4.0f, 3.0f);
}

void BxTutorialOverlay::timerCallback()
{
    blinkOn = ! blinkOn;
    repaint();
    // Pages that the host opens after the tutorial started must stay beneath it.
    toFront (false);
}

void BxTutorialOverlay::buttonClicked (juce::Button* button)
{
    if (button == nextButton.get())
    {
        // Next and Done share this callback; the receiver has to know whether the step was the
        // last.
        if (onNext)
            onNext();
    }
    else if (button == endButton.get())
    {
        confirmEnd();
    }
}

// Opens the question and returns at once; the tutorial ends later, from the alert's callback, and
// only on answer 1. A question that is already closing does not block a new one.
void BxTutorialOverlay::confirmEnd()
{
    // One question at a time: a second press reaching the cross asks nothing more.
    if (auto* open = dynamic_cast<BxAlertComponent*> (endConfirmation.getComponent()); open != nullptr && ! open->isClosing())
        return;

    // The callback can run after the overlay is gone. The safe pointer is then null, where a
    // captured this would dangle.
    juce::Component::SafePointer<BxTutorialOverlay> self (this);

    endConfirmation = new BxAlertComponent (this, TRANS ("End Tutorial"), TRANS ("Do you really want to end the tutorial?"),
                                            { TRANS ("Yes"), TRANS ("No") }, false,
                                            [self] (int answer)
                                            {
                                                // The tutorial may have ended while the question was open.
                                                if (answer == 1 && self != nullptr && self->onEnd)
                                                    self->onEnd();
                                            });
}

//==============================================================================
void BxTutorialOverlay::setEditable (bool shouldBeEditable)
{
    editable = shouldBeEditable;
    card->setEditable (editable);

    if (editable)
    {
        // Added without being made visible: placeHighlightFrame shows it only if the step has an
        // outline.
        addChildComponent (*highlightFrame);
        placeHighlightFrame();
    }
    else
    {
        removeChildComponent (highlightFrame.get());
        highlightFrame->setVisible (false);
    }

    layoutCard();
    placeEndButton();
    repaint();
}

// Fits the edit frame around the current outline, rounded outwards to whole pixels, or hides it
// when there is none. Outside edit mode paint does this work.
void BxTutorialOverlay::placeHighlightFrame()
{
    if (! editable)
        return;

    const auto area = getOutlineArea();
    const bool shown = area.getWidth() > 0.0f && area.getHeight() > 0.0f;

    if (shown)
        highlightFrame->setBounds (area.getSmallestIntegerContainer());

    highlightFrame->setVisible (shown);
    // Where frame and card overlap, the card, then the cross, then an open question must get the
    // mouse first.
    card->toFront (false);
    endButton->toFront (false);
    keepConfirmationOnTop();
}

// The inverse of the design mapping, in double: subtract the origin, divide by the scale, round.
// With scale 0.5 and origin (0, 125), a screen y of 225 becomes (225 - 125) * 2 = 200. Width and
// height come out as at least 16 design units.
BxTutorialRect BxTutorialOverlay::designRectFromScreen (juce::Rectangle<int> area) const
{
    const double dw = designWidth < 2 ? 1.0 : (double) designWidth;
    const double dh = designHeight < 2 ? 1.0 : (double) designHeight;
    const double s = juce::jmin ((double) getWidth() / dw, (double) getHeight() / dh);
    // An overlay without size has scale 0; the zero inverse avoids a division by zero and gives
    // position 0 with the minimum size.
    const double inverse = s > 0.0 ? 1.0 / s : 0.0;
    const double ox = ((double) getWidth() - s * dw) / 2.0;
    const double oy = ((double) getHeight() - s * dh) / 2.0;

    BxTutorialRect r;
    r.x = saturate (std::round (((double) area.getX() - ox) * inverse));
    r.y = saturate (std::round (((double) area.getY() - oy) * inverse));
    r.w = juce::jmax (minimumEditedDesignSize, saturate (std::round ((double) area.getWidth() * inverse)));
    r.h = juce::jmax (minimumEditedDesignSize, saturate (std::round ((double) area.getHeight() * inverse)));
    return r;
}

// Called on each drag step and on release. It reads both rectangles back from the components,
// whichever was dragged, so the listener gets a complete pair.
void BxTutorialOverlay::reportEditedRects()
{
    if (! editable)
        return;

    const auto highlight = highlightFrame->isVisible() ? designRectFromScreen (highlightFrame->getBounds()) : BxTutorialRect {};
    const auto cardArea = designRectFromScreen (card->getBounds());

    // Stored before the callback, so a listener that asks getHighlightRect or getCardRect gets the
    // edited values.
    highlightRect = highlight;
    cardRect = cardArea;
    placeEndButton();

    if (onRectsEdited)
        onRectsEdited (highlight, cardArea);
}

//==============================================================================
BxTutorialOverlay::Handle::Handle (int k) : kind (k)
{
    setSize (8, 8);

    // Indexed by kind. Opposite corners share a diagonal cursor, as do opposite sides; the mask
    // keeps the index within the eight entries.
    static const juce::MouseCursor::StandardCursorType cursors[] = {
        juce::MouseCursor::TopLeftCornerResizeCursor, juce::MouseCursor::UpDownResizeCursor,
        juce::MouseCursor::TopRightCornerResizeCursor, juce::MouseCursor::LeftRightResizeCursor,
        juce::MouseCursor::TopLeftCornerResizeCursor, juce::MouseCursor::UpDownResizeCursor,
        juce::MouseCursor::TopRightCornerResizeCursor, juce::MouseCursor::LeftRightResizeCursor
    };
    setMouseCursor (cursors[kind & 7]);
}

// Places the 8 x 8 grip inside the rectangle's edges: for 100 x 60, kind 4 sits at (92, 52) and
// kind 1 at (46, 0). On sides shorter than 9 the far position becomes 0, so it does not go
// negative.
juce::Point<int> BxTutorialOverlay::Handle::positionFor (int kind, int w, int h) noexcept
{
    const int far_x = w < 9 ? 0 : w - 8;
    const int far_y = h < 9 ? 0 : h - 8;
    const int mid_x = w / 2 - 4;
    const int mid_y = h / 2 - 4;

    switch (kind)
    {
        case 0:  return { 0, 0 };
        case 1:  return { mid_x, 0 };
        case 2:  return { far_x, 0 };
        case 3:  return { far_x, mid_y };
        case 4:  return { far_x, far_y };
        case 5:  return { mid_x, far_y };
        case 6:  return { 0, far_y };
        default: return { 0, mid_y };
    }
}

juce::Rectangle<int> BxTutorialOverlay::Handle::resizedArea (int kind, juce::Rectangle<int> start,
                                                             juce::Point<int> delta, int m) noexcept
{
    const int x = start.getX(), y = start.getY(), w = start.getWidth(), h = start.getHeight();
    int nx = x, ny = y, nw = w, nh = h;

    // A corner grip moves one horizontal and one vertical edge, a side grip just one; the two axes
    // are worked out separately.
    const bool leftMoves = kind == 0 || kind == 6 || kind == 7;
    const bool rightMoves = kind == 2 || kind == 3 || kind == 4;
    const bool topMoves = kind == 0 || kind == 1 || kind == 2;
    const bool bottomMoves = kind == 4 || kind == 5 || kind == 6;

    if (leftMoves)
    {
        nx = x + delta.x;
        nw = juce::jmax (0, w - delta.x);
    }
    else if (rightMoves)
    {
        const int right = x + w + delta.x;
        nx = juce::jmin (x, right);
        nw = right - nx;
    }

    if (topMoves)
    {
        ny = y + delta.y;
        nh = juce::jmax (0, h - delta.y);
    }
    else if (bottomMoves)
    {
        const int bottom = y + h + delta.y;
        ny = juce::jmin (y, bottom);
        nh = bottom - ny;
    }

    // When a left or top grip shrinks the area too far, the position is taken again from the fixed
    // edge. From x = 100, w = 50, a left drag of 40 with m = 16 gives w = 10, raised to 16, and x
    // = 100 + 50 - 16 = 134: the right edge stays at 150.
    if (nw < m)
    {
        nw = m;
        if (leftMoves)
            nx = x + w - m;
    }

    if (nh < m)
    {
        nh = m;
        if (topMoves)
            ny = y + h - m;
    }

    return { nx, ny, nw, nh };
}

void BxTutorialOverlay::Handle::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (fillColour));
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (getLocalBounds(), 1);
}

// The parent decides, so a grip needs no flag of its own. False also without a suitable parent,
// which lets the mouse handlers use the parent after this check.
bool BxTutorialOverlay::Handle::isOwnerEditable() const
{
    auto* area = dynamic_cast<EditableArea*> (getParentComponent());
    return area != nullptr && area->isEditable();
}

void BxTutorialOverlay::Handle::mouseDown (const juce::MouseEvent& e)
{
    auto* area = getParentComponent();
    auto* overlay = overlayOf (*this);

    if (! isOwnerEditable() || overlay == nullptr)
        return;

    // Measured against the overlay because the grip moves during the drag, and positions relative
    // to it would shift along.
    pressPosition = e.getEventRelativeTo (overlay).getPosition();
    pressBounds = area->getBounds();
}

void BxTutorialOverlay::Handle::mouseDrag (const juce::MouseEvent& e)
{
    auto* area = getParentComponent();
    auto* overlay = overlayOf (*this);

    if (! isOwnerEditable() || overlay == nullptr)
        return;

    // The minimum design size in screen pixels, at least 1: at scale 0.5 it is 8.
    const int m = juce::jmax (1, juce::roundToInt ((float) minimumEditedDesignSize * overlay->getDesignScale()));
    const auto delta = e.getEventRelativeTo (overlay).getPosition() - pressPosition;
    // Computed from the bounds at the press, not the current ones, so rounding and the minimum do
    // not add up over a drag and moving the mouse back restores the size.
    area->setBounds (resizedArea (kind, pressBounds, delta, m));
    overlay->reportEditedRects();
}

void BxTutorialOverlay::Handle::mouseUp (const juce::MouseEvent&)
{
    if (auto* overlay = overlayOf (*this); overlay != nullptr && isOwnerEditable())
        overlay->reportEditedRects();
}

//==============================================================================
BxTutorialOverlay::EditableArea::EditableArea()
{
    // The array owns the grips; they are added hidden, and placeHandles shows them once editing is
    // on.
    for (int kind = 0; kind < 8; ++kind)
        addChildComponent (handles.add (new Handle (kind)));
}

void BxTutorialOverlay::EditableArea::setEditable (bool shouldBeEditable)
{
    editable = shouldBeEditable;
    setMouseCursor (editable ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    placeHandles();
}

// Must run after each change of size or edit state. Grips are raised because children added later,
// such as the card's labels, would otherwise cover them.
void BxTutorialOverlay::EditableArea::placeHandles()
{
    for (auto* handle : handles)
    {
        if (editable)
        {
            handle->setTopLeftPosition (Handle::positionFor (handle->getKind(), getWidth(), getHeight()));
            handle->toFront (false);
        }

        handle->setVisible (editable);
    }
}

// Outside edit mode a press does nothing here, but the card still receives it, so it does not
// reach the screen beneath.
void BxTutorialOverlay::EditableArea::mouseDown (const juce::MouseEvent& e)
{
    auto* overlay = overlayOf (*this);

    if (! editable || overlay == nullptr)
        return;

    pressPosition = e.getEventRelativeTo (overlay).getPosition();
    pressBounds = getBounds();
}

void BxTutorialOverlay::EditableArea::mouseDrag (const juce::MouseEvent& e)
{
    auto* overlay = overlayOf (*this);

    if (! editable || overlay == nullptr)
        return;

    // Moves the bounds from the press by the whole distance dragged. The size stays the same, so
    // resized is not triggered and reportEditedRects has to bring the close cross along.
    setBounds (pressBounds + (e.getEventRelativeTo (overlay).getPosition() - pressPosition));
    overlay->reportEditedRects();
}

void BxTutorialOverlay::EditableArea::mouseUp (const juce::MouseEvent&)
{
    if (auto* overlay = overlayOf (*this); overlay != nullptr && editable)
        overlay->reportEditedRects();
}

//==============================================================================
BxTutorialOverlay::Card::Card (BxTutorialOverlay& o) : owner (o) {}

void BxTutorialOverlay::Card::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (cardFill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    g.setColour (cardBorder);
    // Half of the 3 pixel stroke falls on either side of the path; the inset of 1.5 keeps the
    // border inside the card, where it is not clipped.
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f), 6.0f, 3.0f);
}

void BxTutorialOverlay::Card::resized()
{
    // Covers resizing by a grip, which sets the card's bounds without going through
    // updateCardBounds.
    owner.layoutCard();
}

//==============================================================================
BxTutorialOverlay::EndButton::EndButton()
{
    setTooltip (TRANS ("End Tutorial"));
    setSize (endButtonSize, endButtonSize);
}

// Draws only the two strokes of the cross, no button background. At 32 x 32 the reach is 12, so
// they run from 10 to 22 and leave a margin of 10 that still takes clicks.
void BxTutorialOverlay::EndButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float alpha = down ? 0.65f : (highlighted ? 1.0f : 0.9f);
    const float reachX = (float) juce::jmax (0, getWidth() - 20);
    const float reachY = (float) juce::jmax (0, getHeight() - 20);

    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.drawLine (10.0f, 10.0f, 10.0f + reachX, 10.0f + reachY, 1.5f);
    g.drawLine (10.0f + reachX, 10.0f, 10.0f, 10.0f + reachY, 1.5f);
}

//==============================================================================
BxTutorialOverlay::HighlightFrame::HighlightFrame()
{
    // The frame is editable from the start; the overlay switches its editing by adding and
    // removing the whole component.
    setEditable (true);
}

void BxTutorialOverlay::HighlightFrame::paint (juce::Graphics& g)
{
    // Drawn steadily at full strength while editable, without regard to the blink phase.
    g.setColour (outlineColour.withAlpha (isEditable() ? 1.0f : 0.35f));
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, (float) getWidth() - 3.0f),
                            juce::jmax (0.0f, (float) getHeight() - 3.0f), 4.0f, 3.0f);
}

void BxTutorialOverlay::HighlightFrame::resized()
{
    placeHandles();
}

} // namespace bxjuce
