#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "QuietAudioDevice.h"
#include "TemporaryRoot.h"
#include "bxjuce/widgets/BxLed.h"
#include "editview/OrnMainLargeComponent.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

TEST (StandaloneLoad, TheHeaderShowsWhatTheAudioCallbackCosts)
{
    TemporaryRoot root;

    // The standalone program playing through a device that runs its callback block after block.
    juce::StandalonePluginHolder holder (new juce::PropertySet(), true);
    holder.deviceManager.addAudioDeviceType (std::make_unique<testaudio::PlayingDeviceType>());
    holder.deviceManager.setCurrentAudioDeviceType ("Playing", true);
    ASSERT_NE (holder.deviceManager.getCurrentAudioDevice(), nullptr);
    auto* processor = dynamic_cast<ORNAudioProcessor*> (holder.processor.get());
    ASSERT_NE (processor, nullptr);
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    OrnMainLargeComponent view (*processor);
    auto* meter = dynamic_cast<bxjuce::BxLed*> (view.findRole (OrnMainLargeComponent::Role::cpuMeter));
    auto* label = dynamic_cast<juce::Label*> (view.findRole (OrnMainLargeComponent::Role::cpuLabel));
    ASSERT_NE (meter, nullptr);
    ASSERT_NE (label, nullptr);

    // The meter follows every tick, the label once a second, each from the device manager's
    // figure for its whole callback.
    EXPECT_TRUE (messageloop::runUntil ([&] { return meter->getValue() > 0.0f; }, 3000)) << meter->getValue();
    EXPECT_GT (processor->getAudioLoad(), 0.0);

    // Past the label's first refresh (which replaces its "100%" of construction).
    messageloop::runUntil ([] { return false; }, 1200);
    EXPECT_TRUE (messageloop::runUntil ([&] { return label->getText() != "0%"; }, 3000)) << label->getText().toStdString();
    EXPECT_TRUE (label->getText().endsWith ("%"));

    holder.stopPlaying();
}
