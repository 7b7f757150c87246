/*
 * Plays a tutorial by filtering a script down to the steps that fit the host's layout and showing
 * them one by one on an overlay. start sets up the run, and next, goToStep and handleEvent move
 * index and call showStep, which passes the step to the overlay and the host. A run stops through
 * end, which defers the overlay's destruction and the completion call, or through reset, which
 * stops at once. In edit mode, changed rectangles flow back from the overlay into the script, its
 * document and the running steps.
 */
#include "BxTutorialController.h"

namespace bxjuce
{

namespace
{
bool hasArea (juce::Rectangle<int> r) noexcept
{
    return r.getWidth() > 0 && r.getHeight() > 0;
}

// The var takes shared ownership of the new object, so nothing here has to delete it.
juce::var rectObject (BxTutorialRect r)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("x", r.x);
    object->setProperty ("y", r.y);
    object->setProperty ("w", r.w);
    object->setProperty ("h", r.h);
    return juce::var (object);
}
} // namespace

BxTutorialController::~BxTutorialController()
{
    reset();
}

// The script is taken by value, so a copy made from getScript outlives the reset below, which
// empties the member.
bool BxTutorialController::start (BxTutorialHost* newHost, BxTutorialScript newScript, std::function<void()> finished)
{
    if (newHost == nullptr || newScript.id.isEmpty())
        return false;

    const auto key = newHost->getTutorialLayout();

    if (! newScript.layouts.contains (key))
        return false;

    // Comes only after the checks above, so that a refused start leaves a running tutorial alone.
    reset();

    host = newHost;
    script = std::move (newScript);
    layoutKey = key;
    // Edits are written into the controller's own document, never into a caller's copy.
    script.document = script.document.clone();

    if (layoutKey != "desktop")
    {
        const auto canvas = host->getTutorialDesignBounds (layoutKey);
        const int W = canvas.getWidth(), H = canvas.getHeight();

        for (auto& step : script.steps)
        {
            // Creates the entry where a step has none for this layout, so that the step can still
            // be shown there.
            auto& layout = step.layouts[layoutKey];

            // A card in the middle of the canvas with a margin of 16: on 400 x 800 it is x 16, y
            // 336, width 368, height 128. The inner jmax calls keep a tiny canvas from giving
            // negative sizes: 20 x 40 gives y 16, width 16, height 16.
            if (layout.card.isEmpty())
                layout.card = { 16, juce::jmax (16, H / 2 - 64), juce::jmax (16, W - 32), juce::jmin (128, juce::jmax (16, H - 32)) };
        }
    }

    for (size_t i = 0; i < script.steps.size(); ++i)
    {
        const auto& step = script.steps[i];

        if (step.when == "standalone" && ! host->isStandaloneHost())
            continue;

        if (step.findLayout (layoutKey) == nullptr)
            continue;

        steps.push_back (step);
        // Grows in step with steps. If the second of four script steps is skipped, sourceIndex is
        // 0, 2, 3.
        sourceIndex.push_back ((int) i);
    }

    // Nothing was shown and no program replaced: the host is let go, so that a later reset
    // neither restores a program this controller never loaded nor calls a host that may be gone.
    if (steps.empty())
    {
        host = nullptr;
        return false;
    }

    onFinished = std::move (finished);
    index = 0;
    expectedEvents.clear();
    running = true;
    // Each run gets its own token, so clearing an old one cannot silence the completion call of a
    // newer run.
    aliveToken = std::make_shared<bool> (true);

    host->applyTutorialProgram (script.program);

    overlay = std::make_unique<BxTutorialOverlay>();
    // These callbacks hold a bare this, so both reset and end clear them before they let go of the
    // overlay.
    overlay->setCallbacks ([this] { next(); }, [this] { end(); });
    overlay->onRectsEdited = [this] (BxTutorialRect highlight, BxTutorialRect card) { writeBack (highlight, card); };

    if (auto* parent = host->getTutorialComponent())
    {
        parent->addAndMakeVisible (*overlay);
        overlay->setBounds (parent->getLocalBounds());
    }

    const auto canvas = host->getTutorialDesignBounds (layoutKey);
    overlay->setDesignSize (canvas.getWidth(), canvas.getHeight());

    showStep();
    return true;
}

// Destroys the overlay immediately, unlike end, so it must not be called from inside one of the
// overlay's own callbacks. After end the host is already null, and only the controller's own state
// is cleared.
void BxTutorialController::reset()
{
    // A completion call that end has already posted sees this and does nothing but drop its
    // overlay.
    if (aliveToken != nullptr)
        *aliveToken = false;

    aliveToken.reset();
    onFinished = nullptr;
    running = false;
    editMode = false;

    if (overlay != nullptr)
    {
        overlay->setCallbacks ({}, {});
        overlay->onRectsEdited = nullptr;
        overlay->setEditable (false);
        overlay.reset();
    }

    auto* formerHost = host;

    // Asks first, so that nothing is restored when the tutorial's program is no longer the active
    // one.
    if (formerHost != nullptr && formerHost->isTutorialProgramActive())
        formerHost->restoreProgramAfterTutorial();

    host = nullptr;
    steps.clear();
    sourceIndex.clear();
    expectedEvents.clear();
    script = {};
    layoutKey = {};
    index = 0;

    // Told last, when host and steps are cleared, so that a host asking for the current step gets
    // none.
    if (formerHost != nullptr)
        formerHost->tutorialStepShown();
}

