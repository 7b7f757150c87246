#pragma once

#include "OrnSoundFontLibrary.h"
#include "ParameterId.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ORNAudioProcessor;
class OrnScreenHost;

/** The combo that shows and chooses the external source (EXT SRC: INPUT, NOISE or a SoundFont
    preset). With a screen that can host the EXT.IN selector, a click toggles that overlay;
    otherwise the combo opens its own two-level menu of sources, SoundFont files and their
    presets. The registering screen keeps its text current. */
class OrnExtSrcCombo : public juce::ComboBox
{
public:
    explicit OrnExtSrcCombo (const juce::String& name = {});
    ~OrnExtSrcCombo() override;

    void showPopup() override;

    ORNAudioProcessor* processor = nullptr;
    OrnScreenHost* hostScreen = nullptr;

    // The first two kinds are the extSource values they choose.
    enum EntryKind { input = ork::param::externalInput, noise = ork::param::externalNoise, import = 2, file = 3, back = 4, preset = 5 };

    struct MenuEntry
    {
        int kind = 0;
        juce::String file;
        int preset = 0;
    };

    static constexpr int loadingItemId = 2147483646;
    static constexpr int noPresetsItemId = 2147483647;
    static constexpr juce::uint32 clickGuardMs = 250;
    static constexpr const char* importFailedTitle = "Import failed";
    static constexpr const char* importFailedFormat = "\"%f\" could not be imported: %r.";

    const std::vector<MenuEntry>& getEntries() const noexcept { return entries; }
    int getMenuGeneration() const noexcept { return menuGeneration; }

    /** Acts on the menu item with this id as a choice in the menu showing. */
    void handleMenuResult (int id);

    /** Imports the file that the import chooser gave into the library; a file that does not
        come in is said in an alert over the window, with the library's reason. */
    void importChosen (const juce::URL& url);

    /** The menu most recently built, for inspection. */
    const juce::PopupMenu& getLastMenu() const noexcept { return lastMenu; }

private:
    void clearMenuActiveMark();
    void showTopLevelMenu();
    void showMenu (juce::PopupMenu menu);
    void showPresetsOf (const juce::String& fileName);
    void presetsDelivered (const juce::String& fileName, const juce::Array<OrnSoundFontLibrary::PresetInfo>& presets);
    void startImport();
    bool isCurrentFile (const juce::String& fileName, int& assignedPreset) const;

    juce::uint32 lastPopupTime = 0;
    std::vector<MenuEntry> entries;
    int menuGeneration = 0;
    std::unique_ptr<juce::FileChooser> importChooser;
    juce::PopupMenu lastMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnExtSrcCombo)
};
