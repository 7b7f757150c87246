#pragma once

#include "ORNAudioProcessor.h"
#include "OrnEmbeddedResources.h"
#include "bxjuce/tutorial/BxTutorialScript.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tutorialtest
{

inline bxjuce::BxTutorialScript embeddedScript (const char* name)
{
    int size = 0;
    const char* data = getEmbeddedResource (name, size);
    juce::String error;
    return data != nullptr ? bxjuce::BxTutorialScript::parse (juce::String::fromUTF8 (data, size), error)
                           : bxjuce::BxTutorialScript {};
}

inline juce::Image snapshot (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

/** The build folder's picture gallery (next to the tests' scratch folder); invalid when the
    tests run outside the build. */
inline juce::File galleryFolder()
{
    const auto scratch = juce::SystemStats::getEnvironmentVariable ("ORK_TEST_TMP", {});

    if (scratch.isEmpty())
        return {};

    auto folder = juce::File (scratch).getSiblingFile ("gallery");
    folder.createDirectory();
    return folder;
}

inline void saveToGallery (const juce::Image& image, const juce::String& name)
{
    const auto folder = galleryFolder();

    if (folder == juce::File())
        return;

    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Installs the product's texts for a language ("en", "ja") for a test's duration. */
struct ScopedTranslations
{
    explicit ScopedTranslations (const juce::String& language)
    {
        ORNAudioProcessor::installLocalisation (language);
    }

    ~ScopedTranslations() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};

} // namespace tutorialtest
