#pragma once

/** Times SoundFont listing, parsing and preset loading on the installed General MIDI bank;
    returns false when a target is missed. */
bool runSoundFontBench();
