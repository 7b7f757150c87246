#pragma once

/** Times SoundFont listing, parsing, preset loading and the voice player on the installed General MIDI bank;
    returns false when a target is missed. */
bool runSoundFontBench();
