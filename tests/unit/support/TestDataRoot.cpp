#include <gtest/gtest.h>

#include "OrnDataFolder.h"

// Every test in this executable runs with the application-data root redirected into a
// temporary folder: nothing may read or write the user's real data folder.
namespace
{
class TemporaryDataRoot : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const auto base = juce::SystemStats::getEnvironmentVariable ("ORK_TEST_TMP", {});
        const auto parent = juce::File::isAbsolutePath (base) ? juce::File (base)
                                                               : juce::File::getSpecialLocation (juce::File::tempDirectory);
        root = parent.getChildFile ("ork-appdata-" + juce::Uuid().toString());
        root.createDirectory();
        OrnDataFolder::setRootOverride (root);
    }

    void TearDown() override
    {
        OrnDataFolder::setRootOverride ({});
        root.deleteRecursively();
    }

private:
    juce::File root;
};

[[maybe_unused]] auto* const dataRootEnvironment = ::testing::AddGlobalTestEnvironment (new TemporaryDataRoot());
} // namespace
