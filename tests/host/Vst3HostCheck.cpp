// Loads the built VST3 bundle through the framework's own VST3 hosting, the way a DAW does, and
// exercises it from the outside: description, parameters, buses, audio+MIDI processing at several
// rates and block sizes, state save/restore, hostile state data, and (with a display) the editor.
// It links no product code, so it sees exactly what a host sees.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <vector>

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
    juce::File editorSnapshot;
    juce::File viewsFolder;   // with it, only the editor's two desktop views are checked
    bool firstRun = false;    // only the first-run tour in editors made, shown and closed
    int churnCycles = 0;      // with it, only instances made and deleted inside the run loop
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
        else if (a == "--editor-snapshot")
            o.editorSnapshot = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--editor-views")
            o.viewsFolder = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--first-run")
            o.firstRun = true;
        else if (a == "--churn")
        {
            if (! parseCount (next(), o.churnCycles) || o.churnCycles == 0)
            {
                std::fprintf (stderr, "--churn needs a number of cycles\n");
                return false;
            }
        }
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
        // Every value the instrument takes is a whole number or a label: hosts must see steps.
        check (param->getNumSteps() != juce::AudioProcessor::getDefaultNumParameterSteps(),
               "parameter " + name + " looks continuous to the host");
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

//==============================================================================
// What the host shows against what the instrument plays. The plug-in's own state (the
// component part of what a host keeps in a project) starts with the edit buffer as a program
// chunk: "ORKP", version, length, then one signed byte per parameter; byte 217 is the program
// number. Each host parameter must show exactly that value.

constexpr int numProgramParameters = 124;
constexpr int editBufferOffset = 10;
constexpr int programNumberOffset = 217;
const char* const privateDataTag = "JUCEPrivateData";

juce::MemoryBlock componentState (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock hostState, component;
    p.getStateInformation (hostState);

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* part = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (part->getAllSubText());

    return component;
}

// A project's record of the instance whose component part is the given bytes.
juce::MemoryBlock hostStateWith (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (state, out);
    return out;
}

// The plain value a parameter names as the text of a normalised value: a number (milliseconds
// where it ends in " ms"), or nothing for the label of a list.
std::optional<int> plainValueOfText (juce::AudioProcessorParameter& param, float normalised)
{
    auto text = param.getText (normalised, 64).trim();
    const bool milliseconds = text.endsWith (" ms");

    if (milliseconds)
        text = text.dropLastCharacters (3);

    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return std::nullopt;

    return text.getIntValue();
}

// The host's 0..1 spans a parameter's plain values from its lowest to its highest, evenly: a
// numeric parameter names both ends as text; a list starts at 0 and has getNumSteps() labels.
struct PlainRange
{
    int lowest = 0, highest = 1;

    static PlainRange of (juce::AudioProcessorParameter& param)
    {
        const auto low = plainValueOfText (param, 0.0f);
        const auto high = plainValueOfText (param, 1.0f);

        if (low.has_value() && high.has_value())
            return { *low, *high };

        return { 0, param.getNumSteps() - 1 };
    }

    int plainOf (float normalised) const { return juce::roundToInt ((float) lowest + normalised * (float) (highest - lowest)); }
    float normalisedOf (int plain) const { return (float) (plain - lowest) / (float) juce::jmax (1, highest - lowest); }
};

struct InstrumentParameters
{
    juce::Array<juce::AudioProcessorParameter*> values;   // the instrument's, in its order
    std::vector<PlainRange> ranges;
    juce::AudioProcessorParameter* program = nullptr;      // the wrapper's program parameter

    int shown (int i) const { return ranges[(size_t) i].plainOf (values[i]->getValue()); }
    void write (int i, int plainValue) const { values[i]->setValueNotifyingHost (ranges[(size_t) i].normalisedOf (plainValue)); }
};

InstrumentParameters instrumentParameters (juce::AudioPluginInstance& p)
{
    InstrumentParameters result;

    for (auto* param : automatable (p))
    {
        if (param == p.getBypassParameter())
            continue;

        if (param->getName (64) == "Program")
        {
            result.program = param;
        }
        else
        {
            result.values.add (param);
            result.ranges.push_back (PlainRange::of (*param));
        }
    }

    return result;
}

