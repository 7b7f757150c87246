#pragma once

#include "OrnProgramListBase.h"

#include <array>
#include <vector>

/** Builds a program list's controls from one table: for every control its kind, its text and
    its place in each of the three layouts (landscape touch, portrait touch, desktop), and the
    order in which each layout stacks them. The concrete layouts only choose their column. */
class OrnProgramListLayout : public OrnProgramListBase,
                             public juce::Button::Listener
{
public:
    enum class Layout { landscape, portrait, large };

    enum class Role
    {
        close, hint, listBox, reorderCaption, moveDown, moveUp, nameCaption, nameEditor, write,
        importCaption, importSingle, importAll, tapeImport, exportCaption, exportSingle, exportAll,
        tapeExport, keyboard
    };

    static constexpr juce::uint32 nameTextColour = 0xff000000;
    static constexpr juce::uint32 nameBackgroundColour = 0xff03e918;
    static constexpr juce::uint32 nameHighlightColour = 0xbf000000;
    static constexpr juce::uint32 nameOutlineColour = 0xff000000;
    static constexpr juce::uint32 nameShadowColour = 0x8d000000;
    static constexpr juce::uint32 nameCaretColour = 0xff3e3e3e;
    static constexpr int rowHeight = 40;

    ~OrnProgramListLayout() override;

    Layout getLayout() const noexcept { return layout; }

    /** The control of a role, or null when this layout has none. */
    juce::Component* findRole (Role role) const;

    /** A role's bounds in a list of the given size; empty when the layout has no such control. */
    static juce::Rectangle<int> boundsFor (Layout layout, Role role, int width, int height);

    static juce::Point<int> designSize (Layout layout);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

protected:
    OrnProgramListLayout (ORNAudioProcessor& p, bool shouldWrite, Layout layout);

private:
    std::unique_ptr<juce::Component> createControl (Role role);

    const Layout layout;
    std::array<std::unique_ptr<juce::Component>, (size_t) Role::keyboard + 1> controls;
};
