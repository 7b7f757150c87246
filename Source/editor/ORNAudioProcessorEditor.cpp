/*
 * Creates, swaps, sizes and scales the views that fill the editor window. View switches go through
 * setLayout, which empties the other view slots before it fills one, so at most one of the four
 * pointers is set afterwards. The new view's own width and height serve as its design size:
 * applyAspectRatio takes the window's ratio from them, computeDefaultSize fits them to the room,
 * and resized stretches the view by a transform that leaves them unchanged. Sizing therefore has
 * to follow the creation of a view, and resized ends the chain by writing size and layout back to
 * the processor.
 */
#include "ORNAudioProcessorEditor.h"

#include "OrnEditorRoom.h"
#include "bxjuce/widgets/BxUiScale.h"
#include "editview/OrnMainLargeComponent.h"
#include "playview/PlayComponent.h"
#include "screens/OrnMainMobileLSComponent.h"
#include "screens/OrnMainMobilePTComponent.h"

namespace
{
juce::Rectangle<int> mainUserArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;

    // Without a display this size counts as small, since 768 is under 1000, and
    // chooseLayoutForDisplay answers 1.
    return { 0, 0, 1024, 768 };
}
}

ORNAudioProcessorEditor::ORNAudioProcessorEditor (ORNAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      ornProcessor (p),
      ownWindow (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone
                 || p.wrapperType == juce::AudioProcessor::wrapperType_AudioUnitv3)
{
    // Installed before the first setLayout, whose applyAspectRatio writes the ratio and minimum
    // size into the current constrainer.
    setConstrainer (&aspectConstrainer);
    setResizable (true, ! ownWindow);
    bxjuce::setGlobalUiScale (1.5f);

    // Read before the first layout: laying out writes the editor's state back.
    const int saved = p.getEditorLayout();
    int width = p.getEditorWidth(), height = p.getEditorHeight();

    setLayout (saved >= 0 && saved <= 2 ? saved : chooseLayoutForDisplay(), false);

    // None saved (-1), or a damaged or foreign state: a size whose window the display cannot
    // show, or no size at all, gives way to the default; so does a thumbnail that a window of
    // its own was once left at.
    if (! OrnEditorRoom::fits (this, width, height) || isThumbnail (width, height))
        computeDefaultSize (width, height);

    setSize (width, height);

    if (p.claimUpdateCheck())
        p.getUpdateCheck().start (this, {}, "ork8810");
}

ORNAudioProcessorEditor::~ORNAudioProcessorEditor()
{
    // Deletes the views while the other members still exist; left to member destruction,
    // startupNotice, declared after them, would go first.
    portrait.reset();
    landscape.reset();
    editView.reset();
    playView.reset();
}

int ORNAudioProcessorEditor::chooseLayoutForDisplay()
{
    const auto area = mainUserArea();

    // One short side is enough to leave the desktop layout: 1366 x 768 gives 1, 800 x 1280 gives
    // 2, 1920 x 1040 gives 0. A square area under 1000 counts as landscape.
    if (area.getWidth() < 1000 || area.getHeight() < 1000)
        return area.getWidth() < area.getHeight() ? 2 : 1;

    return 0;
}

void ORNAudioProcessorEditor::setLayout (int type, bool resize)
{
    bxjuce::setGlobalUiScale (type == 0 ? 1.5f : 1.0f);

    if (type == 0 && ! ornProcessor.isEditViewSelected())
    {
        showPlayView();
    }
    else if (type == 0)
    {
        showEditView();
    }
    else
    {
        const int shown = type;

        if (shown == 1 && landscape == nullptr)
        {
            // The other slots must be empty, because getActiveLayoutComponent returns the first
            // one set in a fixed order: a remaining playView would hide the new landscape from all
            // sizing.
            playView.reset();
            editView.reset();
            portrait.reset();
            landscape = std::make_unique<OrnMainMobileLSComponent> (ornProcessor);
            addAndMakeVisible (*landscape);
            applyAspectRatio (*landscape);
        }
        else if (shown == 2 && portrait == nullptr)
        {
            playView.reset();
            editView.reset();
            landscape.reset();
            portrait = std::make_unique<OrnMainMobilePTComponent> (ornProcessor);
            addAndMakeVisible (*portrait);
            applyAspectRatio (*portrait);
        }
        else if (shown != 1 && shown != 2)
        {
            return;
        }
        else
        {
            // The requested touch screen is already up, so its component and the window size are
            // kept even if a resize was asked for.
            resize = false;
        }
    }

    if (resize)
    {
        int width = 0, height = 0;
        computeDefaultSize (width, height);
        setSize (width, height);
    }

    // Called directly because setSize triggers it only when the size changes; a view swapped in at
    // the same size would otherwise stay unscaled and the new layout unsaved.
    resized();
}

void ORNAudioProcessorEditor::showPlayView()
{
    landscape.reset();
    portrait.reset();
    editView.reset();

    if (playView == nullptr)
    {
        playView = std::make_unique<PlayComponent>();
        playView->attachProcessor (ornProcessor, createPlayPanel (ornProcessor));

        if (auto* panel = playView->getPanel())
            panel->setLogoClickAction ([this] { requestDesktopView (true); });

        addAndMakeVisible (*playView);
    }

    applyAspectRatio (*playView);
}

void ORNAudioProcessorEditor::showEditView()
{
    landscape.reset();
    portrait.reset();
    playView.reset();

    if (editView == nullptr)
    {
        editView = std::make_unique<OrnMainLargeComponent> (ornProcessor);
        // Posted: the request comes from a button of the view that the switch deletes.
        editView->onPlayViewRequested = [this] { requestDesktopView (false); };
        addAndMakeVisible (*editView);
    }

    applyAspectRatio (*editView);
}

void ORNAudioProcessorEditor::setEditViewFlag (bool showEditView)
{
    // The flag goes first, since setLayout reads it to choose between the desktop views. The
    // window keeps its size.
    ornProcessor.setEditViewSelected (showEditView);
    setLayout (0, false);
}

void ORNAudioProcessorEditor::requestDesktopView (bool showEditView)
{
    // The editor may be closed before the message arrives; the safe pointer is then null and the
    // request is dropped.
    juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<ORNAudioProcessorEditor> (this), showEditView]
    {
        if (editor != nullptr)
            editor->setEditViewFlag (showEditView);
    });
}

