#pragma once

#include "OrnCaptionLabel.h"
#include "OrnKnob.h"
#include "editing/OrnControlBindingBase.h"

#include <memory>
#include <vector>

/** One knob of a section editor with its caption: where both sit, which parameter the knob
    drives on each source page, and its range. */
struct OrnSectionKnobRow
{
    const char* caption;
    juce::Rectangle<int> captionBounds, knobBounds;
    int parameter;             ///< on the SOURCE 1 page; the SOURCE 2 page binds its twin
    bool cyan = false;
    double interval = 1.0;
};

/** What every section editor shares: the 288 x 288 frame filled with the section colour under
    its art, the title along the top, captioned knobs built and bound from a table, the host's
    change gestures around drags, and the forwarding of control events to the screen base. */
class OrnSectionEditor : public OrnControlBindingBase,
                         public juce::Slider::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Button::Listener
{
public:
    static constexpr int size = 288;
    static constexpr juce::uint32 frameColour = 0xff788795;

    /** A section with one page per source is titled "SOURCE n " + titleText, any other by
        titleText alone; artForPage names the embedded background of each source page. */
    OrnSectionEditor (ORNAudioProcessor& processor, int sourceIndex, bool perSource, const juce::String& titleText,
                      std::vector<const char*> artForPage);
    ~OrnSectionEditor() override;

    std::unique_ptr<juce::Drawable> getBackgroundImage() override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    juce::Label& getTitle() noexcept { return title; }

    /** An embedded picture, decoded once and kept by the image cache. */
    static juce::Image embeddedImage (const char* name);

    /** The character display's dot-matrix face, for the value labels of choice parameters. */
    static juce::Font lcdFont (float height);
    OrnKnob* findKnob (int parameter) const;

protected:
    /** Creates the caption and knob of each row (caption first), in table order; the knobs
        come back in the same order. */
    std::vector<OrnKnob*> addKnobs (const std::vector<OrnSectionKnobRow>& rows,
                                    float captionHeight = OrnCaptionLabel::captionHeight,
                                    juce::Justification captionJustification = juce::Justification::centred);

    /** Binds a row's knob to the row's parameter of this editor's page. */
    void bind (OrnKnob* knob, const OrnSectionKnobRow& row);

    OrnKnob& addKnob (juce::Rectangle<int> bounds, int minimum, int maximum, bool cyan, double interval = 1.0);

    /** A knob over the engine's range of the parameter. */
    OrnKnob& addParameterKnob (juce::Rectangle<int> bounds, int parameter, bool cyan, double interval = 1.0);
    OrnCaptionLabel& addLabel (const juce::String& text, juce::Rectangle<int> bounds,
                               float height = OrnCaptionLabel::captionHeight,
                               juce::Justification justification = juce::Justification::centred);

    /** A square white push button in its three states, acting on the press; its picture fills
        the bounds, or stays square in their middle when keepSquare is set. */
    juce::ImageButton& addSquareButton (juce::Rectangle<int> bounds, bool keepSquare = false);

    /** A red lamp (an 11-frame strip). */
    bxjuce::BxLed& addLamp (juce::Rectangle<int> bounds);

    /** The last steps of every section editor's constructor: the title's source number, the
        base's set-up, the size and the drain timer. */
    void finishSection();

    std::vector<std::unique_ptr<OrnKnob>> knobs;
    std::vector<std::unique_ptr<OrnCaptionLabel>> labels;
    std::vector<std::unique_ptr<juce::Component>> others;
    OrnCaptionLabel title;

private:
    const bool perSource;
    const juce::String sectionWord;
    const std::vector<const char*> art;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnSectionEditor)
};
