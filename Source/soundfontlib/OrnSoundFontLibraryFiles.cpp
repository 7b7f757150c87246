/*
 * Brings SoundFont files into the library folder, deletes them, keeps the favourites file in step
 * with the list in memory, and copies the storage between the local and cloud folders. Imports and
 * storage copies run as pool jobs, which post their results to the message thread. The import job
 * reaches the library through a weak reference; the copy job holds only the shared
 * StorageSyncState, whose libraryAlive flag silences callbacks once the library is gone.
 * Favourites are changed under listLock but written to disk after it is released, and a failed
 * save is reported to the caller as text.
 */
#include "OrnSoundFontLibrary.h"

#include "JuceSoundFontSource.h"
#include "OrnCheckedCopy.h"
#include "OrnRegularFile.h"
#include "OrnTextFile.h"
#include "OrnUtf8.h"
#include "OrnWriteFailure.h"

namespace
{
constexpr int importBufferSize = 16384;

juce::Result fail (const juce::String& message) { return juce::Result::fail (message); }
} // namespace

//==============================================================================
class OrnSoundFontLibrary::ImportJob final : public juce::ThreadPoolJob
{
public:
    ImportJob (juce::WeakReference<OrnSoundFontLibrary> l, juce::URL u, ResultCallback c)
        : juce::ThreadPoolJob ("SoundFont import"), library (std::move (l)), url (std::move (u)), callback (std::move (c))
    {
    }

    JobStatus runJob() override
    {
        auto* l = library.get();

        // When the library went before the job started, nothing is imported and the callback is
        // not called.
        if (l == nullptr)
            return jobHasFinished;

        const auto result = l->importFromUrl (url);

        // The callback is moved into the message, so a job can deliver its result once. The weak
        // reference is looked at again on the message thread, because the library may go while the
        // message waits.
        juce::MessageManager::callAsync ([ref = library, cb = std::move (callback), result]
        {
            if (ref.get() != nullptr && cb)
                cb (result);
        });

        return jobHasFinished;
    }

private:
    juce::WeakReference<OrnSoundFontLibrary> library;
    juce::URL url;
    ResultCallback callback;
};

class OrnSoundFontLibrary::CopyJob final : public juce::ThreadPoolJob
{
public:
    CopyJob (std::shared_ptr<StorageSyncState> s, int d, juce::String t, CancelFlag c,
             std::function<void (double)> p, ResultCallback r)
        : juce::ThreadPoolJob ("SoundFont storage copy"), sync (std::move (s)), direction (d), text (std::move (t)),
          cancel (std::move (c)), progress (std::move (p)), completion (std::move (r))
    {
    }

    JobStatus runJob() override
    {
        juce::File source, destination;

        // A job cancelled before it starts leaves both paths empty, and copyStorageFiles then ends
        // at its first check. With an empty cloud path, direction 0 ends with the destination
        // message and direction 1 with the source message.
        if (! shouldStopJob (cancel))
        {
            const auto local = getDataFolder();
            const auto cloud = getCloudFolder();
            source = direction == 0 ? local : cloud;
            destination = direction == 0 ? cloud : local;
        }

        // Runs on the pool thread and only posts the fraction. The shared state is captured by
        // value, so the message can still read libraryAlive after job and library are gone.
        const auto report = [s = sync, p = progress] (double fraction)
        {
            juce::MessageManager::callAsync ([s, p, fraction]
            {
                if (s->libraryAlive.load() && p)
                    p (fraction);
            });
        };

        const auto result = copyStorageFiles (source, destination, text, cancel, report);

        // Cleared before the completion is posted, so that the completion handler can start the
        // next copy at once.
        sync->busy.store (false);
        {
            const juce::ScopedLock sl (sync->lock);

            // Once busy is false, another copy may already have put its own flag here. Comparing
            // the pointers keeps this job from taking that one away.
            if (sync->cancelFlag == cancel)
                sync->cancelFlag.reset();
        }

        juce::MessageManager::callAsync ([s = sync, c = completion, result]
        {
            if (s->libraryAlive.load() && c)
                c (result);
        });

        return jobHasFinished;
    }

private:
    std::shared_ptr<StorageSyncState> sync;
    int direction;
    juce::String text;
    CancelFlag cancel;
    std::function<void (double)> progress;
    ResultCallback completion;
};

