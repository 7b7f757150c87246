#pragma once

#include "keyboard/OrnKeyboardEcho.h"
#include "editing/OrnMobileEditorBase.h"
#include "sections/OrnScopeComponent.h"

#include <functional>

/** The desktop edit view: every section of the instrument on one 1024 x 768 panel, the program
    and value blocks, an on-screen keyboard and two LED displays that play the player's own
    pictures. The children come from one ordered table (children()), which is also their
    stacking order; the base binds the registered ones. */
class OrnMainLargeComponent : public OrnMobileEditorBase,
                              public juce::MidiKeyboardState::Listener,
                              public juce::FileDragAndDropTarget,
                              public juce::Slider::Listener,
                              public juce::Button::Listener,
                              public juce::ComboBox::Listener
{
public:
    static constexpr int panelWidth = 1024;
    static constexpr int panelHeight = 768;

    enum class Kind
    {
        caption, knob, settingKnob, glideSwitch, valueSlider, imageButton, hotSpot, textButton,
        prePost, led, meterUnipolar, meterBipolar, ledDisplay, scope, keyboard, combo, extSrcCombo,
        smoothPicture
    };

    enum class Role
    {
        none, title, version, lcd, programList, breathMeter, glideMeter, bendMeter, vibratoMeter,
        source1Out, source2Out, cpuMeter, cpuLabel, cpuCaption, programDown, programUp, write,
        keyboardButton, settings, valueDown, valueUp, send, receive, viewSwitch, sourceName, modeLabel
    };

    enum class Art { none, program, redSquare, value, sync, keyboard, settings };

    /** One child as the panel table gives it. A knob entry with a caption makes two children:
        the caption label above the knob, then the knob. */
    struct Child
    {
        Kind kind;
        const char* text;
        juce::Rectangle<int> bounds;
        int binding = -1;            ///< parameter index, setting index, scope tap or LED row
        Role role = Role::none;
        float fontHeight = 15.0f;
        juce::uint32 colour = 0xff000000;   ///< caption text (0: the look-and-feel's) or knob thumb
        juce::Justification justification = juce::Justification::centred;
        Art art = Art::none;
    };

    static const std::vector<Child>& children();

    explicit OrnMainLargeComponent (ORNAudioProcessor&);
    ~OrnMainLargeComponent() override;

    /** Installed by the editor shell: asks it to swap this view for the play view. */
    std::function<void()> onPlayViewRequested;

    /** Lets tests stand in for the LED picture dialog and the warning alerts. */
    std::function<void (std::function<void (const juce::File&)>)> chooseLedFile;
    std::function<void (const juce::String&)> showLedAlert;

    //==============================================================================
    juce::Rectangle<int> getOverlayArea() override { return { 32, 376, 832, 368 }; }
    std::unique_ptr<juce::Component> createExtInSelector() override;
    juce::Component* createSettingsComponent (ORNAudioProcessor&) override;
    juce::Component* createProgramList (ORNAudioProcessor&, bool writeMode) override;

    /** The tour's outline around the panel's controls that a step names; other steps keep the
        base's targets or their script's rectangle. */
    juce::Rectangle<int> getTargetHighlightBounds (const juce::String& stepId) override;

    /** The script's card, moved clear of a live outline that it would cover. */
    juce::Rectangle<int> getTargetCardBounds (const juce::String& stepId) override;

    /** Every step of the view's target table points at a live control. */
    bool hasLiveTarget (const juce::String& stepId) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    //==============================================================================
    // The LED displays: 0 plays breath from "qz.png", 1 pitch bend from "mirat.png".

    static juce::File ledImageFile (int row);
    bool loadLedImage (const juce::MemoryBlock& data, int row);
    void showLedMenu (juce::Point<int> position);
    void deleteLedImage (int row);
    void chooseLedImage (int row);
    bxjuce::BxLed* getLedDisplay (int row) const noexcept { return ledDisplays[(size_t) row]; }
    int ledRowAt (juce::Point<int> position) const;

    //==============================================================================
    // For tests and the tutorial: the controls by their place in the table.

    juce::Component* findBound (Kind kind, int binding) const;
    juce::Component* findRole (Role role) const;
    juce::Slider* getValueSlider() const noexcept { return valueSlider; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    const juce::OwnedArray<juce::Component>& getOwnedChildren() const noexcept { return owned; }
    bool isPre (int toggle) const noexcept { return prePostState[(size_t) toggle]; }

private:
    void build();
    juce::Component* makeChild (const Child& entry);
    void registerControls();
    void setUpPrePost();
    void loadStoredLedImages();
    void applyLedFrames();
    void alert (const juce::String& message);
    int prePostIndex (juce::Button*) const;

    juce::MidiKeyboardState keyboardState;
    OrnKeyboardEcho keyEcho { processor, keyboardState };
    juce::Typeface::Ptr panelTypeface, valueTypeface;
    juce::Image backgroundImage;

    // In creation order; deleted in the same order before the base goes.
    juce::OwnedArray<juce::Component> owned;
    std::vector<std::pair<const Child*, juce::Component*>> built;

    std::array<bxjuce::BxLed*, 2> ledDisplays {};
    std::array<OrnScopeComponent*, 4> scopes {};
    std::array<juce::TextButton*, 4> prePostButtons {};
    std::array<bool, 4> prePostState { true, true, false, false };
    juce::Button* viewSwitch = nullptr;
    std::array<OrnKnob*, 4> settingKnobs {};

    // The value slider's gesture, so that its end closes exactly what its start opened.
    int valueSliderGesture = -1;

    std::unique_ptr<juce::FileChooser> ledChooser;
    bool ledChooserOpen = false;
    bool longPressPending = false;
    juce::Point<int> longPressPosition;
    juce::uint32 longPressTime = 0;
    int longPressSource = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnMainLargeComponent)
};
