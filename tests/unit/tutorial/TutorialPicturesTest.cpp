/*
 * Runs the tutorial controller on a fake screen and checks what a user would see: that texts fit
 * their cards, what the end question offers and which language a system locale selects. Some tests
 * also save snapshots to look at. The tests that start a tutorial put translations or locale in
 * place first, then build a PictureHost, then a controller, and start an embedded script on them.
 * That order matters in reverse too: the controller goes before the host, and both go before the
 * language settings are undone.
 */
#include <gtest/gtest.h>

#include "FakeTutorialHost.h"
#include "MessageLoop.h"
#include "OrnTutorialSupport.h"
#include "TutorialTestSupport.h"
#include "bxjuce/tutorial/BxTutorialController.h"
#include "bxjuce/widgets/BxAlertComponent.h"

#include <cstdlib>

using bxjuce::BxTutorialController;

namespace
{
struct Canvas
{
    const char* layout;
    const char* resource;
};

const Canvas canvases[] = {
    { "desktop", "firstrun_json" },
    { "landscape", "firstrun_ls_json" },
    { "portrait", "firstrun_pt_json" },
};

/** A stand-in screen: a dark panel with a faint grid, so the card and the outline read as they
    would over a real screen. */
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff2d3a40));
        g.setColour (juce::Colour (0xff3d4c54));
        for (int x = 0; x < getWidth(); x += 32)
            g.drawVerticalLine (x, 0.0f, (float) getHeight());
        for (int y = 0; y < getHeight(); y += 32)
            g.drawHorizontalLine (y, 0.0f, (float) getWidth());
    }
};

// The backdrop is a member here while the screen comes from the base, so the backdrop is destroyed
// first and detaches itself from its parent. The screen does not own it.
struct PictureHost : FakeTutorialHost
{
    PictureHost (const juce::String& layoutName, const juce::String& lang) : FakeTutorialHost (layoutName, true)
    {
        language = lang;
        // The size is taken once, so a screen resized later would leave part of itself uncovered.
        backdrop.setBounds (screen.getLocalBounds());
        screen.addAndMakeVisible (backdrop);
    }

    Backdrop backdrop;
};

/** The height the text needs in the label's width, laid out as the label lays it out. */
float neededHeight (juce::Label& label)
{
    juce::GlyphArrangement glyphs;
    // The huge height and the 1000 line limit keep the box from shaping the layout, and a minimum
    // scale of 1 forbids squeezing the glyphs. Text that is too long therefore wraps and shows up
    // as extra height.
    glyphs.addFittedText (label.getFont(), label.getText(), 0.0f, 0.0f, (float) label.getWidth(), 100000.0f,
                          juce::Justification::topLeft, 1000, 1.0f);
    // A count of -1 takes in all glyphs. The layout starts at y = 0, so the bottom edge is the
    // height.
    return glyphs.getBoundingBox (0, -1, true).getBottom();
}

/** Restores the process's locale variables after a test changed them. */
struct ScopedLocale
{
    explicit ScopedLocale (const char* lang)
    {
        // Copies are kept because unsetenv and setenv may invalidate the pointers from getenv.
        // Variables that were not set are not recorded, which is how the destructor knows to leave
        // them unset.
        for (const auto* name : names)
            if (const char* value = std::getenv (name))
                saved.emplace_back (name, value);
        // LC_ALL overrides LANG, so LANG counts only once the others are gone.
        for (const auto* name : names)
            unsetenv (name);
        setenv ("LANG", lang, 1);
    }

    ~ScopedLocale()
    {
        for (const auto* name : names)
            unsetenv (name);
        for (const auto& [name, value] : saved)
            setenv (name.c_str(), value.c_str(), 1);
        // Drops translations the test installed, so later tests do not inherit them. Mappings that
        // were active before are not brought back.
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }

    static constexpr const char* names[] = { "LANG", "LC_ALL", "LC_ADDRESS", "LC_MESSAGES", "LANGUAGE" };
    std::vector<std::pair<std::string, std::string>> saved;
};

juce::Image glyphImage (const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (juce::FontOptions (32.0f));
    g.drawText (text, image.getBounds(), juce::Justification::centred);
    return image;
}

