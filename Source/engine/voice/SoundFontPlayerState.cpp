/*
 * Plays SoundFont notes for one voice, one mono output value per render call, and passes models
 * between the message and audio threads. publish leaves an owned record in pending; noteOn and
 * render swap it in through takePublished, which clears the voice blocks and sends the old record
 * back through releaseRing. noteOn turns a key into a block of zones with matchZones and sets up
 * the cross-fade, and render then advances fades and sample positions and mixes the blocks. Start
 * and fade times are read in noteOn, so a change reaches only later notes.
 */
#include "SoundFontPlayerState.h"

#include "FastMath.h"
#include "SoundFont.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float quarterPi = 0.78539816f;

// A NaN fails both comparisons and comes back unchanged, so render tests isfinite before it clamps
// a note or step.
float clampf (float x, float lo, float hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }

/** sin (level * pi / 2) from the engine's single-precision sine table. */
float quarterSine (float level) noexcept
{
    // One sine cycle spans sinePoints entries, so level 1 lands a quarter of the way in; level 0.5
    // gives about 0.707.
    return fastmath::lookup (fastmath::sineTableF, fastmath::sinePoints, level * 0.25f * (float) fastmath::sinePoints);
}

// Bit 0 of sampleModes turns looping on. The loop must be non-empty, or foldIntoLoop would divide
// by zero, and must end within the playable frames. Callers reject a length below 1 first, which
// keeps the unsigned cast valid.
bool hasValidLoop (const SoundFontZoneMatch& slot, const ork::SoundFont::Sample& sample, int length) noexcept
{
    return (slot.sampleModes & 1) != 0 && sample.loopStart < sample.loopEnd && sample.loopEnd <= (uint32_t) length;
}

// Wraps a position at or past the loop start back into the loop, keeping its fraction. With a loop
// from 100 to 300, position 350.5 becomes 100 + fmod (250.5, 200) = 150.5.
float foldIntoLoop (float position, const ork::SoundFont::Sample& sample) noexcept
{
    const auto start = (float) sample.loopStart;
    return start + std::fmod (position - start, (float) sample.loopEnd - start);
}

/** Frames the player may read: the loaded frames, never more than the sample claims. */
int playableLength (const ork::SoundFont::Sample& sample) noexcept
{
    return sample.data != nullptr ? std::min (sample.length, sample.dataCount) : 0;
}
} // namespace

//==============================================================================
SoundFontPlayerState::SoundFontPlayerState()
{
    resetVoiceBlocks();
}

SoundFontPlayerState::~SoundFontPlayerState()
{
    // Only after the voice has let go of this block: no audio thread is left to race with.
    collectReleased();
    delete pending.exchange (nullptr);
    delete playing;
}

void SoundFontPlayerState::publish (std::shared_ptr<ork::SoundFont> model, int presetIndex)
{
    collectReleased();

    // Copied before the move below empties model; this reference belongs to the message thread and
    // serves getPublishedModel.
    publishedModel = model;
    loadedPreset.store (presetIndex, std::memory_order_relaxed);

    auto* next = new Published { std::move (model), presetIndex };
    // The release half makes the record's contents visible to the audio thread's acquire. A
    // non-null result is a record the audio thread never took, so this thread still owns it and
    // may delete it.
    delete pending.exchange (next, std::memory_order_acq_rel);
}

std::shared_ptr<ork::SoundFont> SoundFontPlayerState::getPublishedModel() const
{
    return publishedModel;
}

void SoundFontPlayerState::collectReleased()
{
    const int ready = releaseFifo.getNumReady();

    if (ready <= 0)
        return;

    // The scope returns the slots to the writer when it ends, after the deletes, so the audio
    // thread cannot refill a slot that is still being emptied.
    const auto scope = releaseFifo.read (ready);
    scope.forEach ([this] (int index)
    {
        delete releaseRing[(size_t) index];
        releaseRing[(size_t) index] = nullptr;
    });
}

