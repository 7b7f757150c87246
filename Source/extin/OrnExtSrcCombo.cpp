/*
 * Replaces a combo box's popup with the host screen's selector or, failing that, with asynchronous
 * menus of sources, SoundFont files and their presets. Each menu refills entries, and the id that
 * comes back is looked up there, so list and menu must be built together. Choosing a file shows a
 * loading menu while the library reads the presets; menuGeneration tells whether their delivery
 * still belongs to the latest menu. Menu, library and chooser callbacks hold a SafePointer, as the
 * combo may be deleted before they run.
 */
#include "OrnExtSrcCombo.h"

#include "ORNAudioProcessor.h"
#include "OrnChooserFolders.h"
#include "screenhost/OrnScreenHost.h"

namespace
{
constexpr const char* soundFontPatterns = "*.sf2;*.dls";

juce::String fileNameOf (const juce::String& path)
{
    return juce::File::createFileWithoutCheckingPath (path).getFileName();
}

// Cuts at the last dot only: "Grand.v2.sf2" becomes "Grand.v2".
juce::String withoutExtension (const juce::String& name)
{
    return name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
}
}

OrnExtSrcCombo::OrnExtSrcCombo (const juce::String& name)
    : juce::ComboBox (name)
{
}

OrnExtSrcCombo::~OrnExtSrcCombo()
{
    importChooser.reset();
}

// JUCE marks the combo as active before it calls showPopup and ignores clicks while the mark
// stands. The menus here bypass the base class's own popup, so the mark has to be cleared by hand.
void OrnExtSrcCombo::clearMenuActiveMark()
{
    if (isPopupActive())
    {
        hidePopup();
        juce::PopupMenu::dismissAllActiveMenus();
        repaint();
    }
}

void OrnExtSrcCombo::showPopup()
{
    clearMenuActiveMark();

    // A press that arrives within the guard of the last one is the same gesture seen twice.
    const auto now = juce::Time::getMillisecondCounter();
    if (lastPopupTime != 0 && now - lastPopupTime < clickGuardMs)
        return;

    // A rejected press doesn't get here, so the guard counts from the last accepted press and
    // quick repeats can't prolong it.
    lastPopupTime = now;

    if (hostScreen != nullptr)
    {
        if (hostScreen->isExtInSelectorOpen())
        {
            hostScreen->setExtInSelectorVisible (false);
            return;
        }

        // Only a true result ends the press here; on false the menus below take over.
        if (hostScreen->setExtInSelectorVisible (true))
            return;
    }

    // The menu code uses processor without a null check, so this test has to come first.
    if (processor != nullptr)
        showTopLevelMenu();
    else
        juce::ComboBox::showPopup();
}

// True only if the source is the SoundFont and the current program's assignment names this file.
// assignedPreset is filled in even when the file differs, so callers must check the result before
// using it. Needs a non-null processor.
bool OrnExtSrcCombo::isCurrentFile (const juce::String& fileName, int& assignedPreset) const
{
    const auto& engine = processor->getEngine();
    assignedPreset = -1;

    if (engine.getParameter (ork::param::extSource) != ork::param::externalSoundFont)
        return false;

    auto* library = processor->getSoundFontLibrary();
    if (library == nullptr)
        return false;

    const auto assignment = library->getAssignment (processor->getCurrentProgram());
    assignedPreset = assignment.preset;
    return assignment.file == fileName;
}

void OrnExtSrcCombo::showTopLevelMenu()
{
    // Makes any preset list still loading for an earlier menu stale.
    ++menuGeneration;
    const int value = processor->getEngine().getParameter (ork::param::extSource);
    entries.clear();

    juce::PopupMenu menu;
    // An item's id is the size of entries just after its push, so it is the position plus one:
    // INPUT 1, NOISE 2, Import 3, the first file 4. Zero stays free for JUCE's "nothing chosen".
    entries.push_back ({ input, {}, 0 });
    menu.addItem ((int) entries.size(), "INPUT", true, value == ork::param::externalInput);
    entries.push_back ({ noise, {}, 0 });
    menu.addItem ((int) entries.size(), "NOISE", true, value == ork::param::externalNoise);
    menu.addSeparator();
    entries.push_back ({ import, {}, 0 });
    menu.addItem ((int) entries.size(), TRANS ("Import..."));

    const auto files = processor->getSoundFontLibrary() != nullptr ? processor->getSoundFontLibrary()->getSoundFontFiles()
                                                                   : juce::StringArray();
    if (! files.isEmpty())
        menu.addSeparator();

    for (const auto& path : files)
    {
        const auto name = fileNameOf (path);
        int assignedPreset = 0;
        entries.push_back ({ file, name, 0 });
        menu.addItem ((int) entries.size(), withoutExtension (name), true, isCurrentFile (name, assignedPreset));
    }

    showMenu (std::move (menu));
}

