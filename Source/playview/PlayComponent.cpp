/*
 * Builds the rack of knobs over a background picture, then adds the panel and the runtime once
 * attachProcessor supplies a processor. The runtime links the knobs to parameters, while clicks on
 * the panel come back here as callbacks that open a page in one of two overlay slots. Both pages
 * are built from the processor, so the open methods do nothing before it is set.
 */
#include "playview/PlayComponent.h"

#include "OrnEmbeddedResources.h"
#include "lists/OrnProgramListLarge.h"
#include "playview/PlayComponentRuntime.h"
#include "settings/ORNSettingsComponent.h"

namespace
{
using ork::playview::RackLayout;

juce::Image embeddedImage (const char* name)
{
    int bytes = 0;
    const char* data = getEmbeddedResource (name, bytes);
    // An unknown name gives a null image, which makes the knobs fall back to the framework's
    // drawing.
    return data != nullptr ? juce::ImageCache::getFromMemory (data, bytes) : juce::Image();
}

// One frame per percent of travel: a proportion of 0.25 selects frame 25.
constexpr int knobStripFrames = 101;
} // namespace

PlayComponent::PlayComponent()
{
    // Every knob shares the one strip through the image cache.
    const auto strip = embeddedImage ("BlueKnob_png");

    for (int i = 0; i < RackLayout::numKnobs; ++i)
    {
        const auto& layout = RackLayout::knobs[i];
        auto& knob = knobs[(size_t) i];

        knob.look.setStrip (strip, knobStripFrames, true);
        knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        knob.slider.setLookAndFeel (&knob.look);
        knob.slider.setBounds (layout.bounds.x, layout.bounds.y, layout.bounds.w, layout.bounds.h);
        addAndMakeVisible (knob.slider);
    }

    background = embeddedImage ("Rack_png");
    setSize (RackLayout::designWidth, RackLayout::designHeight);
}

PlayComponent::~PlayComponent()
{
    // The runtime's handlers point into the knobs and the panel.
    runtime.reset();
    panel.reset();
}

void PlayComponent::attachProcessor (ORNAudioProcessor& p, std::unique_ptr<PlayPanel> newPanel)
{
    processor = &p;
    // The old runtime holds a plain pointer to the old panel, so it goes before that panel is
    // replaced.
    runtime.reset();

    if (panel != nullptr)
        removeChildComponent (panel.get());

    panel = std::move (newPanel);

    if (panel != nullptr)
    {
        panel->setBounds (0, 0, RackLayout::designWidth, RackLayout::panelHeight);
        addAndMakeVisible (*panel);
        panel->setDisplayClickAction ([this] { openProgramList(); });
        panel->setSettingsClickAction ([this] { openSettings(); });
    }

    // Comes last because the runtime's constructor reads the panel through getPanel().
    runtime = std::make_unique<Runtime> (*this, p);
}

void PlayComponent::openProgramList()
{
    if (processor == nullptr)
        return;

    // The slot passes in its close request, which becomes the list's onClose.
    programList.open (*this, [this] (std::function<void()> requestClose)
    {
        auto list = std::make_unique<OrnProgramListLarge> (*processor, false);
        list->onClose = std::move (requestClose);
        return list;
    });
}

void PlayComponent::openSettings()
{
    if (processor == nullptr)
        return;

    settings.open (*this, [this] (std::function<void()> requestClose)
    {
        auto page = std::make_unique<ORNSettingsComponent> (*processor);
        page->onClose = std::move (requestClose);
        return page;
    });
}

void PlayComponent::paint (juce::Graphics& g)
{
    // Black shows wherever the picture, fitted with its proportions kept, leaves the area
    // uncovered.
    g.fillAll (juce::Colours::black);
    g.drawImage (background, juce::Rectangle<float> (0.0f, 0.0f, (float) RackLayout::designWidth, (float) RackLayout::designHeight),
                 juce::RectanglePlacement::centred);
}

void PlayComponent::resized()
{
    // The pages cover the panel as well as the rack, so they take the full bounds.
    settings.fill (getLocalBounds());
    programList.fill (getLocalBounds());
}