void BxTutorialController::end()
{
    if (! running)
        return;

    auto finished = std::move (onFinished);
    onFinished = nullptr;
    // Cleared before the host is called, so that a call back into next, handleEvent or end returns
    // at once.
    running = false;

    overlay->setCallbacks ({}, {});
    overlay->onRectsEdited = nullptr;

    // Takes the overlay off the screen now, although it is destroyed later.
    if (auto* parent = overlay->getParentComponent())
        parent->removeChildComponent (overlay.get());

    if (host->isTutorialProgramActive())
        host->restoreProgramAfterTutorial();

    // steps, script and index keep their values until the next reset; getCurrentStep returns null
    // because running is false.
    expectedEvents.clear();
    auto* formerHost = host;
    host = nullptr;
    formerHost->tutorialStepShown();

    // The overlay may be inside its own button callback right now (Done, End Tutorial), so it
    // is destroyed only after the current call stack has unwound.
    std::shared_ptr<BxTutorialOverlay> detached (overlay.release());
    // The closure must be copyable for callAsync, hence the shared pointer to the overlay. It does
    // not capture this: the token tells whether reset or the destructor has run since. The old
    // overlay goes before finished runs, so finished may start another tutorial.
    juce::MessageManager::callAsync ([detached, finished, token = aliveToken]() mutable
                                     {
                                         detached.reset();

                                         if (token != nullptr && *token && finished)
                                             finished();
                                     });
}

void BxTutorialController::next()
{
    if (! running)
        return;

    // With three steps, index 2 is the last: 2 + 1 >= 3 ends the run.
    if (index + 1 >= (int) steps.size())
    {
        end();
        return;
    }

    ++index;
    showStep();
}

// Returns a position in the filtered steps, or -1 for an empty id or a step that this run left
// out. If an id occurs twice, the first one wins.
int BxTutorialController::findRunningStep (const juce::String& id) const
{
    if (id.isEmpty())
        return -1;

    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].id == id)
            return (int) i;

    return -1;
}

void BxTutorialController::goToStep (const juce::String& id)
{
    if (! running)
        return;

    // An unknown id leaves the current step as it is, with its event progress.
    if (const int found = findRunningStep (id); found >= 0)
    {
        index = found;
        showStep();
    }
}

void BxTutorialController::handleEvent (const juce::String& event)
{
    if (! running || event.isEmpty())
        return;

    const auto& step = steps[(size_t) index];

    // Jumps come before the expected sequence, and an event listed here is used up even when its
    // target is not part of this run.
    if (const auto jump = step.onEvent.find (event); jump != step.onEvent.end())
    {
        if (const int found = findRunningStep (jump->second); found >= 0)
        {
            index = found;
            showStep();
        }

        return;
    }

    // Events must come in order, and others are ignored without losing progress. With "a", "b"
    // expected, an early "b" does nothing; "a" and then "b" moves on.
    if (expectedEvents.isEmpty() || expectedEvents[0] != event)
        return;

    expectedEvents.remove (0);

    if (! expectedEvents.isEmpty())
        return;

    if (index + 1 < (int) steps.size())
    {
        ++index;
        showStep();
    }
    else
    {
        end();
    }
}

// Converts from the host component's coordinates to the overlay's. The overlay is used unchecked,
// so callers make sure that it exists.
juce::Rectangle<int> BxTutorialController::toOverlay (juce::Rectangle<int> hostArea) const
{
    auto* reference = host != nullptr ? host->getTutorialComponent() : nullptr;
    return reference != nullptr ? overlay->getLocalArea (reference, hostArea) : hostArea;
}

void BxTutorialController::showStep()
{
    if (overlay == nullptr || host == nullptr || ! running || index < 0 || index >= (int) steps.size())
        return;

    const auto& step = steps[(size_t) index];
    const auto* layout = step.findLayout (layoutKey);

    if (layout == nullptr)
        return;

    // The page is turned before the host is asked for target bounds, so that they can describe the
    // page now shown.
    if (layout->page.isNotEmpty())
        host->showTutorialPage (layout->page);

    const bool isLast = index + 1 >= (int) steps.size();
    // Only hides the Next button; handleEvent also advances other steps that list events.
    const bool showNext = step.advance != "events";
    const auto text = BxTutorialScript::chooseText (host->getTutorialLanguage(), step.textEn, step.textJa);
    const auto title = BxTutorialScript::chooseText (host->getTutorialLanguage(), script.titleEn, script.titleJa);
    const auto counter = juce::String (index + 1) + "/" + juce::String ((int) steps.size());

    overlay->setStep (layout->highlight, layout->card, counter, title, text, isLast, showNext);

    // The host's live bounds take precedence over the script's rectangle. A live target without an
    // area hides the outline, so that it does not point at an empty place.
    if (const auto area = host->getTargetHighlightBounds (step.id); hasArea (area))
        overlay->setHighlightOverride (toOverlay (area));
    else if (host->hasLiveTarget (step.id))
        overlay->hideOutline();

    if (const auto area = host->getTargetCardBounds (step.id); hasArea (area))
        overlay->setCardOverride (toOverlay (area));

    // A fresh copy each time, so returning to a step starts its event sequence from the beginning.
    expectedEvents = step.events;
    overlay->toFront (false);
    host->tutorialStepShown();
}

