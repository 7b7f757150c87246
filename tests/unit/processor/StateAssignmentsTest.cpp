#include "soundfontlib/LibraryTestSupport.h"
#include "state/StateTestSupport.h"

#include <algorithm>
#include <cstring>

using namespace statetest;

namespace
{
uint32_t littleEndian32 (const Bytes& b, size_t at)
{
    return (uint32_t) b[at] | (uint32_t) b[at + 1] << 8 | (uint32_t) b[at + 2] << 16 | (uint32_t) b[at + 3] << 24;
}

/** The state with its assignments block replaced by the given bytes (tag and length included). */
Bytes withAssignmentsBlock (const Bytes& state, const Bytes& block)
{
    const size_t oldLength = 8 + littleEndian32 (state, 227);
    Bytes result (state.size() - oldLength + block.size());
    auto end = std::copy (state.begin(), state.begin() + 223, result.begin());
    end = std::copy (block.begin(), block.end(), end);
    std::copy (state.begin() + (long) (223 + oldLength), state.end(), end);
    return result;
}

Bytes assignmentsBlock (const std::string& text, uint32_t length)
{
    const uint8_t head[] = { 'O', 'R', 'S', 'F', (uint8_t) length, (uint8_t) (length >> 8), (uint8_t) (length >> 16), (uint8_t) (length >> 24) };
    Bytes b (sizeof (head) + text.size());
    std::copy (text.begin(), text.end(), std::copy (std::begin (head), std::end (head), b.begin()));
    return b;
}
} // namespace

TEST_F (StateTest, AssignmentsAndTheEditSelectionTravelInTheState)
{
    ORNAudioProcessor a;
    auto& library = *a.getSoundFontLibrary();
    library.setAssignment (3, "Three.sf2", 1);
    library.setAssignment (100, juce::String::fromUTF8 ("Caf\xc3\xa9.sf2"), 12);
    a.setCurrentProgram (3);
    sflib::pumpFor (30);
    a.selectSoundFontPreset ("Pick.sf2", 4);

    const auto s = stateOf (a);
    ASSERT_TRUE (std::memcmp (s.data() + 223, "ORSF", 4) == 0);
    const auto length = littleEndian32 (s, 227);
    EXPECT_EQ (s.size(), 321u + length);
    const auto text = juce::String::fromUTF8 ((const char*) s.data() + 231, (int) length);
    EXPECT_EQ (text, library.assignmentsWithEditToJson());
    EXPECT_TRUE (text.contains ("\"version\": 2"));
    EXPECT_TRUE (text.contains ("\"edit\""));

    // The blocks after it are still found from the end.
    EXPECT_TRUE (std::memcmp (s.data() + s.size() - 5, "ORUI", 4) == 0);
    EXPECT_TRUE (std::memcmp (s.data() + s.size() - 90, "ORLC", 4) == 0);

    ORNAudioProcessor b;
    restore (b, s);
    auto& restored = *b.getSoundFontLibrary();
    EXPECT_EQ (restored.getAssignments(), library.getAssignments());
    const auto edit = restored.getEditSelection();
    EXPECT_EQ (edit.program, 3);
    EXPECT_EQ (edit.assignment, (SoundFontAssignment { "Pick.sf2", 4 }));
    EXPECT_TRUE (edit.active);
    EXPECT_TRUE (edit.modified);
    EXPECT_EQ (stateOf (b), s);

    // The restored choice is loaded: the file is not in the library, so it is missing.
    ASSERT_TRUE (sflib::pumpUntil ([&] { return restored.getLoadStatus() == 3; }));
    EXPECT_EQ (b.getExtSourceName(), "MISSING");
}

TEST_F (StateTest, DamagedOrMissingAssignmentsLeaveTheAssignmentsAsTheyWere)
{
    ORNAudioProcessor a;
    a.getSoundFontLibrary()->setAssignment (5, "Saved.sf2", 2);
    a.setCurrentProgram (9);
    const auto good = stateOf (a);

    struct Case { const char* what; Bytes state; };
    const std::string json = "{\"programs\": {\"1\": {\"file\": \"Other.sf2\", \"preset\": 0}}}";
    const Case cases[] = {
        { "length past the end", withAssignmentsBlock (good, assignmentsBlock (json, 0x7FFFFFF0u)) },
        { "length of the whole rest plus one", [&] { auto s = withAssignmentsBlock (good, assignmentsBlock (json, (uint32_t) json.size())); s[227] = (uint8_t) (s.size() - 231 + 1); s[228] = 0; return s; }() },
        { "not JSON", withAssignmentsBlock (good, assignmentsBlock ("{ broken", 8)) },
        { "not UTF-8", withAssignmentsBlock (good, assignmentsBlock ("{\"programs\": {\"1\": {\"file\": \"Other\xCC.sf2\", \"preset\": 0}}}", 56)) },
        // An older layout ends with the block: the lead byte is the state's last byte.
        { "a lone lead byte ends the state", [&] { auto s = Bytes (good.begin(), good.begin() + 223); const auto b = assignmentsBlock ("{}\xCC", 3); s.insert (s.end(), b.begin(), b.end()); return s; }() },
        { "empty text", withAssignmentsBlock (good, assignmentsBlock ("", 0)) },
        { "older version without blocks", Bytes (good.begin(), good.begin() + 223) },
    };

    for (const auto& c : cases)
    {
        ORNAudioProcessor b;
        b.getSoundFontLibrary()->setAssignment (77, "Kept.sf2", 7);
        restore (b, c.state);
        EXPECT_EQ (b.getCurrentProgram(), 9) << c.what;
        EXPECT_EQ (b.getSoundFontLibrary()->getAssignments().size(), 1u) << c.what;
        EXPECT_EQ (b.getSoundFontLibrary()->getAssignment (77).file, "Kept.sf2") << c.what;
    }

    // A good block replaces them.
    ORNAudioProcessor b;
    b.getSoundFontLibrary()->setAssignment (77, "Kept.sf2", 7);
    restore (b, withAssignmentsBlock (good, assignmentsBlock (json, (uint32_t) json.size())));
    EXPECT_EQ (b.getSoundFontLibrary()->getAssignments(), (std::map<int, SoundFontAssignment> { { 1, { "Other.sf2", 0 } } }));
}

// The bank does not change with the save location, and neither do the SoundFont choices stored
// with its programs: a legacy assignments file (here none) never takes their place.
TEST_F (StateTest, ChangingTheSaveLocationKeepsEveryProgramsSoundFontChoice)
{
    ORNAudioProcessor p;
    auto& library = *p.getSoundFontLibrary();
    library.setAssignment (0, "Zero.sf2", 1);
    library.setAssignment (5, "Five.sf2", 7);
    const auto chosen = library.getAssignments();
    ASSERT_EQ (chosen.size(), 2u);

    p.setStorageLocation (2);
    p.setStorageLocation (0);
    EXPECT_EQ (library.getAssignments(), chosen);

    // What quitting saves brings them back.
    ORNAudioProcessor next;
    restore (next, stateOf (p));
    EXPECT_EQ (next.getSoundFontLibrary()->getAssignments(), chosen);
}