struct Recall
{
    int mismatches = 0;
    int program = -1;
    std::vector<int> values;
};

// Compares every instrument parameter the host shows with the value the instrument holds.
Recall compareWithInstrument (juce::AudioPluginInstance& p, const InstrumentParameters& params, bool report, const juce::String& when)
{
    Recall r;
    const auto state = componentState (p);
    const auto* bytes = static_cast<const juce::uint8*> (state.getData());

    if (state.getSize() <= (size_t) programNumberOffset || std::memcmp (bytes, "ORKP", 4) != 0
        || params.values.size() != numProgramParameters)
    {
        if (report)
            fail (when + ": no program chunk in the plug-in's state, or not " + juce::String (numProgramParameters) + " parameters");

        r.mismatches = numProgramParameters;
        return r;
    }

    r.program = bytes[programNumberOffset];

    for (int i = 0; i < numProgramParameters; ++i)
    {
        const int stored = (int) (juce::int8) bytes[editBufferOffset + i];
        const int shown = params.shown (i);
        r.values.push_back (stored);

        if (shown != stored)
        {
            if (report && r.mismatches < 8)
                std::fprintf (stderr, "  %s: \"%s\" shows %d, the instrument holds %d\n", when.toRawUTF8(),
                              params.values[i]->getName (64).trim().toRawUTF8(), shown, stored);
            ++r.mismatches;
        }
    }

    return r;
}

// Pumps the message loop (the plug-in tells the host from its message thread) and plays
// silent blocks, until the host shows the instrument's values or two seconds have passed.
Recall settle (juce::AudioPluginInstance& p, const InstrumentParameters& params, const juce::String& when)
{
    juce::AudioBuffer<float> buffer (juce::jmax (2, p.getTotalNumOutputChannels()), 256);

    for (int tries = 0; tries < 100; ++tries)
    {
        juce::MidiBuffer none;
        buffer.clear();
        p.processBlock (buffer, none);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        if (compareWithInstrument (p, params, false, when).mismatches == 0)
            break;
    }

    const auto r = compareWithInstrument (p, params, true, when);
    check (r.mismatches == 0, when + ": " + juce::String (r.mismatches) + " host parameter(s) differ from the instrument");
    return r;
}

int countChanged (const Recall& a, const Recall& b)
{
    int n = 0;
    for (size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
        n += a.values[i] != b.values[i] ? 1 : 0;
    return n;
}

void checkProgramRecall (juce::VST3PluginFormat& format, const juce::PluginDescription& desc)
{
    auto p = load (format, desc, 48000.0, 256);
    if (p == nullptr)
        return;
    p->prepareToPlay (48000.0, 256);

    const auto params = instrumentParameters (*p);
    check (params.program != nullptr, "the host sees no program parameter");
    if (params.program == nullptr || params.values.size() != numProgramParameters)
    {
        fail ("the host sees " + juce::String (params.values.size()) + " instrument parameters");
        return;
    }

    // A new instance plays program 0, whose values are not all the parameters' defaults.
    auto previous = settle (*p, params, "a new instance");

    // The three ways a program is chosen from outside, each to a program that differs from the
    // one before, so that stale values would show.
    struct Change { const char* how; int program; };
    const Change changes[] = { { "the host's program list", 5 }, { "automation of the program parameter", 9 },
                               { "a MIDI program change", 12 } };

    for (const auto& c : changes)
    {
        if (juce::String (c.how) == "the host's program list")
        {
            p->setCurrentProgram (c.program);
        }
        else if (juce::String (c.how) == "automation of the program parameter")
        {
            params.program->setValueNotifyingHost ((float) c.program / (float) (p->getNumPrograms() - 1));
        }
        else
        {
            juce::AudioBuffer<float> buffer (juce::jmax (2, p->getTotalNumOutputChannels()), 256);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::programChange (1, c.program), 0);
            buffer.clear();
            p->processBlock (buffer, midi);
        }

        const juce::String when = juce::String ("program ") + juce::String (c.program) + " chosen by " + c.how;
        const auto now = settle (*p, params, when);
        check (now.program == c.program, when + ": the instrument plays program " + juce::String (now.program));
        check (countChanged (previous, now) > 0, when + ": no parameter differs from the program before, the check proves nothing");
        check (p->getCurrentProgram() == c.program,
               when + ": the host believes program " + juce::String (p->getCurrentProgram()) + " is current");
        std::printf ("recall: %s: %d parameter(s) changed, all %d shown as the instrument holds them\n",
                     when.toRawUTF8(), countChanged (previous, now), numProgramParameters);

        // Writing the value the host showed before the change must reach the instrument, not be
        // taken for "no change".
        for (int i = 0; i < numProgramParameters; ++i)
        {
            if (previous.values[(size_t) i] == now.values[(size_t) i])
                continue;

            params.write (i, previous.values[(size_t) i]);
            const auto written = settle (*p, params, when + ", then the old value of \"" + params.values[i]->getName (64).trim() + "\" written");
            check (written.values.size() == (size_t) numProgramParameters && written.values[(size_t) i] == previous.values[(size_t) i],
                   when + ": writing the value shown before the change did not reach the instrument");
            previous = written;
            break;
        }
    }

    p->releaseResources();
}

