// Writes the fuzz targets' seed files (tests/fuzz/seeds/<target>/) from the product's own writers,
// so each seed is a small, complete, valid input that the fuzzer then takes apart:
//   cmake --build build-asan --target make_fuzz_seeds && build-asan/tests/fuzz/make_fuzz_seeds tests/fuzz/seeds
#include "FuzzSupport.h"
#include "ORNAudioProcessor.h"
#include "OrnBankFile.h"
#include "OrnEngine.h"
#include "ProgramFile.h"
#include "RemoteProtocol.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Builds little-endian bytes. Each call returns the writer, so a record is written as one chain of
// fields and its bytes are taken from b at the end.
struct Writer
{
    Bytes b;
    Writer& u8 (int v) { b.push_back ((uint8_t) v); return *this; }
    // Low byte first: 0x1234 becomes 34 12. u32 builds on this and writes its low half first.
    Writer& u16 (uint32_t v) { return u8 ((int) (v & 0xFF)).u8 ((int) ((v >> 8) & 0xFF)); }
    Writer& u32 (uint32_t v) { return u16 (v & 0xFFFF).u16 (v >> 16); }
    // Takes exactly four characters, so a shorter identifier has to be padded with a space by the
    // caller, as in "rgn ".
    Writer& id (const char* s) { for (int i = 0; i < 4; ++i) u8 (s[i]); return *this; }
    // A fixed-width field: longer text is cut at n and shorter text is filled with zeros. "Reed"
    // in 20 gives four letters and 16 zeros.
    Writer& text (const std::string& s, size_t n) { for (size_t i = 0; i < n; ++i) u8 (i < s.size() ? s[i] : 0); return *this; }
    Writer& raw (const Bytes& r) { b.insert (b.end(), r.begin(), r.end()); return *this; }
};

// One RIFF chunk: identifier, length, data. Odd data gets a zero byte after it that the length
// does not count, so five bytes of data make 4 + 4 + 5 + 1 = 14 bytes with length 5.
Bytes chunk (const char* id, const Bytes& data)
{
    Writer w;
    w.id (id).u32 ((uint32_t) data.size()).raw (data);
    if (data.size() % 2 != 0)
        w.u8 (0);
    return w.b;
}

// A chunk whose data opens with a four-character type, which the length therefore includes. The
// parts must be finished chunks, already padded to even length.
Bytes list (const char* outer, const char* type, const std::vector<Bytes>& parts)
{
    Writer body;
    body.id (type);
    for (const auto& p : parts)
        body.raw (p);
    return chunk (outer, body.b);
}

// A sine of 8000 peak, about 31 frames to a cycle, two bytes a frame. The cast through int16_t and
// uint16_t keeps negative samples in two's complement.
Bytes pcm16 (int frames)
{
    Writer w;
    for (int i = 0; i < frames; ++i)
        w.u16 ((uint32_t) (uint16_t) (int16_t) (8000.0 * std::sin (i * 0.2)));
    return w.b;
}

// A SoundFont with one preset, one instrument and one sample. Each table closes with an extra
// terminal record, because a record's extent is found from the start index of the one after it.
Bytes sf2()
{
    Writer phdr, pbag, pgen, inst, ibag, igen, shdr;
    phdr.text ("Reed", 20).u16 (3).u16 (0).u16 (0).u32 (0).u32 (0).u32 (0);
    phdr.text ("EOP", 20).u16 (0).u16 (0).u16 (1).u32 (0).u32 (0).u32 (0);
    // Preset 3 owns the single zone 0, whose one generator (41) names instrument 0. The indices in
    // these tables must agree with each other.
    pbag.u16 (0).u16 (0).u16 (1).u16 (0);
    pgen.u16 (41).u16 (0).u16 (0).u16 (0);
    inst.text ("Reed", 20).u16 (0).text ("EOI", 20).u16 (1);
    ibag.u16 (0).u16 (0).u16 (3).u16 (0);
    // Key range first and sample number last, the order the format asks for in a zone, with root
    // key 62 between them. That is three generators, hence the 3 in the terminal record of ibag.
    igen.u16 (43).u8 (0).u8 (127).u16 (58).u16 (62).u16 (53).u16 (0).u16 (0).u16 (0);
    shdr.text ("Tone", 20).u32 (0).u32 (100).u32 (10).u32 (90).u32 (22050).u8 (60).u8 (0).u16 (0).u16 (1);
    shdr.text ("EOS", 20).u32 (0).u32 (0).u32 (0).u32 (0).u32 (0).u8 (0).u8 (0).u16 (0).u16 (0);
    Bytes samples = pcm16 (100);
    // The format wants at least 46 zero samples after each sample: 46 * 2 = 92 bytes. The sample
    // header still ends at frame 100.
    samples.resize (samples.size() + 92, 0);

    return list ("RIFF", "sfbk", {
        list ("LIST", "INFO", { chunk ("ifil", Writer().u16 (2).u16 (1).b), chunk ("isng", Writer().text ("EMU8000", 8).b),
                                chunk ("INAM", Writer().text ("Seed", 6).b) }),
        list ("LIST", "sdta", { chunk ("smpl", samples) }),
        list ("LIST", "pdta", { chunk ("phdr", phdr.b), chunk ("pbag", pbag.b), chunk ("pmod", Bytes (10)),
                                chunk ("pgen", pgen.b), chunk ("inst", inst.b), chunk ("ibag", ibag.b),
                                chunk ("imod", Bytes (10)), chunk ("igen", igen.b), chunk ("shdr", shdr.b) }) });
}

