#pragma once

/** Times encoding and decoding one half bank as a tape recording; returns false when the
    decoded dump differs. */
bool runTapeBench();