// Damaged project data: whatever arrives, the instance keeps working, its host values stay the
// instrument's, and a valid state then restores it completely.
void checkDamagedStates (juce::VST3PluginFormat& format, const juce::PluginDescription& desc)
{
    auto p = load (format, desc, 48000.0, 256);
    if (p == nullptr)
        return;
    p->prepareToPlay (48000.0, 256);
    const auto params = instrumentParameters (*p);

    // The valid state: program 7 with one parameter edited, so that a restore is complete only
    // when the edit comes back too.
    p->setCurrentProgram (7);
    if (params.values.size() == numProgramParameters)
        params.values[0]->setValueNotifyingHost (params.values[0]->getValue() > 0.5f ? 0.0f : 1.0f);
    else
        fail ("the host sees " + juce::String (params.values.size()) + " instrument parameters");
    settle (*p, params, "program 7 edited");
    const auto valid = componentState (*p);
    const auto tagSize = std::strlen (privateDataTag);

    check (valid.getSize() > tagSize + 8
               && std::memcmp (static_cast<const char*> (valid.getData()) + valid.getSize() - tagSize, privateDataTag, tagSize) == 0,
           "the plug-in's state does not end in the framework's private trailer");

    const auto lengthField = valid.getSize() - tagSize - 8;

    using Damage = std::function<void (juce::MemoryBlock&)>;
    struct Case { juce::String what; Damage damage; };
    std::vector<Case> cases;

    // The trailer's 64-bit length, least significant byte first: each byte flipped in turn.
    for (int b = 0; b < 8; ++b)
        cases.push_back ({ "byte " + juce::String (b) + " of the private data length flipped",
                           [=] (juce::MemoryBlock& m) { m[lengthField + (size_t) b] = (char) ~m[lengthField + (size_t) b]; } });

    const auto setLength = [=] (juce::uint64 length)
    {
        return [=] (juce::MemoryBlock& m)
        {
            for (int b = 0; b < 8; ++b)
                m[lengthField + (size_t) b] = (char) ((length >> (8 * b)) & 0xFF);
        };
    };
    cases.push_back ({ "private data length as long as the whole state", setLength (valid.getSize()) });
    cases.push_back ({ "private data length reaching exactly to the start", setLength (lengthField - 8) });
    cases.push_back ({ "private data length one past the start", setLength (lengthField - 7) });

    for (size_t keep : { (size_t) 0, (size_t) 1, (size_t) 16, (size_t) 145, (size_t) 217, valid.getSize() / 2,
                         lengthField, valid.getSize() - 1 })
        cases.push_back ({ "cut to " + juce::String ((int) keep) + " bytes", [=] (juce::MemoryBlock& m) { m.setSize (keep); } });

    juce::uint64 privateLength = 0;
    for (int b = 8; --b >= 0;)
        privateLength = (privateLength << 8) | (juce::uint8) valid[lengthField + (size_t) b];
    const auto instrumentPart = (size_t) (lengthField - privateLength - 8);
    cases.push_back ({ "only the private trailer", [=] (juce::MemoryBlock& m) { m.removeSection (0, instrumentPart); } });
    cases.push_back ({ "the instrument's part overwritten with noise", [] (juce::MemoryBlock& m)
                       {
                           juce::Random rng (8810);
                           for (size_t i = 0; i < 217 && i < m.getSize(); ++i)
                               m[i] = (char) rng.nextInt (256);
                       } });
    cases.push_back ({ "program number 200", [] (juce::MemoryBlock& m) { m[(size_t) programNumberOffset] = (char) 200; } });

    for (const auto& c : cases)
    {
        auto damaged = valid;
        c.damage (damaged);

        p->setCurrentProgram (3);
        const auto damagedState = hostStateWith (damaged);
        p->setStateInformation (damagedState.getData(), (int) damagedState.getSize());

        const auto r = render (*p, 48000.0, 256, false);
        check (r.finite, c.what + ": non-finite output");
        settle (*p, params, c.what);

        const auto validState = hostStateWith (valid);
        p->setStateInformation (validState.getData(), (int) validState.getSize());
        const auto restored = settle (*p, params, c.what + ", then the valid state");
        check (componentState (*p) == valid, c.what + ": the valid state afterwards did not restore the instance");
        check (restored.program == 7 && p->getCurrentProgram() == 7, c.what + ": the valid state afterwards did not bring program 7 back");
    }

    std::printf ("damaged states: %d kinds survived, each followed by a full restore\n", (int) cases.size());
    p->releaseResources();
}