//==============================================================================
void OrnSoundFontLibrary::importAsync (const juce::URL& url, ResultCallback callback)
{
    // A new import replaces those still waiting in the queue, whose callbacks are then not called.
    // An import that is already running is neither interrupted nor waited for.
    importPool.removeAllJobs (false, 0);
    importPool.addJob (new ImportJob (this, url, std::move (callback)), true);
}

juce::Result OrnSoundFontLibrary::importFromUrl (const juce::URL& url)
{
    const auto local = url.isLocalFile() ? url.getLocalFile() : juce::File();

    // A file on disk is copied and the original stays where it is; anything else is first
    // downloaded to a temporary file.
    if (local != juce::File() && local.existsAsFile())
        return importFile (local, false);

    auto in = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress));

    if (in == nullptr)
        return fail ("File does not exist");

    // Downloads take the last segment of the address as their name.
    const auto name = juce::File::createLegalFileName (local != juce::File() ? local.getFileName() : url.getFileName());
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("OrnSoundFontImport");

    // The name becomes a child of the temporary folder and later of the library folder, so it has
    // to be a plain file name.
    if (! isBareFileName (name))
        return fail ("Could not read " + name);

    const auto temporary = folder.getChildFile (name);

    // The empty flag leaves only the pool's own stop request as a reason to break off the
    // download.
    if (const auto downloaded = OrnCheckedCopy::writeStream (*in, temporary, { [] { return shouldStopJob ({}); }, {} });
        downloaded.failed())
        return fail ("Could not download " + name + ": " + downloaded.getErrorMessage());

    if (temporary.getSize() == 0)
    {
        temporary.deleteFile();
        return fail ("Could not download " + name + ": nothing arrived");
    }

    // The move keeps the download until its copy in the library is whole; a download that
    // could not be imported is ours to remove, and can be fetched again.
    const auto result = importFile (temporary, true);

    if (temporary.existsAsFile())
        temporary.deleteFile();

    return result;
}

// Checks from cheap to costly before the library folder is touched: the file exists, is regular,
// has a known ending and holds at least one preset. Does its work on the calling thread.
juce::Result OrnSoundFontLibrary::importFile (const juce::File& source, bool move)
{
    if (source == juce::File() || ! source.existsAsFile())
        return fail ("File does not exist");

    // A pipe or a device would hold the import's single thread in its open.
    if (! OrnRegularFile::isRegular (source))
        return fail ("Could not read " + source.getFileName() + ": it is no regular file");

    const auto extension = source.getFileExtension();

    if (! extension.equalsIgnoreCase (".sf2") && ! extension.equalsIgnoreCase (".dls"))
        return fail ("Not a SoundFont 2 or DLS file");

    {
        // The block destroys the reader before the file is copied or moved further down.
        const ork::JuceSoundFontSource reader (source.getFullPathName());
        std::string message;

        if (ork::SoundFont::listPresets (reader, message).empty())
            return fail (message.empty() ? juce::String ("No presets found") : OrnUtf8::decodeLossy (message.data(), message.size()));
    }

    const auto folder = getSoundFontsFolder();
    auto destination = folder.getChildFile (source.getFileName());

    if (folder == juce::File())
        return fail ("Could not copy SoundFont to " + source.getFileName());

    // A file already in the library is not overwritten. With "Piano.sf2" taken, the import becomes
    // "Piano 2.sf2", and with that taken too, "Piano 3.sf2".
    if (destination.existsAsFile() && destination.getFullPathName() != source.getFullPathName())
    {
        const auto base = source.getFileNameWithoutExtension();

        for (int n = 2;; ++n)
        {
            destination = folder.getChildFile (base + " " + juce::String (n) + extension);

            if (! destination.existsAsFile())
                break;
        }
    }

    // The source is the library's own file, so there is nothing to copy, and a requested move
    // leaves it in place.
    if (destination.getFullPathName() == source.getFullPathName())
        return juce::Result::ok();

    return move ? OrnCheckedCopy::moveFile (source, destination) : OrnCheckedCopy::copyFile (source, destination);
}

