#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace gallery
{
/** Pictures the component at scale 1 and 2 as <gallery>/<folderName>/<name>.png and
    <name>@2x.png, where the screens are looked at after a run. */
inline void save (juce::Component& c, const juce::String& folderName, const juce::String& name)
{
    const auto folder = juce::File (ORK_GALLERY_DIR).getChildFile (folderName);
    folder.createDirectory();

    for (float scale : { 1.0f, 2.0f })
    {
        const auto file = folder.getChildFile (name + (scale > 1.0f ? "@2x.png" : ".png"));
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds(), true, scale), out))
            << file.getFullPathName();
    }
}
} // namespace gallery
