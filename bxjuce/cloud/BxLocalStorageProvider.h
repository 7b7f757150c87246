#pragma once

#include "BxCloudStorageProvider.h"

namespace bxjuce
{

/**
    Keeps files below one root folder on the local disk. Needs no sign-in and answers every call
    before returning, on the calling thread. Cloud providers use one as their cache.
*/
class BxLocalStorageProvider : public BxCloudStorageProvider
{
public:
    /** An empty root selects the default: "RodudUveLocal" in the user's application-data folder. */
    explicit BxLocalStorageProvider (juce::File root = {});

    void authenticate (ResultCallback callback) override;
    void signOut() override;
    int getAuthStatus() const override;
    juce::String getProviderName() const override;
    int getProviderType() const override;
    void saveFile (const juce::String& path, const juce::MemoryBlock& data, ResultCallback callback) override;
    bool uploadFile (const juce::String& path, const juce::MemoryBlock& data) override;
    void loadFile (const juce::String& path, DataCallback callback) override;
    void listFiles (const juce::String& folderId, ListCallback callback) override;
    void uploadFileToFolder (const juce::String& fileName, const juce::MemoryBlock& data,
                             const juce::String& parentFolder, ResultCallback callback) override;
    void downloadFile (const juce::String& fileId, DataCallback callback) override;
    void deleteFile (const juce::String& fileId, ResultCallback callback) override;
    void createFolder (const juce::String& folderName, const juce::String& parentFolderId,
                       ResultCallback callback) override;
    void setLocalCache (std::shared_ptr<BxCloudStorageProvider> cache) override;
    bool hasLocalCache() const override;

    juce::File getRootFolder() const;

    /** Where the file of a path lives, or a default juce::File for a path that names nothing
        inside the root. */
    juce::File getFileForPath (const juce::String& path) const;

    static juce::File getDefaultRootFolder();

private:
    juce::File rootFolder;

    JUCE_DECLARE_NON_COPYABLE (BxLocalStorageProvider)
};

} // namespace bxjuce