// A DLS collection with one instrument of one region. The region's link gives entry 0 of the pool
// table, whose offset 0 is the first wave in the wave list.
Bytes dls (bool looped)
{
    Writer wsmp;
    wsmp.u32 (20).u16 (62).u16 (0).u32 (0).u32 (0).u32 (looped ? 1 : 0);
    // The loop record must be there exactly when the count above is 1. It starts at frame 10 and
    // runs for 60, ending at 70 within the 80 frames of the wave.
    if (looped)
        wsmp.u32 (16).u32 (0).u32 (10).u32 (60);

    const auto region = list ("LIST", "rgn ", { chunk ("rgnh", Writer().u16 (0).u16 (127).u16 (0).u16 (127).u16 (0).u16 (0).b),
                                                chunk ("wsmp", wsmp.b),
                                                chunk ("wlnk", Writer().u16 (0).u16 (0).u32 (1).u32 (0).b) });
    const auto instrument = list ("LIST", "ins ", { chunk ("insh", Writer().u32 (1).u32 (0).u32 (5).b),
                                                    list ("LIST", "lrgn", { region }),
                                                    list ("LIST", "INFO", { chunk ("INAM", Writer().text ("Flute", 6).b) }) });
    const auto wave = list ("LIST", "wave", { chunk ("fmt ", Writer().u16 (1).u16 (1).u32 (22050).u32 (44100).u16 (2).u16 (16).b),
                                              chunk ("data", pcm16 (80)) });
    return list ("RIFF", "DLS ", { chunk ("colh", Writer().u32 (1).b), list ("LIST", "lins", { instrument }),
                                   chunk ("ptbl", Writer().u32 (8).u32 (1).u32 (0).b), list ("LIST", "wvpl", { wave }) });
}

// Mono 16-bit PCM, so the byte rate is 44100 * 2 = 88200 and a frame is 2 bytes.
Bytes wav (int frames)
{
    const auto data = pcm16 (frames);
    return list ("RIFF", "WAVE", { chunk ("fmt ", Writer().u16 (1).u16 (1).u32 (44100).u32 (88200).u16 (2).u16 (16).b),
                                   chunk ("data", data) });
}

Bytes bytesOf (const juce::MemoryBlock& m) { return Bytes ((const uint8_t*) m.getData(), (const uint8_t*) m.getData() + m.getSize()); }
// The text without its terminating zero, so a JSON seed ends with its last character.
Bytes bytesOf (const juce::String& s) { return Bytes (s.toRawUTF8(), s.toRawUTF8() + s.getNumBytesAsUTF8()); }

