#pragma once

#include "OrnRegularFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A player's LED picture: a PNG holding a vertical strip of at least two square frames,
    kept byte for byte in the data folder. Pure checks first, so that a hostile file is
    refused from its header before any pixel memory is taken. */
struct OrnLedStrip
{
    /** Frames larger than this are no LED; it keeps a crafted header from asking for
        gigabytes of pixels. */
    static constexpr int maxWidth = 1024;
    static constexpr int maxHeight = 16384;

    /** A player's strip takes a few kilobytes; a larger file is refused before it is read, so
        that a dropped disc image costs no memory. */
    static constexpr juce::int64 maxFileBytes = 1 << 20;

    static const char* const refusedMessage;
    static const char* const saveFailedMessage;
    static const char* const deleteFailedMessage;
    static const char* const unreadableMessage;
    static const char* const chooserUnreadableMessage;

    using FileRead = OrnRegularFile::Read;

    /** The whole file, unless it is larger than maxFileBytes (even when it grows while read) or
        no regular file: a pipe in the data folder would hold every start in its open. */
    static FileRead readFile (const juce::File& file, juce::MemoryBlock& data);

    /** Width and height from the PNG signature and header chunk; false when the bytes are no
        PNG or the picture is no strip within the caps. */
    static bool readStripSize (const void* data, size_t size, int& width, int& height);

    /** Checks the file completely and writes the only form of it that the framework's decoder
        gets to see: the header, palette, transparency and image data alone, in order. That
        decoder does not stop cleanly on a broken file, so every chunk must be whole with its
        checksum, the header legal, the transparency the size its colour type allows, and the
        image data must inflate to exactly the declared rows with valid row filters.
        Interlaced pictures are refused. */
    static bool sanitise (const void* data, size_t size, juce::MemoryBlock& checked);
    static bool isWellFormedPng (const void* data, size_t size)
    {
        juce::MemoryBlock unused;
        return sanitise (data, size, unused);
    }

    /** The decoded strip, or a null image when the data is no acceptable strip. */
    static juce::Image decode (const juce::MemoryBlock& data);

    static int frameCountOf (const juce::Image& strip) noexcept
    {
        return strip.isValid() && strip.getWidth() > 0 ? strip.getHeight() / strip.getWidth() : 0;
    }

    /** Replaces the stored file through the checked copy; a failure (a full disk) leaves the
        old file. */
    [[nodiscard]] static bool store (const juce::MemoryBlock& data, const juce::File& target);
};
