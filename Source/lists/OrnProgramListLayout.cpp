/*
 * Builds a program list's child controls from a static table and places them for one of three
 * layouts. The constructor walks a stacking order, creates a widget for each role that has a place
 * and stores it under the role's number. It then hands typed pointers to the base class, sets the
 * design size, which triggers resized, and calls initialiseList last. The same table feeds resized
 * through boundsFor, so creation and placement agree on which roles a layout has. Button clicks
 * are passed on to the base class.
 */
#include "OrnProgramListLayout.h"

#include "bxjuce/widgets/BxTextEditor.h"

namespace
{
using Role = OrnProgramListLayout::Role;
using Layout = OrnProgramListLayout::Layout;

/** A length that may follow the list's size: constant + width or constant + height. */
struct Length
{
    int constant = 0;
    char follows = 0; // 'w', 'h' or none

    int of (int w, int h) const noexcept { return constant + (follows == 'w' ? w : follows == 'h' ? h : 0); }
};

// A negative constant anchors to the far edge. The portrait WRITE button has x = w (-104) and
// width 88: in a list 320 wide it starts at 216 and ends at 304, leaving 16 at the right.
constexpr Length w (int c) { return { c, 'w' }; }
constexpr Length h (int c) { return { c, 'h' }; }
constexpr Length px (int c) { return { c, 0 }; }

struct Place
{
    // Stays false in a default Place, which is how nowhere differs from a control whose bounds
    // merely happen to be zero.
    bool present = false;
    Length x, y, width, height;
};

constexpr Place at (Length x, Length y, Length width, Length height) { return { true, x, y, width, height }; }
constexpr Place nowhere {};

// Selects the widget that createControl makes. The table's text is read for buttons and captions
// alone, so the other kinds leave it empty.
enum class Kind { button, caption, nameEditor, listBox, keyboard };

struct ControlSpec
{
    Role role;
    Kind kind;
    const char* text;
    // Indexed by the numeric value of Layout, so the columns must keep the order of that enum.
    Place places[3]; // landscape, portrait, large
};

// The landscape NAME caption takes the place of the REORDER caption, which write mode hides, so
// that the name field is labelled on every layout.
const ControlSpec controlTable[] = {
    { Role::close,          Kind::button,     "X",
      { at (px (16), px (16), px (32), px (32)),      at (px (16), px (16), px (32), px (32)),      at (px (16), px (16), px (32), px (32)) } },
    { Role::hint,           Kind::caption,    "Select a program to play.",
      { at (px (56), px (16), w (-72), px (32)),      at (px (64), px (16), w (-80), px (32)),      at (px (64), px (16), w (-72), px (32)) } },
    { Role::listBox,        Kind::listBox,    "",
      { at (px (16), px (64), w (-280), h (-80)),     at (px (16), px (208), w (-32), h (-224)),    at (px (16), px (160), w (-32), h (-176)) } },
    { Role::reorderCaption, Kind::caption,    "REORDER",
      { at (w (-248), px (56), px (72), px (24)),     at (w (-304), px (56), px (72), px (24)),     at (w (-1008), px (64), px (72), px (32)) } },
    { Role::moveDown,       Kind::button,     "MOVE DOWN",
      { at (w (-248), px (80), px (112), px (32)),    at (w (-232), px (56), px (104), px (24)),    at (w (-936), px (64), px (104), px (32)) } },
    { Role::moveUp,         Kind::button,     "MOVE UP",
      { at (w (-128), px (80), px (112), px (32)),    at (w (-120), px (56), px (104), px (24)),    at (w (-824), px (64), px (104), px (32)) } },
    { Role::nameCaption,    Kind::caption,    "NAME",
      { at (w (-248), px (56), px (72), px (24)),     at (w (-304), px (56), px (48), px (32)),     at (w (-1008), px (64), px (48), px (32)) } },
    { Role::nameEditor,     Kind::nameEditor, "",
      { at (w (-248), px (80), px (144), px (32)),    at (w (-256), px (56), px (144), px (32)),    at (w (-960), px (64), px (144), px (32)) } },
    { Role::write,          Kind::button,     "WRITE",
      { at (w (-96), px (80), px (80), px (32)),      at (w (-104), px (56), px (88), px (32)),     at (w (-808), px (64), px (88), px (32)) } },
    { Role::importCaption,  Kind::caption,    "IMPORT",
      { at (px (320), px (120), px (64), px (24)),    at (px (16), px (96), px (64), px (24)),      at (px (336), px (64), px (64), px (32)) } },
    { Role::importSingle,   Kind::button,     "SINGLE",
      { at (px (320), px (144), px (72), px (32)),    at (px (88), px (96), px (72), px (24)),      at (px (400), px (64), px (80), px (32)) } },
    { Role::importAll,      Kind::button,     "ALL",
      { at (px (400), px (144), px (72), px (32)),    at (px (168), px (96), px (64), px (24)),     at (px (488), px (64), px (80), px (32)) } },
    { Role::tapeImport,     Kind::button,     "ZEL",
      { at (px (480), px (144), px (72), px (32)),    at (px (240), px (96), px (64), px (24)),     at (px (576), px (64), px (80), px (32)) } },
    { Role::exportCaption,  Kind::caption,    "EXPORT",
      { at (px (320), px (192), px (64), px (24)),    at (px (16), px (128), px (64), px (24)),     at (px (680), px (64), px (64), px (32)) } },
    { Role::exportSingle,   Kind::button,     "SINGLE",
      { at (px (320), px (216), px (112), px (32)),   at (px (88), px (128), px (104), px (24)),    at (px (752), px (64), px (80), px (32)) } },
    { Role::exportAll,      Kind::button,     "ALL",
      { at (px (440), px (216), px (112), px (32)),   at (px (200), px (128), px (104), px (24)),   at (px (840), px (64), px (80), px (32)) } },
    { Role::tapeExport,     Kind::button,     "ZEL",
      { nowhere,                                      nowhere,                                      at (px (928), px (64), px (80), px (32)) } },
    { Role::keyboard,       Kind::keyboard,   "",
      { at (px (320), px (264), w (-336), px (40)),   at (px (16), px (160), w (-32), px (40)),     at (px (16), px (112), w (-32), px (40)) } },
};

// Stacking order: later children lie above earlier ones.
const std::vector<Role> landscapeOrder {
    Role::close, Role::hint, Role::moveUp, Role::moveDown, Role::reorderCaption, Role::write, Role::nameEditor,
    Role::nameCaption, Role::importSingle, Role::importCaption, Role::importAll, Role::exportCaption,
    Role::exportSingle, Role::exportAll, Role::listBox, Role::keyboard, Role::tapeImport
};

// The list box lies beneath everything except the close button here. tapeExport is named for the
// large layout; portrait has no place for it, and the constructor skips it.
const std::vector<Role> portraitAndLargeOrder {
    Role::close, Role::listBox, Role::hint, Role::moveUp, Role::moveDown, Role::reorderCaption, Role::write,
    Role::nameEditor, Role::nameCaption, Role::keyboard, Role::importSingle, Role::importCaption, Role::importAll,
    Role::exportCaption, Role::exportSingle, Role::exportAll, Role::tapeImport, Role::tapeExport
};

// A linear search, so the table's rows may stand in any order, but each Role needs one.
const ControlSpec& specOf (Role role)
{
    for (const auto& spec : controlTable)
        if (spec.role == role)
            return spec;

    // Reached when a role has no row. Builds without assertions carry on with the first row, the
    // close button's, so a forgotten row shows up as a second X button.
    jassertfalse;
    return controlTable[0];
}

const Place& placeOf (Layout layout, Role role)
{
    return specOf (role).places[(int) layout];
}
} // namespace

