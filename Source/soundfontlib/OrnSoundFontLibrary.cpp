/*
 * Keeps the list of SoundFont files, loads the preset assigned to the current program and
 * publishes the model to the player. Loading and preset listing run in thread pool jobs, which
 * post their results to the message thread. A load generation, raised when a load starts or is
 * called off, lets a late result be recognised and dropped. One timer rescans the folder and
 * checks the favourites each second, another picks up requests from other threads. listLock guards
 * the name lists and the status text, and serial numbers tell that something changed.
 */
#include "OrnSoundFontLibrary.h"

#include "JuceSoundFontSource.h"
#include "OrnEngine.h"
#include "OrnRegularFile.h"
#include "OrnSoundFontFolderList.h"
#include "OrnDataFolder.h"
#include "OrnUtf8.h"

namespace
{
constexpr int poolStopTimeoutMs = 4000;
constexpr int deferredPollMs = 20;

/** The folder listing's filter: SoundFont 2 and DLS files and their cloud placeholders. */
class LibraryFileFilter final : public juce::FileFilter
{
public:
    LibraryFileFilter() : juce::FileFilter ("SoundFonts") {}

    bool isFileSuitable (const juce::File& file) const override { return OrnSoundFontLibrary::isLibraryFileName (file.getFileName()); }
    bool isDirectorySuitable (const juce::File&) const override { return false; }
};
} // namespace

//==============================================================================
/** Picks up, on the message thread, the calls that other threads asked for. It polls instead of
    posting so that the audio thread only ever stores a flag. */
class OrnSoundFontLibrary::DeferredCalls final : public juce::Timer
{
public:
    explicit DeferredCalls (OrnSoundFontLibrary& l) : library (l) { startTimer (deferredPollMs); }
    ~DeferredCalls() override { stopTimer(); }

    void timerCallback() override
    {
        // Both flags are cleared before either call, so a request that comes in during the call
        // waits for the next tick. When both were set, the program change wins and the load
        // request is dropped with it.
        const bool program = programChange.exchange (false);
        const bool load = loadRequest.exchange (false);

        if (program)
            library.programChanged();
        else if (load)
            library.loadCurrentAssignment();
    }

    std::atomic<bool> programChange { false };
    std::atomic<bool> loadRequest { false };

private:
    OrnSoundFontLibrary& library;
};

//==============================================================================
class OrnSoundFontLibrary::LoadingJob final : public juce::ThreadPoolJob
{
public:
    LoadingJob (juce::WeakReference<OrnSoundFontLibrary> l, juce::File f, int p, int g)
        : juce::ThreadPoolJob ("SoundFont loading"), library (std::move (l)), file (std::move (f)), preset (p), generation (g)
    {
    }

    // Works in two stages: the model is fetched first so that the preset's name can be shown, then
    // the preset's samples are loaded. Both posts go through a weak reference and compare the
    // generation on the message thread, so a job that has been overtaken runs to its end but its
    // result is dropped.
    JobStatus runJob() override
    {
        const ork::JuceSoundFontSource source (file.getFullPathName());
        std::string message;
        auto model = ork::SoundFont::loadShared (source, message);

        if (model != nullptr && preset >= 0 && (size_t) preset < model->getPresets().size())
        {
            const auto text = makePresetDisplayName (model->getPresets()[(size_t) preset], preset);

            juce::MessageManager::callAsync ([ref = library, g = generation, text]
            {
                if (auto* l = ref.get(); l != nullptr && l->loadGeneration.load() == g)
                    l->setLoadStatus (statusLoading, text);
            });
        }

        // Samples that fail to load count like a file that failed: the model is dropped, and
        // installLoadResult turns the null pointer into MISSING.
        if (model != nullptr && ! model->loadPresetSamples (preset, message))
            model.reset();

        // The model travels to the message thread, which installs or releases it.
        juce::MessageManager::callAsync ([ref = library, g = generation, m = std::move (model), p = preset]() mutable
        {
            if (auto* l = ref.get())
                l->installLoadResult (g, std::move (m), p);
        });

        return jobHasFinished;
    }

private:
    juce::WeakReference<OrnSoundFontLibrary> library;
    juce::File file;
    int preset, generation;
};

