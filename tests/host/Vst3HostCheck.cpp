// Loads the built VST3 bundle through the framework's own VST3 hosting, the way a DAW does, and
// exercises it from the outside: description, parameters, buses, audio+MIDI processing at several
// rates and block sizes, state save/restore, hostile state data, and (with a display) the editor.
// It links no product code, so it sees exactly what a host sees.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>

namespace
{
int failures = 0;

void fail (const juce::String& what)
{
    ++failures;
    std::fprintf (stderr, "FAIL: %s\n", what.toRawUTF8());
}

void check (bool ok, const juce::String& what)
{
    if (! ok)
        fail (what);
}

struct Options
{
    juce::String bundle;
    juce::String expectedName = "ORK8810";
    int expectedParameterCount = -1;
    bool editor = false;
};

bool parseCount (const juce::String& text, int& out)
{
    auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789"))
        return false;
    out = t.getIntValue();
    return true;
}

bool parseArgs (const juce::StringArray& args, Options& o)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        auto next = [&] { return i + 1 < args.size() ? args[++i] : juce::String(); };

        if (a == "--name")
            o.expectedName = next();
        else if (a == "--parameters")
        {
            // Either a number or a file whose first line holds the number.
            auto v = next();
            juce::File f (juce::File::isAbsolutePath (v) ? juce::File (v) : juce::File::getCurrentWorkingDirectory().getChildFile (v));
            auto text = f.existsAsFile() ? juce::StringArray::fromLines (f.loadFileAsString())[0] : v;
            if (! parseCount (text, o.expectedParameterCount))
            {
                std::fprintf (stderr, "--parameters needs a count or a file holding one, got \"%s\"\n", v.toRawUTF8());
                return false;
            }
        }
        else if (a == "--editor")
            o.editor = true;
        else if (o.bundle.isEmpty() && ! a.startsWith ("--"))
            o.bundle = a;
        else
        {
            std::fprintf (stderr, "unknown argument \"%s\"\n", a.toRawUTF8());
            return false;
        }
    }
    return o.bundle.isNotEmpty();
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::VST3PluginFormat& format, const juce::PluginDescription& desc,
                                                 double rate, int block)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (desc, rate, block, error);
    if (instance == nullptr)
        fail ("could not instantiate: " + error);
    return instance;
}

// The parameters a user can see and automate. The VST3 wrapper adds hidden, non-automatable
// parameters that carry MIDI controllers (VST3 has no controller events); they are counted apart.
juce::Array<juce::AudioProcessorParameter*> automatable (juce::AudioPluginInstance& p)
{
    juce::Array<juce::AudioProcessorParameter*> list;
    for (auto* param : p.getParameters())
        if (param->isAutomatable())
            list.add (param);
    return list;
}

void listParameters (juce::AudioPluginInstance& p, const Options& o)
{
    const auto params = automatable (p);
    std::printf ("parameters: %d automatable, %d in all\n", params.size(), p.getParameters().size());

    for (auto* param : params)
    {
        const auto name = param->getName (256);
        const auto def = param->getDefaultValue();
        std::printf ("  %4d  %-32s default %.6f  steps %-10d \"%s\"\n", param->getParameterIndex(), name.toRawUTF8(),
                     (double) def, param->getNumSteps(), param->getCurrentValueAsText().toRawUTF8());
        check (name.isNotEmpty(), "parameter " + juce::String (param->getParameterIndex()) + " has no name");
        check (def >= 0.0f && def <= 1.0f, "parameter " + name + " default outside [0, 1]");
        check (param->getValue() >= 0.0f && param->getValue() <= 1.0f, "parameter " + name + " value outside [0, 1]");
    }

    if (o.expectedParameterCount >= 0)
        check (params.size() == o.expectedParameterCount,
               "expected " + juce::String (o.expectedParameterCount) + " automatable parameters, host sees "
                   + juce::String (params.size()));
}

void checkBusesAndPrograms (juce::AudioPluginInstance& p)
{
    // Some hosts give an instrument whose main output is inactive no channels at all.
    auto* out = p.getBus (false, 0);
    check (out != nullptr && out->isEnabledByDefault() && out->getNumberOfChannels() == 2,
           "main output bus is not an active stereo bus by default");
    std::printf ("buses: %d in, %d out; output channels %d\n", p.getBusCount (true), p.getBusCount (false),
                 p.getTotalNumOutputChannels());

    std::printf ("programs: %d, current %d\n", p.getNumPrograms(), p.getCurrentProgram());
    for (int i = 0; i < p.getNumPrograms(); ++i)
        check (p.getProgramName (i).isNotEmpty(), "program " + juce::String (i) + " has no name");
}

// A short wind phrase: note on, breath (CC2) up and down, a bend, then note off. The block
// sizes vary as hosts do, including a single sample and a block that is not a power of two.
struct RenderResult
{
    bool finite = true;
    float peak = 0.0f;
    int samples = 0;
};

