#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A whole-number host parameter that tells hosts it is discrete, so that their controls and
    automation lanes move in its steps. Normalisation and stored values are the framework's
    integer parameter's. */
class OrnIntParameter final : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;

    bool isDiscrete() const override { return true; }
};
