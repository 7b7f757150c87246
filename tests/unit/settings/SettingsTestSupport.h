#pragma once

#include "Gallery.h"
#include "MessageLoop.h"
#include "TemporaryRoot.h"
#include "bxjuce/widgets/BxAlertComponent.h"
#include "settings/OrnSettingsComponentBase.h"

#include <array>
#include <map>
#include <vector>

namespace settingstest
{
/** A processor on a fresh data root, prepared so that processBlock can run. */
struct Rig
{
    Rig()
    {
        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
    }

    /** The queued controller messages as (controller, value) pairs, in queue order. */
    std::vector<std::pair<int, int>> queuedControllers()
    {
        std::vector<std::pair<int, int>> out;
        for (const auto m : processor.takeQueuedMidi())
            if ((m.data[0] & 0xf0) == 0xb0)
                out.push_back ({ m.data[1], m.data[2] });
        return out;
    }

    void processOneBlock (juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> audio (2, 64);
        audio.clear();
        processor.processBlock (audio, midi);
    }

    float setting (int i) { return processor.getEngine().getSystemSetting (i); }

    TemporaryRoot root;
    ORNAudioProcessor processor;
};

/** The newest alert shown on a component, or null. */
inline bxjuce::BxAlertComponent* findAlert (juce::Component& parent)
{
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<bxjuce::BxAlertComponent*> (parent.getChildComponent (i)))
            if (! alert->isClosing())
                return alert;
    return nullptr;
}

/** Answers the alert on parent and lets it go. False when none was shown. */
inline bool answer (juce::Component& parent, int button)
{
    auto* alert = findAlert (parent);
    if (alert == nullptr)
        return false;
    alert->dismiss (button);
    messageloop::deliverPending();
    return true;
}

inline void saveToGallery (juce::Component& c, const juce::String& name)
{
    gallery::save (c, "settings", name);
}

/** Every text a player can see below root (taken as shown): components hidden themselves or by
    an ancestor are left out. */
inline void collectVisibleTexts (juce::Component& root, juce::StringArray& texts)
{
    for (auto* c : root.getChildren())
    {
        if (! c->isVisible())
            continue;

        if (auto* label = dynamic_cast<juce::Label*> (c)) texts.add (label->getText());
        if (auto* button = dynamic_cast<juce::Button*> (c)) texts.add (button->getButtonText());

        collectVisibleTexts (*c, texts);
    }
}
} // namespace settingstest
