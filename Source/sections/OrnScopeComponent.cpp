/*
 * Draws a source's latest samples as a trace cut to a whole number of periods and started at a
 * rising zero crossing, so that a steady tone stands still. A timer compares the inputs with those
 * last seen and asks for a repaint when they differ; paint then reads the samples, finds the
 * period and strokes the path. The period and frequency that paint stores feed its next search and
 * the timer's label. Sources count their readers, so the pointer must change through setSource.
 */
#include "OrnScopeComponent.h"

#include <cmath>
#include <vector>

namespace
{
const juce::Colour traceGlow (0xff008b8b), traceLine (0xff00ffff), labelColour (0xff00d8d8);
}

OrnScopeComponent::OrnScopeComponent()
    : samples ((size_t) arrayCapacity, true),
      detectionSamples ((size_t) arrayCapacity, true)
{
    gainSlider.setRange (0.5, 4.0, 0.1);
    gainSlider.setSliderStyle (juce::Slider::LinearVertical);
    gainSlider.setTextBoxStyle (juce::Slider::TextBoxAbove, true, 80, 20);
    gainSlider.setColour (juce::Slider::textBoxTextColourId, labelColour);
    gainSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    gainSlider.addListener (this);
    gainSlider.setValue (1.0, juce::dontSendNotification);
    addChildComponent (gainSlider);

    zoomButton.addListener (this);
    addChildComponent (zoomButton);

    frequencyLabel.setText (TRANS ("440 Hz"), juce::dontSendNotification);
    frequencyLabel.setFont (juce::FontOptions (12.0f, juce::Font::plain));
    frequencyLabel.setJustificationType (juce::Justification::centred);
    frequencyLabel.setEditable (false, false, false);
    frequencyLabel.setColour (juce::Label::textColourId, labelColour);
    frequencyLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    frequencyLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    frequencyLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frequencyLabel);

    setSize (600, 400);
    startTimer (33);
}

OrnScopeComponent::~OrnScopeComponent()
{
    // Gives back the reader count held on the current source, which would otherwise go on counting
    // this scope.
    setSource (nullptr);
    gainSlider.removeListener (this);
    zoomButton.removeListener (this);
}

void OrnScopeComponent::setSource (const Source* newSource) noexcept
{
    if (newSource == source)
        return;

    if (newSource != nullptr)
        newSource->addReader();
    if (source != nullptr)
        source->removeReader();

    source = newSource;
}

void OrnScopeComponent::setDisplayValue (float gain)
{
    gainSlider.setValue (gain, juce::dontSendNotification);
    // Read back from the slider, which clamps to 0.5 to 4.0 and snaps to tenths: 9 becomes 4.0 and
    // 1.26 becomes 1.3.
    displayGain = (float) gainSlider.getValue();
}

void OrnScopeComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &gainSlider)
        return;

    displayGain = (float) gainSlider.getValue();
    repaint();
}

void OrnScopeComponent::buttonClicked (juce::Button* button)
{
    if (button != &zoomButton)
        return;

    if (! zoomed)
    {
        // Saved only on the way in, so the second click restores the bounds from before the zoom.
        boundsBeforeZoom = getBounds();
        if (auto* parent = getParentComponent())
            setBounds (parent->getLocalBounds());
        else
            setBounds (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea);
    }
    else
    {
        setBounds (boundsBeforeZoom);
    }

    zoomed = ! zoomed;
}

juce::String OrnScopeComponent::frequencyText (float hz)
{
    char text[32];

    // 440 gives "440.0Hz" and 1500 gives " 1.5kHz", the number padded to four characters.
    if (hz < 1000.0f)
        std::snprintf (text, sizeof (text), "%4.1fHz", (double) hz);
    else
        std::snprintf (text, sizeof (text), "%4.1fkHz", (double) hz * 0.001);

    return text;
}

// Averages the absolute difference between samples lag apart, which comes near zero when lag is a
// whole number of periods. Dividing by the pair count keeps long and short lags comparable.
float OrnScopeComponent::averageMagnitudeDifference (const float* x, int n, int lag) noexcept
{
    const int m = n - lag;

    if (m < 8)
        return 1.0e30f;

    // Four partial sums, so that the loop is not one long chain of dependent additions.
    double sum[4] {};
    int i = 0;

    for (; i + 4 <= m; i += 4)
        for (int j = 0; j < 4; ++j)
            sum[j] += std::abs ((double) x[i + j] - (double) x[i + j + lag]);

    for (; i < m; ++i)
        sum[0] += std::abs ((double) x[i] - (double) x[i + lag]);

    return (float) ((sum[0] + sum[1] + sum[2] + sum[3]) / m);
}