//==============================================================================
OrnProgramListLayout::OrnProgramListLayout (ORNAudioProcessor& p, bool shouldWrite, Layout l)
    : OrnProgramListBase (p, shouldWrite, true),
      layout (l)
{
    // Walking the order rather than the table is what sets the stacking, because each added child
    // goes on top. A role left out of the order is not created, even if it has a place.
    for (const auto role : layout == Layout::landscape ? landscapeOrder : portraitAndLargeOrder)
    {
        if (! placeOf (layout, role).present)
            continue;

        // The role's number is the array index, and the array is sized from Role::keyboard. That
        // role must remain the last in the enum, or later ones would index past the end.
        auto& slot = controls[(size_t) role];
        slot = createControl (role);
        // Makes the control visible in either mode, including pairs that share a spot, such as
        // MOVE DOWN and the name field. Hiding by mode must therefore come after this loop, or it
        // would be undone.
        addAndMakeVisible (*slot);
    }

    // Casting a null pointer gives null, so a role this layout lacks leaves its base class pointer
    // null. In landscape and portrait that is the case for tapeExportButton.
    auto button = [this] (Role r) { return dynamic_cast<juce::Button*> (findRole (r)); };
    auto label = [this] (Role r) { return dynamic_cast<juce::Label*> (findRole (r)); };

    closeButton = button (Role::close);
    moveUpButton = button (Role::moveUp);
    moveDownButton = button (Role::moveDown);
    writeButton = button (Role::write);
    importSingleButton = button (Role::importSingle);
    importAllButton = button (Role::importAll);
    exportSingleButton = button (Role::exportSingle);
    exportAllButton = button (Role::exportAll);
    tapeImportButton = button (Role::tapeImport);
    tapeExportButton = button (Role::tapeExport);
    hintLabel = label (Role::hint);
    reorderLabel = label (Role::reorderCaption);
    nameLabel = label (Role::nameCaption);
    importLabel = label (Role::importCaption);
    exportLabel = label (Role::exportCaption);
    nameEditor = dynamic_cast<juce::TextEditor*> (findRole (Role::nameEditor));
    programListBox = dynamic_cast<juce::ListBox*> (findRole (Role::listBox));
    keyboard = dynamic_cast<juce::MidiKeyboardComponent*> (findRole (Role::keyboard));

    const auto size = designSize (layout);
    // Calls resized from inside the constructor, so the controls must exist by now and the base
    // class must already be able to answer isWriteMode.
    setSize (size.x, size.y);

    initialiseList();
}