void checkEditor (juce::VST3PluginFormat& format, const juce::PluginDescription& desc, const juce::File& snapshotFile)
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

    // The instrument's own screen, not the framework's generic editor: the window keeps the
    // proportions of one of the instrument's layouts (desktop 4:3, landscape and portrait touch).
    const double aspect = (double) editor->getWidth() / juce::jmax (1, editor->getHeight());
    bool ownLayout = false;
    for (const double layout : { 1024.0 / 768.0, 568.0 / 320.0, 320.0 / 568.0 })
        ownLayout = ownLayout || std::abs (aspect / layout - 1.0) < 0.01;
    check (ownLayout, "the editor is not one of the instrument's layouts");

    // The plug-in draws into a window of its own inside the host's, so the picture is taken of
    // the screen, as a user sees it.
    if (snapshotFile != juce::File())
    {
        snapshotFile.deleteFile();
        juce::ChildProcess shot;
        const bool taken = shot.start (juce::StringArray { "import", "-window", "root", snapshotFile.getFullPathName() })
                        && shot.waitForProcessToFinish (20000) && snapshotFile.existsAsFile();
        check (taken, "no screenshot of the editor");
    }

    editor.reset();
}

bool runTool (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, 0))
        return false;
    while (process.isRunning())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return process.getExitCode() == 0;
}

bool screenshot (const juce::File& file)
{
    file.deleteFile();
    return runTool ({ "import", "-window", "root", file.getFullPathName() }) && file.existsAsFile();
}

/** The plug-in's last block ("ORUI" and one byte, before the wrapper's private data): which
    desktop view the editor shows, or -1 without one. */
int savedEditViewFlag (juce::AudioPluginInstance& p)
{
    const auto state = componentState (p);
    const auto* bytes = static_cast<const char*> (state.getData());
    const auto size = (int) state.getSize();
    int end = size;

    for (int i = size - (int) std::strlen (privateDataTag); i >= 0; --i)
        if (std::memcmp (bytes + i, privateDataTag, std::strlen (privateDataTag)) == 0)
        {
            end = i;
            break;
        }

    for (int i = end - 5; i >= 0; --i)
        if (std::memcmp (bytes + i, "ORUI", 4) == 0)
            return (uint8_t) bytes[i + 4];

    return -1;
}

