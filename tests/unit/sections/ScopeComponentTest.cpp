#include <gtest/gtest.h>

#include "MessageLoop.h"
#include "processor/ProcessorTestRig.h"
#include "TemporaryRoot.h"
#include "sections/OrnScopeComponent.h"

#include <cmath>
#include <random>

namespace
{
constexpr double twoPi = 6.283185307179586;

/** A tap filled as the voice would fill it, with a sine of the given frequency. */
std::unique_ptr<OrnCore::ScopeTap> sineTap (double hz, double rate = 44100.0, int count = 8000, double noise = 0.0)
{
    auto tap = std::make_unique<OrnCore::ScopeTap>();
    tap->reset (rate);
    std::mt19937 random (7);
    std::uniform_real_distribution<double> jitter (-noise, noise);

    for (int i = 0; i < count; ++i)
        tap->write ((float) (0.8 * std::sin (twoPi * hz * i / rate) + jitter (random)));

    return tap;
}

std::vector<float> sine (int period, int n, double noise = 0.0)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<double> jitter (-noise, noise);
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (0.8 * std::sin (twoPi * i / period) + jitter (random));
    return x;
}

void saveToGallery (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (ORK_GALLERY_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::Image snapshotOf (OrnScopeComponent& scope)
{
    return scope.createComponentSnapshot (scope.getLocalBounds(), true, 1.0f);
}
} // namespace

TEST (ScopeComponent, ASteadyToneShowsItsPeriodAndFrequency)
{
    struct Case { double hz; int period; const char* label; };
    const Case cases[] = { { 441.0, 100, "441.0Hz" }, { 210.0, 210, "210.0Hz" }, { 1470.0, 30, " 1.5kHz" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        auto tap = sineTap (c.hz);
        OrnScopeComponent scope;
        scope.setSize (400, 120);
        scope.setSource (tap.get());

        snapshotOf (scope);
        scope.timerCallback();

        EXPECT_EQ (scope.getLastPeriod(), c.period);
        EXPECT_NEAR (scope.getFrequency(), 44100.0 / c.period, 1.0e-3);
        EXPECT_EQ (scope.getFrequencyLabel().getText(), c.label);
    }
}

TEST (ScopeComponent, FrequencyTexts)
{
    const std::pair<float, const char*> cases[] = {
        { 441.0f, "441.0Hz" }, { 1500.0f, " 1.5kHz" }, { 55.0f, "55.0Hz" }, { 999.94f, "999.9Hz" }, { 12345.0f, "12.3kHz" },
    };

    for (const auto& [hz, text] : cases)
        EXPECT_EQ (OrnScopeComponent::frequencyText (hz), text) << hz;
}

TEST (ScopeComponent, WindowStartsAtARisingZeroCrossingAndHoldsWeakJumps)
{
    const auto x = sine (100, 2048);
    const auto r = OrnScopeComponent::findPeriod (x.data(), 2048, 0, 2.0f, 44100.0);
    ASSERT_TRUE (r.found);
    EXPECT_EQ (r.period, 100);
    EXPECT_EQ (r.length, 200);
    EXPECT_LE (x[(size_t) r.start - 1], 0.0f);
    EXPECT_GT (x[(size_t) r.start], 0.0f);
    EXPECT_LE (r.start + r.length, 2048);

    // An octave down: a clean match follows it, a weak one is taken for a glitch.
    EXPECT_EQ (OrnScopeComponent::findPeriod (sine (200, 2048).data(), 2048, 100, 2.0f, 44100.0).period, 200);
    EXPECT_EQ (OrnScopeComponent::findPeriod (sine (200, 2048, 0.4).data(), 2048, 100, 2.0f, 44100.0).period, 100);

    // Too many periods for the copy, and silence without a period to keep, find nothing.
    EXPECT_FALSE (OrnScopeComponent::findPeriod (x.data(), 2048, 0, 30.0f, 44100.0).found);
    const std::vector<float> quiet (2048, 0.0f);
    EXPECT_FALSE (OrnScopeComponent::findPeriod (quiet.data(), 2048, 0, 2.0f, 44100.0).found);
    EXPECT_EQ (OrnScopeComponent::findPeriod (quiet.data(), 2048, 100, 2.0f, 44100.0).period, 100);
    EXPECT_FALSE (OrnScopeComponent::findPeriod (x.data(), 2048, 0, 2.0f, 0.0).found);
}

TEST (ScopeComponent, SilenceShowsTheNotesFrequencyAndTheWholeCopy)
{
    auto tap = std::make_unique<OrnCore::ScopeTap>();
    tap->reset (44100.0);
    for (int i = 0; i < 4000; ++i)
        tap->write (0.0f);

    OrnScopeComponent scope;
    scope.setSize (200, 100);
    scope.setSource (tap.get());
    const auto image = snapshotOf (scope);
    scope.timerCallback();

    EXPECT_EQ (scope.getFrequency(), 0.0f);
    EXPECT_EQ (scope.getFrequencyLabel().getText(), "440.0Hz");
    // A flat trace along the middle, in the line colour over the glow.
    EXPECT_GT (juce::jmax (image.getPixelAt (100, 49).getBlue(), image.getPixelAt (100, 50).getBlue()), 0xc0);
    EXPECT_EQ (image.getPixelAt (100, 10), juce::Colours::black);
}

TEST (ScopeComponent, TheTraceStartsRisingFromTheMiddle)
{
    auto tap = sineTap (441.0);
    OrnScopeComponent scope;
    scope.setSize (400, 100);
    scope.setSource (tap.get());
    scope.setDisplayValue (1.0f);
    const auto image = snapshotOf (scope);

    saveToGallery (image, "scope-441Hz.png");

    // The brightest pixel of a column is where the line runs through it.
    auto rowOfTrace = [&] (int column)
    {
        int row = -1, brightest = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (column, y).getBlue() > brightest)
            {
                brightest = image.getPixelAt (column, y).getBlue();
                row = y;
            }
        return row;
    };

    EXPECT_NEAR (rowOfTrace (1), 50, 3);
    // Two periods across 400 columns: the first crest at a quarter period (column 50), near the top
    // at 0.8 of full scale.
    EXPECT_NEAR (rowOfTrace (50), 10, 3);
    EXPECT_NEAR (rowOfTrace (150), 90, 3);
}

TEST (ScopeComponent, DisplayGainIsLimitedAndSnapped)
{
    OrnScopeComponent scope;
    const std::pair<float, float> cases[] = { { 5.0f, 4.0f }, { 0.73f, 0.7f }, { 0.1f, 0.5f }, { 2.0f, 2.0f } };

    for (const auto& [asked, shown] : cases)
    {
        scope.setDisplayValue (asked);
        EXPECT_NEAR (scope.getDisplayGain(), shown, 1.0e-6) << asked;
    }
}

// A note played through the processor while the scope is open: the scope on the first
// source's tap measures the note.
TEST (ScopeComponent, MeasuresANotePlayedThroughTheProcessor)
{
    TemporaryRoot root;
    ProcessorTestRig rig (44100.0, 512);
    auto* voice = dynamic_cast<OrnCore*> (rig.processor.getEngine().getModule (0));
    ASSERT_NE (voice, nullptr);
    const auto* tap = voice->getScopeSource (0);
    ASSERT_NE (tap, nullptr);

    OrnScopeComponent scope;
    scope.setSize (300, 100);
    scope.setSource (tap);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
    rig.run (midi, 512);

    for (int i = 0; i < 40; ++i)
        rig.run (512);

    snapshotOf (scope);

    const double expected = 440.0 * std::pow (2.0, (tap->getNote() - 69.0) / 12.0);
    EXPECT_NEAR (tap->getNote(), 57.0f, 12.0f);
    EXPECT_NEAR (scope.getFrequency() / expected, 1.0, 0.005) << scope.getFrequency() << " vs " << expected;
}

TEST (ScopeComponent, RepaintsOnlyWhenItsTapHoldsNewSamples)
{
    // Stands in for the window's repaint: every repaint request reaches the component's cache.
    struct RepaintCounter final : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++requests; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++requests; return true; }
        void releaseResources() override {}
        int requests = 0;
    };

    auto tap = sineTap (441.0);
    auto other = sineTap (210.0);
    OrnScopeComponent scope;
    scope.setSize (200, 100);
    scope.setVisible (true);
    scope.setSource (tap.get());
    auto* counter = new RepaintCounter();
    scope.setCachedComponentImage (counter);

    // The first tick draws the trace (and writes the frequency label, which repaints too).
    scope.timerCallback();
    const int first = counter->requests;
    EXPECT_GE (first, 1);

    // An idle voice writes nothing: the picture would not change.
    for (int i = 0; i < 10; ++i)
        scope.timerCallback();
    EXPECT_EQ (counter->requests, first);

    tap->write (0.5f);
    scope.timerCallback();
    EXPECT_EQ (counter->requests, first + 1);

    scope.setSource (other.get());
    scope.timerCallback();
    EXPECT_EQ (counter->requests, first + 2);

    scope.setPeriodsShown (3.0f);
    scope.timerCallback();
    scope.timerCallback();
    EXPECT_EQ (counter->requests, first + 3);
}

// The scope tells its tap while it shows it, so that the voice writes the ring only then.
TEST (ScopeComponent, ShowsItsTapAsAReader)
{
    auto first = sineTap (441.0), second = sineTap (210.0);

    {
        OrnScopeComponent scope, other;
        scope.setSource (first.get());
        other.setSource (first.get());
        EXPECT_TRUE (first->hasReaders());

        scope.setSource (second.get());
        scope.setSource (second.get());
        EXPECT_TRUE (first->hasReaders());
        EXPECT_TRUE (second->hasReaders());

        other.setSource (nullptr);
        EXPECT_FALSE (first->hasReaders());
        EXPECT_TRUE (second->hasReaders());
    }

    EXPECT_FALSE (second->hasReaders());
}
