#include <gtest/gtest.h>

#include "ORNAudioProcessor.h"
#include "OrnEmbeddedResources.h"
#include "OrnLookAndFeel.h"
#include "TemporaryRoot.h"
#include "editor/UpdateCheck.h"

TEST (LookAndFeel, DrawsTextInTheEmbeddedFont)
{
    int size = 0;
    ASSERT_NE (getEmbeddedResource ("AlataRegular_ttf", size), nullptr) << "the program carries no AlataRegular_ttf";
    ASSERT_GT (size, 0);

    OrnLookAndFeel lookAndFeel;
    EXPECT_TRUE (lookAndFeel.usesEmbeddedFont());

    const auto face = lookAndFeel.getTypefaceForFont (juce::FontOptions (14.0f));
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "Alata");
}

//==============================================================================
// One look for the whole process: instances come and go in any order while others show their
// editors.

namespace
{
/** A processor in its own data folder with an open editor whose update check asks a port on
    this machine that nothing listens on. */
struct OpenInstance
{
    OpenInstance()
    {
        const auto settings = UpdateCheck::getSettingsFile();
        settings->setValue ("updateServiceAddress", "http://127.0.0.1:9");
        settings->saveIfNeeded();
        editor.reset (processor.createEditorIfNeeded());
    }

    ~OpenInstance()
    {
        // As hosts do: the editor goes before its processor.
        editor.reset();
    }

    /** What the editor draws its text with. */
    juce::String faceName() const
    {
        const auto face = editor->getLookAndFeel().getTypefaceForFont (juce::FontOptions (14.0f));
        return face != nullptr ? face->getName() : juce::String();
    }

    ORNAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST (LookAndFeel, EveryOpenEditorKeepsTheLookUntilTheLastInstanceHasGone)
{
    TemporaryRoot root;
    auto& desktop = juce::Desktop::getInstance();

    // Which of two instances closes first.
    for (const bool newestFirst : { true, false })
    {
        SCOPED_TRACE (newestFirst ? "the newer instance closes first" : "the older instance closes first");
        auto older = std::make_unique<OpenInstance>();
        auto newer = std::make_unique<OpenInstance>();
        ASSERT_NE (older->editor, nullptr);
        ASSERT_NE (newer->editor, nullptr);

        auto* look = dynamic_cast<OrnLookAndFeel*> (&older->editor->getLookAndFeel());
        ASSERT_NE (look, nullptr);
        EXPECT_EQ (&newer->editor->getLookAndFeel(), look);

        auto& closing = newestFirst ? newer : older;
        auto& staying = newestFirst ? older : newer;
        closing.reset();

        EXPECT_EQ (&desktop.getDefaultLookAndFeel(), look);
        EXPECT_NE (dynamic_cast<OrnLookAndFeel*> (&staying->editor->getLookAndFeel()), nullptr);
        EXPECT_EQ (staying->faceName(), "Alata");

        // A third instance made now shares it too.
        {
            OpenInstance third;
            EXPECT_EQ (&third.editor->getLookAndFeel(), look);
        }
        EXPECT_EQ (&desktop.getDefaultLookAndFeel(), look);

        // With the last one gone the framework draws with its own look again, not with a
        // deleted one.
        staying.reset();
        EXPECT_EQ (dynamic_cast<OrnLookAndFeel*> (&desktop.getDefaultLookAndFeel()), nullptr);
    }
}

TEST (LookAndFeel, APlugInsInstanceMakesItTheDefaultWithItsFirstEditorAndKeepsItWhileItLives)
{
    TemporaryRoot root;
    auto& desktop = juce::Desktop::getInstance();
    auto isOurs = [&] { return dynamic_cast<OrnLookAndFeel*> (&desktop.getDefaultLookAndFeel()) != nullptr; };

    {
        // Made as the VST3 wrapper makes it. Never shown, it leaves the desktop alone: a host's
        // instance without an editor has no use for it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        auto hidden = std::make_unique<ORNAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        EXPECT_FALSE (isOurs());

        {
            const auto settings = UpdateCheck::getSettingsFile();
            settings->setValue ("updateServiceAddress", "http://127.0.0.1:9");
            settings->saveIfNeeded();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor (hidden->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (isOurs());
        EXPECT_EQ (&desktop.getDefaultLookAndFeel(), &editor->getLookAndFeel());

        // The editor closes, the instance lives on: its next editor finds the look in place.
        editor.reset();
        EXPECT_TRUE (isOurs());
    }

    EXPECT_FALSE (isOurs());
}
