#include <gtest/gtest.h>

#include "FindButton.h"
#include "Gallery.h"
#include "MessageLoop.h"
#include "ORNAudioProcessor.h"
#include "TemporaryRoot.h"
#include "lists/OrnProgramListLS.h"
#include "settings/OrnMobileLSSettingsComponent.h"
#include "zel/ZelComponent.h"
#include "zel/ZelComponentRuntime.h"

namespace
{
using Slot = OrnSettingsComponentBase::Slot;

/** The panel alone in a window of its own, as no play view holds it: no display or settings
    callback is set, so the runtime shows its own pages. The mouse goes through the peer. */
struct PanelPagesRig
{
    PanelPagesRig()
    {
        panel = std::make_unique<ZelComponent> (processor);
        // Away from the real pointer, whose crossings would reset the buttons of the test's input.
        panel->setTopLeftPosition (juce::Desktop::getMousePosition() + juce::Point<int> (40, 40));
        panel->addToDesktop (0);
        panel->setVisible (true);
        messageloop::runUntil ([] { return false; }, 30);
    }

    ZelComponent::Runtime& runtime() { return *panel->getRuntime(); }

    void mouse (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        panel->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    /** Press at the target's centre, move by drag pixels while held, release there. */
    void click (juce::Component& target, float drag = 0.0f)
    {
        const auto at = panel->getLocalArea (&target, target.getLocalBounds()).getCentre().toFloat();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        mouse (at, {});
        mouse (at, left);
        if (drag > 0.0f)
            mouse (at.translated (drag, 0.0f), left);
        mouse (at.translated (drag, 0.0f), {});
    }

    TemporaryRoot root;
    ORNAudioProcessor processor;
    std::unique_ptr<ZelComponent> panel;
};

bool isFrontChild (juce::Component& c)
{
    auto* parent = c.getParentComponent();
    return parent != nullptr && parent->getIndexOfChildComponent (&c) == parent->getNumChildComponents() - 1;
}

void saveToGallery (juce::Component& panel, const juce::String& name)
{
    gallery::save (panel, "zel", name);
}

// The 568 x 320 landscape page over the 1024 x 384 panel: scale 384 / 320, centred across.
constexpr float pageScale = 1.2f;
const juce::Rectangle<int> pageOnPanel (171, 0, 682, 384);
const juce::Colour overlayFill (0xff323e44);
} // namespace

TEST (ZelPanelPages, TheSettingsButtonShowsTheLandscapeShellScaledOverThePanel)
{
    PanelPagesRig rig;
    rig.click (rig.panel->getSettingsButton());

    auto* overlay = rig.runtime().getSettingsOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getBounds(), rig.panel->getLocalBounds());
    EXPECT_TRUE (isFrontChild (*overlay));

    auto& shell = overlay->getPage();
    EXPECT_FLOAT_EQ (overlay->getScale(), pageScale);
    EXPECT_EQ (rig.panel->getLocalArea (&shell, shell.getLocalBounds()), pageOnPanel);

    // The overlay's colour beside the page, the shell's own inside it.
    const auto picture = rig.panel->createComponentSnapshot (rig.panel->getLocalBounds(), true, 1.0f);
    for (auto point : { juce::Point<int> (20, 200), juce::Point<int> (1000, 20) })
        EXPECT_EQ (picture.getPixelAt (point.x, point.y), overlayFill) << point.toString();

    // Asked again: the same overlay, raised.
    rig.runtime().showSettingsOverlay();
    EXPECT_EQ (rig.runtime().getSettingsOverlay(), overlay);

    rig.click (*shell.get<juce::Button> (Slot::closeButton));
    EXPECT_NE (rig.runtime().getSettingsOverlay(), nullptr) << "the shell returns from its click before it goes";
    messageloop::deliverPending();
    EXPECT_EQ (rig.runtime().getSettingsOverlay(), nullptr);
    EXPECT_EQ (rig.panel->getIndexOfChildComponent (overlay), -1);
}

TEST (ZelPanelPages, AClickOnTheDisplayShowsTheLandscapeListButADragDoesNot)
{
    PanelPagesRig rig;
    auto& display = rig.panel->getDisplay();

    rig.click (display, 6.0f);
    EXPECT_EQ (rig.runtime().getProgramOverlay(), nullptr) << "a drag over the display is no click";

    rig.click (display);
    auto* overlay = rig.runtime().getProgramOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getBounds(), rig.panel->getLocalBounds());
    EXPECT_TRUE (isFrontChild (*overlay));
    EXPECT_FALSE (overlay->getPage().isWriteMode());
    EXPECT_EQ (rig.panel->getLocalArea (&overlay->getPage(), overlay->getPage().getLocalBounds()), pageOnPanel);

    // With the settings opened over it, asking for the list raises the same one again.
    rig.runtime().showSettingsOverlay();
    ASSERT_TRUE (isFrontChild (*rig.runtime().getSettingsOverlay()));
    rig.runtime().showProgramOverlay();
    EXPECT_EQ (rig.runtime().getProgramOverlay(), overlay);
    EXPECT_TRUE (isFrontChild (*overlay));

    // Playing a program from the list still reaches the engine, then its close button ends it.
    overlay->getPage().getListBox()->selectRow (5);
    EXPECT_EQ (rig.processor.getEngine().getCurrentProgramIndex(), 5);

    rig.click (*findButton (overlay->getPage(), "X"));
    messageloop::deliverPending();
    EXPECT_EQ (rig.runtime().getProgramOverlay(), nullptr);
    EXPECT_NE (rig.runtime().getSettingsOverlay(), nullptr) << "the settings stay open";
}

TEST (ZelPanelPages, PagesGoWithTheirRuntimeAndLateRequestsDoNothing)
{
    PanelPagesRig rig;
    const int childrenBefore = rig.panel->getNumChildComponents();

    // A new runtime (the panel started afresh) takes the old one's pages with it, and their
    // close requests still on the way end nothing.
    rig.runtime().showSettingsOverlay();
    rig.runtime().showProgramOverlay();
    const auto settingsRequest = rig.runtime().getSettingsOverlay()->getPage().onClose;
    settingsRequest();
    rig.panel->attachRuntime();
    EXPECT_EQ (rig.panel->getNumChildComponents(), childrenBefore);
    rig.runtime().showSettingsOverlay();
    messageloop::deliverPending();
    EXPECT_NE (rig.runtime().getSettingsOverlay(), nullptr);

    // The panel deleted with both pages open and a request pending.
    rig.runtime().showProgramOverlay();
    rig.runtime().getProgramOverlay()->getPage().onClose();
    rig.panel.reset();
    messageloop::deliverPending();
    SUCCEED() << "the sanitizer build catches a use of the deleted pages";
}

TEST (ZelPanelPages, Gallery)
{
    PanelPagesRig rig;

    rig.runtime().showSettingsOverlay();
    saveToGallery (*rig.panel, "panel-settings-overlay");
    rig.runtime().getSettingsOverlay()->getPage().onClose();
    messageloop::deliverPending();

    rig.runtime().showProgramOverlay();
    saveToGallery (*rig.panel, "panel-program-overlay");
}