// Counts the pixels whose alpha differs by more than 64 of 255: 200 against 130 counts, 200
// against 150 does not, which ignores slight edge smoothing. The loops follow the size of a, so
// both images should be equally large, as those from glyphImage are.
int inkDifference (const juce::Image& a, const juce::Image& b)
{
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (std::abs ((int) a.getPixelAt (x, y).getAlpha() - (int) b.getPixelAt (x, y).getAlpha()) > 64)
                ++different;
    return different;
}
} // namespace

TEST (TutorialPictures, EveryStepsTextFitsItsCard)
{
    for (const auto* language : { "en", "ja" })
    {
        tutorialtest::ScopedTranslations translations (language);

        for (const auto& canvas : canvases)
        {
            SCOPED_TRACE (juce::String (canvas.layout) + " " + language);
            PictureHost host (canvas.layout, language);
            BxTutorialController controller;
            ASSERT_TRUE (controller.start (&host, tutorialtest::embeddedScript (canvas.resource), {}));
            auto* overlay = controller.getOverlay();

            for (size_t i = 0; i < controller.getRunningSteps().size(); ++i)
            {
                SCOPED_TRACE (controller.getCurrentStepId());
                auto& text = overlay->getTextLabel();
                // The body text may run over by one pixel, the title by nothing. In a label 100
                // high, 100.8 passes and 101.2 fails.
                EXPECT_LE (neededHeight (text), (float) text.getHeight() + 1.0f) << text.getText();
                EXPECT_LE (neededHeight (overlay->getTitleLabel()), (float) overlay->getTitleLabel().getHeight());
                // Moves on only after the checks, so pass i reads the labels of step i, and the
                // overlay is not touched after the last call.
                controller.next();
            }
        }
    }
}

// The one assertion is that the script starts; the pictures themselves are judged by eye.
TEST (TutorialPictures, GalleryOfCardsOnEachCanvas)
{
    for (const auto* language : { "en", "ja" })
    {
        tutorialtest::ScopedTranslations translations (language);

        for (const auto& canvas : canvases)
        {
            PictureHost host (canvas.layout, language);
            BxTutorialController controller;
            ASSERT_TRUE (controller.start (&host, tutorialtest::embeddedScript (canvas.resource), {}));

            // One picture of a step with an outline, and a sheet of every step at half size.
            const auto& steps = controller.getRunningSteps();
            // Rounds up so a part-filled last row gets its space: 17 steps give 20 / 4 = 5 rows.
            const int columns = 4, rows = ((int) steps.size() + columns - 1) / columns;
            const int tileW = host.screen.getWidth() / 2, tileH = host.screen.getHeight() / 2;
            juce::Image sheet (juce::Image::RGB, columns * tileW, rows * tileH, true);
            juce::Graphics g (sheet);
            g.fillAll (juce::Colour (0xff1b2226));

            for (size_t i = 0; i < steps.size(); ++i)
            {
                auto image = tutorialtest::snapshot (host.screen, 1.0f);

                if (controller.getCurrentStepId() == "step-16")
                    tutorialtest::saveToGallery (tutorialtest::snapshot (host.screen, 2.0f),
                                                 juce::String ("tutorial-") + canvas.layout + "-" + language);

                // Fills the sheet row by row: with four columns, i = 6 lands in column 2 of row 1.
                g.drawImage (image, juce::Rectangle<int> ((int) i % columns * tileW, (int) i / columns * tileH, tileW, tileH).toFloat());
                controller.next();
            }

            tutorialtest::saveToGallery (sheet, juce::String ("tutorial-sheet-") + canvas.layout + "-" + language);
        }
    }
}

