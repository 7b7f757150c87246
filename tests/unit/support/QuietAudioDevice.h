/*
 * Gives tests audio devices that need no hardware, in two pairs of device and device type. The
 * quiet device keeps what open() was asked for and tells its callback of start and stop, but never
 * asks it for a block. The playing device inherits that open state and adds a thread that feeds
 * the callback silence until stop(). Each type lists one name at index 0 and makes a new device
 * whatever names it is given.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace testaudio
{
/** A silent stereo device that opens at once and offers a few buffer sizes, so that the
    device selector shows its buffer-size row without any sound hardware. */
class QuietDevice : public juce::AudioIODevice
{
public:
    QuietDevice() : juce::AudioIODevice ("Quiet Device", "Quiet") {}

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return { "Left", "Right" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 64, 128, 256, 512 }; }
    int getDefaultBufferSize() override { return 256; }

    // The empty string returned means success to JUCE. A rate or size of zero or less falls back
    // to 44100 or 256; other values are taken as they come, without a check against the offered
    // lists.
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
    {
        inputs = ins;
        outputs = outs;
        sampleRate = rate > 0.0 ? rate : 44100.0;
        bufferSize = size > 0 ? size : 256;
        opened = true;
        return {};
    }

    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    // The callback is prepared before it is stored, so isPlaying() turns true only afterwards.
    void start (juce::AudioIODeviceCallback* cb) override { if (cb != nullptr) cb->audioDeviceAboutToStart (this); callback = cb; }
    // Clearing the callback makes a second stop() do nothing.
    void stop() override { if (callback != nullptr) callback->audioDeviceStopped(); callback = nullptr; }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger inputs, outputs;
    double sampleRate = 44100.0;
    int bufferSize = 256;
    bool opened = false;
    // Not owned; being non-null is what counts as playing.
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** A silent device that plays as a sound card does: from a thread of its own it asks its
    callback for one block after another, so that the device manager measures the callback's
    share of each block's time. */
class PlayingDevice : public QuietDevice, private juce::Thread
{
public:
    PlayingDevice() : juce::Thread ("Playing Device") {}
    // Stops here, while the lock and the callback pointer that run() uses still exist.
    ~PlayingDevice() override { stop(); }

    // Blocks of a few samples at a high rate: the callback's own work is a large share of each.
    juce::Array<double> getAvailableSampleRates() override { return { 192000.0 }; }
    // 16 samples at 192000 Hz last about 83 microseconds, so a callback that takes 42 counts as
    // roughly half the load.
    juce::Array<int> getAvailableBufferSizes() override { return { 16 }; }
    int getDefaultBufferSize() override { return 16; }

    void start (juce::AudioIODeviceCallback* cb) override
    {
        // A restart first ends the old thread and tells the old callback; a null callback leaves
        // the device stopped.
        stop();

        if (cb == nullptr)
            return;

        // Prepared before it is published and before the thread starts, so no block can reach an
        // unprepared callback.
        cb->audioDeviceAboutToStart (this);
        {
            const juce::ScopedLock sl (lock);
            playingCallback = cb;
        }
        startThread();
    }

    void stop() override
    {
        // Asks the thread to exit and gives it up to two seconds. The swap then takes the callback
        // out under the lock, so it hears of the stop once however often stop() is called, and
        // hears it outside the lock.
        stopThread (2000);
        juce::AudioIODeviceCallback* stopped = nullptr;
        {
            const juce::ScopedLock sl (lock);
            std::swap (stopped, playingCallback);
        }
        if (stopped != nullptr)
            stopped->audioDeviceStopped();
    }

    bool isPlaying() override { return isThreadRunning(); }

private:
    void run() override
    {
        // Read once per run, so the buffers keep this size until the next start().
        const int size = getCurrentBufferSizeSamples();
        juce::AudioBuffer<float> ins (2, size), outs (2, size);

        while (! threadShouldExit())
        {
            ins.clear();
            {
                // Held through the whole callback, so the swap in stop() cannot take the callback
                // away in the middle of a block.
                const juce::ScopedLock sl (lock);
                if (playingCallback != nullptr)
                    playingCallback->audioDeviceIOCallbackWithContext (ins.getArrayOfReadPointers(), 2,
                                                                       outs.getArrayOfWritePointers(), 2, size, {});
            }
            // Sets the pace and returns early when the thread is asked to exit. A millisecond is
            // longer than a 16-sample block, so blocks come slower than real time.
            wait (1);
        }
    }

    juce::CriticalSection lock;
    juce::AudioIODeviceCallback* playingCallback = nullptr;
};

// The quiet device as the only one of its kind. One name serves input and output alike, so the
// direction flags are ignored.
class QuietDeviceType : public juce::AudioIODeviceType
{
public:
    QuietDeviceType() : juce::AudioIODeviceType ("Quiet") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Quiet Device" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    // The caller owns the new device.
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new QuietDevice(); }
};

/** The playing device as the only one of its kind. */
class PlayingDeviceType : public juce::AudioIODeviceType
{
public:
    PlayingDeviceType() : juce::AudioIODeviceType ("Playing") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Playing Device" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new PlayingDevice(); }
};
} // namespace testaudio