// Program assignments that name the file are kept; getMissingAssignedFiles can report them
// afterwards.
juce::Result OrnSoundFontLibrary::deleteSoundFont (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return fail ("SoundFont not found");

    if (! file.deleteFile())
        return fail ("Could not delete " + file.getFileName());

    const auto name = file.getFileName();
    bool removed = false;
    {
        const juce::ScopedLock sl (listLock);

        // Runs backwards, because each removal shifts the entries behind it.
        for (int i = favourites.size(); --i >= 0;)
        {
            if (favourites.getReference (i).file == name)
            {
                favourites.remove (i);
                removed = true;
            }
        }
    }

    // Without a removed favourite nothing is saved, so an unreadable favourites file cannot make
    // such a deletion fail.
    const bool favouritesSaved = ! removed || saveFavourites();

    // Done whether or not the save worked, since the file is gone in both cases.
    rescan();

    if (! favouritesSaved)
        return fail (favouritesFailureText (deletedButFavouritesFormat));

    return juce::Result::ok();
}

juce::String OrnSoundFontLibrary::favouritesFailureText (const char* format) const
{
    const auto file = getFavouritesFile();

    // A file that is there but could not be opened is never written over: that is the reason.
    const auto reason = favouritesUnreadable.isNotEmpty() ? TRANS ("it could not be opened (%r)").replace ("%r", favouritesUnreadable)
                                                          : OrnWriteFailure::reasonFor (file);
    // Translated while %f and %r are still in the text, so the lookup uses the fixed format and
    // not one with a file name in it.
    return TRANS (format).replace ("%f", file.getFileName()).replace ("%r", reason);
}

//==============================================================================
juce::Result OrnSoundFontLibrary::toggleFavourite (const juce::String& fileName, int preset)
{
    if (fileName.isEmpty())
        return juce::Result::ok();

    juce::Array<SoundFontAssignment> before;
    {
        const juce::ScopedLock sl (listLock);
        // The whole list is kept so that it can be put back if the save fails.
        before = favourites;
        bool found = false;

        for (int i = 0; i < favourites.size() && ! found; ++i)
        {
            if (favourites.getReference (i).preset == preset && favourites.getReference (i).file == fileName)
            {
                favourites.remove (i);
                found = true;
            }
        }

        if (! found)
            favourites.add ({ fileName, preset });
    }

    // Called with the lock released; saveFavourites takes it only while it collects the entries.
    if (saveFavourites())
        return juce::Result::ok();

    {
        const juce::ScopedLock sl (listLock);
        favourites = before;
    }

    return fail (favouritesFailureText (favouritesNotSavedFormat));
}

bool OrnSoundFontLibrary::isFavourite (const juce::String& fileName, int preset) const
{
    const juce::ScopedLock sl (listLock);

    for (const auto& f : favourites)
        if (f.preset == preset && f.file == fileName)
            return true;

    return false;
}

juce::Array<SoundFontAssignment> OrnSoundFontLibrary::getFavourites() const
{
    const juce::ScopedLock sl (listLock);
    return favourites;
}

juce::String OrnSoundFontLibrary::toCrLf (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 64);
    juce::juce_wchar previous = 0;

    for (const auto c : text)
    {
        // A line feed that already follows a carriage return is left alone, so "a\nb\r\n" becomes
        // "a\r\nb\r\n" and a second pass changes nothing.
        if (c == '\n' && previous != '\r')
            result << '\r';

        result << juce::String::charToString (c);
        previous = c;
    }

    return result;
}

bool OrnSoundFontLibrary::parseJson (const juce::String& text, juce::var& result)
{
    // Comes before both parsers below, so text that is turned down here reaches neither of them.
    if (! OrnTextFile::isSafeJson (text))
        return false;

    if (juce::JSON::parse (text, result).wasOk())
        return true;

    // The framework's checked parser takes only objects and arrays at the top.
    const auto trimmed = text.trim();
    result = juce::JSON::fromString (trimmed);
    // A void result means either broken text or a plain null; comparing the text tells the two
    // apart.
    return ! result.isVoid() || trimmed == "null";
}

