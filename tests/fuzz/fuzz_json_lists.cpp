// The JSON files and blocks of the SoundFont library (favourites, the older assignments file,
// the assignments of a state) and the cloud sign-in file.
#include "FuzzEntryPoint.h"
#include "FuzzSupport.h"
#include "OrnEngine.h"
#include "OrnSoundFontLibrary.h"
#include "OrnTextFile.h"
#include "bxjuce/cloud/BxCloudTokenStore.h"

namespace
{
    struct Library
    {
        Library()
        {
            // The framework and the scratch folder come first. The library is made in the body
            // rather than the initialiser list so that it starts out after both are in place.
            orkfuzz::initialiseFramework();
            folder = orkfuzz::useScratchDataFolder();
            library = std::make_unique<OrnSoundFontLibrary> (engine);
        }

        OrnEngine engine;
        juce::File folder;
        // Declared after the engine it is built on, so it is destroyed before it.
        std::unique_ptr<OrnSoundFontLibrary> library;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Built once per process: what one input loads stays in the library when the next one arrives.
    static Library rig;
    auto& library = *rig.library;

    const auto favourites = OrnSoundFontLibrary::getFavouritesFile();
    favourites.replaceWithData (data, size);
    library.loadFavourites();

    const auto legacy = OrnSoundFontLibrary::getLegacyAssignmentsFile();
    legacy.replaceWithData (data, size);
    library.loadLegacyAssignments();

    juce::String text;

    // Bytes that do not decode to text never reach this restore, though the file readers above
    // have already had them raw.
    if (OrnTextFile::decode (data, size, text))
        library.restoreAssignmentsWithEdit (text);

    const auto tokens = rig.folder.getChildFile ("tokens.json");
    tokens.replaceWithData (data, size);
    bxjuce::BxCloudTokenStore::Tokens loaded;
    bxjuce::BxCloudTokenStore::readFile (tokens, loaded);

    for (const auto& f : rig.folder.findChildFiles (juce::File::findFiles, true, "*.damaged*"))
        f.deleteFile();

    return 0;
}
