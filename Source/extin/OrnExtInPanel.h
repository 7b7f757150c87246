#pragma once

#include "ExtInLayout.h"
#include "OrnExtInSelector.h"
#include "sections/OrnKnob.h"
#include "widgets/BxLed.h"

#include <memory>
#include <utility>
#include <vector>

/** An EXT.IN selector panel built from its layout table: captions in the panel typeface, the
    SoundFont knobs on their printed scales, the source lamps, the lists, IMPORT, search and
    close. Each panel's own class adds its painting and what only it has. */
class OrnExtInPanel : public juce::Component,
                      public OrnExtInSelector,
                      private juce::Button::Listener,
                      private juce::Slider::Listener
{
public:
    ~OrnExtInPanel() override;

    juce::Component& getComponent() override { return *this; }
    int getRowHeight() const override { return layout.rowHeight; }
    float getRowFontHeight() const override { return (float) layout.rowHeight * 0.55f - layout.rowShrink; }
    float getStarSize() const override { return (float) layout.rowHeight * 0.44f - layout.rowShrink; }
    juce::ListBox* getBankList() override { return bankList.get(); }
    juce::ListBox* getPresetList() override { return presetList.get(); }
    juce::Slider* getControlForParameter (int parameterId) override;
    juce::TextEditor* getSearchField() override { return searchField.get(); }

    void mouseDown (const juce::MouseEvent&) override;

    juce::Button& getCloseButton() noexcept { return *closeButton; }
    juce::Button& getImportButton() noexcept { return *importButton; }
    juce::Label* findCaption (const juce::String& text) const;

protected:
    OrnExtInPanel (ORNAudioProcessor& processor, const ork::extin::ExtInPanelLayout& layout);

    /** Makes the children in the table's order and brings them in step with the processor.
        The panel's own class calls it last in its constructor, once the keyboard it hands
        over (or nullptr, for a table without one) exists. */
    void buildChildren (juce::Component* keyboard);

    void paintFills (juce::Graphics&) const;

    juce::Image background;

private:
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void addChild (const ork::extin::ExtInChild& child, juce::Component* keyboard,
                   juce::Component* (&lamps)[ork::extin::ExtInLayout::numSources],
                   juce::Component* (&names)[ork::extin::ExtInLayout::numSources]);

    const ork::extin::ExtInPanelLayout& layout;
    juce::Typeface::Ptr face;
    std::vector<std::unique_ptr<juce::Label>> captions;
    std::vector<std::pair<int, std::unique_ptr<OrnKnob>>> knobs;
    std::vector<std::unique_ptr<bxjuce::BxLed>> lamps;
    std::unique_ptr<juce::TextButton> closeButton, importButton;
    std::unique_ptr<juce::ListBox> bankList, presetList;
    std::unique_ptr<juce::TextEditor> searchField;

    JUCE_DECLARE_NON_COPYABLE (OrnExtInPanel)
};
