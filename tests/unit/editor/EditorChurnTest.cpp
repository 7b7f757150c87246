#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "TemporaryRoot.h"
#include "editor/ORNAudioProcessorEditor.h"
#include "editor/UpdateCheck.h"
#include "editview/OrnMainLargeComponent.h"
#include "playview/PlayComponent.h"
#include "extin/OrnExtSrcCombo.h"

#include <atomic>
#include <thread>

namespace
{
/** What the player left open in the desktop editor when the host closed it. */
enum class LeftOpen { nothing, ledChooser, popupMenu, playViewPages };

juce::ComboBox* plainCombo (juce::Component& view)
{
    for (auto* c : view.getChildren())
        if (auto* combo = dynamic_cast<juce::ComboBox*> (c); combo != nullptr && dynamic_cast<OrnExtSrcCombo*> (c) == nullptr)
            return combo;
    return nullptr;
}

juce::MemoryBlock ledStripPng()
{
    juce::Image image (juce::Image::ARGB, 64, 128, true);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace

// Editors open and close while the audio thread plays setting edits (NRPN) and program
// changes, as a host does when the user toggles the plug-in window during playback, with a LED
// picture's chooser or a menu still open in the edit view, or the program list and settings page
// open over the play view. Under the sanitizers this shows that no screen is
// reached after it left the engine's listeners, and that a chooser answering late or a menu
// closing with its window finds nothing that is gone.
TEST (EditorChurn, OpeningAndClosingWhileTheAudioThreadPlays)
{
    TemporaryRoot root;
    {
        const auto settings = UpdateCheck::getSettingsFile();
        settings->setValue ("updateCheckDisabled", true);
        settings->saveIfNeeded();
    }

    const auto picture = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("churn-led.png");
    {
        const auto png = ledStripPng();
        ASSERT_TRUE (picture.replaceWithData (png.getData(), png.getSize()));
    }

    ORNAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 64);
    processor.prepareToPlay (44100.0, 64);
    processor.setEditViewSelected (true);
    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };

    // A failed assertion returns early: the audio thread must end before the processor goes.
    struct Joiner
    {
        ~Joiner() { playing = false; if (thread.joinable()) thread.join(); }
        std::atomic<bool>& playing;
        std::thread thread;
    } audio { playing, {} };

    audio.thread = std::thread ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        for (int n = 0; playing.load(); ++n)
        {
            juce::MidiBuffer midi;
            const int word = 8192 + (n % 2);  // KNOB MODE, flipping: every open screen restyles
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 99, 126), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 98, 6), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 38, word & 0x7F), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 6, word >> 7), 0);
            midi.addEvent (juce::MidiMessage::programChange (1, n % 6), 32);
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    for (auto leftOpen : { LeftOpen::nothing, LeftOpen::ledChooser, LeftOpen::popupMenu, LeftOpen::playViewPages })
    {
        SCOPED_TRACE ((int) leftOpen);
        const bool playView = leftOpen == LeftOpen::playViewPages;
        processor.setEditViewSelected (! playView);

        for (int i = 0; i < 100; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            auto* shell = dynamic_cast<ORNAudioProcessorEditor*> (editor.get());
            ASSERT_NE (shell, nullptr);
            auto* layout = shell->getActiveLayoutComponent();

            if (playView)
            {
                // The panel's runtime and the rack's run their own timers; the program list and
                // the settings page are still open over the view when it goes.
                auto* play = dynamic_cast<PlayComponent*> (layout);
                ASSERT_NE (play, nullptr);
                play->openProgramList();
                play->openSettings();
                const int start = blocks.load();
                messageloop::runUntil ([&] { return blocks.load() > start + 3; }, 2000);
                editor.reset();
                messageloop::deliverPending();
                continue;
            }

            auto* view = dynamic_cast<OrnMainLargeComponent*> (layout);
            ASSERT_NE (view, nullptr);

            // The chooser answers only after its editor has gone, as a slow dialog would.
            std::function<void (const juce::File&)> chooserAnswer;

            if (leftOpen == LeftOpen::ledChooser)
            {
                view->chooseLedFile = [&] (std::function<void (const juce::File&)> done) { chooserAnswer = std::move (done); };
                view->chooseLedImage (0);
                ASSERT_TRUE (chooserAnswer != nullptr);
            }
            else if (leftOpen == LeftOpen::popupMenu)
            {
                auto* combo = plainCombo (*view);
                ASSERT_NE (combo, nullptr);
                combo->showPopup();
                ASSERT_TRUE (combo->isPopupActive());
            }

            const int start = blocks.load();
            messageloop::runUntil ([&] { return blocks.load() > start + 3; }, 2000);

            // A drain or two while open, as its timer would run them.
            if (auto* screen = dynamic_cast<juce::Timer*> (view))
                screen->timerCallback();

            editor.reset();
            messageloop::deliverPending();

            if (chooserAnswer != nullptr)
                chooserAnswer (picture);
        }
    }

    playing = false;
    audio.thread.join();
    juce::PopupMenu::dismissAllActiveMenus();
    messageloop::deliverPending();
    picture.deleteFile();
    EXPECT_GT (blocks.load(), 300);

    // A chooser that answered after its view had gone stored nothing.
    EXPECT_FALSE (OrnMainLargeComponent::ledImageFile (0).existsAsFile());
}