// Looks for the lag at which the signal best matches itself, then for a rising zero crossing to
// start the window at. Silence or a doubtful match falls back on previous, so the trace keeps its
// length; with no previous either, the default result is returned.
OrnScopeComponent::PeriodSearch OrnScopeComponent::findPeriod (const float* x, int n, int previous,
                                                               float periods, double rate) noexcept
{
    PeriodSearch result;
    const int count = juce::jmax (1, (int) periods);
    int lag = juce::jmax (previous, 0);
    double energy = 0.0;

    if (x != nullptr && n >= 16 && rate > 0.0)
    {
        for (int i = 0; i < n; ++i)
            energy += (double) x[i] * (double) x[i];
        energy /= n;
    }

    if (x != nullptr && n >= 16 && rate > 0.0 && energy >= 1.0e-10)
    {
        // At a rate of 44100 this searches lags 11 to 1103, about 4 kHz down to 40 Hz, if n / 2
        // allows. That cap leaves at least half the samples to compare.
        const int minLag = juce::jmax ((int) std::floor (rate * 0.00025), 2);
        const int top = (int) std::ceil (rate * 0.025);
        const int maxLag = top >= minLag + 1 ? juce::jmin (top, n / 2) : minLag + 1;

        if (maxLag >= minLag)
        {
            float maxD = 0.0f, best = 1.0e30f;
            int bestLag = 0;
            std::vector<float> d ((size_t) (maxLag + 1));

            for (int k = minLag; k <= maxLag; ++k)
            {
                d[(size_t) k] = averageMagnitudeDifference (x, n, k);
                maxD = juce::jmax (maxD, d[(size_t) k]);

                if (d[(size_t) k] < best)
                {
                    best = d[(size_t) k];
                    bestLag = k;
                }
            }

            // A constant signal differs by zero at every lag and has no period, so lag keeps its
            // earlier value.
            if (bestLag > 0 && maxD > 0.0f)
            {
                // The first clear dip is the fundamental, even when a multiple of it dips a
                // little deeper.
                const float threshold = 0.15f * maxD;

                // The end lags are left out because each candidate is compared with both
                // neighbours. With maxD 0.4 a dip must reach 0.06 or less.
                for (int k = minLag + 1; k <= maxLag - 1; ++k)
                {
                    const auto dk = d[(size_t) k];

                    if (dk <= threshold && dk <= d[(size_t) k - 1] && dk <= d[(size_t) k + 1])
                    {
                        bestLag = k;
                        best = dk;
                        break;
                    }
                }

                // A weak match far from the last period is more likely a glitch than a new note.
                const bool jump = previous > 0 && std::abs (bestLag - previous) * 100 > previous * 15;
                // From a previous lag of 100, 115 is accepted and 116 counts as a jump, taken only
                // if its mean difference is 0.05 or less.
                lag = jump && best > 0.05f ? previous : bestLag;
            }
        }
    }

    if (lag <= 0)
        return result;

    const int length = lag * count;

    if (length > n)
        return result;

    const int tail = n - length;
    // With n 1000, lag 100 and three periods, length is 300 and tail 700, so crossings are sought
    // from 600 to 700, one period back from the latest possible start. lo is at least 1 because
    // x[t - 1] is read. With no crossing the window starts at tail.
    const int lo = juce::jmin (juce::jmax (tail - lag, 1), n - 1);
    const int hi = juce::jmax (lo, juce::jmin (tail + 1, n));
    int start = juce::jmax (tail, 0);

    for (int t = lo; t < hi; ++t)
    {
        if (x[t - 1] <= 0.0f && x[t] > 0.0f)
        {
            start = t;
            break;
        }
    }

    if (start + length > n)
        return result;

    return { start, lag, length, true };
}

void OrnScopeComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    if (source == nullptr || getWidth() < 2 || getHeight() < 2)
        return;

    const int n = source->readLatest (samples.get(), juce::jmin (arrayCapacity, samplesPerPaint));

    if (n < 16)
        return;

    const float* detection = samples.get();
    int detectionCount = n;
    bool fromDetectionSource = false;

    // The period may be measured on a linked source while the trace still draws this one's
    // samples. A window found there is applied to the other buffer, so it is checked against n
    // before use.
    if (auto* link = source->getLink(); link != nullptr && link != source)
    {
        const int m = link->readLatest (detectionSamples.get(), samplesPerPaint);

        if (m >= 16)
        {
            detection = detectionSamples.get();
            detectionCount = m;
            fromDetectionSource = true;
        }
    }

    const double sourceRate = source->getSampleRate();
    const double rate = sourceRate > 0.0 ? sourceRate : sampleRate;
    const float periods = (float) juce::jmax (juce::roundToInt (periodsShown), 1);

    auto r = findPeriod (detection, detectionCount, lastPeriod, periods, rate);

    if (! r.found && fromDetectionSource)
        r = findPeriod (samples.get(), n, lastPeriod, periods, rate);

    if (r.found)
    {
        // lastPeriod survives a failed search to steady the next one, while frequency drops to
        // zero and sends the label back to the note.
        lastPeriod = r.period;
        frequency = r.period > 0 && rate > 0.0 ? (float) (rate / r.period) : 0.0f;
    }
    else
    {
        frequency = 0.0f;
    }

    int start = 0, length = 0;

    if (r.found && r.length > 1 && r.start + r.length <= n)
    {
        start = r.start;
        length = r.length;
    }
    else
    {
        length = juce::jmin (arrayCapacity - 1, n);

        if (length <= 1)
            return;
    }

    const float* x = samples.get();
    const float width = (float) getWidth(), height = (float) getHeight();
    const float step = (float) length / width;

    auto valueAt = [&] (float p)
    {
        p = juce::jlimit (0.0f, (float) (length - 1), p);
        // Stopping at length - 2 leaves a right-hand neighbour: with length 100, p 99 gives i0 98
        // and fraction 1, the window's last sample.
        const int i0 = juce::jmin ((int) p, length - 2);
        const int i = start + i0;

        if (i < 0)
            return x[0];

        if (i + 1 >= n)
            return x[juce::jmin (n - 1, i)];

        const float fraction = p - (float) i0;
        return x[i] + (x[i + 1] - x[i]) * fraction;
    };

    auto yOf = [&] (float v)
    {
        // One maps to the top edge, zero to half the height and minus one to the bottom; larger
        // values are clipped.
        return (1.0f - juce::jlimit (-1.0f, 1.0f, displayGain * v)) * 0.5f * height;
    };

    juce::Path trace;
    float p = 0.0f;
    trace.startNewSubPath (0.0f, yOf (valueAt (0.0f)));

    for (int k = 0; k < (int) width; ++k)
    {
        p += step;
        trace.lineTo ((float) (k + 1), yOf (valueAt (p)));
    }

    g.setColour (traceGlow);
    g.strokePath (trace, juce::PathStrokeType (3.0f));
    g.setColour (traceLine);
    g.strokePath (trace, juce::PathStrokeType (1.0f));
}

void OrnScopeComponent::resized()
{
    // Inside the trace's top right corner, where a rising trace starts low.
    frequencyLabel.setBounds (getWidth() - 84, 2, 80, 14);
}

void OrnScopeComponent::timerCallback()
{
    float f = frequency;

    // With no measured frequency the label follows the source's note in equal temperament: 69
    // gives 440 Hz, 57 gives 220 Hz.
    if (f <= 0.0f && source != nullptr)
        f = 440.0f * std::pow (2.0f, (source->getNote() - 69.0f) / 12.0f);

    if (f > 0.0f)
        frequencyLabel.setText (frequencyText (f), juce::dontSendNotification);

    // The write positions are among the inputs, so new samples bring a repaint. The gain is not,
    // which is why sliderValueChanged repaints by itself.
    if (const auto now = currentInputs(); ! (now == shown))
    {
        shown = now;
        repaint();
    }
}

OrnScopeComponent::Shown OrnScopeComponent::currentInputs() const noexcept
{
    Shown now;
    now.source = source;
    now.periods = periodsShown;

    if (source != nullptr)
    {
        now.writeIndex = source->getWriteIndex();
        now.filled = source->getNumFilled();
        now.link = source->getLink();

        // The link's position counts too, since paint measures the period on its samples.
        if (now.link != nullptr)
            now.linkWriteIndex = now.link->getWriteIndex();
    }

    return now;
}
