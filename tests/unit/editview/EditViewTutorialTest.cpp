#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "OnScreen.h"
#include "OrnTutorialSupport.h"
#include "QuietAudioDevice.h"
#include "TemporaryRoot.h"
#include "editview/EditViewTutorialTargets.h"
#include "editview/OrnMainLargeComponent.h"
#include "lists/OrnProgramListLayout.h"
#include "settings/OrnRaspiAudioSettingsLSComponent.h"
#include "settings/OrnSettingsComponentBase.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdlib>

namespace
{
using View = OrnMainLargeComponent;
using Role = View::Role;
using Kind = View::Kind;

/** A player starting the program for the first time: an empty home and data folder. */
class FreshUser
{
public:
    FreshUser() : previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        const auto home = root.get().getChildFile ("home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~FreshUser()
    {
        if (previousHome.isEmpty())
            ::unsetenv ("HOME");
        else
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    }

private:
    TemporaryRoot root;
    juce::String previousHome;
};

std::unique_ptr<ORNAudioProcessor> makeProcessor (bool standalone)
{
    if (standalone)
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);

    auto p = std::make_unique<ORNAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

/** The desktop script as the program carries it. */
bxjuce::BxTutorialScript desktopScript()
{
    juce::String error;
    auto script = bxjuce::BxTutorialScript::parse (OrnTutorialSupport::loadTutorialScript ("first-run", {}), error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return script;
}

const bxjuce::BxTutorialStep* findStep (const bxjuce::BxTutorialScript& script, const juce::String& id)
{
    for (const auto& step : script.steps)
        if (step.id == id)
            return &step;
    return nullptr;
}

/** The edit view opened in the plug-in or in the standalone program, with its first-run tour.
    The standalone program has its device manager, on a silent device, so that its audio page
    shows the rows the tour points at. */
struct FirstRunRig
{
    /** In the standalone program, with the silent device or, without it, a machine that has no
        audio device at all. */
    explicit FirstRunRig (bool standalone, bool withDevice = true)
    {
        if (! standalone)
        {
            ownProcessor = makeProcessor (false);
            processor = ownProcessor.get();
            return;
        }

        holder = std::make_unique<juce::StandalonePluginHolder> (new juce::PropertySet(), true);

        if (withDevice)
        {
            holder->deviceManager.addAudioDeviceType (std::make_unique<testaudio::QuietDeviceType>());
            holder->deviceManager.setCurrentAudioDeviceType ("Quiet", true);
        }
        else
        {
            holder->deviceManager.addAudioDeviceType (std::make_unique<NoDeviceType>());
            holder->deviceManager.setCurrentAudioDeviceType ("None Here", true);
        }

        processor = dynamic_cast<ORNAudioProcessor*> (holder->processor.get());
    }

    /** A kind of audio device of which the machine has none. */
    struct NoDeviceType : juce::AudioIODeviceType
    {
        NoDeviceType() : juce::AudioIODeviceType ("None Here") {}
        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override { return {}; }
        int getDefaultDeviceIndex (bool) const override { return -1; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
        bool hasSeparateInputsAndOutputs() const override { return false; }
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return nullptr; }
    };

    bxjuce::BxTutorialController* open()
    {
        view = std::make_unique<View> (*processor);
        EXPECT_TRUE (onscreen::show (*view));
        messageloop::runUntil ([this] { return running() != nullptr; }, 3000);
        return running();
    }

    bxjuce::BxTutorialController* running() const
    {
        auto* t = view != nullptr ? view->getTutorial() : nullptr;
        return t != nullptr && t->isRunning() ? t : nullptr;
    }

    FreshUser user;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<ORNAudioProcessor> ownProcessor;
    ORNAudioProcessor* processor = nullptr;
    std::unique_ptr<View> view;
};

/** Pictures the view with the step on top, its outline lit. */
void picture (View& view, bxjuce::BxTutorialOverlay& overlay, const juce::String& name, bool alsoTwice)
{
    messageloop::runUntil ([&] { return overlay.isBlinkOn(); }, 600);

    const auto folder = juce::File (ORK_GALLERY_DIR).getChildFile ("tutorial-desktop");
    folder.createDirectory();

    for (float scale : { 1.0f, 2.0f })
    {
        if (scale > 1.0f && ! alsoTwice)
            break;

        const auto file = folder.getChildFile (name + (scale > 1.0f ? "@2x.png" : ".png"));
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (view.createComponentSnapshot (view.getLocalBounds(), true, scale), out);
    }
}

juce::String pictureName (const char* host, size_t index, size_t count, const juce::String& stepId)
{
    return juce::String (host) + "-" + juce::String (index + 1).paddedLeft ('0', 2) + "-of-" + juce::String (count) + "-" + stepId;
}

/** Walks the whole tour as the player would, checking each step's counter and button and
    picturing it on its own place; returns the ids in the order they were shown. */
juce::StringArray walk (FirstRunRig& rig, bxjuce::BxTutorialController& tutorial, const char* host)
{
    juce::StringArray shown;
    const auto count = tutorial.getRunningSteps().size();

    for (size_t i = 0; i < count; ++i)
    {
        if (! tutorial.isRunning() || tutorial.getCurrentIndex() != (int) i)
        {
            ADD_FAILURE() << "the tour left step " << i + 1;
            break;
        }

        const auto step = *tutorial.getCurrentStep();
        auto& overlay = *tutorial.getOverlay();
        shown.add (step.id);

        const bool last = i + 1 == count;
        EXPECT_EQ (overlay.getCounterLabel().getText(), juce::String (i + 1) + "/" + juce::String (count)) << step.id;
        EXPECT_EQ (overlay.getNextButton().getButtonText(), last ? "Done" : "Next") << step.id;
        EXPECT_EQ (overlay.getNextButton().isVisible(), step.advance != "events") << step.id;

        // What the screen's timer does after a page opens beneath the tour.
        rig.view->goToPlace (step.place);
        tutorial.refreshTargetBounds();
        tutorial.bringOverlayToFront();
        picture (*rig.view, overlay, pictureName (host, i, count, step.id), i == 0);

        if (step.advance == "events")
            for (const auto& event : step.events)
                rig.view->sendTutorialEvent (event);
        else
            overlay.getNextButton().triggerClick();

        messageloop::deliverPending();
    }

    return shown;
}

/** The ids of the script's steps that a host of this kind runs, in script order. */
juce::StringArray stepsFor (bool standalone)
{
    juce::StringArray ids;
    for (const auto& step : desktopScript().steps)
        if (standalone || step.when != "standalone")
            ids.add (step.id);
    return ids;
}

juce::Rectangle<int> unionOf (const std::vector<juce::Rectangle<int>>& areas)
{
    juce::Rectangle<int> all;
    for (const auto& a : areas)
        all = all.isEmpty() ? a : all.getUnion (a);
    return all;
}
} // namespace

TEST (EditViewTutorial, PlugInShowsTheFourPanelStepsAndGivesTheProgramBack)
{
    FirstRunRig rig (false);
    rig.processor->setCurrentProgram (4);
    const auto userRecord = rig.processor->getEngine().getEditBuffer();

    auto* tutorial = rig.open();
    ASSERT_NE (tutorial, nullptr);
    EXPECT_EQ (tutorial->getOverlay()->getParentComponent(), rig.view.get());

    const juce::StringArray panelSteps { "step-15", "step-16", "step-17", "step-18" };
    EXPECT_EQ (stepsFor (false), panelSteps);
    EXPECT_EQ (walk (rig, *tutorial, "plugin"), panelSteps);

    // "Done" ends the tour: the user's program is back and the tour is remembered.
    messageloop::runUntil ([&] { return rig.view->getTutorial() == nullptr; }, 2000);
    EXPECT_EQ (rig.view->getTutorial(), nullptr);
    EXPECT_FALSE (rig.processor->hasEditBufferSnapshot());
    EXPECT_EQ (rig.processor->getCurrentProgram(), 4);
    EXPECT_EQ (std::memcmp (rig.processor->getEngine().getEditBuffer().bytes, userRecord.bytes, ProgramRecord::size), 0);

    const auto settings = juce::parseXML (ORNAudioProcessor::getSystemSettingsFile());
    ASSERT_NE (settings, nullptr);
    const auto* seen = settings->getChildByName ("SeenTutorials");
    ASSERT_NE (seen, nullptr);
    const auto keys = juce::StringArray::fromTokens (seen->getAllSubText(), ",", {});
    EXPECT_TRUE (keys.contains ("first-run")) << seen->getAllSubText();
    EXPECT_TRUE (keys.contains ("ftue")) << seen->getAllSubText();
}

TEST (EditViewTutorial, AfterDoneTheNextStartShowsNoTutorial)
{
    FreshUser user;

    {
        auto processor = makeProcessor (false);
        View view (*processor);
        ASSERT_TRUE (onscreen::show (view));
        messageloop::runUntil ([&] { return view.getTutorial() != nullptr && view.getTutorial()->isRunning(); }, 3000);
        ASSERT_NE (view.getTutorial(), nullptr);

        for (int i = 0; i < 4 && view.getTutorial() != nullptr && view.getTutorial()->isRunning(); ++i)
        {
            view.getTutorial()->getOverlay()->getNextButton().triggerClick();
            messageloop::deliverPending();
        }

        messageloop::runUntil ([&] { return view.getTutorial() == nullptr; }, 2000);
        ASSERT_EQ (view.getTutorial(), nullptr);
    }

    // A new program start reads what the last one saved.
    for (bool standalone : { false, true })
    {
        auto processor = makeProcessor (standalone);
        EXPECT_TRUE (processor->hasSeenTutorial ("first-run"));
        EXPECT_TRUE (processor->hasSeenTutorial ("ftue"));

        View view (*processor);
        ASSERT_TRUE (onscreen::show (view));
        messageloop::runUntil ([] { return false; }, 700);
        EXPECT_TRUE (view.getTutorial() == nullptr || ! view.getTutorial()->isRunning()) << standalone;
        EXPECT_FALSE (processor->hasEditBufferSnapshot());
    }
}

TEST (EditViewTutorial, StandaloneWalksTheWholeScriptInOrder)
{
    FirstRunRig rig (true);
    auto* tutorial = rig.open();
    ASSERT_NE (tutorial, nullptr);

    const auto all = stepsFor (true);
    EXPECT_EQ (all.size(), 17);
    EXPECT_EQ (walk (rig, *tutorial, "standalone"), all);

    messageloop::runUntil ([&] { return rig.view->getTutorial() == nullptr; }, 2000);
    EXPECT_EQ (rig.view->getTutorial(), nullptr);
    EXPECT_TRUE (rig.processor->hasSeenTutorial ("first-run"));
    EXPECT_TRUE (rig.processor->hasSeenTutorial ("ftue"));
}

TEST (EditViewTutorial, EveryPanelStepOutlinesTheControlItNames)
{
    // What each step of the panel is about, as its text says: the controls of the view's table
    // by role, or the knob of a parameter, whose caption the text names.
    struct PanelStep
    {
        const char* stepId;
        std::vector<Role> roles;
        int knob;
        const char* textNames;
    };

    const PanelStep panelSteps[] = {
        { "step-2",  { Role::settings },                     -1,  "settings" },
        { "step-11", { Role::programDown, Role::programUp }, -1,  "switch sounds" },
        { "step-12", { Role::programList },                  -1,  "sound name" },
        { "step-15", {},                                     2,   "WAVE" },
        { "step-16", {},                                     28,  "VCF" },
        { "step-17", {},                                     120, "MIX" },
    };

    FirstRunRig rig (true);
    auto* tutorial = rig.open();
    ASSERT_NE (tutorial, nullptr);
    auto& overlay = *tutorial->getOverlay();
    ASSERT_EQ (overlay.getBounds(), rig.view->getLocalBounds());

    const auto script = desktopScript();
    const auto& table = View::children();

    for (const auto& expected : panelSteps)
    {
        SCOPED_TRACE (expected.stepId);

        // The controls where the view's own table puts them.
        std::vector<juce::Rectangle<int>> controls;
        for (const auto role : expected.roles)
            for (const auto& entry : table)
                if (entry.role == role)
                    controls.push_back (entry.bounds);

        for (const auto& entry : table)
            if (expected.knob >= 0 && entry.kind == Kind::knob && entry.binding == expected.knob)
            {
                controls.push_back (entry.bounds);
                ASSERT_NE (entry.text, nullptr);
                EXPECT_TRUE (juce::String (expected.textNames) == entry.text);
            }

        ASSERT_EQ (controls.size(), std::max<size_t> (1, expected.roles.size()));

        const auto* step = findStep (script, expected.stepId);
        ASSERT_NE (step, nullptr);
        EXPECT_TRUE (step->textEn.contains (expected.textNames)) << step->textEn;

        tutorial->goToStep (expected.stepId);
        ASSERT_EQ (tutorial->getCurrentStepId(), expected.stepId);

        // The outline surrounds the controls, close to them, and lies where the script meant it.
        const auto outline = overlay.getHighlightOverride();
        const auto around = unionOf (controls);
        EXPECT_TRUE (outline.contains (around)) << outline.toString() << " around " << around.toString();
        EXPECT_TRUE (around.expanded (8).contains (outline)) << outline.toString() << " around " << around.toString();

        const auto& designed = step->findLayout ("desktop")->highlight;
        EXPECT_TRUE (juce::Rectangle<int> (designed.x, designed.y, designed.w, designed.h).contains (outline.getCentre()))
            << outline.toString();
        EXPECT_FALSE (overlay.getCard().getBounds().intersects (outline)) << overlay.getCard().getBounds().toString();

        // The built controls are where the table says: the outline is on what the player sees.
        for (const auto role : expected.roles)
            EXPECT_TRUE (outline.contains (rig.view->findRole (role)->getBounds()));
        if (expected.knob >= 0)
        {
            EXPECT_TRUE (outline.contains (rig.view->findBound (Kind::knob, expected.knob)->getBounds()));
        }
    }
}

TEST (EditViewTutorial, TheOutlineFollowsItsControlAndIsGoneWithIt)
{
    FirstRunRig rig (false);
    auto* tutorial = rig.open();
    ASSERT_NE (tutorial, nullptr);
    auto& overlay = *tutorial->getOverlay();

    tutorial->goToStep ("step-16");
    auto* knob = rig.view->findBound (Kind::knob, 28);
    ASSERT_NE (knob, nullptr);
    const auto home = knob->getBounds();
    ASSERT_TRUE (overlay.getHighlightOverride().contains (home));

    // The screen's timer asks again: a control that moved takes its outline along.
    knob->setBounds (home.translated (-100, 40));
    messageloop::runUntil ([&] { return overlay.getHighlightOverride().contains (knob->getBounds()); }, 1000);
    EXPECT_TRUE (overlay.getHighlightOverride().contains (knob->getBounds()));
    EXPECT_FALSE (overlay.getHighlightOverride().intersects (home));

    // A control the panel hides points nowhere, and the step outlines nothing: the script's
    // rectangle would fall on whatever stands there instead.
    knob->setVisible (false);
    messageloop::runUntil ([&] { return ! overlay.isOutlineShown(); }, 1000);
    EXPECT_TRUE (overlay.getHighlightOverride().isEmpty());
    EXPECT_FALSE (overlay.isOutlineShown());
    EXPECT_TRUE (overlay.getCard().isVisible());

    // Back on the panel, it is outlined again.
    knob->setVisible (true);
    messageloop::runUntil ([&] { return overlay.isOutlineShown(); }, 1000);
    EXPECT_TRUE (overlay.getHighlightOverride().contains (knob->getBounds()));
}

TEST (EditViewTutorial, PageStepsOutlineWhatTheOpenPageShows)
{
    FirstRunRig rig (true);
    auto* tutorial = rig.open();
    ASSERT_NE (tutorial, nullptr);
    auto& overlay = *tutorial->getOverlay();
    auto& view = *rig.view;

    using Slot = OrnSettingsComponentBase::Slot;
    using Controls = std::vector<juce::Component*>;

    auto settings = [&] { return dynamic_cast<OrnSettingsComponentBase*> (view.getSettingsComponent()); };
    auto audioPage = [&] { return settings() != nullptr ? settings()->getStandaloneAudioPage() : nullptr; };
    auto list = [&] { return dynamic_cast<OrnProgramListLayout*> (view.getProgramList()); };

    // The device selector's row that carries this caption.
    auto row = [&] (const juce::String& caption) -> juce::Component*
    {
        std::function<juce::Component* (juce::Component*)> search = [&] (juce::Component* c) -> juce::Component*
        {
            if (auto* label = dynamic_cast<juce::Label*> (c); label != nullptr && label->getText() == caption)
                return label->getAttachedComponent();
            for (auto* child : c->getChildren())
                if (auto* found = search (child))
                    return found;
            return nullptr;
        };
        return audioPage() != nullptr ? search (audioPage()) : nullptr;
    };

    struct PageStep
    {
        const char* stepId;
        std::function<Controls()> controls;
    };

    // In the order of the tour, which leads the player from page to page.
    const PageStep pageSteps[] = {
        { "step-3",  [&] { return Controls { settings()->getSlot (Slot::audioDeviceButton) }; } },
        { "step-4",  [&] { return Controls { row ("Audio device type:"), row ("Device:") }; } },
        { "step-5",  [&] { return Controls { row ("Sample rate:") }; } },
        { "step-7",  [&] { return Controls { row ("Active MIDI inputs:") }; } },
        { "step-8",  [&] { return Controls { &audioPage()->getCloseButton() }; } },
        { "step-9",  [&] { return Controls { settings()->getSlot (Slot::breathCcCombo) }; } },
        { "step-10", [&] { return Controls { settings()->getSlot (Slot::closeButton) }; } },
        { "step-14", [&] { return Controls { list()->findRole (OrnProgramListLayout::Role::close) }; } },
    };

    for (const auto& expected : pageSteps)
    {
        SCOPED_TRACE (expected.stepId);
        tutorial->goToStep (expected.stepId);
        view.goToPlace (tutorial->getCurrentStepPlace());
        EXPECT_EQ (view.getCurrentPlace(), tutorial->getCurrentStepPlace());
        tutorial->refreshTargetBounds();

        std::vector<juce::Rectangle<int>> areas;
        for (auto* c : expected.controls())
        {
            ASSERT_NE (c, nullptr);
            areas.push_back (view.getLocalArea (c->getParentComponent(), c->getBounds()));
        }

        const auto outline = overlay.getHighlightOverride();
        const auto around = unionOf (areas);
        EXPECT_TRUE (outline.contains (around)) << outline.toString() << " around " << around.toString();
        EXPECT_TRUE (around.expanded (8).contains (outline)) << outline.toString() << " around " << around.toString();

        // The card leaves the outlined controls in view.
        EXPECT_FALSE (overlay.getCard().getBounds().intersects (outline)) << overlay.getCard().getBounds().toString();
    }

    // The list step outlines the list box as the screen base measures it.
    tutorial->goToStep ("step-13");
    view.goToPlace ("programList");
    ASSERT_NE (list(), nullptr);
    auto* box = list()->getListBox();
    ASSERT_NE (box, nullptr);
    tutorial->refreshTargetBounds();
    EXPECT_EQ (overlay.getHighlightOverride(), view.getLocalArea (box->getParentComponent(), box->getBounds()).expanded (2, 2));

    // The script's card keeps room for two lines of the step's text above its "Next".
    EXPECT_TRUE (overlay.getCardOverride().isEmpty());
    EXPECT_GE (overlay.getTextLabel().getHeight(), 2 * (int) overlay.getTextLabel().getFont().getHeight());

    // With the list closed the step points at nothing live.
    view.goToPlace ("main");
    tutorial->refreshTargetBounds();
    EXPECT_TRUE (overlay.getHighlightOverride().isEmpty());

    // The buffer-size step outlines the audio page's row as the screen base measures it.
    tutorial->goToStep ("step-3");
    view.goToPlace ("settings");
    tutorial->goToStep ("step-6");
    view.goToPlace ("audio");
    auto* bufferSize = row ("Audio buffer size:");
    ASSERT_NE (bufferSize, nullptr);
    tutorial->refreshTargetBounds();
    EXPECT_EQ (overlay.getHighlightOverride(), view.getLocalArea (bufferSize, bufferSize->getLocalBounds()).expanded (4, 2));
}

TEST (EditViewTutorial, AStepWhoseControlThePageLacksShowsItsCardWithoutAnOutline)
{
    // Without an audio device the audio page has no sample-rate or buffer-size row: their steps
    // must not outline whatever stands where the script drew them.
    FirstRunRig rig (true, false);
    auto* tutorial = rig.open();
    ASSERT_NE (tutorial, nullptr);
    auto& overlay = *tutorial->getOverlay();
    auto& view = *rig.view;

    tutorial->goToStep ("step-3");
    view.goToPlace ("settings");

    for (const char* stepId : { "step-5", "step-6" })
    {
        SCOPED_TRACE (stepId);
        tutorial->goToStep (stepId);
        view.goToPlace (tutorial->getCurrentStepPlace());
        ASSERT_EQ (view.getCurrentPlace(), "audio");
        tutorial->refreshTargetBounds();

        ASSERT_TRUE (view.getTargetHighlightBounds (stepId).isEmpty()) << "the page has the row after all";
        EXPECT_FALSE (overlay.isOutlineShown());
        EXPECT_TRUE (overlay.getCard().isVisible());
        EXPECT_FALSE (overlay.getCard().getBounds().isEmpty());

        // The card leaves every control the page does show in view: the player chooses a device
        // with them, and tries it with the Device row's Test button.
        auto* page = dynamic_cast<OrnSettingsComponentBase*> (view.getSettingsComponent())->getStandaloneAudioPage();
        ASSERT_NE (page, nullptr);
        const auto cardArea = view.getLocalArea (overlay.getCard().getParentComponent(), overlay.getCard().getBounds());
        int controls = 0;
        bool testButtonSeen = false;
        std::function<void (juce::Component&)> check = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (! child->isShowing())
                    continue;
                const bool control = dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr
                                     || dynamic_cast<juce::ListBox*> (child) != nullptr;
                if (! control)
                {
                    check (*child);
                    continue;
                }
                ++controls;
                if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == TRANS ("Test"))
                    testButtonSeen = true;
                const auto area = view.getLocalArea (child->getParentComponent(), child->getBounds());
                EXPECT_FALSE (cardArea.intersects (area)) << "card " << cardArea.toString() << " over " << area.toString();
            }
        };
        check (*page);
        EXPECT_TRUE (testButtonSeen);
        EXPECT_GE (controls, 5);
        EXPECT_TRUE (view.getLocalBounds().contains (cardArea));

        picture (view, overlay, juce::String ("no-device-") + stepId, false);
    }

    // The steps whose rows the page has still outline them.
    tutorial->goToStep ("step-8");
    tutorial->refreshTargetBounds();
    EXPECT_TRUE (overlay.isOutlineShown());
}