class OrnSoundFontLibrary::ListingJob final : public juce::ThreadPoolJob
{
public:
    ListingJob (juce::WeakReference<OrnSoundFontLibrary> l, juce::StringArray p, PresetCallback c)
        : juce::ThreadPoolJob ("SoundFont listing"), library (std::move (l)), paths (std::move (p)), callback (std::move (c))
    {
    }

    // Collects the presets path by path and calls back once, with an empty array when nothing was
    // found. A job told to exit, or one whose library is gone by then, does not call back.
    JobStatus runJob() override
    {
        juce::Array<PresetInfo> result;

        for (const auto& path : paths)
        {
            if (shouldExit())
                return jobHasFinished;

            auto* l = library.get();

            if (l != nullptr && l->isFileAvailable (juce::File (path).getFileName()))
                result.addArray (listPresetsForFile (path));
        }

        juce::MessageManager::callAsync ([ref = library, cb = std::move (callback), r = std::move (result)]
        {
            if (ref.get() != nullptr && cb)
                cb (r);
        });

        return jobHasFinished;
    }

private:
    juce::WeakReference<OrnSoundFontLibrary> library;
    juce::StringArray paths;
    PresetCallback callback;
};

//==============================================================================
OrnSoundFontLibrary::OrnSoundFontLibrary (OrnEngine& e)
    : engine (e),
      fileFilter (std::make_unique<LibraryFileFilter>()),
      storageSync (std::make_shared<StorageSyncState>())
{
    directoryThread.startThread();
    // The list keeps references to the filter and the thread, so both must exist before it and
    // outlast it.
    directoryList = std::make_unique<OrnSoundFontFolderList> (*fileFilter, directoryThread);
    directoryList->addChangeListener (this);

    loadFavourites();

    pointListingAtFolder (true);
    startTimer (1000);

    deferredCalls = std::make_unique<DeferredCalls> (*this);
}

OrnSoundFontLibrary::~OrnSoundFontLibrary()
{
    storageSync->libraryAlive.store (false);
    {
        const juce::ScopedLock sl (storageSync->lock);

        if (storageSync->cancelFlag != nullptr)
            storageSync->cancelFlag->store (true);
    }

    // Jobs are told to exit and waited for, up to 4 seconds per pool, while the members they use
    // still exist.
    for (auto* pool : { &copyPool, &loadingPool, &listingPool, &importPool })
        pool->removeAllJobs (true, poolStopTimeoutMs);

    stopTimer();
    deferredCalls.reset();

    directoryList->removeChangeListener (this);
    directoryList.reset();
    directoryThread.stopThread (poolStopTimeoutMs);

    // Callbacks still queued on the message thread find a null reference from here on and do
    // nothing.
    masterReference.clear();
}

//==============================================================================
juce::File OrnSoundFontLibrary::getDataFolder()
{
    const auto folder = OrnDataFolder::get();
    return folder.isDirectory() ? folder : juce::File();
}

juce::File OrnSoundFontLibrary::getSoundFontsFolder()
{
    const auto data = getDataFolder();

    if (data == juce::File())
        return {};

    const auto folder = data.getChildFile ("SoundFonts");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File OrnSoundFontLibrary::getFavouritesFile()
{
    const auto data = getDataFolder();
    return data == juce::File() ? juce::File() : data.getChildFile ("SoundFontFavorites.json");
}

juce::File OrnSoundFontLibrary::getLegacyAssignmentsFile()
{
    const auto data = getDataFolder();
    return data == juce::File() ? juce::File() : data.getChildFile ("UserPresets.soundfonts.json");
}

juce::File OrnSoundFontLibrary::getCloudFolder()
{
    return {};
}

bool OrnSoundFontLibrary::isCloudFolderAvailable()
{
    const auto folder = getCloudFolder();
    return folder != juce::File() && folder.isDirectory();
}

// Keeps an assigned name inside the SoundFonts folder by refusing separators, colons, control
// characters and the two dot names. "Piano.sf2" and "a..b.sf2" pass; "../Piano.sf2" does not,
// because of its slash.
bool OrnSoundFontLibrary::isBareFileName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;

    for (const auto c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20)
            return false;

    return true;
}

// An empty File means that the name is empty or not bare, or that there is no folder. A file that
// is returned need not exist, so a caller learns of a missing one only when loading it.
juce::File OrnSoundFontLibrary::resolveSoundFontFile (const juce::String& fileName)
{
    if (! isBareFileName (fileName))
        return {};

    const auto folder = getSoundFontsFolder();

    if (folder == juce::File())
        return {};

    // A file with content is the one meant; otherwise the name still stands for the place where
    // the file will be once it arrives.
    return folder.getChildFile (fileName);
}

