#include <gtest/gtest.h>

#include "ORNAudioProcessor.h"
#include "OrnEmbeddedResources.h"
#include "FindButton.h"
#include "Gallery.h"
#include "MessageLoop.h"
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

//==============================================================================
namespace
{
juce::AlertWindow* findAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return alert;
    return nullptr;
}
} // namespace

TEST (LookAndFeel, TheOverwriteQuestionShowsItsWholeWarningSignInsideTheBox)
{
    TemporaryRoot root;
    ORNAudioProcessor processor;   // makes the product's look the default, as every instance does

    const auto existing = root.get().getChildFile ("FLUTE.ork8kprog");
    ASSERT_TRUE (existing.replaceWithText ("kept"));

    // The framework's own save dialog, as a save chooser opens it where the system has none.
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        existing, nullptr, nullptr);
    juce::FileChooserDialogBox dialog ("Choose a file to save...", {}, browser, true, juce::Colours::darkgrey);
    dialog.centreWithDefaultSize();
    dialog.setVisible (true);
    messageloop::deliverPending();

    auto* save = findButton (dialog, TRANS ("Save"));
    ASSERT_NE (save, nullptr);
    save->triggerClick();
    ASSERT_TRUE (messageloop::runUntil ([] { return findAlertWindow() != nullptr; }, 5000));

    auto& alert = *findAlertWindow();
    EXPECT_EQ (alert.getName(), TRANS ("File already exists"));
    gallery::save (alert, "alerts", "file-already-exists");

    // The sign's colour, wherever it is drawn, lies inside the box clear of its edge, and left of
    // the text.
    const auto picture = alert.createComponentSnapshot (alert.getLocalBounds(), true, 1.0f);
    const auto background = alert.findColour (juce::AlertWindow::backgroundColourId);
    juce::Rectangle<int> sign;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (const auto p = picture.getPixelAt (x, y); p.getRed() > p.getGreen() + 40 && p.getRed() > background.getRed() + 20)
                sign = sign.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : sign.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (sign.isEmpty()) << "no warning sign drawn";
    EXPECT_GE (sign.getX(), 8);
    EXPECT_GE (sign.getY(), 8);
    EXPECT_LE (sign.getRight(), 80);
    EXPECT_GE (sign.getWidth(), 40) << "the whole sign, not a cut corner";
    EXPECT_GE (sign.getHeight(), 36);

    alert.exitModalState (0);
    messageloop::deliverPending();
    EXPECT_EQ (existing.loadFileAsString(), "kept");
}
