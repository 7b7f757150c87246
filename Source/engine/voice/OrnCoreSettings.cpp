/*
 * Takes the system settings, limits each to its working range and refreshes values derived from it
 * where the setter calls an update. The bend and vibrato helpers are shared with applyParameter,
 * so a program change and a settings change end in the same state. An attached SoundFont player is
 * optional and is brought up to date when it arrives.
 */
#include "OrnCore.h"
#include "SoundFontPlayerState.h"

#include <algorithm>

#include "VoiceMath.h"

using namespace orkvoice;

//==============================================================================
void OrnCore::setBreathController (int n) { breathCC = std::clamp (n, 0, 96); }
void OrnCore::setGlideController (int n) { glideCC = std::clamp (n, 0, 96); }
void OrnCore::setVibratoController (int n) { vibratoCC = std::clamp (n, 0, 96); }

void OrnCore::setAllPassFrequency (float value)
{
    allPassFrequency = clampf (value, 0.0f, 1.0f);
    updateAllPassCoefficient();
}

void OrnCore::setAllPassResonance (float value) { allPassResonance = clampf (value, 0.0f, 1.0f); }
// The upper limit is about 30 dB of gain.
void OrnCore::setAllPassGain (float gainFactor) { allPassGain = clampf (gainFactor, 0.0f, 31.7f); }
void OrnCore::setBandPassFrequency (float hertz) { bandPassFrequency = clampf (hertz, 100.0f, 1000.0f); }
void OrnCore::setBandPassBandwidth (float octaves) { bandPassBandwidth = clampf (octaves, 0.1f, 30.0f); }
void OrnCore::setBandPassGain (float gainFactor) { bandPassGain = clampf (gainFactor, 0.0f, 31.7f); }
void OrnCore::setTranspose (int semitones) { systemTranspose = (float) std::clamp (semitones, -24, 24); }

void OrnCore::setVibratoReturn (float hertz)
{
    vibratoReturn = clampf (hertz, 0.1f, 10.0f);
    designVibrato();
}

void OrnCore::setVibratoSmoothing (float seconds)
{
    vibratoSmoothTime = clampf (seconds, 0.0001f, 1.0f);
    designVibrato();
}

void OrnCore::setBendToVibrato (float factor) { bendAsVibrato = clampf (factor, 0.0f, 1.0f); updateVibratoWeights(); }
void OrnCore::setVibratoDepth (float factor) { vibDepth = clampf (factor, 0.0f, 3.0f); updateVibratoWeights(); }

void OrnCore::updateBendSemitones() noexcept
{
    // The sign picks the range: a bend of -0.5 with a down range of 2 gives -1 semitone.
    bendSemitones = bend * (bend >= 0.0f ? bendUpRange : bendDownRange);
}

void OrnCore::updateVibratoWeights() noexcept
{
    // The leading factors of the per-sample products, rounded as those products round them.
    bendVibratoWeight = (1.0f - bendAsVibrato) * 0.25f * vibDepth;
    vibratoPitchWeight = 15.0f * bendAsVibrato * vibVcoAmount;
}

void OrnCore::setGlideDepth (float factor) { glideDepth = clampf (factor, 0.0f, 1.0f); }

//==============================================================================
void OrnCore::attachSoundFontPlayer (SoundFontPlayerState* state)
{
    // Kept as a raw pointer, so the player must stay valid until another call replaces it; null
    // detaches.
    soundFontPlayer = state;

    // Tuning may have been set before a player existed, so it is sent again here.
    if (soundFontPlayer != nullptr)
        soundFontPlayer->setPitchRatio (tuningHz * 0.0022727272f);

    updateSoundFontLevels();
}

void OrnCore::updateSoundFontLevels()
{
    if (soundFontPlayer != nullptr)
        soundFontPlayer->setStartTimes ((float) values[84], (float) values[85], (float) values[86]);
}
