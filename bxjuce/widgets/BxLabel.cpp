#include "BxLabel.h"

#include "BxTextEditor.h"

namespace bxjuce
{
BxLabel::BxLabel (const juce::String& name, const juce::String& text)
    : juce::Label (name, text)
{
}

BxLabel::~BxLabel()
{
    if (editor != nullptr)
    {
        // Deleted here, not later: the editor's callbacks point at this label.
        editor->onFocusChange = nullptr;
        editor->removeListener (this);

        if (auto* p = editor->getParentComponent())
            p->removeChildComponent (editor.get());

        editor.reset();
    }
}

void BxLabel::setEditable (bool onSingleClick, bool onDoubleClick)
{
    editOnSingleClick = onSingleClick;
    editOnDoubleClick = onDoubleClick;

    // The framework's own flags stay off, and with them the wish for keyboard focus; the
    // framework setter also renews the accessibility handler, which offers the edit.
    juce::Label::setEditable (false, false, false);
    invalidateAccessibilityHandler();
}

void BxLabel::setKeyboardParentProvider (KeyboardParentProvider provider)
{
    keyboardParentProvider = std::move (provider);
}

void BxLabel::mouseUp (const juce::MouseEvent& e)
{
    const auto* parent = getParentComponent();

    if (editOnSingleClick && ! editing && isEnabled() && (parent == nullptr || parent->isEnabled())
        && contains (e.getPosition()) && ! e.mouseWasDraggedSinceMouseDown() && ! e.mods.isPopupMenu())
        beginEditing();
}

void BxLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto* parent = getParentComponent();

    if (editOnDoubleClick && ! editing && isEnabled() && (parent == nullptr || parent->isEnabled())
        && ! e.mods.isPopupMenu())
        beginEditing();
}

void BxLabel::paint (juce::Graphics& g)
{
    if (! editing)
        getLookAndFeel().drawLabel (g, *this);
}

juce::TextEditor* BxLabel::createEditorComponent()
{
    // Never reached through this class (every way into the framework's in-place editor is
    // routed to beginEditing); the framework's editor is not one of ours.
    return nullptr;
}

void BxLabel::focusGained (FocusChangeType cause)
{
    // The framework label opens its in-place editor here when its own editable flag is set,
    // which a slider does on its text box.
    if (cause == focusChangedByTabKey && (editOnSingleClick || editOnDoubleClick) && isEnabled())
        beginEditing();
}

std::unique_ptr<juce::AccessibilityHandler> BxLabel::createAccessibilityHandler()
{
    const bool editable = editOnSingleClick || editOnDoubleClick;
    juce::AccessibilityActions actions;

    if (editable)
        actions.addAction (juce::AccessibilityActionType::press, [this] { beginEditing(); });

    return std::make_unique<juce::AccessibilityHandler> (*this,
                                                         editable ? juce::AccessibilityRole::editableText
                                                                  : juce::AccessibilityRole::label,
                                                         std::move (actions));
}

void BxLabel::applyEditorColours (BxTextEditor& ed)
{
    const juce::Slider* slider = nullptr;

    for (auto* c = getParentComponent(); c != nullptr && slider == nullptr; c = c->getParentComponent())
        slider = dynamic_cast<const juce::Slider*> (c);

    if (slider != nullptr)
    {
        ed.setColour (juce::TextEditor::textColourId, slider->findColour (juce::Slider::textBoxTextColourId));
        ed.setColour (juce::TextEditor::backgroundColourId, slider->findColour (juce::Slider::textBoxBackgroundColourId));
        ed.setColour (juce::TextEditor::highlightColourId, slider->findColour (juce::Slider::textBoxHighlightColourId));
        ed.setColour (juce::TextEditor::outlineColourId, slider->findColour (juce::Slider::textBoxOutlineColourId));
        ed.setColour (juce::TextEditor::focusedOutlineColourId, slider->findColour (juce::Slider::textBoxOutlineColourId));
    }
    else
    {
        ed.setColour (juce::TextEditor::textColourId, findColour (juce::Label::textColourId));
        ed.setColour (juce::TextEditor::backgroundColourId, findColour (juce::Label::backgroundColourId));
        ed.setColour (juce::TextEditor::outlineColourId, findColour (juce::Label::outlineColourId));
        ed.setColour (juce::TextEditor::focusedOutlineColourId, findColour (juce::Label::outlineColourId));
    }
}

void BxLabel::beginEditing()
{
    if (editing)
        return;

    if (editor != nullptr)
    {
        editor->removeListener (this);
        editor->onFocusChange = nullptr;
    }

    editor = std::make_unique<BxTextEditor>();
    editor->setText (getText(), false);
    editor->setBorder (juce::BorderSize<int> (1));
    editor->addListener (this);
    editor->applyFontToAllText (getFont());
    editor->setJustification (getJustificationType());
    applyEditorColours (*editor);

    if (keyboardParentProvider)
        editor->keyboardParentProvider = keyboardParentProvider;

    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    parent->addAndMakeVisible (editor.get());
    editor->setBounds (getBounds());
    editor->onFocusChange = [this] (bool hasFocus)
    {
        if (! hasFocus)
            endEditing (! editor->isLeftWithEscape());
    };

    // Flagged before the focus moves, so the editor's focus handling already sees an edit.
    editing = true;
    editor->grabKeyboardFocus();
    editor->selectAll();
    setVisible (false);
}

void BxLabel::endEditing (bool commit)
{
    if (! editing)
        return;

    editing = false;

    if (editor != nullptr)
    {
        juce::Component::SafePointer<juce::Label> self (this);

        if (commit)
            setText (editor->getText(), juce::sendNotificationSync);

        // A text listener (a slider, say) may have deleted the label.
        if (self == nullptr)
            return;

        editor->removeListener (this);
        editor->onFocusChange = nullptr;

        if (auto* p = editor->getParentComponent())
            p->removeChildComponent (editor.get());

        // Not deleted in place: the call may come from the editor's own focus handling.
        juce::Component::SafePointer<juce::Component> outgoing (editor.release());
        juce::MessageManager::callAsync ([outgoing] { delete outgoing.getComponent(); });
    }

    setVisible (true);
}

void BxLabel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    endEditing (true);
}

void BxLabel::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    endEditing (false);
}
}