/** Clicks the editor where a user would, through the X server (the plug-in draws into a window
    of its own inside the host's), and lets the plug-in handle it. */
bool clickEditor (juce::AudioProcessorEditor& editor, juce::Point<int> at)
{
    const auto window = juce::String ((juce::int64) (juce::pointer_sized_int) editor.getWindowHandle());
    const bool clicked = runTool ({ "xdotool", "mousemove", "--window", window, juce::String (at.x), juce::String (at.y),
                                    "sleep", "0.1", "mousedown", "1", "sleep", "0.05", "mouseup", "1" });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    return clicked;
}

// The desktop edit view's view switch and the play view's logo, in the editor's coordinates at
// its 1024 x 768 design size.
const juce::Point<int> viewSwitchPoint { 144, 17 }, logoPoint { 124, 44 };

/** On a desktop screen: the editor opens on the edit view; its view switch brings the play view
    at the same size, which the state keeps and the next editor shows; the panel's logo goes back.
    Each view is pictured into the folder. */
void checkEditorViews (juce::VST3PluginFormat& format, const juce::PluginDescription& desc, const juce::File& folder)
{
    auto p = load (format, desc, 48000.0, 256);
    if (p == nullptr || ! p->hasEditor())
        return;

    folder.createDirectory();
    auto open = [&p]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        if (editor != nullptr)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (800);
        }
        return editor;
    };

    auto editor = open();
    check (editor != nullptr, "no editor");
    if (editor == nullptr)
        return;

    const auto size = editor->getBounds().withZeroOrigin();
    check (size == juce::Rectangle<int> (1024, 768), "the editor opened at " + size.toString() + ", not 1024 x 768");
    check (savedEditViewFlag (*p) == 1, "the editor did not open on the edit view");
    check (screenshot (folder.getChildFile ("vst3-edit-view.png")), "no picture of the edit view");

    check (clickEditor (*editor, viewSwitchPoint), "xdotool could not click the view switch");
    check (savedEditViewFlag (*p) == 0, "the view switch did not bring the play view");
    check (editor->getBounds().withZeroOrigin() == size, "the view switch changed the editor's size");
    check (screenshot (folder.getChildFile ("vst3-play-view.png")), "no picture of the play view");

    editor.reset();
    editor = open();
    check (editor != nullptr && editor->getBounds().withZeroOrigin() == size, "the next editor has another size");
    check (savedEditViewFlag (*p) == 0, "the next editor left the play view");
    check (screenshot (folder.getChildFile ("vst3-play-view-reopened.png")), "no picture of the reopened play view");

    if (editor != nullptr)
        check (clickEditor (*editor, logoPoint), "xdotool could not click the logo");
    check (savedEditViewFlag (*p) == 1, "the panel's logo did not bring the edit view back");
    check (screenshot (folder.getChildFile ("vst3-edit-view-again.png")), "no picture of the edit view");
    std::printf ("editor views: edit view, play view by the view switch, kept by the next editor, edit view by the logo\n");
    editor.reset();
}
//==============================================================================
// The first-run tour, on a data folder where it is due. While a tour runs, the instrument
// plays the tour's own program and keeps the player's aside for its state: the host then shows
// other values than the state holds. A tour may run only in an editor that a player sees.