bool OrnSoundFontLibrary::isLibraryFileName (const juce::String& name)
{
    if (placeholderTarget (name).isNotEmpty())
    {
        const auto target = placeholderTarget (name);
        return target.endsWithIgnoreCase (".sf2") || target.endsWithIgnoreCase (".dls");
    }

    return name.endsWithIgnoreCase (".sf2") || name.endsWithIgnoreCase (".dls");
}

// Takes a hidden placeholder name apart: ".Piano.sf2.icloud" has 17 characters, so substring (1,
// 10) gives "Piano.sf2". The name must be longer than 8 characters, as "..icloud" with exactly 8
// would leave nothing between the dot and the ending. An empty result means that the name is no
// placeholder.
juce::String OrnSoundFontLibrary::placeholderTarget (const juce::String& name)
{
    if (name.startsWithChar ('.') && name.endsWith (".icloud") && name.length() > 8)
        return name.substring (1, name.length() - 7);

    return {};
}

bool OrnSoundFontLibrary::hasFileContent (const juce::File& file)
{
    // A pipe or a device would hold the reader below forever.
    if (! OrnRegularFile::isRegular (file))
        return false;

    if (file.getSize() > 12)
        return true;

    juce::FileInputStream in (file);
    return in.openedOk() && in.getTotalLength() > 12;
}

// Work stops for either of two reasons: its own cancel flag, which may be null, or the pool
// telling the job to exit, as the destructor does. Off a pool thread there is no current job, and
// only the flag counts.
bool OrnSoundFontLibrary::shouldStopJob (const CancelFlag& flag)
{
    if (flag != nullptr && flag->load())
        return true;

    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}

juce::StringArray OrnSoundFontLibrary::getSoundFontFiles() const
{
    const juce::ScopedLock sl (listLock);
    return soundFontFiles;
}

juce::StringArray OrnSoundFontLibrary::getPlaceholderNames() const
{
    const juce::ScopedLock sl (listLock);
    return placeholderNames;
}

juce::StringArray OrnSoundFontLibrary::getDownloadingNames() const
{
    const juce::ScopedLock sl (listLock);
    return downloadingNames;
}

int OrnSoundFontLibrary::currentExtSource() const
{
    return engine.getParameter (ork::param::extSource);
}

int OrnSoundFontLibrary::currentProgram() const
{
    return engine.getCurrentProgramIndex();
}

//==============================================================================
void OrnSoundFontLibrary::listPresetsAsync (const juce::StringArray& paths, PresetCallback callback)
{
    // Drops the listings still waiting, which then never call back. One already running is neither
    // interrupted nor waited for, and still reports its own result.
    listingPool.removeAllJobs (false, 0);
    listingPool.addJob (new ListingJob (this, paths, std::move (callback)), true);
}

void OrnSoundFontLibrary::listPresetsAsync (const juce::String& path, PresetCallback callback)
{
    listPresetsAsync (juce::StringArray (path), std::move (callback));
}

juce::Array<OrnSoundFontLibrary::PresetInfo> OrnSoundFontLibrary::listPresetsForFile (const juce::String& path)
{
    const ork::JuceSoundFontSource source (path);
    std::string message;
    const auto presets = ork::SoundFont::listPresets (source, message);
    const auto fileName = juce::File (path).getFileName();

    juce::Array<PresetInfo> result;
    result.ensureStorageAllocated ((int) presets.size());

    for (size_t i = 0; i < presets.size(); ++i)
        result.add ({ (int) i, makePresetDisplayName (presets[i], (int) i), presets[i].bank, presets[i].program, fileName });

    return result;
}

// Puts the three-digit program number before the name: program 5 named "Grand" gives "005 Grand".
// A blank name falls back to the index, so program 0 at index 12 reads "000 Preset 12".
juce::String OrnSoundFontLibrary::makePresetDisplayName (const ork::SoundFont::Preset& preset, int presetIndex)
{
    auto name = OrnUtf8::decodeLossy (preset.name.data(), preset.name.size()).trim();

    if (name.isEmpty())
        name = "Preset " + juce::String (presetIndex);

    return juce::String::formatted ("%03d ", preset.program) + name;
}

