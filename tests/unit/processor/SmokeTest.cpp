#include <gtest/gtest.h>
#include "ORNAudioProcessor.h"

TEST (Processor, ReportsItsName)
{
    ORNAudioProcessor p;
    EXPECT_EQ (p.getName(), "ORK8810");
}
