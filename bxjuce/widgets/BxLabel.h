#pragma once

#include "BxKeyboardParentProvider.h"

namespace bxjuce
{
class BxTextEditor;

/** A label that edits its text in a BxTextEditor laid over it in the label's parent, instead of
    the framework's in-place editor (which it never opens). Return or a focus change commits,
    Escape restores the old text. */
class BxLabel : public juce::Label
{
public:
    explicit BxLabel (const juce::String& name = {}, const juce::String& text = {});
    ~BxLabel() override;

    /** When a click or a double click starts editing. Unlike the framework's setter this keeps
        the label itself out of the keyboard focus order: the editor takes the focus. */
    void setEditable (bool onSingleClick, bool onDoubleClick);
    bool isEditableOnSingleClick() const noexcept { return editOnSingleClick; }
    bool isEditableOnDoubleClick() const noexcept { return editOnDoubleClick; }

    void setKeyboardParentProvider (KeyboardParentProvider provider);

    /** Shows the editor over the label; needs a parent. Does nothing while editing. */
    void beginEditing();
    /** Hides the editor; with commit, its text becomes the label's (with notification). */
    void endEditing (bool commit);

    bool isBeingEdited() const noexcept { return editing; }
    BxTextEditor* getEditor() const noexcept { return editor.get(); }

    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The framework's Tab into an editable label opens this label's own editor. */
    void focusGained (FocusChangeType) override;

    /** Note: the framework's showEditor() must not be called on a BxLabel; beginEditing() is
        its counterpart (the label's accessibility press and BxSlider::showTextBox lead there). */

protected:
    juce::TextEditor* createEditorComponent() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

private:
    void applyEditorColours (BxTextEditor&);

    KeyboardParentProvider keyboardParentProvider;
    std::unique_ptr<BxTextEditor> editor;
    bool editing = false;
    bool editOnSingleClick = false, editOnDoubleClick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxLabel)
};
}
