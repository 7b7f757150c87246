/*
 * Turns the panel's settings into a fixed 72-byte block and back. Byte 0 is the version, bytes 1
 * to 5 the single settings, 6 to 69 the sixteen groups of four, 70 one more setting and 71 the
 * flag. Writing holds the lock throughout; reading first checks the whole block without it and
 * takes it only to store the values.
 */
#include "ZelPanelState.h"

namespace
{
constexpr uint8_t blockVersion = 1;
// 6 + 16 * 4 = 70, so the groups end where setting70Offset begins; the range check in
// readSettingsBlock uses that as its loop end.
constexpr int groupsOffset = 6;
constexpr int setting70Offset = 70;
constexpr int flagOffset = 71;

// Largest accepted value of settings 1 to 5 (block bytes 1 to 5).
constexpr uint8_t settingMaxima[5] = { 15, 100, 3, 1, 10 };
constexpr uint8_t groupValueMax = 25;
constexpr uint8_t setting70Max = 12;

constexpr int defaultGroup[ZelPanelState::valuesPerGroup] = { 13, 17, 20, 18 };
} // namespace

// The groups have no initialiser in the class, so they are filled here; getDefaultSettingsBlock
// relies on it.
ZelPanelState::ZelPanelState()
{
    for (auto& group : settingGroups)
        for (int k = 0; k < valuesPerGroup; ++k)
            group[(size_t) k] = defaultGroup[k];
}

void ZelPanelState::writeSettingsBlock (uint8_t* out) const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    std::fill (out, out + blockSize, uint8_t (0));
    out[0] = blockVersion;

    for (size_t i = 0; i < settings.size(); ++i)
        out[1 + i] = (uint8_t) settings[i];

    // Group 2, value 3 lands in byte 6 + 2 * 4 + 3 = 17.
    for (size_t g = 0; g < settingGroups.size(); ++g)
        for (size_t k = 0; k < (size_t) valuesPerGroup; ++k)
            out[(size_t) groupsOffset + g * valuesPerGroup + k] = (uint8_t) settingGroups[g][k];

    out[setting70Offset] = (uint8_t) setting70;
    out[flagOffset] = settingsFlag ? 1 : 0;
}

ZelPanelState::SettingsBlock ZelPanelState::getSettingsBlock() const
{
    SettingsBlock block;
    writeSettingsBlock (block.data());
    return block;
}

ZelPanelState::SettingsBlock ZelPanelState::getDefaultSettingsBlock()
{
    const ZelPanelState fresh;
    return fresh.getSettingsBlock();
}

bool ZelPanelState::readSettingsBlock (const void* bytes, int size)
{
    if (bytes == nullptr || size != blockSize)
        return false;

    const auto* in = static_cast<const uint8_t*> (bytes);

    if (in[0] != blockVersion)
        return false;

    // A 4 in byte 3 is refused, since settingMaxima[2] is 3.
    for (int i = 0; i < 5; ++i)
        if (in[1 + i] > settingMaxima[i])
            return false;

    for (int i = groupsOffset; i < setting70Offset; ++i)
        if (in[i] > groupValueMax)
            return false;

    if (in[setting70Offset] > setting70Max || in[flagOffset] > 1)
        return false;

    const std::lock_guard<std::recursive_mutex> guard (lock);

    for (size_t i = 0; i < settings.size(); ++i)
        settings[i] = in[1 + i];

    for (size_t g = 0; g < settingGroups.size(); ++g)
        for (size_t k = 0; k < (size_t) valuesPerGroup; ++k)
            settingGroups[g][k] = in[(size_t) groupsOffset + g * valuesPerGroup + k];

    setting70 = in[setting70Offset];
    settingsFlag = in[flagOffset] != 0;

    // A restored panel starts its runtime afresh.
    runtimeFlag = false;
    runtimeBuffer.fill (0);
    runtimeText.clear();
    runtimeCount = 0;
    return true;
}
