/*
 * Makes the embedded Alata font the default sans-serif typeface while this object lives, and keeps
 * the framework's typeface if loading it fails.
 */
#include "OrnLookAndFeel.h"

#include "OrnEmbeddedResources.h"

OrnLookAndFeel::OrnLookAndFeel()
{
    int size = 0;

    if (const char* data = getEmbeddedResource ("AlataRegular_ttf", size); data != nullptr && size > 0)
        embeddedFace = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

    if (embeddedFace != nullptr)
        setDefaultSansSerifTypeface (embeddedFace);
}

OrnLookAndFeel::~OrnLookAndFeel()
{
    setDefaultSansSerifTypeface (nullptr);
}
