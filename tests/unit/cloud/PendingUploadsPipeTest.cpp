#include <gtest/gtest.h>
#include "CloudTestSupport.h"
#include "PipeGuard.h"
#include "bxjuce/cloud/BxPendingUploads.h"

// A named pipe in place of the list of pending uploads holds nothing, and is never opened: the
// open would wait for a writer.
TEST (PendingUploads, APipeInItsPlaceIsNeverOpened)
{
    cloudtest::ScratchFolder scratch;
    const auto pipe = scratch.get().getChildFile ("cache/~pending.txt");
    ASSERT_TRUE (pipeguard::makePipe (pipe));

    juce::StringArray read { "not read" };
    EXPECT_FALSE (pipeguard::blocksOn (pipe, [&] { read = bxjuce::BxPendingUploads::read (pipe); }));
    EXPECT_TRUE (read.isEmpty());
}