// Starts the load for the current program. Every way out raises the generation: while load 5 is
// still running, a new load gets 6, and the result of 5 is ignored when it arrives.
void OrnSoundFontLibrary::loadCurrentAssignment()
{
    if (currentExtSource() != ork::param::externalSoundFont)
    {
        // A load still running for the program before must not come in after "nothing to load".
        ++loadGeneration;
        playerState.setLoading (false);
        setLoadStatus (statusNone, {});
        return;
    }

    const auto assignment = getAssignment (currentProgram());
    const auto file = resolveSoundFontFile (assignment.file);

    if (file == juce::File())
    {
        // A load still running for an earlier choice must not be installed over this one.
        ++loadGeneration;
        playerState.setLoading (false);
        playerState.publish ({}, playerState.getLoadedPreset());
        setLoadStatus (statusMissing, "MISSING");
        return;
    }

    const int generation = ++loadGeneration;
    const bool available = isFileAvailable (file.getFileName());

    // A placeholder is tried all the same. If that load ends as missing, the real file's arrival
    // changes the placeholder list, and checkCurrentFile then starts the load again.
    if (! available)
        requestDownload (file);

    playerState.setLoading (true);
    playerState.publish ({}, assignment.preset);
    setLoadStatus (statusLoading, available ? "LOADING" : "DOWNLOADING");

    // Waiting loads are outdated and dropped. A running one is left to finish, since the
    // generation already shuts its result out.
    loadingPool.removeAllJobs (false, 0);
    loadingPool.addJob (new LoadingJob (this, file, assignment.preset, generation), true);
}

// On the message thread the load starts at once. From elsewhere only a flag is stored, which
// DeferredCalls finds at its next tick, normally within 20 ms; several requests between two ticks
// become one load.
void OrnSoundFontLibrary::requestLoadCurrentAssignment()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        loadCurrentAssignment();
    else if (deferredCalls != nullptr)
        deferredCalls->loadRequest.store (true);
}

void OrnSoundFontLibrary::requestProgramChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        programChanged();
    else if (deferredCalls != nullptr)
        deferredCalls->programChange.store (true);
}

// The last step of a LoadingJob. The generation is raised on the message thread as well, so it
// cannot change between this check and the publishing. A null model means that the load failed;
// the preset number published before is then kept.
void OrnSoundFontLibrary::installLoadResult (int generation, std::shared_ptr<ork::SoundFont> model, int preset)
{
    if (loadGeneration.load() != generation)
        return;

    if (model != nullptr)
    {
        const auto name = makePresetDisplayName (model->getPresets()[(size_t) preset], preset);
        playerState.publish (std::move (model), preset);
        playerState.setLoading (false);
        setLoadStatus (statusLoaded, name);
    }
    else
    {
        playerState.publish ({}, playerState.getLoadedPreset());
        playerState.setLoading (false);
        setLoadStatus (statusMissing, "MISSING");
    }
}

juce::String OrnSoundFontLibrary::getLoadStatusText() const
{
    const juce::ScopedLock sl (listLock);
    return loadStatusText;
}

// The text is replaced before the status, and the serial goes up last, when both are in place.
void OrnSoundFontLibrary::setLoadStatus (int status, const juce::String& text)
{
    {
        const juce::ScopedLock sl (listLock);
        loadStatusText = text;
    }

    loadStatus.store (status);
    ++loadStatusSerial;
}

