#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace bxjuce
{

/** A rectangle in the design coordinates of a layout. Width or height below 1 is empty. */
struct BxTutorialRect
{
    int x = 0, y = 0, w = 0, h = 0;

    bool isEmpty() const noexcept { return w < 1 || h < 1; }
    bool operator== (const BxTutorialRect& o) const noexcept { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator!= (const BxTutorialRect& o) const noexcept { return ! operator== (o); }
};

/** What one step shows in one layout. */
struct BxTutorialStepLayout
{
    BxTutorialRect highlight, card;
    juce::String page;
};

/** Orders keys by their code points, as the scripts' maps are ordered. */
struct BxCodePointOrder
{
    bool operator() (const juce::String& a, const juce::String& b) const { return a.compare (b) < 0; }
};

struct BxTutorialStep
{
    juce::String id;
    juce::String when;
    juce::String advance { "next" };
    juce::String place { "main" };
    juce::StringArray events;
    std::map<juce::String, juce::String, BxCodePointOrder> onEvent;
    juce::String textEn, textJa;
    std::map<juce::String, BxTutorialStepLayout, BxCodePointOrder> layouts;

    const BxTutorialStepLayout* findLayout (const juce::String& key) const;
    BxTutorialStepLayout* findLayout (const juce::String& key);
};

/** The program a tutorial plays with; the host decides how to load it. */
struct BxTutorialProgram
{
    int factoryIndex = -1;
    juce::MemoryBlock dump;
};

/** A parsed tutorial script: a plain value that the controller takes over when it starts. */
struct BxTutorialScript
{
    juce::String id;
    juce::String titleEn, titleJa;
    juce::StringArray layouts;
    BxTutorialProgram program;
    std::vector<BxTutorialStep> steps;

    /** The parsed JSON root, kept so that edited rectangles can be written back into it. */
    juce::var document;

    /** Reads a script. Never throws: on failure error holds a message and the returned script
        has an empty id; on success error is empty and the id is not. */
    static BxTutorialScript parse (const juce::String& text, juce::String& error);

    /** The text to show: Japanese when the language starts with "ja" and there is a Japanese
        text, else English when there is one, else Japanese. */
    static juce::String chooseText (const juce::String& language, const juce::String& en, const juce::String& ja);

    /** The deepest nesting of arrays and objects the reader accepts; deeper documents would
        exhaust the stack of the recursive JSON parser. */
    static constexpr int maxNestingDepth = 256;
};

} // namespace bxjuce