/** Plays silent blocks and lets the plug-in's message thread work for about the given time. */
void idle (juce::AudioPluginInstance& p, int milliseconds)
{
    juce::AudioBuffer<float> buffer (juce::jmax (2, p.getTotalNumOutputChannels()), 256);

    for (int elapsed = 0; elapsed < milliseconds; elapsed += 20)
    {
        juce::MidiBuffer none;
        buffer.clear();
        p.processBlock (buffer, none);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}

bool tourIsPlaying (juce::AudioPluginInstance& p, const InstrumentParameters& params)
{
    return compareWithInstrument (p, params, false, {}).mismatches > 0;
}

/** Sets every instrument parameter to an end of its range other than the one it shows, and
    checks that the plug-in's state then holds exactly what was set. */
void editEveryParameter (juce::AudioPluginInstance& p, const InstrumentParameters& params, const juce::String& when)
{
    std::vector<int> written;

    for (int i = 0; i < params.values.size(); ++i)
    {
        const auto& range = params.ranges[(size_t) i];
        const int value = params.shown (i) == range.lowest ? range.highest : range.lowest;
        params.write (i, value);
        written.push_back (value);
    }

    const auto now = settle (p, params, when + ", every parameter set by the host");
    int held = 0;

    for (size_t i = 0; i < written.size() && i < now.values.size(); ++i)
    {
        if (now.values[i] == written[i])
            ++held;
        else if ((int) i - held < 8)
            std::fprintf (stderr, "  %s: \"%s\" set to %d, the state holds %d\n", when.toRawUTF8(),
                          params.values[(int) i]->getName (64).trim().toRawUTF8(), written[i], now.values[i]);
    }

    check (held == (int) written.size() && held == numProgramParameters,
           when + ": the state holds " + juce::String (held) + " of " + juce::String ((int) written.size()) + " parameters as the host set them");
    std::printf ("first run: %s: the state holds %d of %d parameters as the host set them\n", when.toRawUTF8(), held,
                 (int) written.size());
}

std::unique_ptr<juce::AudioProcessorEditor> showEditor (juce::AudioPluginInstance& p)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());

    if (editor != nullptr)
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    return editor;
}

/** First a host that makes the editor when it loads the plug-in and never shows it: no tour may
    start, so host edits and a restored project reach the state. Then an editor that is shown
    (its tour starts) and closed again: the tour ends with it, the host's edits afterwards reach
    the state, and the next editor shows no tour. In this order, on one fresh data folder. */
void checkFirstRun (juce::VST3PluginFormat& format, const juce::PluginDescription& desc)
{
    // The project to restore: program 7 with an edit, saved by an instance without an editor.
    juce::MemoryBlock project;
    {
        auto saver = load (format, desc, 48000.0, 256);
        if (saver == nullptr)
            return;
        saver->prepareToPlay (48000.0, 256);
        const auto params = instrumentParameters (*saver);
        saver->setCurrentProgram (7);
        if (params.values.size() == numProgramParameters)
            params.write (0, params.shown (0) == params.ranges[0].lowest ? params.ranges[0].highest : params.ranges[0].lowest);
        settle (*saver, params, "the project to restore");
        project = componentState (*saver);
        saver->releaseResources();
    }

    {
        auto p = load (format, desc, 48000.0, 256);
        if (p == nullptr)
            return;
        p->prepareToPlay (48000.0, 256);
        const auto params = instrumentParameters (*p);
        if (params.values.size() != numProgramParameters)
        {
            fail ("the host sees " + juce::String (params.values.size()) + " instrument parameters");
            return;
        }

        // A program other than the tour's, so that a tour would show.
        p->setCurrentProgram (5);
        settle (*p, params, "program 5 before the editor is made");

        std::unique_ptr<juce::AudioProcessorEditor> unseen (p->createEditorIfNeeded());
        check (unseen != nullptr, "no editor was made");
        idle (*p, 1500);
        check (! tourIsPlaying (*p, params), "a tour plays in an editor that was made and never shown");

        editEveryParameter (*p, params, "an editor made and never shown");

        const auto restoring = hostStateWith (project);
        p->setStateInformation (restoring.getData(), (int) restoring.getSize());
        const auto restored = settle (*p, params, "an editor made and never shown, then the project restored");
        const auto state = componentState (*p);
        check (state.getSize() > (size_t) programNumberOffset && project.getSize() > (size_t) programNumberOffset
                   && std::memcmp (state.getData(), project.getData(), (size_t) programNumberOffset + 1) == 0,
               "the restored project's program and settings are not what the state holds");
        check (restored.program == 7 && p->getCurrentProgram() == 7, "the restored project did not bring program 7");

        unseen.reset();
        p->releaseResources();
    }

    {
        auto p = load (format, desc, 48000.0, 256);
        if (p == nullptr)
            return;
        p->prepareToPlay (48000.0, 256);
        const auto params = instrumentParameters (*p);
        if (params.values.size() != numProgramParameters)
            return;

        p->setCurrentProgram (5);
        settle (*p, params, "program 5 before the editor is shown");

        auto shown = showEditor (*p);
        check (shown != nullptr, "no editor was made");

        bool toured = false;
        for (int waited = 0; waited < 3000 && ! toured; waited += 100)
        {
            idle (*p, 100);
            toured = tourIsPlaying (*p, params);
        }

        // Without it the rest proves nothing: the data folder is fresh, so the tour is due.
        check (toured, "no tour started in an editor shown on a fresh data folder");

        shown.reset();
        idle (*p, 300);
        check (! tourIsPlaying (*p, params), "the tour still plays after its editor was closed");
        editEveryParameter (*p, params, "an editor closed during its tour");

        auto again = showEditor (*p);
        idle (*p, 1500);
        check (! tourIsPlaying (*p, params), "the next editor started the tour again");
        again.reset();
        p->releaseResources();
    }
}
/** The descriptors this process holds open. */
std::vector<int> openDescriptors()
{
    std::vector<int> fds;
    for (int fd = 0; fd < 4096; ++fd)
        if (::fcntl (fd, F_GETFD) != -1)
            fds.push_back (fd);
    return fds;
}