bool OrnSoundFontLibrary::saveFavourites()
{
    const auto target = getFavouritesFile();

    // Ends before any file is touched when there is no path, or when the existing file could not
    // be read and would be lost.
    if (target == juce::File() || favouritesUnreadable.isNotEmpty())
        return false;

    juce::Array<juce::var> list;
    {
        const juce::ScopedLock sl (listLock);

        for (const auto& f : favourites)
        {
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("file", f.file);
            entry->setProperty ("preset", f.preset);
            list.add (juce::var (entry));
        }
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("version", 1);
    root->setProperty ("favorites", list);
    const auto text = toCrLf (juce::JSON::toString (juce::var (root), false, 15));
    const auto bytes = text.toUTF8();
    const auto size = text.getNumBytesAsUTF8();

    // The good file is replaced only by a copy that was written in full and reads back the same.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    {
        // The inner block closes the stream before the temporary file is read back and put in the
        // target's place.
        juce::FileOutputStream out (temporary.getFile(), importBufferSize);

        if (out.openedOk() && out.write (bytes.getAddress(), size))
        {
            out.flush();
            // Writing may only fill the buffer, so the status counts after the flush, when errors
            // of the late writes are known too.
            written = out.getStatus().wasOk();
        }
    }

    bool saved = false;

    if (written)
    {
        juce::MemoryBlock check;
        // The sizes are compared first, which keeps memcmp within both buffers. Replacing the
        // target comes last, so any earlier failure leaves the old file as it was.
        saved = temporary.getFile().loadFileAsData (check)
                 && check.getSize() == size
                 && std::memcmp (check.getData(), bytes.getAddress(), size) == 0
                 && temporary.overwriteTargetFileWithTemporary();
    }

    // Only a file that this save wrote is taken as read: after a failure, a change that
    // another instance made meanwhile is still picked up.
    if (saved)
        favouritesModifiedTime = target.getLastModificationTime().toMilliseconds();

    return saved;
}

void OrnSoundFontLibrary::loadFavourites()
{
    const auto file = getFavouritesFile();

    if (file == juce::File())
        return;

    // Taken before the file is read, so a write that lands during the reading still shows as a
    // newer time. No file counts as 0.
    favouritesModifiedTime = file.existsAsFile() ? file.getLastModificationTime().toMilliseconds() : 0;
    // Each attempt starts without the old reason; otherwise saves would stay blocked after the
    // file became readable.
    favouritesUnreadable.clear();
    juce::Array<SoundFontAssignment> loaded;

    if (file.existsAsFile())
    {
        juce::String text;
        juce::var value;
        juce::String reason;
        const auto status = OrnTextFile::read (file, text, OrnTextFile::defaultMaxBytes, &reason);

        // The player's favourites are there: the ones in memory stay, and no save replaces them.
        if (status == OrnTextFile::Status::unreadable)
        {
            favouritesUnreadable = reason.isNotEmpty() ? reason : juce::String ("it could not be opened");
            return;
        }

        // An empty file holds no list to take over, so the favourites in memory stay.
        if (status == OrnTextFile::Status::ok && text.isEmpty())
            return;

        if (status != OrnTextFile::Status::ok || ! parseJson (text, value))
        {
            // A damaged file that cannot be moved aside is kept as one that cannot be read.
            if (status != OrnTextFile::Status::missing && OrnTextFile::setAside (file, "SoundFont favourites") == juce::File())
                favouritesUnreadable = "it is damaged and could not be set aside";

            // The favourites in memory stay here too. Once the damaged file is set aside, the next
            // save can write a new one.
            return;
        }

        // Valid JSON without a "favorites" array leaves the loaded list empty, and the favourites
        // are emptied with it.
        if (const auto* list = value.getProperty ("favorites", {}).getArray(); value.isObject() && list != nullptr)
        {
            for (const auto& element : *list)
            {
                const auto name = element.isObject() ? element.getProperty ("file", {}).toString() : juce::String();

                if (name.isNotEmpty())
                    loaded.add ({ name, (int) element.getProperty ("preset", 0) });
            }
        }
    }

    // Reached when there is no file or when it was parsed; the early returns above keep the old
    // list.
    const juce::ScopedLock sl (listLock);
    favourites.swapWith (loaded);
}

//==============================================================================
void OrnSoundFontLibrary::copyStorage (int direction, const juce::String& assignmentsText, CancelFlag& cancelFlag,
                                       std::function<void (double)> progress, ResultCallback completion)
{
    // The flag is passed by reference, so a caller that had none gets the new one and can cancel
    // the copy through it.
    if (cancelFlag == nullptr)
        cancelFlag = std::make_shared<std::atomic<bool>> (false);

    // The exchange tests and sets in one step, so of two calls only one gets through. The other
    // hears of it through its completion, posted later and not called from inside this method.
    if (storageSync->busy.exchange (true))
    {
        juce::MessageManager::callAsync ([s = storageSync, c = std::move (completion)]
        {
            if (s->libraryAlive.load() && c)
                c (juce::Result::fail ("A SoundFont storage copy is already in progress"));
        });
        return;
    }

    {
        const juce::ScopedLock sl (storageSync->lock);
        storageSync->cancelFlag = cancelFlag;
    }

    copyPool.addJob (new CopyJob (storageSync, direction, assignmentsText, cancelFlag, std::move (progress), std::move (completion)), true);
}