void OrnExtSrcCombo::showMenu (juce::PopupMenu menu)
{
    lastMenu = menu;

    juce::PopupMenu::Options options;
    juce::Label* textLabel = nullptr;

    // The look and feel needs the combo's text label, which the base class keeps private, so it is
    // searched for among the children. The pointer ends up null if there is none.
    for (auto* child : getChildren())
        if ((textLabel = dynamic_cast<juce::Label*> (child)) != nullptr)
            break;

    if (textLabel != nullptr)
        options = getLookAndFeel().getOptionsForComboBoxPopupMenu (*this, *textLabel);
    else
        options = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth())
                      .withMaximumNumColumns (1).withStandardItemHeight (juce::jmax (1, getHeight() - 2));

    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<OrnExtSrcCombo> (this)] (int id)
    {
        if (safe != nullptr)
            safe->handleMenuResult (id);
    });
}

void OrnExtSrcCombo::handleMenuResult (int id)
{
    clearMenuActiveMark();

    if (processor == nullptr || id <= 0 || id > (int) entries.size())
        return;

    // A copy, because showPresetsOf takes the file name by reference and clears entries while
    // still using it.
    const auto entry = entries[(size_t) id - 1];

    switch (entry.kind)
    {
        case input:
        // The kind itself is passed on as the source value, so the numbers of input and noise must
        // match what setExtSource expects.
        case noise:   processor->setExtSource (entry.kind); break;
        case import:  startImport(); break;
        case file:    showPresetsOf (entry.file); break;
        case back:    ++menuGeneration; showTopLevelMenu(); break;
        case preset:  processor->selectSoundFontPreset (entry.file, entry.preset); break;
        default:      break;
    }
}

void OrnExtSrcCombo::showPresetsOf (const juce::String& fileName)
{
    juce::String path;

    if (auto* library = processor->getSoundFontLibrary())
        for (const auto& p : library->getSoundFontFiles())
            if (fileNameOf (p) == fileName)
            {
                path = p;
                break;
            }

    // Example: a file opened as generation 5 is still loading when Back is chosen. Back and
    // showTopLevelMenu each add one, giving 7, and the delivery that carries 5 is dropped.
    const int generation = ++menuGeneration;
    entries.clear();
    entries.push_back ({ back, {}, 0 });

    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("< Back"));
    menu.addSeparator();
    menu.addItem (loadingItemId, TRANS ("Loading..."), false);
    showMenu (std::move (menu));

    if (auto* library = processor->getSoundFontLibrary())
    {
        library->listPresetsAsync (juce::StringArray (path),
                                   [safe = juce::Component::SafePointer<OrnExtSrcCombo> (this), fileName, generation]
                                   (juce::Array<OrnSoundFontLibrary::PresetInfo> presets)
        {
            if (safe != nullptr && safe->menuGeneration == generation)
                safe->presetsDelivered (fileName, presets);
        });
    }
}

void OrnExtSrcCombo::presetsDelivered (const juce::String& fileName, const juce::Array<OrnSoundFontLibrary::PresetInfo>& presets)
{
    clearMenuActiveMark();

    int assignedPreset = -1;
    const bool current = isCurrentFile (fileName, assignedPreset);

    entries.clear();
    entries.push_back ({ back, {}, 0 });

    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("< Back"));
    menu.addSeparator();

    if (presets.isEmpty())
        menu.addItem (noPresetsItemId, TRANS ("(no presets)"), false);

    // Ids follow the position, while the entry keeps the library's index: presets 0 and 5 get ids
    // 2 and 3 after Back. The tick also needs current, since assignedPreset may belong to another
    // file.
    for (const auto& p : presets)
    {
        entries.push_back ({ preset, fileName, p.index });
        menu.addItem ((int) entries.size(), p.displayName, true, current && p.index == assignedPreset);
    }

    showMenu (std::move (menu));
}

void OrnExtSrcCombo::startImport()
{
    // Held in a member because the dialog is asynchronous and the chooser must outlive this
    // method.
    importChooser = std::make_unique<juce::FileChooser> (TRANS ("Import SoundFont"), OrnChooserFolders::forProcess().getStartFolder (soundFontPatterns),
                                                         soundFontPatterns, true);
    importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe = juce::Component::SafePointer<OrnExtSrcCombo> (this)] (const juce::FileChooser& chooser)
    {
        if (safe == nullptr)
            return;

        // Copied before the reset, which destroys the chooser that the reference points to. A
        // cancelled dialog gives an empty URL, which is neither remembered nor imported.
        const auto url = chooser.getURLResults().isEmpty() ? juce::URL() : chooser.getURLResults().getFirst();
        safe->importChooser.reset();

        if (url.isLocalFile())
            OrnChooserFolders::forProcess().remember (soundFontPatterns, url.getLocalFile());

        if (url.getFileName().isEmpty() || safe->processor == nullptr)
            return;

        if (auto* library = safe->processor->getSoundFontLibrary())
        {
            library->importAsync (url, [safe] (juce::Result)
            {
                // Combo, processor and library are looked up afresh, as they may have changed
                // during the import. The rescan runs whatever the result was.
                if (safe != nullptr && safe->processor != nullptr)
                    if (auto* lib = safe->processor->getSoundFontLibrary())
                        lib->rescan();
            });
        }
    });
}
