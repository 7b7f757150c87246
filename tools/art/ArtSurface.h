#pragma once

#include <juce_graphics/juce_graphics.h>

/** Surface finishes shared by the pictures: painted and brushed metal, bevelled edges, screws,
    recesses and soft shadows. Every random texture is seeded, so the art tool makes the same
    bytes on every run. */
namespace ArtSurface
{
/** A flat painted surface with a faint light fall-off and a fine grain. */
void paintedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, juce::int64 seed, float grain = 0.035f);

/** Horizontal brushing, as on an aluminium faceplate. */
void brushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, juce::int64 seed, float strength = 0.06f);

/** A raised edge: light above and left, shade below and right. */
void bevel (juce::Graphics& g, juce::Rectangle<float> area, float corner, float width, float strength = 0.35f);

/** A sunken area: shade above and left, light below and right. */
void recess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, float depth);

/** A cross-head screw. */
void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

/** A soft shadow under a round part. */
void roundShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float spread, float opacity);

/** A soft shadow under a rectangular part. */
void boxShadow (juce::Graphics& g, juce::Rectangle<float> area, float corner, float spread, float opacity);

/** Writes an image as PNG or, for a name ending in .jpg, as JPEG. */
bool write (const juce::Image& image, const juce::File& file);
} // namespace ArtSurface