// Copies the SoundFonts one after the other on the calling thread and writes the assignments text
// last, so that it arrives only after all the files were copied. The first failure ends the run,
// and files copied before it stay at the destination.
juce::Result OrnSoundFontLibrary::copyStorageFiles (const juce::File& sourceRoot, const juce::File& destinationRoot,
                                                    const juce::String& assignmentsText, const CancelFlag& cancelFlag,
                                                    const std::function<void (double)>& progress)
{
    if (sourceRoot == juce::File())
        return fail (sourceUnavailableMessage);

    if (destinationRoot == juce::File())
        return fail (destinationUnavailableMessage);

    const auto sourceFolder = sourceRoot.getChildFile ("SoundFonts");
    const auto destinationFolder = destinationRoot.getChildFile ("SoundFonts");
    juce::Array<std::pair<juce::File, juce::File>> copies;

    // A source without this folder is no error: only the assignments text is written then.
    if (sourceFolder.isDirectory())
    {
        auto files = sourceFolder.findChildFiles (juce::File::findFiles, false, "*");
        files.sort();

        for (const auto& f : files)
        {
            const auto name = f.getFileName();

            // Cloud placeholders end in ".icloud" and are therefore not copied.
            if (name.endsWithIgnoreCase (".sf2") || name.endsWithIgnoreCase (".dls"))
                copies.add ({ f, destinationFolder.getChildFile (name) });
        }
    }

    if (shouldStopJob (cancelFlag))
        return fail ("Cancelled");

    // Points into assignmentsText, which has to stay alive until the text is written. The size
    // leaves out the closing zero.
    const auto textBytes = assignmentsText.toUTF8();
    const auto textSize = assignmentsText.getNumBytesAsUTF8();
    // The text and each file weigh at least 1, so the total is never zero. A text of 100 bytes
    // with files of 600 and 300 gives 1000.
    juce::int64 total = juce::jmax ((juce::int64) 1, (juce::int64) textSize);

    for (const auto& c : copies)
        total += juce::jmax ((juce::int64) 1, c.first.getSize());

    juce::int64 done = 0;
    double last = -1.0;

    const auto report = [&] (double fraction)
    {
        if (progress)
            progress (fraction);
    };

    // Takes the bytes added since the last call, not a running sum.
    const std::function<void (juce::int64)> counter = [&] (juce::int64 count)
    {
        done += count;

        if (total <= 0)
            return;

        const double fraction = juce::jlimit (0.0, 1.0, (double) done / (double) total);

        // Limits reports to steps of one percent. As last starts at -1, the first count passes:
        // with a total of 1000, 5 bytes report 0.005 and the next report comes at 15 bytes or
        // more. The end passes in any case.
        if (fraction >= 1.0 || fraction >= last + 0.01)
        {
            last = fraction;
            report (fraction);
        }
    };

    report (0.0);

    for (const auto& c : copies)
    {
        const auto result = copyFileWithProgress (c.first, c.second, cancelFlag, counter);

        if (result.failed())
            return result;
    }

    const auto result = writeTextFileWithProgress (textBytes.getAddress(), textSize,
                                                   destinationRoot.getChildFile ("UserPresets.soundfonts.json"),
                                                   cancelFlag, counter);

    if (result.failed())
        return result;

    // Covers empty files, which weigh 1 in the total but have no bytes to count. The callback may
    // therefore receive 1.0 twice.
    report (1.0);
    return juce::Result::ok();
}

juce::Result OrnSoundFontLibrary::copyFileWithProgress (const juce::File& source, const juce::File& destination,
                                                        const CancelFlag& cancelFlag, const std::function<void (juce::int64)>& bytesDone)
{
    // The stop check sees both the caller's flag and the pool's request to stop, so either can end
    // a long copy.
    return OrnCheckedCopy::copyFile (source, destination, { [&cancelFlag] { return shouldStopJob (cancelFlag); }, bytesDone });
}

juce::Result OrnSoundFontLibrary::writeTextFileWithProgress (const void* data, size_t size, const juce::File& destination,
                                                             const CancelFlag& cancelFlag, const std::function<void (juce::int64)>& bytesDone)
{
    return OrnCheckedCopy::writeData (data, size, destination, { [&cancelFlag] { return shouldStopJob (cancelFlag); }, bytesDone });
}
