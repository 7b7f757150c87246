#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <mutex>

/** The emulated front panel's record. It lives in the processor rather than in the editor, so
    that the panel's settings outlive closing and reopening the editor and travel with the
    plug-in state as a 72-byte settings block.

    Every member is guarded by `lock`, a recursive mutex, so that the panel's runtime may call
    back into the record while it holds it. The panel runtime and the state code both run on the
    message thread.

    The settings members are the ones the block carries; the runtime members belong to the
    panel's runtime and are only given their starting values here. */
class ZelPanelState
{
public:
    static constexpr int blockSize = 72;
    static constexpr int numSettingGroups = 16;
    static constexpr int valuesPerGroup = 4;
    static constexpr int runtimeBufferSize = 25;

    using SettingsBlock = std::array<uint8_t, blockSize>;

    ZelPanelState();

    /** The settings as the block that the plug-in state carries. */
    void writeSettingsBlock (uint8_t* out) const;
    SettingsBlock getSettingsBlock() const;

    /** The block that a newly made record writes. */
    static SettingsBlock getDefaultSettingsBlock();

    /** Takes the settings from a block. Refuses, changing nothing, a block of any other size, one
        whose version byte is not 1, or one with a value outside its range. */
    bool readSettingsBlock (const void* bytes, int size);

    //==============================================================================
    mutable std::recursive_mutex lock;

    bool runtimeFlag = false;
    bool settingsFlag = false;
    int signedValue = 0;
    int setting70 = 9;
    int runtimeCounter = 300;
    std::array<uint8_t, runtimeBufferSize> runtimeBuffer {};
    std::array<int, 5> settings {};                                   ///< settings 1 to 5
    std::array<std::array<int, valuesPerGroup>, numSettingGroups> settingGroups;
    juce::String displayText { "          " };
    juce::String runtimeText;
    int runtimeCount = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (ZelPanelState)
};
