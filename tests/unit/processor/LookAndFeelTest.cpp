#include <gtest/gtest.h>

#include "OrnEmbeddedResources.h"
#include "OrnLookAndFeel.h"

TEST (LookAndFeel, UsesTheEmbeddedFontOnlyWhenTheProgramCarriesIt)
{
    int size = 0;
    const bool fontEmbedded = getEmbeddedResource ("AlataRegular_ttf", size) != nullptr;

    OrnLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.usesEmbeddedFont(), fontEmbedded);

    const auto face = lookAndFeel.getTypefaceForFont (juce::FontOptions (14.0f));
    ASSERT_NE (face, nullptr);

    if (fontEmbedded)
        EXPECT_EQ (face->getName(), "Alata");
}
