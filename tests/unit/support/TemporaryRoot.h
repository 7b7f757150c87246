#pragma once

#include "OrnDataFolder.h"

/** Points the application-data root at a fresh empty folder for one test and puts the previous
    root back afterwards. */
class TemporaryRoot
{
public:
    TemporaryRoot()
        : previous (OrnDataFolder::getApplicationDataRoot()),
          root (previous.getChildFile ("case-" + juce::Uuid().toString()))
    {
        root.createDirectory();
        OrnDataFolder::setRootOverride (root);
    }

    ~TemporaryRoot()
    {
        OrnDataFolder::setRootOverride (previous);
        root.deleteRecursively();
    }

    const juce::File& get() const noexcept { return root; }

private:
    juce::File previous, root;
};
