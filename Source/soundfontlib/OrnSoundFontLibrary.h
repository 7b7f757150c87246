#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "SoundFont.h"
#include "SoundFontPlayerState.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class OrnEngine;

class OrnSoundFontFolderList;

/** The SoundFont file and preset assigned to a program: a file name inside the library folder
    (empty for none) and a preset index in that file. */
struct SoundFontAssignment
{
    juce::String file;
    int preset = 0;

    bool operator== (const SoundFontAssignment& other) const noexcept { return file == other.file && preset == other.preset; }
    bool operator!= (const SoundFontAssignment& other) const noexcept { return ! operator== (other); }
};

/** Everything the instrument knows about its SoundFont files: the library folder "SoundFonts" in
    the data folder (watched every second), import and delete, favourite presets, the per-program
    assignments with the selection of the program being edited, the storage copy, and the
    background listing and loading whose results it hands to the voice's SoundFont player.

    Threads: construct, destroy and call it on the message thread unless a method says otherwise.
    Parsing and sample reading run on the library's pools, never on the message or audio thread.
    The lists, assignments and status text are guarded by one re-entrant lock. Calls that may
    come from the audio thread (host automation of the external source, MIDI program changes)
    go through requestLoadCurrentAssignment and requestProgramChanged, which only set a flag
    that the message thread picks up. */