// Times are in milliseconds and held to 0..100. The three stores are separate, so a note starting
// meanwhile may see a mix of old and new values.
void SoundFontPlayerState::setStartTimes (float startMs, float legatoStartMs, float legatoFadeMs) noexcept
{
    startTime.store (clampf (startMs, 0.0f, 100.0f), std::memory_order_relaxed);
    legatoStartTime.store (clampf (legatoStartMs, 0.0f, 100.0f), std::memory_order_relaxed);
    legatoFadeTime.store (clampf (legatoFadeMs, 0.0f, 100.0f), std::memory_order_relaxed);
}

//==============================================================================
void SoundFontPlayerState::takePublished() noexcept
{
    if (pending.load (std::memory_order_acquire) == nullptr)
        return;

    // With the ring full the old model keeps playing until the message thread has emptied it:
    // letting go of it here would free it on this thread.
    if (playing != nullptr && releaseFifo.getFreeSpace() < 1)
        return;

    auto* next = pending.exchange (nullptr, std::memory_order_acq_rel);

    if (next == nullptr)
        return;

    if (playing != nullptr)
    {
        // Ownership moves to the ring here. The space check came before the exchange, so this
        // write has room and the old record cannot be lost.
        const auto scope = releaseFifo.write (1);
        scope.forEach ([this] (int index) { releaseRing[(size_t) index] = playing; });
    }

    playing = next;
    // The blocks hold sample indices and positions that mean something only in the previous model.
    resetVoiceBlocks();
}

void SoundFontPlayerState::resetVoiceBlocks() noexcept
{
    for (auto& b : blocks)
        b.reset();

    currentVoice = 0;
}

// Fills b from b.note and b.startTime, which must be set beforehand. Returns false with the block
// inactive when the preset is out of range or no zone has a playable sample.
bool SoundFontPlayerState::matchZones (const ork::SoundFont& font, int preset, SoundFontVoiceBlock& b) const noexcept
{
    const auto& presets = font.getPresets();
    b.zoneCount = 0;

    if (preset < 0 || (size_t) preset >= presets.size())
    {
        b.active = 0;
        return false;
    }

    int indices[ork::SoundFont::maxZoneMatches];
    const int taken = std::min (font.findZones (preset, b.note, indices), SoundFontVoiceBlock::maxZones);
    const auto& zones = presets[(size_t) preset].zones;
    float sum = 0.0f;
    bool anyActive = false;

    for (int k = 0; k < taken; ++k)
    {
        const auto& zone = zones[(size_t) indices[k]];
        auto& slot = b.zones[k];
        // A zone skipped below stays inactive from this reset but keeps its place in the count;
        // render passes over it.
        slot.reset();
        slot.sampleIndex = zone.sampleIndex;
        slot.rootKey = zone.rootKey;
        slot.coarseTune = zone.coarseTune;
        slot.fineTune = zone.fineTune;
        slot.scaleTuning = zone.scaleTuning;
        slot.fixedKey = zone.fixedKey;
        slot.pitchCorrection = zone.pitchCorrection;
        slot.attenuation = zone.attenuation;
        slot.pan = zone.pan;
        slot.sampleModes = zone.sampleModes;
        slot.sampleRate = (float) zone.sampleRate;

        const auto* sample = font.getSample (zone.sampleIndex);

        if (sample == nullptr)
            continue;

        const int length = playableLength (*sample);

        if (length < 1)
            continue;

        const float rate = zone.sampleRate > 0.0 ? (float) zone.sampleRate : 44100.0f;
        // Milliseconds become frames at the sample's own rate: 10 ms at 44100 is frame 441. A
        // start beyond the end drops an unlooped zone and wraps a looped one.
        float start = rate * b.startTime * 0.001f;

        if (start >= (float) length)
        {
            if (! hasValidLoop (slot, *sample, length))
                continue;

            start = foldIntoLoop (start, *sample);
        }

        // Pan -500..500 maps to an angle of 0..pi/2, and the mono gain averages the two channel
        // gains: centre gives about 0.707, either extreme 0.5.
        const float theta = (clampf ((float) zone.pan * 0.002f, -1.0f, 1.0f) + 1.0f) * quarterPi;
        slot.position = start;
        // Attenuation counts tenths of a decibel, so 200 gives a gain of 0.1.
        slot.gain = (float) fastPow (10.0, -0.005 * (double) zone.attenuation);
        slot.panGain = 0.5f * (std::cos (theta) + std::sin (theta));
        slot.active = 1;
        sum += slot.gain * slot.panGain;
        anyActive = true;
    }

    if (! anyActive)
    {
        b.active = 0;
        return false;
    }

    // Scales the summed zone weights to 0.5, which render doubles to full scale. Attenuation
    // therefore sets the balance between zones, while a lone zone's own attenuation cancels out.
    // The threshold avoids dividing by a near-zero sum.
    b.normalisation = sum > 0.0001f ? 0.5f / sum : 1.0f;
    b.zoneCount = taken;
    return true;
}

