/*
 * Finds embedded resources by the hash of their names, using a fixed name table and a hash table
 * that is built from it at compile time. A lookup hashes the requested name, finds the matching
 * table entry and then asks BinaryData for the bytes under the table's own spelling. The build
 * itself checks the table's size and that no two names share a hash, so the first match is the
 * only one. Nothing here changes at run time.
 */
#include "OrnEmbeddedResources.h"

#include "BinaryData.h"

#include <cstring>

namespace
{
constexpr const char* resourceNames[] =
{
    "FactoryPreset_ork8kbank",
    "noise_wav",
    "firstrun_json", "firstrun_ls_json", "firstrun_pt_json",
    "en_US_txt", "ja_JP_txt",
    "square_sans_serif_7_ttf", "LCD5x7_Regular_otf", "AlataRegular_ttf", "Adafruits5x7_otf",
    "mirat_jpg",
    "ZELBack_png", "Rack_png", "BackLargeLS_png", "SampleManager_png",
    "MobileExtInSelecterBack_png", "MobileMasterBack_png", "MobileFxBack_png", "MobileVibEffBack_png",
    "MobileBreathBack_png", "MobileVcaBack_png", "MobileVcfBack_png", "MobileVco2Back_png",
    "MobileVco1Back_png", "BreathSmoothBackDesktop_png", "BreathSmoothBackMobile_png", "ExtSrcLcdBack_png",
    "BlueKnob_png", "KnobBlack2x_png", "ContrastKnob_png", "OrnKnobWhite_png", "OrnKnobRed_png",
    "OrnKnobCyan_png", "qz_240_png",
    "VerticalSlderTop_png", "HorizontalSliderThumb_png", "HorizontalSliderBack_png",
    "ThreeStateSwitchThumb_png", "ThreeStateSwitchBack_png",
    "HorizontalMeter140u2x_png", "HorizontalMeter140b2x_png",
    "OrnLedRed_png", "OrnLedSquareRed_png",
    "PowerButtonNormal_png", "PowerButtonOver_png", "PowerButtonDown_png",
    "OrnMobileUpDownButtonWhite_Normal_png", "OrnMobileUpDownButtonWhite_Over_png", "OrnMobileUpDownButtonWhite_Down_png",
    "OrnMobileSquareButtonRed_Normal_png", "OrnMobileSquareButtonRed_Over_png", "OrnMobileSquareButtonRed_Down_png",
    "OrnMobileFuncButtonWhite_Normal_png", "OrnMobileFuncButtonWhite_Over_png", "OrnMobileFuncButtonWhite_Down_png",
    "OrnValueButtonWhite_normal_png", "OrnValueButtonWhite_over_png", "OrnValueButtonWhite_down_png",
    "OrnProgramButtonWhite_normal_png", "OrnProgramButtonWhite_over_png", "OrnProgramButtonWhite_down_png",
    "OrnSyncButtonWhiteNormal_png", "OrnSyncButtonWhiteOver_png", "OrnSyncButtonWhiteDown_png",
    "OrnSquareButtonWhiteNormal_png", "OrnSquareButtonWhiteOver_png", "OrnSquareButtonWhiteDown_png",
    "OrnSquareButtonRedNormal_png", "OrnSquareButtonRedOver_png", "OrnSquareButtonRedDown_png",
    "keyboard_button_normal_png", "keyboard_button_over_png", "keyboard_button_down_png",
    "settings_button_normal_png", "settings_button_over_png", "settings_button_down_png",
    "list_button_normal_png", "list_button_over_png", "list_button_down_png",
    "ORK8810_Logo_png", "ORN8810_Logo_png"
};

// Derived from the array, so adding or removing a name stops the build until the number in the
// assertion is changed as well.
constexpr int numResources = (int) (sizeof (resourceNames) / sizeof (resourceNames[0]));
static_assert (numResources == 82, "the program knows exactly 82 resources");

// The hash table is fixed when the program is built; a lookup compares hashes only.
struct HashTable
{
    // Runs parallel to resourceNames: the hash at index i belongs to the name at index i, which is
    // how a match leads back to a name.
    unsigned int hashes[numResources] {};

    constexpr HashTable()
    {
        // Each step multiplies by 31 and adds the next byte: "ab" gives 97, then 31 * 97 + 98 =
        // 3105.
        for (int i = 0; i < numResources; ++i)
            hashes[i] = hashEmbeddedResourceName (resourceNames[i]);
    }
};

constexpr HashTable hashTable;

// Starting j after i compares each pair once and no entry with itself. Two names with equal hashes
// would make the later one unreachable, since the lookup stops at the first match.
constexpr bool hashesAreDistinct()
{
    for (int i = 0; i < numResources; ++i)
        for (int j = i + 1; j < numResources; ++j)
            if (hashTable.hashes[i] == hashTable.hashes[j])
                return false;

    return true;
}

static_assert (hashesAreDistinct(), "a hash must select exactly one resource");

// Resources arrive with the parts of the program that use them, so a known name may not be
// embedded yet; the embedded list is searched by the exact name to find out.
const char* findEmbedded (const char* exactName, int& size)
{
    // getNamedResource() sets size when the name is found; falling out of the loop means the name
    // is known but has no data in this build.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (std::strcmp (BinaryData::namedResourceList[i], exactName) == 0)
            return BinaryData::getNamedResource (exactName, size);

    size = 0;
    return nullptr;
}
} // namespace

const char* getEmbeddedResource (const char* name, int& size)
{
    // Cleared before any check, so the early returns and the unknown-name return all report 0.
    size = 0;

    // The hash function turns both null and an empty name into 0, so they are turned away before
    // the table is searched.
    if (name == nullptr || *name == 0)
        return nullptr;

    const auto h = hashEmbeddedResourceName (name);

    for (int i = 0; i < numResources; ++i)
    {
        if (hashTable.hashes[i] == h)
        {
            // The table's name is passed on, not the caller's: a different name with the same hash
            // must still reach the exact comparison with a spelling that can match.
            const char* data = findEmbedded (resourceNames[i], size);

            if (data == nullptr)
                size = 0;

            return data;
        }
    }

    return nullptr;
}

const char* const* getEmbeddedResourceNames (int& count)
{
    // The array is static, so the caller must not free it. It also lists names whose data is not
    // embedded.
    count = numResources;
    return resourceNames;
}