// Replaces a seed of the same name, so the tool can be run again over an existing folder.
void put (const juce::File& folder, const char* target, const char* name, const Bytes& bytes)
{
    const auto dir = folder.getChildFile (target);
    dir.createDirectory();
    dir.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_fuzz_seeds <seed folder>\n");
        return 2;
    }

    // A relative argument is resolved against the working directory.
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    orkfuzz::initialiseFramework();
    // Set before the processor is made, since that one saves a settings file further down.
    orkfuzz::useScratchDataFolder();

    put (out, "fuzz_sf2", "one-preset.sf2", sf2());
    put (out, "fuzz_dls", "one-instrument.dls", dls (false));
    put (out, "fuzz_dls", "looped.dls", dls (true));

    const juce::String assignmentsJson = "{\"version\": 1, \"programs\": {\"4\": {\"file\": \"Reed.sf2\", \"preset\": 3}}}";
    {
        OrnEngine engine;
        juce::MemoryOutputStream bank;
        const auto text = bytesOf (assignmentsJson);
        const juce::MemoryBlock block (text.data(), text.size());
        OrnBankFile::write (bank, engine.getBankData(), OrnBankFile::getWriterVersion(), &block);
        put (out, "fuzz_bank_file", "bank-with-assignments.ork8kbank", bytesOf (bank.getMemoryBlock()));

        juce::MemoryOutputStream program;
        ProgramFile::writeProgram (program, engine.getEditBuffer(), { "Reed.sf2", 3 });
        put (out, "fuzz_program_file", "program.ork8kprog", bytesOf (program.getMemoryBlock()));

        // Names that would leave the export folder if they were used as they stand.
        const std::pair<const char*, const char*> escapingNames[] = { { "export-name-dotdot.ork8kprog", "../../x" },
                                                                      { "export-name-home.ork8kprog", "~/x" } };
        for (const auto& [file, name] : escapingNames)
        {
            // A copy, so the engine's edit buffer keeps its values for the program dump below.
            auto record = engine.getEditBuffer();
            // The name follows the parameters in the record. Clearing all of it first removes the
            // old name's tail and leaves the zeros that end the new one, as the copy below brings
            // no terminator.
            std::memset (record.bytes + ProgramRecord::numParameters, 0, ProgramRecord::size - ProgramRecord::numParameters);
            std::memcpy (record.bytes + ProgramRecord::numParameters, name, std::strlen (name));
            juce::MemoryOutputStream escaping;
            ProgramFile::writeProgram (escaping, record, {});
            put (out, "fuzz_program_file", file, bytesOf (escaping.getMemoryBlock()));
        }

        std::vector<int> values;
        for (int i = 0; i < 124; ++i)
            values.push_back (engine.getEditBuffer().getValue (i));
        const auto dump = RemoteProtocol::programDump ("Reed 1", values);
        // The target hands its input to the parsers as it stands, so the seed is the whole raw
        // message.
        put (out, "fuzz_remote_sysex", "program-dump.syx", Bytes (dump.getRawData(), dump.getRawData() + dump.getRawDataSize()));
        const auto reply = RemoteProtocol::identityReply (5, 1);
        put (out, "fuzz_remote_sysex", "identity-reply.syx", Bytes (reply.getRawData(), reply.getRawData() + reply.getRawDataSize()));
        const auto ack = RemoteProtocol::acknowledgement (0);
        put (out, "fuzz_remote_sysex", "acknowledgement.syx", Bytes (ack.getRawData(), ack.getRawData() + ack.getRawDataSize()));
    }

    {
        ORNAudioProcessor processor;
        // The assignment and the seen tutorial are set before the state is taken, so that the
        // state is not just that of an untouched instance. The assignments seed below draws on the
        // same library.
        processor.getSoundFontLibrary()->setAssignment (3, "Reed.sf2", 1);
        processor.addSeenTutorial ("first-run");
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        put (out, "fuzz_plugin_state", "state.bin", bytesOf (state));

        // The seed below is read back from the file this writes, so a failed save ends the run
        // with an error code.
        if (processor.saveSystemSettings().failed())
            return 1;

        juce::MemoryBlock settings;
        processor.getSystemSettingsFile().loadFileAsData (settings);
        put (out, "fuzz_settings_xml", "SystemSettings.xml", bytesOf (settings));

        put (out, "fuzz_json_lists", "favourites.json", bytesOf (juce::String ("{\"version\": 1, \"favorites\": [{\"file\": \"Reed.sf2\", \"preset\": 3}]}")));
        put (out, "fuzz_json_lists", "assignments-with-edit.json", bytesOf (processor.getSoundFontLibrary()->assignmentsWithEditToJson()));
        put (out, "fuzz_json_lists", "tokens.json", bytesOf (juce::String ("{\"access_token\": \"a\", \"refresh_token\": \"r\", \"token_expiry\": 5}")));
    }

    auto recording = wav (2000);
    // The tape target takes its first byte as a selector: an even one sends the rest to the
    // recording decoder.
    recording.insert (recording.begin(), 0);
    put (out, "fuzz_tape", "recording.wav", recording);
    // The odd first byte selects raw samples. Then 0 gives polarity 0 and one stop bit, 80 gives a
    // threshold of 100 + 80 * 8 = 740 microseconds, and 3 picks 44100 Hz. The samples start at
    // byte 4, so these four bytes must stay in step with the target.
    Bytes raw { 1, 0, 80, 3 };
    const auto tone = pcm16 (3000);
    raw.insert (raw.end(), tone.begin(), tone.end());
    put (out, "fuzz_tape", "samples.raw", raw);
    return 0;
}