bool isReadable (int fd)
{
    pollfd p { fd, POLLIN, 0 };
    return ::poll (&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

/** A local connection to an X server: its peer is the server's socket in .X11-unix. */
bool isDisplayConnection (int fd)
{
    sockaddr_un peer {};
    socklen_t length = sizeof (peer);
    if (::getpeername (fd, reinterpret_cast<sockaddr*> (&peer), &length) != 0 || peer.sun_family != AF_UNIX
        || length <= offsetof (sockaddr_un, sun_path))
        return false;

    // An abstract address starts with a zero byte; the name follows it either way.
    const auto* name = peer.sun_path + (peer.sun_path[0] == 0 ? 1 : 0);
    const auto nameLength = (size_t) length - offsetof (sockaddr_un, sun_path) - (size_t) (name - peer.sun_path);
    return std::string (name, nameLength).find (".X11-unix") != std::string::npos;
}

int countDisplayConnections()
{
    int n = 0;
    for (auto fd : openDescriptors())
        n += isDisplayConnection (fd) ? 1 : 0;
    return n;
}

/** Instances made and deleted from inside the host's run-loop dispatch, as a validator opening
    plug-ins cold does. Each is deleted by a message that waits in the host's queue while the
    plug-in's own descriptors (its message queue, its display) become ready, so that one poll
    of the run loop finds both: the host's comes first and deletes the last instance, and the
    run loop then calls the plug-in's handler in the same dispatch. */
class InstanceChurn
{
public:
    InstanceChurn (juce::VST3PluginFormat& f, const juce::PluginDescription& d, int cyclesIn, bool editorsIn)
        : format (f), desc (d), cycles (cyclesIn), editors (editorsIn)
    {
    }

    /** Runs every cycle; false if they did not end within the time given. */
    bool run (int timeoutMs)
    {
        juce::MessageManager::callAsync ([this] { create(); });

        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! finished && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        return finished;
    }

    int readyAtDeletion = 0;   // cycles whose deletion met a ready descriptor of the plug-in's
    int displaysOpened = 0;    // cycles whose instance opened a connection to the display
    int made = 0;

private:
    void create()
    {
        const auto before = openDescriptors();
        const auto displaysBefore = countDisplayConnections();

        instance = load (format, desc, 48000.0, 256);
        if (instance == nullptr)
        {
            finished = true;
            return;
        }
        ++made;

        if (editors)
            editor = showEditor (*instance);
        else if (countDisplayConnections() > displaysBefore)
            ++displaysOpened;

        for (auto fd : openDescriptors())
            if (std::find (before.begin(), before.end(), fd) == before.end())
                pluginDescriptors.push_back (fd);

        // An editor is left on the screen for a while, to attach and draw; an instance without
        // one is deleted about as soon as a cold open does.
        juce::Timer::callAfterDelay (editors ? 150 : 10, [this] { armDeletion(); });
    }

    void armDeletion()
    {
        juce::MessageManager::callAsync ([this] { remove(); });

        // The plug-in's timers post to its queue meanwhile; the host's run loop polls neither.
        juce::Thread::sleep (50);

        if (std::any_of (pluginDescriptors.begin(), pluginDescriptors.end(), isReadable))
            ++readyAtDeletion;
    }

    void remove()
    {
        editor.reset();
        instance.reset();
        pluginDescriptors.clear();

        if (made < cycles)
            juce::MessageManager::callAsync ([this] { create(); });
        else
            finished = true;
    }

    juce::VST3PluginFormat& format;
    const juce::PluginDescription& desc;
    const int cycles;
    const bool editors;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<int> pluginDescriptors;
    bool finished = false;
};

/** Cycles without editors first, while the host itself has opened no display: such an instance
    must open none either. Then cycles with the editor on the screen, if there is one. */
void checkInstanceChurn (juce::VST3PluginFormat& format, const juce::PluginDescription& desc, int cycles)
{
    const bool display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();

    for (const bool editors : { false, true })
    {
        if (editors && ! display)
        {
            std::printf ("churn: no X display, no cycles with editors\n");
            break;
        }

        const int count = editors ? juce::jmax (1, cycles / 2) : cycles;
        InstanceChurn churn (format, desc, count, editors);
        const bool ended = churn.run (25000);
        const auto what = juce::String (editors ? "with editors" : "without editors");

        std::printf ("churn %s: %d instances made and deleted, %d deleted with the plug-in's descriptor ready\n",
                     what.toRawUTF8(), churn.made, churn.readyAtDeletion);
        check (ended, "churn " + what + ": the cycles did not end within 25 s");
        check (churn.made == count, "churn " + what + ": " + juce::String (churn.made) + " of " + juce::String (count) + " instances made");

        // Without it the run proves nothing: no deletion met a descriptor the run loop would call.
        check (churn.readyAtDeletion > 0, "churn " + what + ": no deletion met a ready descriptor of the plug-in's");

        if (! editors)
            check (churn.displaysOpened == 0, "churn: " + juce::String (churn.displaysOpened)
                                                  + " instances without an editor opened a connection to the display");
    }
}

/** Ends a run of one kind of checks: what failed, or that they all passed, and the exit code. */
int reportChecks (const char* kind)
{
    if (failures > 0)
        std::printf ("%d check(s) failed\n", failures);
    else
        std::printf ("%s checks passed\n", kind);

    return failures > 0 ? 1 : 0;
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
        std::fprintf (stderr, "usage: %s <bundle.vst3> [--name NAME] [--parameters COUNT|FILE] [--editor] [--editor-snapshot PNG] [--editor-views FOLDER] [--first-run] [--churn CYCLES]\n", argv[0]);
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

    if (o.churnCycles > 0)
    {
        checkInstanceChurn (format, desc, o.churnCycles);
        return reportChecks ("churn");
    }

    if (o.firstRun)
    {
        checkFirstRun (format, desc);
        return reportChecks ("first-run");
    }

    if (o.viewsFolder != juce::File())
    {
        checkEditorViews (format, desc, o.viewsFolder);
        return reportChecks ("editor view");
    }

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
    checkProgramRecall (format, desc);
    checkDamagedStates (format, desc);

    if (o.editor && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        std::printf ("editor: not opened, no X display\n");
    else if (o.editor)
        checkEditor (format, desc, o.editorSnapshot);

    if (failures > 0)
    {
        std::printf ("%d check(s) failed\n", failures);
        return 1;
    }
    std::printf ("all host checks passed\n");
    return 0;
}
