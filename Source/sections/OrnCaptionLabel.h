#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The section editors' black caption: localised text, centred, never editable. Option
    legends beside switches use the small left-aligned form, titles the large top-left one. */
class OrnCaptionLabel : public juce::Label
{
public:
    enum class Kind
    {
        caption, ///< height 15, centred
        option,  ///< height 12, centred left
        title,   ///< height 18, top left
        value    ///< height 15, centred left
    };

    explicit OrnCaptionLabel (const juce::String& text, Kind kind = Kind::caption);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrnCaptionLabel)
};
