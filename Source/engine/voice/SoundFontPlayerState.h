#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace ork
{
class SoundFont;
}

/** One sample zone that a SoundFont note plays: the zone's values, where it is in its sample and
    how loud it is. Written and read by the audio thread only. */
struct SoundFontZoneMatch
{
    float position = 0.0f;          // frames
    float gain = 1.0f;
    float panGain = 1.0f;
    float sampleRate = 44100.0f;
    int sampleIndex = -1;
    int rootKey = 60;
    int coarseTune = 0;
    int fineTune = 0;
    int scaleTuning = 100;
    int fixedKey = -1;
    int pitchCorrection = 0;
    int attenuation = 0;
    int pan = 0;
    int sampleModes = 0;
    uint8_t active = 0;
    uint8_t spare[3] {};

    void reset() noexcept { *this = SoundFontZoneMatch(); }
};

/** The zones of one SoundFont note, with its pitch and its cross-fade. */
struct SoundFontVoiceBlock
{
    static constexpr int maxZones = 16;

    SoundFontZoneMatch zones[maxZones];
    float note = 60.0f;
    float currentPitch = 60.0f;
    float fadeLevel = 1.0f;
    float fadeIncrement = 0.0f;
    int zoneCount = 0;              // -1: not matched yet
    float normalisation = 1.0f;
    float startTime = 0.0f;         // ms
    uint8_t followPitch = 1;
    uint8_t active = 0;

    void reset() noexcept { *this = SoundFontVoiceBlock(); }
};

/** What the voice's SoundFont player shares with the SoundFont library.

    The library publishes a model (with the preset to play) on the message thread; the audio
    thread picks it up at its next note or sample and only then resets its four voice blocks,
    which no other thread ever writes. Nothing on the audio thread allocates, locks or frees a
    model: the model it stops playing goes back through a fixed ring and is released by the
    message thread (collectReleased, also called by every publish).

    The player parameters (start times, cross-fade time, pitch ratio, sample rate) and the loading
    flag are single atomic words that any thread may set. */
class SoundFontPlayerState
{
public:
    static constexpr int numVoiceBlocks = 4;

    SoundFontPlayerState();
    ~SoundFontPlayerState();

    //==============================================================================
    // Message thread.

    /** Hands a model (or none) with its preset index to the player; its voice blocks are reset
        when the audio thread takes it. A model that the audio thread never took is released here. */
    void publish (std::shared_ptr<ork::SoundFont> model, int presetIndex);

    /** The model and preset of the last publish. */
    std::shared_ptr<ork::SoundFont> getPublishedModel() const;
    int getLoadedPreset() const noexcept { return loadedPreset.load (std::memory_order_relaxed); }

    /** Releases the models that the audio thread has stopped playing. */
    void collectReleased();

    //==============================================================================
    // Any thread.

    void setLoading (bool isLoading) noexcept { soundFontLoading.store (isLoading, std::memory_order_release); }
    bool isLoading() const noexcept { return soundFontLoading.load (std::memory_order_acquire); }

    void setStartTimes (float startMs, float legatoStartMs, float legatoFadeMs) noexcept;
    float getStartTime() const noexcept { return startTime.load (std::memory_order_relaxed); }
    float getLegatoStartTime() const noexcept { return legatoStartTime.load (std::memory_order_relaxed); }
    float getLegatoFadeTime() const noexcept { return legatoFadeTime.load (std::memory_order_relaxed); }

    void setPitchRatio (float ratio) noexcept { pitchRatio.store (ratio, std::memory_order_relaxed); }
    float getPitchRatio() const noexcept { return pitchRatio.load (std::memory_order_relaxed); }
    void setSampleRate (float rate) noexcept { sampleRate.store (rate, std::memory_order_relaxed); }
    float getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    //==============================================================================
    // Audio thread.

    /** Starts a note: up to 16 zones in a free (or the quietest) voice block, cross-fading the
        blocks that sound. A note that no zone plays changes nothing. */
    void noteOn (float note, bool legato) noexcept;

    /** The voice's pitch for the player: the newest block follows it while it may. Called
        every sample, so kept where the voice can inline it. */
    void followPitch (float note) noexcept
    {
        auto& b = blocks[(size_t) currentVoice];

        if (b.active != 0 && b.followPitch != 0)
            b.currentPitch = note;
    }

    /** One sample of the player's output. */
    float render() noexcept;

    const SoundFontVoiceBlock& getVoiceBlock (int index) const noexcept { return blocks[(size_t) index]; }
    int getCurrentVoiceIndex() const noexcept { return currentVoice; }
    /** True when the audio thread plays a model (after it has taken the last publish). */
    bool hasPlayingModel() const noexcept { return playing != nullptr && playing->model != nullptr; }

private:
    struct Published
    {
        std::shared_ptr<ork::SoundFont> model;
        int preset = 0;
    };

    static constexpr int releaseRingSize = 16;

    void takePublished() noexcept;
    void resetVoiceBlocks() noexcept;
    bool matchZones (const ork::SoundFont&, int preset, SoundFontVoiceBlock&) const noexcept;

    // message thread
    std::shared_ptr<ork::SoundFont> publishedModel;
    std::atomic<int> loadedPreset { 0 };

    // hand-over: a pointer swapped in by the message thread and out by the audio thread
    std::atomic<Published*> pending { nullptr };
    juce::AbstractFifo releaseFifo { releaseRingSize };
    std::array<Published*, releaseRingSize> releaseRing {};

    std::atomic<bool> soundFontLoading { false };
    std::atomic<float> startTime { 0.0f }, legatoStartTime { 0.0f }, legatoFadeTime { 0.0f };
    std::atomic<float> pitchRatio { 1.0f };
    std::atomic<float> sampleRate { 44100.0f };

    // audio thread
    Published* playing = nullptr;
    int currentVoice = 0;
    std::array<SoundFontVoiceBlock, numVoiceBlocks> blocks {};

    JUCE_DECLARE_NON_COPYABLE (SoundFontPlayerState)
};
