/*
 * Checks how ZelPanelState turns its settings into a 72-byte block and reads one back. The helpers
 * build the expected default block by hand, build a block with every byte at the top of its range,
 * and copy a state's block into a vector so that blocks compare directly. The tests pin the
 * defaults, then spoil the maximal block one way at a time to show that a refusal leaves the state
 * alone, and last show that accepted blocks come back unchanged while the runtime fields are
 * reset.
 */
#include <gtest/gtest.h>

#include "ZelPanelState.h"

#include <vector>

namespace
{
std::vector<uint8_t> expectedDefaultBlock()
{
    std::vector<uint8_t> block { 0x01, 0, 0, 0, 0, 0 };

    // Sixteen groups of four bytes fill indexes 6 to 69; with six bytes before and two after, that
    // makes 72.
    for (int g = 0; g < 16; ++g)
        block.insert (block.end(), { 0x0D, 0x11, 0x14, 0x12 });

    block.insert (block.end(), { 0x09, 0x00 });
    return block;
}

std::vector<uint8_t> blockOf (const ZelPanelState& state)
{
    const auto block = state.getSettingsBlock();
    return { block.begin(), block.end() };
}

/** The largest value every byte accepts. */
std::vector<uint8_t> maximalBlock()
{
    std::vector<uint8_t> block (72, 25);
    block[0] = 1;
    block[1] = 15;
    block[2] = 100;
    block[3] = 3;
    block[4] = 1;
    block[5] = 10;
    block[70] = 12;
    block[71] = 1;
    return block;
}
} // namespace

TEST (PanelState, NewRecordWritesTheDefaultBlock)
{
    const ZelPanelState state;
    EXPECT_EQ (blockOf (state), expectedDefaultBlock());
    const auto defaults = ZelPanelState::getDefaultSettingsBlock();
    EXPECT_EQ (blockOf (state), std::vector<uint8_t> (defaults.begin(), defaults.end()));
    EXPECT_EQ (state.repeatNextMs, 300);
    EXPECT_EQ (state.editCopy.name, "          ");
}

TEST (PanelState, RefusedBlocksChangeNothing)
{
    struct Case { const char* what; int size; int index; uint8_t value; };
    const Case cases[] = {
        { "71 bytes", 71, -1, 0 },
        { "73 bytes", 73, -1, 0 },
        { "version 2", 72, 0, 2 },
        { "version 0", 72, 0, 0 },
        { "setting 1 of 16", 72, 1, 16 },
        { "setting 2 of 101", 72, 2, 101 },
        { "setting 3 of 4", 72, 3, 4 },
        { "setting 4 of 2", 72, 4, 2 },
        { "setting 5 of 11", 72, 5, 11 },
        { "first group byte 26", 72, 6, 26 },
        { "last group byte 26", 72, 69, 26 },
        { "a group byte 255", 72, 37, 255 },
        { "setting 70 of 13", 72, 70, 13 },
        { "flag 5", 72, 71, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ZelPanelState state;
        state.synced = true;
        state.showMessage ("kept", 2, 100);
        const auto before = blockOf (state);

        auto block = maximalBlock();
        block.resize ((size_t) c.size, 0);
        // An index of -1 marks a case where only the size is wrong; its value is not used.
        if (c.index >= 0)
            block[(size_t) c.index] = c.value;

        EXPECT_FALSE (state.readSettingsBlock (block.data(), (int) block.size()));
        EXPECT_EQ (blockOf (state), before);
        EXPECT_TRUE (state.synced);
        EXPECT_EQ (state.message, "kept");
    }

    ZelPanelState state;
    EXPECT_FALSE (state.readSettingsBlock (nullptr, 72));
    EXPECT_EQ (blockOf (state), expectedDefaultBlock());
}

TEST (PanelState, AcceptedBlocksComeBackByteForByteAndRestartTheRuntime)
{
    std::vector<uint8_t> varied (72);
    varied[0] = 1;
    for (int i = 1; i < 72; ++i)
        varied[(size_t) i] = (uint8_t) (i % 4);
    // Index 71 accepts only 0 or 1, but 71 % 4 is 3. The other remainders fit their ranges, index
    // 4 included, which gets 0.
    varied[71] = 0;

    for (const auto& block : { maximalBlock(), varied, expectedDefaultBlock() })
    {
        ZelPanelState state;
        // The runtime fields start away from their reset values, so the checks below can see the
        // reset.
        state.synced = true;
        state.buttonDown.fill (true);
        state.showMessage ("MENU", 4, 100);

        ASSERT_TRUE (state.readSettingsBlock (block.data(), (int) block.size()));
        EXPECT_EQ (blockOf (state), block);
        EXPECT_EQ (state.transposeOn, block[71] != 0);
        EXPECT_EQ (state.threshold, block[2]);
        // Group 15, byte 3 lies at 6 + 15 * 4 + 3 = 69.
        EXPECT_EQ (state.chordTable[15][3], block[69]);
        EXPECT_FALSE (state.synced);
        EXPECT_EQ (state.buttonDown, decltype (state.buttonDown) {});
        EXPECT_TRUE (state.message.isEmpty());
        EXPECT_FALSE (state.isMessageShowing());
    }
}
