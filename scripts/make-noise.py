#!/usr/bin/env python3
"""Writes Resources/noise.wav: the noise recording that the NOISE setting mixes into the output.

Stereo, 16-bit, 44100 Hz, 760794 frames (3043220 bytes with the header). Each channel is soft
pink-ish noise from its own fixed seed, so the file is the same on every run. The loop point is
hidden by cross-fading the extra tail into the start, since the engine plays the file as a loop.
"""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 44100
FRAMES = 760794
FADE = 4096
PEAK = 0.5  # soft: the setting scales it further


def xorshift32(state):
    state ^= (state << 13) & 0xFFFFFFFF
    state ^= state >> 17
    state ^= (state << 5) & 0xFFFFFFFF
    return state & 0xFFFFFFFF


def pinkish(seed, count):
    # Sum of three one-pole low-passed white sources at octave-spaced corners, plus a little
    # white: a gentle fall of the spectrum without any hard colouring.
    state = seed
    poles = (0.99765, 0.96300, 0.57000)
    gains = (0.0990460, 0.2965164, 1.0526913)
    mem = [0.0, 0.0, 0.0]
    out = []
    for _ in range(count):
        state = xorshift32(state)
        white = state / 2147483648.0 - 1.0
        for k in range(3):
            mem[k] = poles[k] * mem[k] + gains[k] * white
        out.append(mem[0] + mem[1] + mem[2] + 0.1848 * white)
    return out


def loopable(samples):
    body = samples[:FRAMES]
    tail = samples[FRAMES:FRAMES + FADE]
    for i in range(FADE):
        w = 0.5 - 0.5 * math.cos(math.pi * i / FADE)
        body[i] = tail[i] * (1.0 - w) + body[i] * w
    return body


def normalise(left, right):
    peak = max(max(abs(x) for x in left), max(abs(x) for x in right))
    scale = PEAK / peak
    return [x * scale for x in left], [x * scale for x in right]


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "Resources" / "noise.wav"
    left = loopable(pinkish(0x2545F491, FRAMES + FADE))
    right = loopable(pinkish(0x9E3779B9, FRAMES + FADE))
    left, right = normalise(left, right)

    frames = bytearray()
    for l, r in zip(left, right):
        frames += struct.pack("<hh", round(l * 32767), round(r * 32767))

    target.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(target), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))

    size = target.stat().st_size
    if size != 3043220:
        sys.exit(f"{target}: {size} bytes, expected 3043220")


if __name__ == "__main__":
    main()
