/*
 * Stores blocks of data as files below a root folder and reads them back, calling each callback
 * before the method returns. Saves and loads both turn their path into a file through
 * getFileForPath, which yields a default juce::File for a path it refuses. uploadFile,
 * uploadFileToFolder and downloadFile are thin forms of saveFile and loadFile. Listing, deleting
 * and creating folders answer with a failure.
 */
#include "BxLocalStorageProvider.h"
#include "BxAtomicFile.h"
#include "BxCloudPath.h"

namespace bxjuce
{

BxLocalStorageProvider::BxLocalStorageProvider (juce::File root) : rootFolder (std::move (root)) {}

void BxLocalStorageProvider::authenticate (ResultCallback callback)
{
    if (callback)
        callback (true, {});
}

// There is no session to end, so getAuthStatus reports Authenticated after a sign-out too.
void BxLocalStorageProvider::signOut() {}
int BxLocalStorageProvider::getAuthStatus() const            { return BxCloudAuthStatus::Authenticated; }
juce::String BxLocalStorageProvider::getProviderName() const { return "Local"; }
int BxLocalStorageProvider::getProviderType() const          { return BxCloudProviderType::Local; }

juce::File BxLocalStorageProvider::getDefaultRootFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("RodudUveLocal");
}

juce::File BxLocalStorageProvider::getRootFolder() const
{
    // The default is chosen at each call and not written back, so rootFolder stays empty when none
    // was given.
    return rootFolder != juce::File() ? rootFolder : getDefaultRootFolder();
}

juce::File BxLocalStorageProvider::getFileForPath (const juce::String& path) const
{
    return BxCloudPath::resolveBelow (getRootFolder(), path);
}

void BxLocalStorageProvider::saveFile (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback)
{
    // Holds the callback by reference, which is enough because it runs only while saveFile is
    // still on the stack.
    auto answer = [&callback] (bool ok, const juce::String& text)
    {
        if (callback)
            callback (ok, text);
    };

    const auto root = getRootFolder();

    if (! root.isDirectory() && ! root.createDirectory().wasOk())
        return answer (false, "Failed to create local storage directory.");

    const auto file = getFileForPath (path);

    // This test must come before the parent folder is made, or a refused path would go on to the
    // directory and file steps.
    if (file == juce::File())
        return answer (false, BxCloudPath::invalidPathText);

    const auto parent = file.getParentDirectory();

    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return answer (false, "Could not create directory: " + parent.getFullPathName());

    // Empty data deletes the file, as the store always did; every other write is checked, so
    // that a full disk is a failure and not a short file.
    const bool saved = data.getSize() == 0 ? (! file.exists() || file.deleteFile())
                                           : BxAtomicFile::replace (file, data.getData(), data.getSize(), 0644);

    // Saving no bytes where no file exists counts as saved, but a later loadFile of that path
    // answers "File not found."
    if (! saved)
        return answer (false, "Failed to write to local file.");

    answer (true, {});
}

bool BxLocalStorageProvider::uploadFile (const juce::String& path, const juce::MemoryBlock& data)
{
    bool result = false;
    // Capturing a local by reference works only because saveFile runs its callback before it
    // returns; if it answered later, result would be read too early and then written after its
    // life ended.
    saveFile (path, data, [&result] (bool ok, juce::String) { result = ok; });
    return result;
}

void BxLocalStorageProvider::loadFile (const juce::String& path, DataCallback callback)
{
    if (! callback)
        return;

    juce::StringArray parts;

    // The parts are not used; the split only lets a malformed path get its own error text instead
    // of "File not found."
    if (! BxCloudPath::split (path, parts))
        return callback (false, {}, BxCloudPath::invalidPathText);

    const auto file = getFileForPath (path);

    if (file == juce::File() || ! file.existsAsFile())
        return callback (false, {}, "File not found.");

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return callback (false, {}, "Failed to read from local file.");

    callback (true, data, {});
}

void BxLocalStorageProvider::listFiles (const juce::String&, ListCallback callback)
{
    if (callback)
        callback (false, {}, "Not implemented");
}

void BxLocalStorageProvider::uploadFileToFolder (const juce::String& fileName, const juce::MemoryBlock& data,
                                                 const juce::String& parentFolder, ResultCallback callback)
{
    juce::String path;

    // Adds a separator only where none is there: "docs" and "a.txt" give "docs/a.txt", and "docs/"
    // gives the same.
    if (parentFolder.isEmpty())
        path = fileName;
    else if (parentFolder.endsWithChar ('/') || parentFolder.endsWithChar ('\\'))
        path = parentFolder + fileName;
    else
        path = parentFolder + "/" + fileName;

    saveFile (path, data, std::move (callback));
}

void BxLocalStorageProvider::downloadFile (const juce::String& fileId, DataCallback callback)
{
    // The id is taken as a path below the root.
    loadFile (fileId, std::move (callback));
}

void BxLocalStorageProvider::deleteFile (const juce::String&, ResultCallback callback)
{
    if (callback)
        callback (false, "Not implemented");
}

void BxLocalStorageProvider::createFolder (const juce::String&, const juce::String&, ResultCallback callback)
{
    if (callback)
        callback (false, "Not implemented");
}

// The local store is itself the cache of the cloud providers and keeps none of its own.
void BxLocalStorageProvider::setLocalCache (std::shared_ptr<BxCloudStorageProvider>) {}
bool BxLocalStorageProvider::hasLocalCache() const { return false; }

} // namespace bxjuce
