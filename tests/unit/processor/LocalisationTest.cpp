/*
 * Checks how a language tag maps to a localisation name and which texts installing that language
 * puts in place. The installed mappings are global to the process, so each test holds a guard that
 * clears them at its end and later tests see the untranslated keys again.
 */
#include <gtest/gtest.h>

#include "ORNAudioProcessor.h"

namespace
{
// Declared first in each test, so the mappings are cleared even when a failed ASSERT returns
// early.
struct MappingsReset
{
    ~MappingsReset() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};
} // namespace

TEST (Localisation, LanguageChoosesTheTexts)
{
    MappingsReset reset;

    struct Case { const char* language; const char* name; const char* next; const char* end; };
    // Tags starting with "ja" expect Japanese whatever their case, separator or region; the rest,
    // including the empty tag and the lone "j", which is too short to match, expect English.
    const Case cases[] = {
        { "ja-JP", "ja_JP", "次へ", "本当にチュートリアルを終了しますか？" },
        { "JA", "ja_JP", "次へ", "本当にチュートリアルを終了しますか？" },
        { "ja", "ja_JP", "次へ", "本当にチュートリアルを終了しますか？" },
        { "Ja_jp", "ja_JP", "次へ", "本当にチュートリアルを終了しますか？" },
        { "en-US", "en_US", "Next", "Do you really want to end the tutorial?" },
        { "", "en_US", "Next", "Do you really want to end the tutorial?" },
        { "j", "en_US", "Next", "Do you really want to end the tutorial?" },
        { "de-DE", "en_US", "Next", "Do you really want to end the tutorial?" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        EXPECT_EQ (ORNAudioProcessor::getLocalisationName (c.language), c.name);

        ASSERT_TRUE (ORNAudioProcessor::installLocalisation (c.language));
        auto* mappings = juce::LocalisedStrings::getCurrentMappings();
        ASSERT_NE (mappings, nullptr);
        EXPECT_EQ (mappings->getLanguageName(), juce::String (c.name) == "ja_JP" ? "Japanese" : "English");
        EXPECT_EQ (TRANS ("Next"), juce::String::fromUTF8 (c.next));
        EXPECT_EQ (TRANS ("Do you really want to end the tutorial?"), juce::String::fromUTF8 (c.end));

        // Texts the files do not hold show their key.
        EXPECT_EQ (TRANS ("OK"), "OK");
    }
}

TEST (Localisation, JapaneseTextsAreComplete)
{
    MappingsReset reset;
    ASSERT_TRUE (ORNAudioProcessor::installLocalisation ("ja"));

    EXPECT_EQ (TRANS ("End Tutorial"), juce::String::fromUTF8 ("チュートリアルを終了"));
    EXPECT_EQ (TRANS ("Done"), juce::String::fromUTF8 ("完了"));
    EXPECT_EQ (juce::LocalisedStrings::getCurrentMappings()->getCountryCodes(), juce::StringArray ("JP"));
}