class OrnSoundFontLibrary : public juce::ChangeListener,
                            public juce::Timer
{
public:
    struct PresetInfo
    {
        int index = 0;
        juce::String displayName;
        int bank = 0;
        int program = 0;
        juce::String fileName;
    };

    struct StorageSyncState
    {
        std::atomic<bool> busy { false };
        std::atomic<bool> libraryAlive { true };
        std::shared_ptr<std::atomic<bool>> cancelFlag;
        juce::CriticalSection lock;
    };

    struct EditSelection
    {
        SoundFontAssignment assignment;
        int program = -1;
        bool active = false;
        bool modified = false;
    };

    using CancelFlag = std::shared_ptr<std::atomic<bool>>;
    using PresetCallback = std::function<void (juce::Array<PresetInfo>)>;
    using ResultCallback = std::function<void (juce::Result)>;

    enum LoadStatus
    {
        statusNone = 0,
        statusLoading = 1,
        statusLoaded = 2,
        statusMissing = 3
    };

    /** The engine is asked for the current program and for the voice's EXT SRC parameter. */
    explicit OrnSoundFontLibrary (OrnEngine& engine);
    ~OrnSoundFontLibrary() override;

    SoundFontPlayerState& getPlayerState() noexcept { return playerState; }

    //==============================================================================
    // Folders and files.

    static juce::File getDataFolder();
    static juce::File getSoundFontsFolder();
    static juce::File getFavouritesFile();
    static juce::File getLegacyAssignmentsFile();

    /** There is no cloud document folder on this platform: always an empty path. */
    static juce::File getCloudFolder();

    /** Whether a storage copy can reach the cloud folder at all. */
    static bool isCloudFolderAvailable();

    static constexpr const char* sourceUnavailableMessage = "The source storage is not available";
    static constexpr const char* destinationUnavailableMessage = "The destination storage is not available";

    /** True for a plain file name: not empty, no folder separator or drive colon, not "." or "..". */
    static bool isBareFileName (const juce::String& name);

    /** The library file that a name stands for; an empty path unless the name is a bare file
        name, so that no assignment can reach outside the library folder. */
    static juce::File resolveSoundFontFile (const juce::String& fileName);

    /** A name the library folder lists: a SoundFont 2 or DLS file, or the cloud placeholder of
        one (".Name.sf2.icloud"); endings compared ignoring case. */
    static bool isLibraryFileName (const juce::String& name);

    /** The name that a cloud placeholder stands for, or an empty text when it is none. */
    static juce::String placeholderTarget (const juce::String& name);

    /** More than 12 bytes, by the file's attributes or else by opening it. */
    static bool hasFileContent (const juce::File& file);

    /** The flag is set, or the calling pool thread's job has been asked to stop. */
    static bool shouldStopJob (const CancelFlag& flag);

    int getFileListSerial() const noexcept { return fileListSerial.load(); }
    juce::StringArray getSoundFontFiles() const;
    juce::StringArray getPlaceholderNames() const;
    juce::StringArray getDownloadingNames() const;

    //==============================================================================
    // Listing and loading.

    void listPresetsAsync (const juce::StringArray& paths, PresetCallback callback);
    void listPresetsAsync (const juce::String& path, PresetCallback callback);
    static juce::Array<PresetInfo> listPresetsForFile (const juce::String& path);
    static juce::String makePresetDisplayName (const ork::SoundFont::Preset& preset, int presetIndex);

    /** Starts loading what the current program plays, or sets the status when nothing is to load. */
    void loadCurrentAssignment();

    /** Any thread: loadCurrentAssignment now on the message thread, else soon on it. */
    void requestLoadCurrentAssignment();

    int getLoadStatus() const noexcept { return loadStatus.load(); }
    int getLoadStatusSerial() const noexcept { return loadStatusSerial.load(); }

    /** Changes whenever the file lists are rebuilt or the current program's SoundFont changes
        its state: screens compare it with the value they saw last. */
    int getRevision() const noexcept { return loadStatusSerial.load() + getFileListSerial(); }
    juce::String getLoadStatusText() const;
    void setLoadStatus (int status, const juce::String& text);

    //==============================================================================
    // Folder watching.

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void rescan();
    void requestDownload (const juce::File& file);
    bool isFileAvailable (const juce::String& fileName) const;
    bool isDownloading (const juce::String& fileName) const;

    //==============================================================================
    // Import and delete.

    void importAsync (const juce::URL& url, ResultCallback callback);
    [[nodiscard]] juce::Result importFromUrl (const juce::URL& url);
    [[nodiscard]] juce::Result importFile (const juce::File& source, bool move);
    /** Deletes the file and its favourites. A failure to save the favourites after the file
        went fails with deletedButFavouritesFormat's text; the file is gone all the same. */
    [[nodiscard]] juce::Result deleteSoundFont (const juce::File& file);

    //==============================================================================
    // Favourites.

    /** Adds the preset to the favourites or takes it out, and saves them. A save that fails
        puts the favourite back as it was (so that the star shows what the file holds) and
        the result says why. */
    [[nodiscard]] juce::Result toggleFavourite (const juce::String& fileName, int preset);
    bool isFavourite (const juce::String& fileName, int preset) const;
    juce::Array<SoundFontAssignment> getFavourites() const;
    /** True when the file was written and replaced; on failure the old file stays as it was,
        and so does the time that tells this library's own save from a change made outside.
        While a favourites file that is there cannot be opened, nothing is saved over it. */
    [[nodiscard]] bool saveFavourites();

    static constexpr const char* favouritesNotSavedFormat = "The favourites could not be saved in \"%f\": %r.";
    static constexpr const char* deletedButFavouritesFormat = "The SoundFont was deleted, but its favourites could not be taken out of \"%f\": %r.";

    /** Reads the favourites file. One that is there but cannot be opened leaves the favourites
        as they are and is tried again every second until it reads. */
    void loadFavourites();
    /** Why the favourites file that is there could not be opened; empty once it was read. */
    juce::String getFavouritesUnreadableReason() const { return favouritesUnreadable; }

    //==============================================================================
    // Storage copy between local storage (direction 0 copies from it) and the cloud folder.

    void copyStorage (int direction, const juce::String& assignmentsText, CancelFlag& cancelFlag,
                      std::function<void (double)> progress, ResultCallback completion);
    bool isStorageCopyBusy() const noexcept { return storageSync->busy.load(); }

    [[nodiscard]] static juce::Result copyStorageFiles (const juce::File& sourceRoot, const juce::File& destinationRoot,
                                          const juce::String& assignmentsText, const CancelFlag& cancelFlag,
                                          const std::function<void (double)>& progress);
    [[nodiscard]] static juce::Result copyFileWithProgress (const juce::File& source, const juce::File& destination,
                                              const CancelFlag& cancelFlag, const std::function<void (juce::int64)>& bytesDone);
    [[nodiscard]] static juce::Result writeTextFileWithProgress (const void* data, size_t size, const juce::File& destination,
                                                   const CancelFlag& cancelFlag, const std::function<void (juce::int64)>& bytesDone);

    //==============================================================================
    // Program assignments.

    SoundFontAssignment getAssignment (int program) const;
    void setAssignment (int program, const juce::String& file, int preset);
    void programChanged();
    /** Any thread: programChanged now on the message thread, else soon on it. */
    void requestProgramChanged();
    void swapAssignments (int a, int b);
    void copyAssignment (int source, int destination);
    void selectForCurrentProgram (const juce::String& file, int preset);

    /** The edit buffer was stored into program n while program current was selected: the
        SoundFont choice travels with it. */
    void programStored (int n, int current);

    void clearAssignments();
    void restoreAssignments (const juce::var& value);
    juce::var assignmentsToVar() const;
    juce::String assignmentsToJson() const;
    void loadLegacyAssignments();
    juce::String assignmentsWithEditToJson() const;
    bool restoreAssignmentsWithEdit (const juce::String& text);

    std::map<int, SoundFontAssignment> getAssignments() const;
    EditSelection getEditSelection() const;

    /** The files that stored assignments name and the library folder does not hold (neither
        the file nor its cloud placeholder), each once, in program order. */
    juce::StringArray getMissingAssignedFiles() const;

private:
    class LoadingJob;
    class ListingJob;
    class ImportJob;
    class CopyJob;
    class DeferredCalls;

    int currentExtSource() const;
    int currentProgram() const;
    void pointListingAtFolder (bool refreshWhenSame);
    void checkCurrentFile (const juce::StringArray& paths);
    void markCurrentMissing();
    void installLoadResult (int generation, std::shared_ptr<ork::SoundFont> model, int preset);
    static void fillAssignments (const juce::var& programs, std::map<int, SoundFontAssignment>& into);
    static juce::String toCrLf (const juce::String& text);
    /** Any JSON value, scalars and null included; false when the text is not JSON. */
    static bool parseJson (const juce::String& text, juce::var& result);
    juce::String favouritesFailureText (const char* format) const;

    OrnEngine& engine;
    SoundFontPlayerState playerState;

    std::map<int, SoundFontAssignment> assignments;
    juce::Array<SoundFontAssignment> favourites;
    SoundFontAssignment editAssignment;
    int editProgram = -1;
    bool editActive = false;
    bool editModified = false;

    juce::ThreadPool copyPool { 2 };
    juce::ThreadPool loadingPool { 2 };
    juce::ThreadPool listingPool { 1 };
    juce::ThreadPool importPool { 1 };

    std::unique_ptr<juce::FileFilter> fileFilter;
    juce::TimeSliceThread directoryThread { "ORK SoundFont directory" };
    std::unique_ptr<OrnSoundFontFolderList> directoryList;

    juce::StringArray soundFontFiles;
    juce::StringArray placeholderNames;
    juce::StringArray downloadingNames;
    juce::int64 favouritesModifiedTime = 0;
    juce::String favouritesUnreadable;

    std::atomic<int> fileListSerial { 0 };
    std::atomic<int> loadStatus { 0 };
    std::atomic<int> loadStatusSerial { 0 };
    std::atomic<int> loadGeneration { 0 };
    juce::String loadStatusText;
    std::shared_ptr<StorageSyncState> storageSync;

    juce::CriticalSection listLock;

    std::unique_ptr<DeferredCalls> deferredCalls;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OrnSoundFontLibrary)
    JUCE_DECLARE_NON_COPYABLE (OrnSoundFontLibrary)
};