TEST (TutorialPictures, EndQuestionInBothLanguages)
{
    // The Japanese answers are UTF-8 bytes, so the comparisons below must build them with
    // fromUTF8.
    struct Case { const char* language; const char* yes; const char* no; };
    for (const auto& c : { Case { "en", "Yes", "No" }, Case { "ja", "\xe3\x81\xaf\xe3\x81\x84", "\xe3\x81\x84\xe3\x81\x84\xe3\x81\x88" } })
    {
        SCOPED_TRACE (c.language);
        tutorialtest::ScopedTranslations translations (c.language);
        PictureHost host ("landscape", c.language);
        BxTutorialController controller;
        ASSERT_TRUE (controller.start (&host, tutorialtest::embeddedScript ("firstrun_ls_json"), {}));
        controller.getOverlay()->getEndButton().triggerClick();
        // triggerClick only posts a message, so the question cannot be there until the queue has
        // run.
        messageloop::deliverPending();

        bxjuce::BxAlertComponent* alert = nullptr;
        for (auto* child : controller.getOverlay()->getChildren())
            if (auto* a = dynamic_cast<bxjuce::BxAlertComponent*> (child))
                alert = a;

        ASSERT_NE (alert, nullptr);
        // Stops the test here on a wrong count, before the buttons are fetched by index.
        ASSERT_EQ (alert->getNumButtons(), 2);
        EXPECT_EQ (alert->getButton (0)->getButtonText(), juce::String::fromUTF8 (c.yes));
        EXPECT_EQ (alert->getButton (1)->getButtonText(), juce::String::fromUTF8 (c.no));
        tutorialtest::saveToGallery (tutorialtest::snapshot (host.screen, 2.0f), juce::String ("tutorial-end-question-") + c.language);

        // Escape answers "No": the tutorial goes on.
        alert->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        // Lets an answer sent by message arrive before the state is read. The alert may be gone
        // afterwards, so its pointer is not used again.
        messageloop::deliverPending();
        EXPECT_TRUE (controller.isRunning());
    }
}

TEST (TutorialPictures, JapaneseSystemShowsJapaneseTutorial)
{
    ScopedLocale locale ("ja_JP.UTF-8");
    // Without the locale installed the language would not be Japanese and the later text checks
    // would mean nothing, so the test stops.
    ASSERT_EQ (OrnTutorialSupport::getTutorialLanguage(), "ja")
        << "needs the ja_JP.UTF-8 locale (scripts/setup-deps.sh); display language: "
        << juce::SystemStats::getDisplayLanguage();

    ORNAudioProcessor::loadLocalisation();
    PictureHost host ("landscape", OrnTutorialSupport::getTutorialLanguage());
    BxTutorialController controller;
    ASSERT_TRUE (controller.start (&host, tutorialtest::embeddedScript ("firstrun_ls_json"), {}));
    auto* overlay = controller.getOverlay();

    EXPECT_EQ (overlay->getTextLabel().getText(), juce::String::fromUTF8 ("このボタンを押すと設定画面が開きます。"));
    controller.goToStep ("step-4");
    EXPECT_EQ (overlay->getNextButton().getButtonText(), juce::String::fromUTF8 ("次へ"));
    // This is the script's last step, where the button changes from the "next" text to the "done"
    // text.
    controller.goToStep ("step-18");
    EXPECT_EQ (overlay->getNextButton().getButtonText(), juce::String::fromUTF8 ("完了"));
    EXPECT_EQ (overlay->getTextLabel().getText(), juce::String::fromUTF8 ("チュートリアルはこれで終わりです。ORK8810をお楽しみください！"));

    // A font that has the characters draws two different glyphs; without one both come out as
    // the same empty box.
    EXPECT_GT (inkDifference (glyphImage (juce::String::fromUTF8 ("次")), glyphImage (juce::String::fromUTF8 ("完"))), 20);
    EXPECT_GT (inkDifference (glyphImage (juce::String::fromUTF8 ("へ")), glyphImage (juce::String::fromUTF8 ("了"))), 20);
}

TEST (TutorialPictures, OtherSystemsShowEnglish)
{
    ScopedLocale locale ("C.UTF-8");
    EXPECT_EQ (OrnTutorialSupport::getTutorialLanguage(), "en");
    // Region and letter case do not matter, as "ja-JP" and "JA" both give "ja". An empty or other
    // language falls back to English.
    struct Case { const char* display; const char* language; };
    for (const auto& c : { Case { "ja-JP", "ja" }, Case { "JA", "ja" }, Case { "en-US", "en" }, Case { "", "en" }, Case { "de", "en" } })
        EXPECT_EQ (OrnTutorialSupport::languageFor (c.display), c.language) << c.display;
}
