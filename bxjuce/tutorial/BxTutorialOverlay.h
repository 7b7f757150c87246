#pragma once

#include "BxTutorialScript.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bxjuce
{

/** The visible part of a running tutorial: a transparent layer over the whole screen with a dark
    card (counter, title, text, Next/Done, a close cross) and a blinking outline around the area
    the step is about. Clicks outside the card go through to the screen beneath, so the user can
    press the controls a step asks for.

    Design rectangles are scaled uniformly into the overlay with the canvas centred; overrides
    are live rectangles already in overlay coordinates.

    For script authors the card and the outline can be dragged and resized (setEditable); the
    edited rectangles are reported in design coordinates through onRectsEdited. */
class BxTutorialOverlay : public juce::Component,
                          private juce::Timer,
                          private juce::Button::Listener
{
public:
    class Handle;
    class EditableArea;
    class Card;
    class EndButton;
    class HighlightFrame;

    BxTutorialOverlay();
    ~BxTutorialOverlay() override;

    void setCallbacks (std::function<void()> onNext, std::function<void()> onEnd);
    void setDesignSize (int width, int height);

    void setStep (BxTutorialRect highlight, BxTutorialRect card, const juce::String& counter,
                  const juce::String& title, const juce::String& text, bool isLast, bool showNext);

    void setHighlightOverride (juce::Rectangle<int> area);
    void setCardOverride (juce::Rectangle<int> area);

    /** For a step whose control is not on screen: neither a live area nor the step's design
        rectangle is outlined, since the latter would point at another control. A live area
        given later outlines again; so does the next step. */
    void hideOutline();

    /** Whether an outline is drawn at all (blinking or not). */
    bool isOutlineShown() const noexcept;

    void updateCardBounds();
    void layoutCard();
    void confirmEnd();

    /** The overlay's scale of the design canvas and the canvas origin in overlay coordinates. */
    float getDesignScale() const noexcept;
    juce::Point<float> getDesignOrigin() const noexcept;

    //==============================================================================
    /** Authoring: the card and the highlight can be moved and resized with the mouse. */
    void setEditable (bool shouldBeEditable);
    bool isEditable() const noexcept { return editable; }

    /** Called with the edited rectangles in design coordinates, the highlight all zero when
        the step has none. */
    std::function<void (BxTutorialRect highlight, BxTutorialRect card)> onRectsEdited;

    void reportEditedRects();
    BxTutorialRect designRectFromScreen (juce::Rectangle<int> area) const;

    //==============================================================================
    Card& getCard() noexcept { return *card; }
    juce::Label& getCounterLabel() noexcept { return *counterLabel; }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getTextLabel() noexcept { return *textLabel; }
    juce::TextButton& getNextButton() noexcept { return *nextButton; }
    juce::Button& getEndButton() noexcept;
    HighlightFrame& getHighlightFrame() noexcept { return *highlightFrame; }
    bool isBlinkOn() const noexcept { return blinkOn; }
    BxTutorialRect getHighlightRect() const noexcept { return highlightRect; }
    BxTutorialRect getCardRect() const noexcept { return cardRect; }
    juce::Rectangle<int> getHighlightOverride() const noexcept { return highlightOverride; }
    juce::Rectangle<int> getCardOverride() const noexcept { return cardOverride; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;

    juce::Rectangle<float> mapDesignRect (BxTutorialRect r) const noexcept;
    juce::Rectangle<float> getOutlineArea() const noexcept;
    void placeEndButton();
    void placeHighlightFrame();
    void keepConfirmationOnTop();

    int designWidth = 1, designHeight = 1;
    BxTutorialRect highlightRect, cardRect;
    juce::Rectangle<int> highlightOverride, cardOverride;
    bool isLast = false, showNext = true, blinkOn = false, editable = false, outlineHidden = false;
    std::function<void()> onNext, onEnd;

    std::unique_ptr<Card> card;
    std::unique_ptr<juce::Label> counterLabel, titleLabel, textLabel;
    std::unique_ptr<juce::TextButton> nextButton;
    std::unique_ptr<EndButton> endButton;
    std::unique_ptr<HighlightFrame> highlightFrame;

    // The open "End Tutorial" question: it covers the whole overlay, close cross included, until
    // it is answered.
    juce::Component::SafePointer<juce::Component> endConfirmation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxTutorialOverlay)
};

//==============================================================================
/** One of the eight resize grips of an edited rectangle: 0 top-left, then clockwise to 7
    left centre. */
class BxTutorialOverlay::Handle : public juce::Component
{
public:
    explicit Handle (int kind);

    int getKind() const noexcept { return kind; }

    /** The grip's position on a rectangle of the given size. */
    static juce::Point<int> positionFor (int kind, int width, int height) noexcept;

    /** The rectangle that a grip of this kind makes of start when dragged by delta, never
        smaller than minimumSize on either side; the opposite edges stay. */
    static juce::Rectangle<int> resizedArea (int kind, juce::Rectangle<int> start, juce::Point<int> delta, int minimumSize) noexcept;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    static constexpr juce::uint32 fillColour = 0xff00ffff;

private:
    bool isOwnerEditable() const;

    const int kind;
    juce::Point<int> pressPosition;
    juce::Rectangle<int> pressBounds;
};

//==============================================================================
/** Shared by the card and the highlight frame: moved by dragging while editable, resized by its
    handles. */
class BxTutorialOverlay::EditableArea : public juce::Component
{
public:
    EditableArea();

    void setEditable (bool shouldBeEditable);
    bool isEditable() const noexcept { return editable; }
    void placeHandles();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool editable = false;
    juce::OwnedArray<Handle> handles;
    juce::Point<int> pressPosition;
    juce::Rectangle<int> pressBounds;
};

class BxTutorialOverlay::Card : public EditableArea
{
public:
    explicit Card (BxTutorialOverlay& owner);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    BxTutorialOverlay& owner;
};

class BxTutorialOverlay::EndButton : public juce::TextButton
{
public:
    EndButton();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

class BxTutorialOverlay::HighlightFrame : public EditableArea
{
public:
    HighlightFrame();

    void paint (juce::Graphics&) override;
    void resized() override;
};

} // namespace bxjuce
