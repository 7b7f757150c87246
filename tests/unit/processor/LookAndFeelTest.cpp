#include <gtest/gtest.h>

#include "OrnEmbeddedResources.h"
#include "OrnLookAndFeel.h"

TEST (LookAndFeel, DrawsTextInTheEmbeddedFont)
{
    int size = 0;
    ASSERT_NE (getEmbeddedResource ("AlataRegular_ttf", size), nullptr) << "the program carries no AlataRegular_ttf";
    ASSERT_GT (size, 0);

    OrnLookAndFeel lookAndFeel;
    EXPECT_TRUE (lookAndFeel.usesEmbeddedFont());

    const auto face = lookAndFeel.getTypefaceForFont (juce::FontOptions (14.0f));
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "Alata");
}