void ORNAudioProcessorEditor::applyAspectRatio (juce::Component& layout)
{
    // A view without height gives 0, which switches the aspect lock off.
    const double ratio = layout.getHeight() > 0 ? (double) layout.getWidth() / layout.getHeight() : 0.0;

    if (auto* sizeLimits = getConstrainer())
    {
        sizeLimits->setFixedAspectRatio (ratio);

        // A window of its own is never a thumbnail of its layout, whatever size its window was
        // given for a moment; a host's window keeps the whole range its player may drag.
        if (ownWindow)
            sizeLimits->setMinimumSize (smallestWidth (layout), smallestHeight (layout));
    }
}

bool ORNAudioProcessorEditor::isThumbnail (int width, int height) const
{
    const auto* layout = getActiveLayoutComponent();
    // Either side below half the design is enough: for a 1000 x 600 design, 499 x 300 is a
    // thumbnail and 500 x 300 is not. In a host's window the answer is always false.
    return ownWindow && layout != nullptr && (width < smallestWidth (*layout) || height < smallestHeight (*layout));
}

int ORNAudioProcessorEditor::smallestWidth (const juce::Component& layout)
{
    // Truncates, so 569 gives 284. The constrainer's minimum and isThumbnail share this value and
    // so agree to the pixel.
    return (int) (layout.getWidth() * smallestScale);
}

int ORNAudioProcessorEditor::smallestHeight (const juce::Component& layout)
{
    return (int) (layout.getHeight() * smallestScale);
}

juce::Component* ORNAudioProcessorEditor::getActiveLayoutComponent() const
{
    if (playView != nullptr)
        return playView.get();

    if (editView != nullptr)
        return editView.get();

    if (landscape != nullptr)
        return landscape.get();

    return portrait.get();
}

OrnEditorLayout::Screen ORNAudioProcessorEditor::getScreen() const
{
    if (playView != nullptr)
        return Screen::playView;

    if (editView != nullptr)
        return Screen::editView;

    if (landscape != nullptr)
        return Screen::landscape;

    if (portrait != nullptr)
        return Screen::portrait;

    return Screen::none;
}

int ORNAudioProcessorEditor::getLayoutType() const
{
    return layoutOf (getScreen());
}

void ORNAudioProcessorEditor::computeDefaultSize (int& width, int& height) const
{
    auto* layout = getActiveLayoutComponent();
    const int designWidth = layout != nullptr ? layout->getWidth() : 1024;
    const int designHeight = layout != nullptr ? layout->getHeight() : 768;
    // The touch screens may grow to one and a half times their design; the desktop views are
    // drawn for their design size.
    const double largest = layout == nullptr || layout == playView.get() || layout == editView.get() ? 1.0 : 1.5;
    const int largestWidth = (int) (designWidth * largest), largestHeight = (int) (designHeight * largest);
    const double ratio = designHeight > 0 ? (double) designWidth / designHeight : 1.0;

    const auto room = OrnEditorRoom::forEditor (this);
    const int availableWidth = room.getWidth(), availableHeight = room.getHeight();

    // The side that runs out first decides. A 568 x 320 design in an 800 x 480 room has ratio
    // 1.775 against 1.667, so the width is filled and the height becomes 450, truncated from 450.7
    // to stay inside the room.
    if (ratio > (double) availableWidth / juce::jmax (1, availableHeight))
    {
        width = availableWidth;
        height = (int) ((double) availableWidth * designHeight / designWidth);
    }
    else
    {
        height = availableHeight;
        width = (int) (availableHeight * ratio);
    }

    // Both sides are replaced together to keep the ratio: a 1280 x 800 room would give that touch
    // design 1280 x 721, which is cut to 852 x 480.
    if (largestWidth < width || largestHeight < height)
    {
        width = largestWidth;
        height = largestHeight;
    }

    // A room that is tiny for a moment (a window manager's first answer) leaves no thumbnail.
    if (isThumbnail (width, height))
    {
        // The dereference holds because isThumbnail is false without a layout. This minimum may be
        // larger than the room.
        width = smallestWidth (*layout);
        height = smallestHeight (*layout);
    }
}

bool ORNAudioProcessorEditor::fitToRoom()
{
    if (OrnEditorRoom::fits (this, getWidth(), getHeight()))
        return false;

    int width = 0, height = 0;
    computeDefaultSize (width, height);

    // Reached when even the default does not fit, as with the half-size minimum in a tiny room;
    // reporting no change tells the caller that nothing moved.
    if (width == getWidth() && height == getHeight())
        return false;

    setSize (width, height);
    return true;
}

void ORNAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff404040));
}

void ORNAudioProcessorEditor::resized()
{
    // The width alone sets the scale, so a truncated height can cut a fraction of a pixel off the
    // view: 800 / 568 scales 320 to 450.7 in a window 450 high.
    if (auto* layout = getActiveLayoutComponent(); layout != nullptr && layout->getWidth() > 0)
        layout->setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) layout->getWidth()));

    ornProcessor.setEditorState (getWidth(), getHeight(), getLayoutType());
}