OrnProgramListLayout::~OrnProgramListLayout()
{
    // Must come first, while the controls that the base class points to still exist.
    releaseListeners();

    // Destroys the controls in reverse role order, which starts with the keyboard. The base class
    // pointers dangle from here on, so nothing may use them afterwards.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        it->reset();
}

std::unique_ptr<juce::Component> OrnProgramListLayout::createControl (Role role)
{
    const auto& spec = specOf (role);

    switch (spec.kind)
    {
        case Kind::button:
        {
            // The text is translated once, at creation; a later change of language does not reach
            // an existing control.
            auto b = std::make_unique<juce::TextButton> (TRANS (spec.text));
            b->addListener (this);
            return b;
        }

        case Kind::caption:
        {
            auto c = std::make_unique<juce::Label> (juce::String(), TRANS (spec.text));
            c->setFont (juce::Font (juce::FontOptions (15.0f, juce::Font::plain)));
            c->setJustificationType (juce::Justification::centredLeft);
            c->setEditable (false, false, false);
            c->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
            c->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
            return c;
        }

        case Kind::nameEditor:
        {
            // Both choices end up as a TextEditor, so the settings below and the cast in the
            // constructor work for either.
            std::unique_ptr<juce::TextEditor> e;
            if (layout == Layout::landscape)
                e = std::make_unique<bxjuce::BxTextEditor>();
            else
                e = std::make_unique<juce::TextEditor>();

            e->setMultiLine (false);
            e->setReturnKeyStartsNewLine (false);
            e->setReadOnly (false);
            e->setScrollbarsShown (true);
            e->setCaretVisible (true);
            e->setPopupMenuEnabled (true);
            e->setJustification (juce::Justification::centredLeft);
            // A TextEditor gives text the colour that is set when the text goes in, so the colours
            // come before any setText.
            e->setColour (juce::TextEditor::textColourId, juce::Colour (nameTextColour));
            e->setColour (juce::TextEditor::backgroundColourId, juce::Colour (nameBackgroundColour));
            e->setColour (juce::TextEditor::highlightColourId, juce::Colour (nameHighlightColour));
            e->setColour (juce::TextEditor::outlineColourId, juce::Colour (nameOutlineColour));
            e->setColour (juce::TextEditor::shadowColourId, juce::Colour (nameShadowColour));
            e->setColour (juce::CaretComponent::caretColourId, juce::Colour (nameCaretColour));
            e->setText (juce::String());
            return e;
        }

        case Kind::listBox:
        {
            // The list itself is the model, through its base class.
            auto list = std::make_unique<juce::ListBox> (juce::String(), this);
            list->setRowHeight (rowHeight);
            // The vertical step of 40 equals rowHeight, so one step scrolls by one row. Change the
            // two together.
            list->getViewport()->setSingleStepSizes (20, 40);
            // Asks the model for its row count while programListBox is not yet assigned and
            // initialiseList has not run, so the row count must not depend on either.
            list->updateContent();
            return list;
        }

        case Kind::keyboard:
            // The keyboard component refers to the inherited keyboardState, which outlives it
            // because the controls are destroyed before the base class.
            return std::make_unique<juce::MidiKeyboardComponent> (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    }

    // Reached only for a value outside Kind. The constructor dereferences the result, so a new
    // kind needs its own case above.
    return {};
}

//==============================================================================
juce::Component* OrnProgramListLayout::findRole (Role role) const
{
    return controls[(size_t) role].get();
}

// The size a new list starts with. The table's offsets fit it: the large layout's leftmost
// right-anchored control, at w (-1008), begins at 1024 - 1008 = 16.
juce::Point<int> OrnProgramListLayout::designSize (Layout layout)
{
    switch (layout)
    {
        case Layout::landscape: return { 568, 320 };
        case Layout::portrait:  return { 320, 568 };
        case Layout::large:     return { 1024, 768 };
    }

    return {};
}

// Works from the table alone and needs no list object. Results are not clamped: the landscape list
// box is 568 - 280 = 288 wide at design size, but its width turns negative in a list narrower than
// 280.
juce::Rectangle<int> OrnProgramListLayout::boundsFor (Layout layout, Role role, int width, int height)
{
    const auto& place = placeOf (layout, role);

    if (! place.present)
        return {};

    return { place.x.of (width, height), place.y.of (width, height),
             place.width.of (width, height), place.height.of (width, height) };
}

void OrnProgramListLayout::resized()
{
    // Goes through the table in any order, since placing does not affect stacking. Roles without a
    // control are skipped.
    for (const auto& spec : controlTable)
        if (auto* c = findRole (spec.role))
            c->setBounds (boundsFor (layout, spec.role, getWidth(), getHeight()));

    // Write mode hides the rows above the portrait list, and the list takes their room.
    if (layout == Layout::portrait && isWriteMode())
    {
        if (auto* list = findRole (Role::listBox))
        {
            const auto caption = boundsFor (layout, Role::importCaption, getWidth(), getHeight());
            const auto browse = boundsFor (layout, Role::listBox, getWidth(), getHeight());
            // Starts the list at the IMPORT row instead of below the keyboard. At 320 x 568 the
            // top moves from 208 to 96 and the height becomes 568 + 208 - 96 - 240 = 440, so the
            // list ends at 536. This must follow the loop above, which sets the browse bounds.
            list->setBounds (16, caption.getY(), getWidth() - 32, getHeight() + browse.getY() - caption.getY() - 240);
        }
    }
}

void OrnProgramListLayout::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (browseColour));

    // Painted over the browse colour, so a translucent write colour would tint it. Landscape keeps
    // the same background in both modes.
    if (isWriteMode() && layout != Layout::landscape)
        g.fillAll (juce::Colour (writeColour));
}

// Every button that createControl makes reports here.
void OrnProgramListLayout::buttonClicked (juce::Button* button)
{
    handleButtonClick (button);
}