//==============================================================================
void OrnSoundFontLibrary::pointListingAtFolder (bool refreshWhenSame)
{
    if (directoryList == nullptr)
        return;

    const auto folder = getSoundFontsFolder();

    if (directoryList->getDirectory().getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
    {
        if (refreshWhenSame)
            directoryList->refresh();
    }
    else
    {
        directoryList->setDirectory (folder);
    }
}

void OrnSoundFontLibrary::rescan()
{
    pointListingAtFolder (true);
}

void OrnSoundFontLibrary::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A message that comes while another scan is pending is skipped, as that scan sends one of its
    // own when done.
    if (directoryList == nullptr || source != directoryList.get() || directoryList->isStillLoading())
        return;

    juce::StringArray newPlaceholders, newNames, newPaths;
    const auto directory = directoryList->getDirectory();

    for (int i = 0; i < directoryList->getNumFiles(); ++i)
    {
        const auto file = directoryList->getFile (i);
        const auto name = file.getFileName();
        const auto target = placeholderTarget (name);

        if (target.isNotEmpty())
        {
            newPlaceholders.addIfNotAlreadyThere (target);
        }
        else if (! newNames.contains (name))
        {
            newNames.add (name);
            newPaths.add (file.getFullPathName());
        }
    }

    // A placeholder whose real file is also there is dropped, so "Piano.sf2" and
    // ".Piano.sf2.icloud" make one entry that counts as available. A lone one is listed under the
    // path its file will have. The loop runs backwards because remove shifts the entries behind i.
    for (int i = newPlaceholders.size(); --i >= 0;)
    {
        if (! newNames.contains (newPlaceholders[i]))
        {
            newNames.add (newPlaceholders[i]);
            newPaths.add (directory.getChildFile (newPlaceholders[i]).getFullPathName());
        }
        else
        {
            newPlaceholders.remove (i);
        }
    }

    // The comparison below needs a fixed order, which a directory scan does not promise; without
    // it an unchanged folder could look changed.
    newPaths.sort (true);
    newPlaceholders.sort (true);

    {
        const juce::ScopedLock sl (listLock);

        if (newPaths == soundFontFiles && newPlaceholders == placeholderNames)
            return;

        soundFontFiles = newPaths;
        placeholderNames = newPlaceholders;

        for (int i = downloadingNames.size(); --i >= 0;)
            if (! placeholderNames.contains (downloadingNames[i]))
                downloadingNames.remove (i);
    }

    ++fileListSerial;
    checkCurrentFile (newPaths);
}

// Holds the current assignment against a new listing. Only a missing sound is loaded again, so a
// model that is loaded or on its way is left alone when other files change. An assigned file that
// is no longer listed takes even a loaded model away.
void OrnSoundFontLibrary::checkCurrentFile (const juce::StringArray& paths)
{
    if (currentExtSource() != ork::param::externalSoundFont)
        return;

    const auto assignment = getAssignment (currentProgram());

    if (assignment.file.isEmpty())
        return;

    for (const auto& path : paths)
    {
        if (juce::File (path).getFileName() == assignment.file)
        {
            if (loadStatus.load() == statusMissing)
                loadCurrentAssignment();

            return;
        }
    }

    markCurrentMissing();
}

void OrnSoundFontLibrary::markCurrentMissing()
{
    ++loadGeneration;
    playerState.publish ({}, playerState.getLoadedPreset());
    playerState.setLoading (false);
    setLoadStatus (statusMissing, "MISSING");
}

void OrnSoundFontLibrary::timerCallback()
{
    playerState.collectReleased();

    if (directoryList != nullptr && ! directoryList->isStillLoading())
        directoryList->refresh();

    const auto file = getFavouritesFile();

    if (file == juce::File())
        return;

    // A file that does not exist has time 0, so creating or deleting it shows as a change just as
    // an edit does.
    const auto time = file.existsAsFile() ? file.getLastModificationTime().toMilliseconds() : (juce::int64) 0;

    // One that could not be opened is tried again until it reads, whatever its time says.
    if (time != favouritesModifiedTime || favouritesUnreadable.isNotEmpty())
    {
        const bool wasUnreadable = favouritesUnreadable.isNotEmpty();
        loadFavourites();

        // A file that stays unreadable is tried on each tick, but those repeated failures do not
        // raise the serial. It rises after a reload caused by a new time, and when the file can be
        // read again.
        if (! wasUnreadable || favouritesUnreadable.isEmpty())
            ++fileListSerial;
    }
}

void OrnSoundFontLibrary::requestDownload (const juce::File& file)
{
    const auto name = file.getFileName();
    const juce::ScopedLock sl (listLock);

    if (placeholderNames.contains (name) && ! downloadingNames.contains (name))
        downloadingNames.add (name);
}

// True for any name that is not a known placeholder, even one that is not in the folder at all.
bool OrnSoundFontLibrary::isFileAvailable (const juce::String& fileName) const
{
    const juce::ScopedLock sl (listLock);
    return ! placeholderNames.contains (fileName);
}

bool OrnSoundFontLibrary::isDownloading (const juce::String& fileName) const
{
    const juce::ScopedLock sl (listLock);
    return downloadingNames.contains (fileName);
}