RenderResult render (juce::AudioPluginInstance& p, double rate, int maxBlock, bool sweepParameters)
{
    RenderResult r;
    const int channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, maxBlock);
    const int blockSizes[] = { maxBlock, 1, 37, maxBlock / 2, maxBlock, 13, maxBlock };
    const int totalSamples = (int) (rate * 1.5);
    const auto params = automatable (p);
    int block = 0;

    while (r.samples < totalSamples)
    {
        const int n = juce::jmin (blockSizes[block % (int) std::size (blockSizes)], maxBlock, totalSamples - r.samples);
        const double t0 = r.samples / rate;
        juce::MidiBuffer midi;

        if (r.samples == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::jmin (37, n - 1));

        // Breath rises over the first half second and falls over the next, one step a block.
        const double phase = juce::jlimit (0.0, 1.0, t0 / 0.5);
        const double breath = t0 < 0.5 ? phase : juce::jmax (0.0, 1.0 - (t0 - 0.5) / 0.5);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, juce::roundToInt (breath * 127.0)), 0);

        if (t0 >= 0.6 && t0 < 0.6 + n / rate)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + 4096), n / 2);
        if (t0 >= 1.2 && t0 < 1.2 + n / rate)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

        if (sweepParameters && ! params.isEmpty())
        {
            auto* param = params[block % params.size()];
            param->setValueNotifyingHost ((float) ((block / params.size()) % 5) / 4.0f);
        }

        buffer.setSize (channels, n, false, false, true);
        buffer.clear();
        p.processBlock (buffer, midi);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const float* d = buffer.getReadPointer (c);
            for (int i = 0; i < n; ++i)
            {
                if (! std::isfinite (d[i]))
                    r.finite = false;
                r.peak = juce::jmax (r.peak, std::abs (d[i]));
            }
        }
        r.samples += n;
        ++block;
    }
    return r;
}

void processAtRates (juce::VST3PluginFormat& format, const juce::PluginDescription& desc)
{
    struct Case { double rate; int block; };
    const Case cases[] = { { 44100.0, 512 }, { 48000.0, 128 }, { 96000.0, 1024 } };

    for (auto c : cases)
    {
        auto p = load (format, desc, c.rate, c.block);
        if (p == nullptr)
            return;
        p->prepareToPlay (c.rate, c.block);
        auto r = render (*p, c.rate, c.block, false);
        auto swept = render (*p, c.rate, c.block, true);
        p->releaseResources();

        std::printf ("render %.0f Hz, blocks up to %d: %d samples, peak %.6f, with parameter sweep peak %.6f\n", c.rate,
                     c.block, r.samples + swept.samples, (double) r.peak, (double) swept.peak);
        check (r.finite && swept.finite, "non-finite output at " + juce::String (c.rate) + " Hz");
    }
}

void checkState (juce::VST3PluginFormat& format, const juce::PluginDescription& desc)
{
    auto p = load (format, desc, 48000.0, 256);
    if (p == nullptr)
        return;
    p->prepareToPlay (48000.0, 256);

    juce::MemoryBlock first, second, program;
    p->getStateInformation (first);
    p->setStateInformation (first.getData(), (int) first.getSize());
    p->getStateInformation (second);
    std::printf ("state: %zu bytes\n", first.getSize());
    check (first == second, "state changed on a save/restore round trip");

    p->getCurrentProgramStateInformation (program);
    p->setCurrentProgramStateInformation (program.getData(), (int) program.getSize());

    // The state is restored into a fresh instance, as a host does on reopening a project.
    if (auto fresh = load (format, desc, 48000.0, 256))
    {
        fresh->setStateInformation (first.getData(), (int) first.getSize());
        juce::MemoryBlock restored;
        fresh->getStateInformation (restored);
        check (restored == first, "state differs after loading it into a new instance");
    }

    // Damaged project data must be refused or ignored, never crash, and leave a working instance.
    juce::Random rng (8810);
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) rng.nextInt (256);

    const std::pair<const void*, int> bad[] = {
        { first.getData(), (int) first.getSize() / 2 },
        { noise.getData(), (int) noise.getSize() },
        { noise.getData(), 1 },
        { "", 0 },
    };
    for (auto [data, size] : bad)
        p->setStateInformation (data, size);

    auto r = render (*p, 48000.0, 256, false);
    check (r.finite, "non-finite output after damaged state data");
    p->setStateInformation (first.getData(), (int) first.getSize());
    p->releaseResources();
}

void checkEditor (juce::VST3PluginFormat& format, const juce::PluginDescription& desc)
{
    auto p = load (format, desc, 48000.0, 256);
    if (p == nullptr || ! p->hasEditor())
        return;

    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
    check (editor != nullptr, "hasEditor() but no editor was created");
    if (editor == nullptr)
        return;

    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    std::printf ("editor: %d x %d\n", editor->getWidth(), editor->getHeight());
    check (editor->getWidth() > 0 && editor->getHeight() > 0, "editor has no size");
    editor.reset();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    Options o;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (! parseArgs (args, o))
    {
        std::fprintf (stderr, "usage: %s <bundle.vst3> [--name NAME] [--parameters COUNT|FILE] [--editor]\n", argv[0]);
        return 2;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, o.bundle);

    if (types.isEmpty())
    {
        fail ("no plug-in found in " + o.bundle);
        return 1;
    }

    const auto& desc = *types[0];
    std::printf ("found: \"%s\" by \"%s\", %s, version %s, instrument %d\n", desc.name.toRawUTF8(),
                 desc.manufacturerName.toRawUTF8(), desc.category.toRawUTF8(), desc.version.toRawUTF8(),
                 desc.isInstrument ? 1 : 0);
    check (types.size() == 1, "the bundle holds " + juce::String (types.size()) + " plug-ins");
    check (desc.name == o.expectedName, "plug-in is called \"" + desc.name + "\"");
    check (desc.isInstrument, "plug-in is not an instrument");

    if (auto p = load (format, desc, 48000.0, 512))
    {
        check (p->getName() == o.expectedName, "instance is called \"" + p->getName() + "\"");
        check (p->acceptsMidi(), "instance takes no MIDI");
        listParameters (*p, o);
        checkBusesAndPrograms (*p);
    }

    processAtRates (format, desc);
    checkState (format, desc);

    if (o.editor && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        std::printf ("editor: not opened, no X display\n");
    else if (o.editor)
        checkEditor (format, desc);

    if (failures > 0)
    {
        std::printf ("%d check(s) failed\n", failures);
        return 1;
    }
    std::printf ("all host checks passed\n");
    return 0;
}