void SoundFontPlayerState::noteOn (float note, bool legato) noexcept
{
    takePublished();

    // Built aside so that the early returns below leave the sounding blocks untouched.
    SoundFontVoiceBlock fresh;
    fresh.note = fresh.currentPitch = note;
    fresh.fadeLevel = 1.0f;
    fresh.fadeIncrement = 0.0f;
    fresh.zoneCount = -1;
    fresh.normalisation = 1.0f;
    fresh.startTime = legato ? getLegatoStartTime() : getStartTime();
    fresh.followPitch = 1;
    fresh.active = 1;

    if (playing == nullptr || playing->model == nullptr)
        return;

    if (! matchZones (*playing->model, playing->preset, fresh))
        return;

    const float rate = getSampleRate();
    // Fade length in samples: 1 ms for a plain note, about 44 at 44100, or the legato time. The
    // floor of 1 prevents a division by zero and makes a zero time a one-sample fade.
    const float fadeLength = std::max (rate * (legato ? getLegatoFadeTime() : 1.0f) * 0.001f, 1.0f);
    bool fadedAny = false;

    for (auto& b : blocks)
    {
        if (b.active == 0)
            continue;

        // Fades run down from the current level, so a block already at 0.5 finishes in half the
        // time. Its pitch is frozen so that followPitch cannot bend the old note to the new one.
        b.fadeIncrement = -1.0f / fadeLength;
        b.followPitch = 0;
        fadedAny = true;
    }

    int chosen = -1;

    for (int i = 0; i < numVoiceBlocks && chosen < 0; ++i)
        if (blocks[(size_t) i].active == 0)
            chosen = i;

    if (chosen < 0)
    {
        chosen = 0;

        for (int i = 1; i < numVoiceBlocks; ++i)
            if (blocks[(size_t) i].fadeLevel < blocks[(size_t) chosen].fadeLevel)
                chosen = i;
    }

    // With nothing to fade from, the note starts at full level and keeps its attack.
    if (fadedAny)
    {
        fresh.fadeLevel = 0.0f;
        fresh.fadeIncrement = 1.0f / fadeLength;
    }

    blocks[(size_t) chosen] = fresh;
    currentVoice = chosen;
}

