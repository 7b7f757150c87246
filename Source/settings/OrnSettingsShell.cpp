/*
 * Builds the shell's children from a layout table and hands them to the base class by slot. The
 * children are owned here, while the base is given raw pointers. All children are created, placed
 * and put into their slots before initialiseControls runs, and the size is set last. Painting
 * fills the shell with the pages' own colour, so the two blend.
 */
#include "OrnSettingsShell.h"

#include "OrnSettingsPage.h"

OrnSettingsShell::OrnSettingsShell (ORNAudioProcessor& p, const std::vector<Child>& layout, int width, int height)
    : OrnSettingsComponentBase (p)
{
    for (const auto& child : layout)
    {
        std::unique_ptr<juce::Component> c;

        if (child.slot == titleLabel)
        {
            auto label = std::make_unique<juce::Label> (juce::String(), "placeholder");
            label->setFont (juce::FontOptions (20.0f, juce::Font::plain).withStyle ("Regular"));
            c = std::move (label);
        }
        else if (child.slot == pageArea)
        {
            c = std::make_unique<juce::Component>();
        }
        else
        {
            auto button = std::make_unique<juce::TextButton> (juce::translate (child.text));
            button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                       | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
            button->addListener (this);
            c = std::move (button);
        }

        addAndMakeVisible (*c);
        c->setBounds (child.bounds);

        // A child kept out of the slots is still owned here and, if it is a button, still has this
        // shell as its listener.
        if (child.intoSlot)
            setSlot (child.slot, c.get());
        else
            c->setVisible (false);

        children.push_back (std::move (c));
    }

    initialiseControls();
    setSize (width, height);
}

OrnSettingsShell::~OrnSettingsShell()
{
    children.clear();
}

void OrnSettingsShell::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (OrnSettingsPage::fillColour));
}
