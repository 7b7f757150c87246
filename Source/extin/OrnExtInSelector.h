#pragma once

#include "OrnSoundFontLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class ORNAudioProcessor;

/** What both EXT.IN selector panels share: the bank and preset lists with their rows, stars,
    long-press delete and search filter, the three source indicators, the four SoundFont knobs
    and the synchronisation with the processor. The panel that builds the widgets hands them
    over through the accessors and calls initialiseSelector once they are all there.

    Everything runs on the message thread. */
class OrnExtInSelector
{
public:
    using PresetInfo = OrnSoundFontLibrary::PresetInfo;

    static const juce::String allBank;
    static const juce::String favouriteBank;

    /** The title of the alert when the favourites file does not take a change. */
    static constexpr const char* favouriteFailedTitle = "Favourites not saved";

    explicit OrnExtInSelector (ORNAudioProcessor& processor);
    virtual ~OrnExtInSelector();

    virtual juce::Component& getComponent() = 0;

    virtual int getRowHeight() const { return 28; }
    virtual float getRowFontHeight() const { return (float) getRowHeight() * 0.55f; }
    virtual float getStarSize() const { return (float) getRowHeight() * 0.44f; }
    virtual juce::ListBox* getBankList() = 0;
    virtual juce::ListBox* getPresetList() = 0;
    virtual juce::Slider* getControlForParameter (int parameterId) = 0;
    virtual juce::TextEditor* getSearchField() = 0;

    /** The control that takes keyboard focus when the selector opens: the preset list once it
        shows presets, else the bank list. */
    juce::Component* getFocusTarget();
    juce::Component* getFocusTargetWhenEmpty();

    /** Focuses the preset list, or the bank list while there are no presets; presets that are
        still loading then take the focus from the bank list when they arrive. */
    void focusDefaultList();

    void updateKnobStyles();

    /** Brings the indicators, both lists and the knobs in step with the processor; force
        copies the library's file list again. */
    void syncWithProcessor (bool force);

    void importSoundFont();
    void showDeleteMenu (int bankRow);
    void confirmDelete (const juce::String& path);
    void deleteBankFile (const juce::String& path);

    /** What a click on a preset's star does: the favourite toggled and saved, or the reason
        why not in an alert. */
    void toggleFavourite (const juce::String& fileName, int presetIndex);
    static juce::String importTargetPath (const juce::String& sourcePath);

    /** Set by the screen; the selector calls it to close itself. */
    std::function<void()> onClose;

    // What the lists show, for the screens' own tests and pictures.
    const juce::StringArray& getBankFiles() const noexcept { return bankFiles; }
    const juce::Array<PresetInfo>& getShownPresets() const noexcept { return shownPresets; }
    const juce::String& getSelectedBank() const noexcept { return selectedBank; }
    juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }

    /** The text as a row shows it in a given width: whole, or cut after its last letter that
        fits with an ellipsis behind it. Trailing blanks never count. */
    static juce::String fitToWidth (const juce::String& text, const juce::Font& font, float width);

    static juce::String fileNameOf (const juce::String& path);
    static juce::String baseNameOf (const juce::String& path);

protected:
    void initialiseSelector();
    void addSourceButton (juce::Component* indicator, juce::Component* clickTarget, int extSrcValue);
    void handleSourceClick (juce::Component* component);
    void handleKnobValueChange (int parameterId, juce::Slider& slider);
    void handleKnobDragStart (juce::Slider& slider);
    void handleKnobDragEnd (juce::Slider& slider);

    /** Takes both models off their lists: the panels call it first in their destructors. */
    void detachModels();

    ORNAudioProcessor& processor;

private:
    class BankModel : public juce::ListBoxModel
    {
    public:
        explicit BankModel (OrnExtInSelector& o) : owner (o) {}
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemDoubleClicked (int, const juce::MouseEvent&) override;
        void selectedRowsChanged (int) override;
        void returnKeyPressed (int) override;
        OrnExtInSelector& owner;
    };

    class PresetModel : public juce::ListBoxModel
    {
    public:
        explicit PresetModel (OrnExtInSelector& o) : owner (o) {}
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
        void listBoxItemDoubleClicked (int, const juce::MouseEvent&) override;
        void selectedRowsChanged (int) override;
        void returnKeyPressed (int) override;
        OrnExtInSelector& owner;
    };

    class StarCell;
    class FavouriteToggleMessage;

    class BankGestures : public juce::MouseListener,
                         private juce::Timer
    {
    public:
        explicit BankGestures (OrnExtInSelector& o) : owner (o) {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void timerCallback() override;
        OrnExtInSelector& owner;
        int pressedRow = -1;
        juce::Point<int> downPosition;
    };

    struct SourceButton
    {
        juce::Component* indicator = nullptr;
        juce::Component* clickTarget = nullptr;
        int extSrcValue = 0;
    };

    void reloadBankList();
    void passFocusToLoadedPresets();
    void reloadPresetList();
    void applyPresetFilter();
    void selectSource (int value);
    juce::String pathForSelectedBank() const;
    int rowForBankName (const juce::String& name) const;
    int currentExtSource() const;
    void setHostParameter (int id, double value);
    int parameterForSlider (juce::Slider& slider);
    void drawRow (juce::Graphics&, int width, int height, bool selected, const juce::String& text,
                  int rightInset, float alpha) const;
    static void drawBusySpinner (juce::Graphics&, float x, float y, float w, float h, juce::Colour colour);
    OrnSoundFontLibrary* library() const;

    BankModel bankModel { *this };
    BankGestures bankGestures { *this };
    PresetModel presetModel { *this };
    std::vector<SourceButton> sourceButtons;
    juce::StringArray bankFiles;
    juce::Array<PresetInfo> listedPresets, shownPresets;
    juce::String selectedBank, listedBank;
    int lastProgram = -1;
    bool bankChosenByUser = false;
    bool suppressListCallbacks = false;
    bool suppressKnobCallbacks = false;
    bool presetsAwaitFocus = false;
    int libraryListVersion = -1;
    int presetRequestGeneration = 0;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE (OrnExtInSelector)
};