float SoundFontPlayerState::render() noexcept
{
    takePublished();

    // Returning here leaves positions and fades where they are, so the blocks resume once loading
    // ends.
    if (isLoading() || playing == nullptr || playing->model == nullptr)
        return 0.0f;

    const auto& font = *playing->model;
    float gains[numVoiceBlocks] {};
    int sounding = 0;
    float sumOfSquares = 0.0f;

    for (int i = 0; i < numVoiceBlocks; ++i)
    {
        auto& b = blocks[(size_t) i];

        if (b.active == 0)
            continue;

        // Advancing before the tests matters: a new block at level 0 first rises to 1 /
        // fadeLength, otherwise the zero test would end it at once.
        b.fadeLevel += b.fadeIncrement;

        if (b.fadeLevel >= 1.0f)
        {
            b.fadeLevel = 1.0f;
            b.fadeIncrement = 0.0f;
        }
        else if (b.fadeLevel <= 0.0f)
        {
            b.fadeLevel = 0.0f;
            b.fadeIncrement = 0.0f;
            b.active = 0;
            continue;
        }

        gains[i] = b.fadeLevel >= 1.0f ? 1.0f : quarterSine (b.fadeLevel);
        ++sounding;
        sumOfSquares += gains[i] * gains[i];
    }

    // A matched pair at levels x and 1 - x has squares summing to 1 and needs no correction.
    // Weaker pairs are raised: two blocks at 0.25 give 0.293, so a factor of about 1.85. A single
    // block is left alone so that its fade stays audible.
    const float balance = sounding > 1 && sumOfSquares > 0.000001f ? clampf (1.0f / std::sqrt (sumOfSquares), 1.0f, 8.0f) : 1.0f;
    const float playerRate = getSampleRate() > 0.0f ? getSampleRate() : 44100.0f;
    const float ratio = getPitchRatio();
    float total = 0.0f;

    for (int i = 0; i < numVoiceBlocks; ++i)
    {
        auto& b = blocks[(size_t) i];

        if (b.active == 0 || ! (gains[i] > 0.0f))
            continue;

        if (b.zoneCount < 0 && ! matchZones (font, playing->preset, b))
            continue;

        float sum = 0.0f;
        bool sounded = false;

        for (int k = 0; k < b.zoneCount; ++k)
        {
            auto& slot = b.zones[k];

            if (slot.active == 0)
                continue;

            const auto* sample = font.getSample (slot.sampleIndex);
            const int length = sample != nullptr ? playableLength (*sample) : 0;

            if (length < 1)
            {
                slot.active = 0;
                continue;
            }

            float note = slot.fixedKey >= 0 ? (float) slot.fixedKey : b.currentPitch;

            if (! std::isfinite (note))
                note = 69.0f;

            // Key distance times scaleTuning is in cents. Note 72 on root 60 with scaling 100 and
            // no other tuning gives 12 semitones, a factor of 2; a 22050 Hz sample in a 44100 Hz
            // player then steps 1 frame.
            const float semitones = ((clampf (note, -48.0f, 135.0f) - (float) slot.rootKey) * (float) slot.scaleTuning
                                     + (float) slot.pitchCorrection + (float) slot.fineTune) * 0.01f
                                    + (float) slot.coarseTune;
            const float slotRate = slot.sampleRate > 0.0f ? slot.sampleRate : 44100.0f;
            float step = fastExp2f (semitones * (1.0f / 12.0f)) * slotRate / playerRate * ratio;
            step = std::isfinite (step) ? clampf (step, 0.001f, 128.0f) : 1.0f;

            const bool looped = hasValidLoop (slot, *sample, length);
            float position = slot.position;

            if (! std::isfinite (position) || position < 0.0f)
                position = 0.0f;

            if (position >= (float) length)
            {
                if (! looped)
                {
                    slot.position = (float) length;
                    slot.active = 0;
                    continue;
                }

                position = foldIntoLoop (position, *sample);
            }

            const int index = std::clamp ((int) position, 0, length - 1);
            const float a = (float) sample->data[index];
            // The neighbour is capped at the last frame, so interpolation never reads past the
            // data. Position 10.25 mixes 0.75 of frame 10 with 0.25 of frame 11.
            const float next = (float) sample->data[std::min (index + 1, length - 1)];
            float value = (a + (next - a) * (position - (float) index)) * (1.0f / 32768.0f) * slot.gain * slot.panGain;

            if (! std::isfinite (value))
                value = 0.0f;

            position += step;

            // Only loops wrap here; an unlooped zone that runs past its end is retired by the
            // length test on the next call.
            if (looped && position >= (float) sample->loopEnd)
                position = foldIntoLoop (position, *sample);

            slot.position = position;
            sum += value;
            sounded = true;
        }

        // Once its zones have all ended, the block is freed for noteOn to reuse.
        if (! sounded)
        {
            b.active = 0;
            continue;
        }

        float out = b.normalisation * sum;

        if (! std::isfinite (out))
            out = 0.0f;

        total += gains[i] * out * balance;
    }

    // Undoes the 0.5 target of the normalisation.
    return 2.0f * total;
}
