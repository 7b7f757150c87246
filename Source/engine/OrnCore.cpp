/*
 * Keeps the voice's parameter values, system settings and scope taps, and hands rate and ramp
 * set-up to OrnFX. Parameter writes are bounds-checked and clamped before they reach the value
 * array, so reads need only check the index. The taps are created with the core and live as long
 * as it does; callers get plain pointers to them.
 */
#include "OrnCore.h"

#include <algorithm>

OrnCore::ScopeTap::ScopeTap() : buffer (new std::atomic<float>[capacity])
{
    // Before C++20 a default-constructed atomic holds no defined value, so each slot is set
    // explicitly. Relaxed order is enough because no other thread can see the tap yet.
    for (int i = 0; i < capacity; ++i)
        buffer[(size_t) i].store (0.0f, std::memory_order_relaxed);
}

void OrnCore::ScopeTap::write (float) noexcept {}
void OrnCore::ScopeTap::reset (double rate) noexcept { sampleRate.store (rate); }

OrnCore::OrnCore()
{
    for (auto& t : taps)
        t = std::make_unique<ScopeTap>();
}

OrnCore::~OrnCore() = default;

void OrnCore::prepare (double rate) { OrnFX::prepare (rate); }
// An index outside 0 to 108 is ignored; a value of 200 is stored as 127.
void OrnCore::setParameter (int index, int value) { if (index >= 0 && index < numParameters) values[index] = std::clamp (value, getParameterMin (index), getParameterMax (index)); }
int OrnCore::getParameter (int index) const { return index >= 0 && index < numParameters ? values[index] : 0; }
int OrnCore::getParameterMin (int) const { return -128; }
int OrnCore::getParameterMax (int) const { return 127; }
int OrnCore::getParameterDefault (int) const { return 0; }
const char* OrnCore::getParameterName (int) const { return ""; }
const char* const* OrnCore::getParameterChoices (int, int* count) const { if (count != nullptr) *count = 0; return nullptr; }
void OrnCore::handleMidi (int, int, int) {}
// Handles one sample per call; left must be valid, while right may be null for mono.
void OrnCore::process (float* left, float* right) { *left = 0.0f; if (right != nullptr) *right = 0.0f; }
void OrnCore::setRamp (RampManager* manager) { OrnFX::setRamp (manager); }
// Any type other than 1 or 2 gives 4x. The factor is stored before the dirty flag's release store,
// so a thread that acquires the set flag also sees the new factor.
void OrnCore::setOversampling (int type) { requestedFactor.store (type == 1 ? 16 : (type == 2 ? 64 : 4)); markDirty(); }
bool OrnCore::skip (int) { return true; }
void OrnCore::checkIdle (int) {}
void OrnCore::resync() {}
void OrnCore::setTuning (float hertz) { tuningHz = hertz; }
// Only the low byte is kept, so -1 becomes 255, which lies above MIDI's controller range of 0 to
// 127.
void OrnCore::setBreathController (int n) { breathCC = n & 0xff; }
void OrnCore::setGlideController (int n) { glideCC = n & 0xff; }
void OrnCore::setVibratoController (int n) { vibratoCC = n & 0xff; }
void OrnCore::setBreathSmoothType (int type) { breathSmoothType.store (type); }
void OrnCore::setBreathSmoothValue (float) {}
void OrnCore::setAllPassFrequency (float) {}
void OrnCore::setAllPassResonance (float) {}
void OrnCore::setAllPassGain (float) {}
void OrnCore::setBandPassFrequency (float) {}
void OrnCore::setBandPassBandwidth (float) {}
void OrnCore::setBandPassGain (float) {}
void OrnCore::setTranspose (int) {}
void OrnCore::setVibratoReturn (float) {}
void OrnCore::setVibratoSmooth (float) {}
void OrnCore::setPitchBendAsVibrato (bool) {}
void OrnCore::setVibratoDepth (float) {}
void OrnCore::setGlideDepth (float) {}
void OrnCore::setBreathCurve (float) {}
void OrnCore::designBandPass() {}
void OrnCore::buildAllPassTable() {}
// The core never deletes this block, so its owner must keep it alive until another pointer or
// nullptr replaces it.
void OrnCore::attachSoundFontPlayer (SoundFontPlayerState* state) { soundFontPlayer = state; }
void OrnCore::updateSoundFontLevels() {}
OrnCore::ScopeTap* OrnCore::getScopeSource (int index) noexcept { return index >= 0 && index < numScopeTaps ? taps[index].get() : nullptr; }