// The pointer leads into steps and is valid only until the next reset or start.
const BxTutorialStep* BxTutorialController::getCurrentStep() const noexcept
{
    if (! running || index < 0 || index >= (int) steps.size())
        return nullptr;

    return &steps[(size_t) index];
}

const BxTutorialStepLayout* BxTutorialController::getCurrentLayout() const noexcept
{
    const auto* step = getCurrentStep();
    return step != nullptr ? step->findLayout (layoutKey) : nullptr;
}

juce::String BxTutorialController::getCurrentStepId() const
{
    const auto* step = getCurrentStep();
    return step != nullptr ? step->id : juce::String();
}

juce::String BxTutorialController::getCurrentStepPlace() const
{
    const auto* step = getCurrentStep();
    return step != nullptr ? step->place : juce::String();
}

bool BxTutorialController::isEventExpected (const juce::String& event) const
{
    return running && ! expectedEvents.isEmpty() && expectedEvents[0] == event;
}

// Follows a moved or resized target without turning the page or touching the event progress, as a
// call to showStep would.
void BxTutorialController::refreshTargetBounds()
{
    if (! running || overlay == nullptr || host == nullptr)
        return;

    const auto id = getCurrentStepId();

    if (const auto highlight = host->getTargetHighlightBounds (id); hasArea (highlight))
        overlay->setHighlightOverride (toOverlay (highlight));
    else if (host->hasLiveTarget (id))
        overlay->hideOutline();
    else
        overlay->setHighlightOverride ({});

    // Without a card area from the host, the card is left as it is.
    if (const auto card = host->getTargetCardBounds (id); hasArea (card))
        overlay->setCardOverride (toOverlay (card));
}

void BxTutorialController::setOverlayBounds (juce::Rectangle<int> bounds)
{
    if (overlay != nullptr)
        overlay->setBounds (bounds);
}

void BxTutorialController::bringOverlayToFront()
{
    if (running && overlay != nullptr)
        overlay->toFront (false);
}

//==============================================================================
void BxTutorialController::setEditMode (bool shouldEdit)
{
    // start and reset clear this flag, so it has to be set after start.
    editMode = shouldEdit;

    if (overlay != nullptr)
        overlay->setEditable (shouldEdit);
}

void BxTutorialController::writeBack (BxTutorialRect highlight, BxTutorialRect card)
{
    if (! editMode)
        return;

    writeRect ("highlight", highlight);
    writeRect ("card", card);
}

// Stores one rectangle in three places: the script's step, its JSON document and the running copy.
// Without the last, showing the step again would bring back the old rectangle.
void BxTutorialController::writeRect (const char* member, BxTutorialRect r)
{
    if (index < 0 || index >= (int) steps.size())
        return;

    // member is both the JSON key and the choice of field; anything but "highlight" selects the
    // card.
    const bool isHighlight = juce::String (member) == "highlight";
    const auto assign = [&] (BxTutorialStepLayout& layout) { (isHighlight ? layout.highlight : layout.card) = r; };
    // Script and document are indexed by the step's original position, the running copy by index.
    const int source = sourceIndex[(size_t) index];

    if (auto* layout = script.steps[(size_t) source].findLayout (layoutKey))
    {
        assign (*layout);

        if (auto* documentSteps = script.document.getDynamicObject() != nullptr
                                      ? script.document.getDynamicObject()->getProperty ("steps").getArray()
                                      : nullptr;
            documentSteps != nullptr && source < documentSteps->size())
        {
            if (auto* stepObject = documentSteps->getReference (source).getDynamicObject())
            {
                // The var refers to the object inside the document, so setting a property on it
                // changes the document itself.
                auto entry = stepObject->getProperty (layoutKey);

                // Happens for a step whose layout start filled in: the document has no object for
                // it yet, so one is created and attached first.
                if (entry.getDynamicObject() == nullptr)
                {
                    entry = juce::var (new juce::DynamicObject());
                    stepObject->setProperty (layoutKey, entry);
                }

                entry.getDynamicObject()->setProperty (member, rectObject (r));
            }
        }
    }

    if (auto* layout = steps[(size_t) index].findLayout (layoutKey))
        assign (*layout);

    // Runs once for each rectangle: an edit from the overlay brings two calls, the first before
    // the card is written.
    if (onEdited)
        onEdited();
}

} // namespace bxjuce
