/*
 * Pins down how BxTutorialScript::parse turns JSON text into a script, and what the three embedded
 * tutorials contain. Inline JSON goes through parseOk, or through parseStep when a single step is
 * of interest, while failure cases call parse directly to look at the error. The embedded scripts
 * are loaded by resource name and pass through the same parseOk. Their checks fix step order, jump
 * targets and rectangles, so an edit to a tutorial resource has to be matched here.
 */
#include <gtest/gtest.h>

#include "OrnEmbeddedResources.h"
#include "bxjuce/tutorial/BxTutorialScript.h"

using bxjuce::BxTutorialRect;
using bxjuce::BxTutorialScript;
using bxjuce::BxTutorialStep;

namespace
{
// The text needs a non-empty id, or this records a failure. It uses EXPECT, so the caller still
// gets the script back and goes on.
BxTutorialScript parseOk (const juce::String& text)
{
    juce::String error;
    auto script = BxTutorialScript::parse (text, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_TRUE (script.id.isNotEmpty());
    return script;
}

/** A script whose only step is the given JSON object. */
BxTutorialStep parseStep (const juce::String& stepJson)
{
    // Wraps the step in the smallest valid script: { "place": "audio" } becomes { "id": "t",
    // "steps": [ { "place": "audio" } ] }.
    const auto script = parseOk (R"({ "id": "t", "steps": [ )" + stepJson + " ] }");
    EXPECT_EQ (script.steps.size(), 1u);
    // EXPECT does not stop the test, and front() on an empty vector is undefined, hence the
    // default step.
    return script.steps.empty() ? BxTutorialStep {} : script.steps.front();
}

// An unknown name records a failure and yields an empty script. Callers that index into the steps
// must therefore assert their number first.
BxTutorialScript embedded (const char* name)
{
    int size = 0;
    const char* data = getEmbeddedResource (name, size);
    EXPECT_NE (data, nullptr) << name;
    // The explicit size bounds the read, so the data needs no terminating zero.
    return data != nullptr ? parseOk (juce::String::fromUTF8 (data, size)) : BxTutorialScript {};
}

// Keeps the script's order, so comparing the result checks the sequence as well as the set of ids.
std::vector<juce::String> idsOf (const BxTutorialScript& script)
{
    std::vector<juce::String> ids;
    for (const auto& s : script.steps)
        ids.push_back (s.id);
    return ids;
}
} // namespace

TEST (TutorialScript, FailuresGiveTheirTextAndAnEmptyScript)
{
    struct Case { const char* json; const char* error; };
    const Case cases[] = {
        { R"([ 1, 2 ])", "Tutorial script root must be a JSON object" },
        { R"({ "steps": [] })", "Tutorial script missing required string key \"id\"" },
        { R"({ "id": 7, "steps": [] })", "Tutorial script missing required string key \"id\"" },
        { R"({ "id": "", "steps": [] })", "Tutorial script \"id\" must be non-empty" },
        { R"({ "id": "x" })", "Tutorial script missing required array key \"steps\"" },
        { R"({ "id": "x", "steps": {} })", "Tutorial script missing required array key \"steps\"" },
        { R"({ "id": "x", "steps": [ {} ], "program": { "factoryIndex": 3, "dump": "not base64!" } })",
          "Tutorial script program.dump is not valid base64" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        // The old text shows that parse replaces whatever the caller left in the string.
        juce::String error = "stale";
        const auto script = BxTutorialScript::parse (c.json, error);
        EXPECT_EQ (error, c.error);
        EXPECT_TRUE (script.id.isEmpty());
        EXPECT_TRUE (script.steps.empty());
        // Nothing read before the failure may leak out. The last case has a valid id, one step and
        // factoryIndex 3, yet the result holds no id, no steps and the default -1.
        EXPECT_EQ (script.program.factoryIndex, -1);
    }
}

TEST (TutorialScript, TextThatIsNotJsonGivesTheParsersMessage)
{
    juce::String error;
    // A sequence cut off at the end of the text.
    EXPECT_TRUE (BxTutorialScript::parse (juce::String::fromUTF8 ("{ \"id\": \"x\", \"steps\": [] }\xe9\xa1"), error).id.isEmpty());
    // The JSON in front of the cut sequence is complete, so this shows that the encoding is
    // checked to the end of the text and reported with a message of its own.
    EXPECT_EQ (error, "Tutorial script is not valid UTF-8 text");

    for (const auto* text : { "", "not json", "{ \"id\": \"x\", ", "{ \"id\" \"x\" }" })
    {
        SCOPED_TRACE (text);
        // A fresh string for each text, so a message left from the previous one cannot satisfy the
        // check.
        juce::String message;
        const auto script = BxTutorialScript::parse (text, message);
        EXPECT_TRUE (script.id.isEmpty());
        // Only the presence of a message is checked, not its wording.
        EXPECT_TRUE (message.isNotEmpty());
    }
}

TEST (TutorialScript, TextTheJsonParserCannotTakeIsRefused)
{
    // Deep nesting would exhaust the stack; long numbers overflow the parser's integers.
    const juce::String unsafe[] = {
        "{ \"id\": \"x\", \"steps\": [] , \"more\": " + juce::String::repeatedString ("[", 100000) + " }",
        R"({ "id": "x", "steps": [], "program": { "factoryIndex": 1234567890123456789012 } })",
        R"({ "id": "x", "steps": [], "program": { "factoryIndex": -99999999999999999999 } })",
        R"({ "id": "x", "steps": [], "program": { "factoryIndex": 1e99999999999 } })",
    };

    for (const auto& text : unsafe)
    {
        // The first text is over 100000 characters long, so the trace shows just its start.
        SCOPED_TRACE (text.substring (0, 80));
        juce::String error;
        EXPECT_TRUE (BxTutorialScript::parse (text, error).id.isEmpty());
        EXPECT_TRUE (error.isNotEmpty());
    }

    // Long digit runs in strings and fractions are harmless.
    EXPECT_EQ (parseOk (R"({ "id": "12345678901234567890123", "steps": [], "program": { "factoryIndex": 2.12345678901234567890123 } })")
                   .program.factoryIndex, 2);

    // Brackets inside strings are text, not nesting.
    const auto quoted = R"({ "id": "x", "steps": [ { "id": ")" + juce::String::repeatedString ("[", 1000) + R"(" } ] })";
    // at() throws if the step is missing, where an index would read past the end.
    EXPECT_EQ (parseOk (quoted).steps.at (0).id.length(), 1000);
}

TEST (TutorialScript, ProgramIndexIsCoercedToAnInteger)
{
    // The program member is a fragment spliced in after the steps array, which is why it brings
    // its own leading comma or is empty.
    struct Case { const char* program; int expected; };
    // Without a program object or a factoryIndex in it the index stays -1; a value that is present
    // but not numeric gives 0. Strings yield their leading digits, so "12abc" is 12. Fractions are
    // cut towards zero, so -2.9 is -2. An integer beyond 32 bits keeps its low bits: 4294967297 is
    // 2^32 + 1 and becomes 1. A huge floating-point value stops at the int limits instead. The
    // lowest int is written as a subtraction because 2147483648 does not fit in an int.
    const Case cases[] = {
        { "", -1 },
        { R"(, "program": {})", -1 },
        { R"(, "program": { "factoryIndex": 5 })", 5 },
        { R"(, "program": { "factoryIndex": "3" })", 3 },
        { R"(, "program": { "factoryIndex": "12abc" })", 12 },
        { R"(, "program": { "factoryIndex": "abc" })", 0 },
        { R"(, "program": { "factoryIndex": 2.9 })", 2 },
        { R"(, "program": { "factoryIndex": -2.9 })", -2 },
        { R"(, "program": { "factoryIndex": true })", 0 },
        { R"(, "program": { "factoryIndex": null })", 0 },
        { R"(, "program": { "factoryIndex": [ 4 ] })", 0 },
        { R"(, "program": { "factoryIndex": 4294967297 })", 1 },
        { R"(, "program": { "factoryIndex": 1e300 })", 2147483647 },
        { R"(, "program": { "factoryIndex": -1e300 })", -2147483647 - 1 },
        { R"(, "program": 7)", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);
        EXPECT_EQ (parseOk (juce::String (R"({ "id": "x", "steps": [])") + c.program + " }").program.factoryIndex, c.expected);
    }
}

TEST (TutorialScript, DumpIsDecodedFromBase64)
{
    const auto script = parseOk (R"({ "id": "x", "steps": [], "program": { "dump": "AAEC/w==" } })");
    // Six characters of data carry 36 bits, enough for four whole bytes; the two padding signs add
    // none. The size is asserted because the next check reads index 3.
    ASSERT_EQ (script.program.dump.getSize(), 4u);
    // MemoryBlock hands out plain char, which may be signed, so without the cast 0xff could
    // compare as -1.
    EXPECT_EQ ((uint8_t) script.program.dump[3], 0xff);
    // A program object that has only a dump leaves the index at its default.
    EXPECT_EQ (script.program.factoryIndex, -1);
}

TEST (TutorialScript, TitleAndLayoutsTakeTheirDefaults)
{
    auto script = parseOk (R"({ "id": "x", "steps": [] })");
    // A missing layouts key means all three layouts.
    EXPECT_EQ (script.layouts, juce::StringArray ({ "desktop", "portrait", "landscape" }));
    EXPECT_TRUE (script.titleEn.isEmpty() && script.titleJa.isEmpty());
    EXPECT_TRUE (script.steps.empty());

    script = parseOk (R"({ "id": "x", "steps": [], "layouts": [], "title": "plain" })");
    // An empty array is taken at its word and does not bring the defaults back.
    EXPECT_TRUE (script.layouts.isEmpty());
    // A title has to be an object with language keys; a plain string is ignored without an error.
    EXPECT_TRUE (script.titleEn.isEmpty() && script.titleJa.isEmpty());

    script = parseOk (juce::String::fromUTF8 (R"({ "id": "x", "steps": [], "layouts": [ "portrait", "", "portrait", 3 ], "title": { "ja": "題" } })"));
    // Entries are kept as they come: blanks and duplicates stay, and the number 3 turns into text.
    EXPECT_EQ (script.layouts, juce::StringArray ({ "portrait", "", "portrait", "3" }));
    EXPECT_TRUE (script.titleEn.isEmpty());
    EXPECT_EQ (script.titleJa, juce::String::fromUTF8 ("題"));
    // The parsed JSON root stays available next to the fields read from it.
    EXPECT_TRUE (script.document.getDynamicObject() != nullptr);
}

// A place given in the step wins, and an empty one means "main" even if the events point
// elsewhere. Otherwise it follows from the events: "audio.closed" can only happen while audio is
// open, so the place is "audio", also when "audio.opened" is listed before it. A lone
// "audio.opened" gives "settings", whereas a lone "programList.opened" gives "main".
TEST (TutorialScript, StepAdvanceEventsAndPlace)
{
    struct Case
    {
        const char* json;
        const char* advance;
        std::vector<const char*> events;
        const char* place;
    };
    // The advance value "settings-closed" is shorthand: it is stored as "events" and supplies the
    // opened and closed events of settings, unless the step lists its own. A missing advance
    // becomes "next", but an empty one stays empty. Blank event names are dropped, and events that
    // are not an array count as none.
    const Case cases[] = {
        { R"({ "advance": "settings-closed" })", "events", { "settings.opened", "settings.closed" }, "settings" },
        { R"({ "advance": "settings-closed", "events": [ "audio.opened", "audio.closed" ] })", "events", { "audio.opened", "audio.closed" }, "audio" },
        { R"({ "events": [ "audio.opened", "audio.closed" ] })", "next", { "audio.opened", "audio.closed" }, "audio" },
        { R"({ "events": [ "audio.opened", "audio.closed" ], "place": "main" })", "next", { "audio.opened", "audio.closed" }, "main" },
        { R"({ "events": [ "audio.opened" ] })", "next", { "audio.opened" }, "settings" },
        { R"({ "events": [ "settings.closed" ] })", "next", { "settings.closed" }, "settings" },
        { R"({ "events": [ "programList.closed" ] })", "next", { "programList.closed" }, "programList" },
        { R"({ "events": [ "programList.opened" ] })", "next", { "programList.opened" }, "main" },
        { R"({ "events": [ "", "vco.opened", "" ], "advance": "events" })", "events", { "vco.opened" }, "main" },
        { R"({ "place": "", "events": [ "audio.closed" ] })", "next", { "audio.closed" }, "main" },
        { R"({ "place": "audio", "advance": "" })", "", {}, "audio" },
        { R"({ "events": "settings.opened" })", "next", {}, "main" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        const auto step = parseStep (c.json);
        EXPECT_EQ (step.advance, c.advance);
        // Compared as a whole list, so order and number of events matter too.
        juce::StringArray expected;
        for (auto* e : c.events)
            expected.add (e);
        EXPECT_EQ (step.events, expected);
        EXPECT_EQ (step.place, c.place);
    }
}

TEST (TutorialScript, StepFieldsKeepTheirDefaultsOnWrongTypes)
{
    const auto script = parseOk (R"({ "id": "x", "steps": [ 3, "text", { "id": "a", "when": "standalone",
        "onEvent": { "b.opened": "step-b", "a.opened": "step-a", "c.opened": "", "d.opened": 5 },
        "text": "plain", "skipOnEvent": 1,
        "desktop": 4,
        "portrait": { "highlight": { "x": 3, "w": 9 }, "card": [ 1, 2 ], "page": "vco" },
        "landscape": { "card": { "x": "7", "y": 1.5, "w": 100, "h": 50 } },
        "watch": { "card": { "x": 1, "y": 1, "w": 1, "h": 1 } } } ] })");

    // The number and the string in the steps array are not skipped; they become default steps,
    // which keeps the later step at index 2.
    ASSERT_EQ (script.steps.size(), 3u);

    for (int i = 0; i < 2; ++i)
    {
        const auto& plain = script.steps[(size_t) i];
        EXPECT_TRUE (plain.id.isEmpty());
        EXPECT_EQ (plain.advance, "next");
        EXPECT_EQ (plain.place, "main");
        EXPECT_TRUE (plain.layouts.empty());
    }

    const auto& step = script.steps[2];
    EXPECT_EQ (step.id, "a");
    EXPECT_EQ (step.when, "standalone");
    EXPECT_TRUE (step.textEn.isEmpty() && step.textJa.isEmpty());

    // The jumps come out sorted by event name although the JSON lists b before a. An empty target
    // drops the entry, and the number 5 becomes the text "5".
    std::vector<std::pair<juce::String, juce::String>> jumps (step.onEvent.begin(), step.onEvent.end());
    const std::vector<std::pair<juce::String, juce::String>> expectedJumps {
        { "a.opened", "step-a" }, { "b.opened", "step-b" }, { "d.opened", "5" } };
    EXPECT_EQ (jumps, expectedJumps);

    // A known layout key counts even when its value is no object, as with desktop, which then
    // holds only defaults. The unknown key "watch" is left out.
    ASSERT_EQ (step.layouts.size(), 3u);
    EXPECT_EQ (step.findLayout ("desktop")->card, BxTutorialRect {});
    EXPECT_TRUE (step.findLayout ("desktop")->page.isEmpty());

    const auto* portrait = step.findLayout ("portrait");
    EXPECT_EQ (portrait->highlight, (BxTutorialRect { 3, 0, 9, 0 }));
    // The missing y and h were read as 0, and a rectangle without height is empty even though its
    // width is 9.
    EXPECT_TRUE (portrait->highlight.isEmpty());
    EXPECT_EQ (portrait->card, BxTutorialRect {});
    EXPECT_EQ (portrait->page, "vco");

    // Numeric text is accepted and fractions are cut: "7" becomes 7 and 1.5 becomes 1.
    EXPECT_EQ (step.findLayout ("landscape")->card, (BxTutorialRect { 7, 1, 100, 50 }));
    // An unknown key gives a null pointer, so callers have to check before following it.
    EXPECT_EQ (step.findLayout ("watch"), nullptr);
}

// Only the exact code "ja" picks the Japanese text, so "JA" shows English. A system language such
// as "ja-JP" has to be reduced to "ja" before it gets here. If the English text is empty, the
// Japanese one is shown rather than nothing.
TEST (TutorialScript, LanguageRule)
{
    struct Case { const char* language; const char* en; const char* ja; const char* shown; };
    const Case cases[] = {
        { "ja", "Hello", "Konnichiwa", "Konnichiwa" },
        { "ja-JP", "Hello", "", "Hello" },
        { "JA", "Hello", "Konnichiwa", "Hello" },
        { "en", "Hello", "Konnichiwa", "Hello" },
        { "en", "", "Konnichiwa", "Konnichiwa" },
        { "", "", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        EXPECT_EQ (BxTutorialScript::chooseText (c.language, c.en, c.ja), c.shown);
    }
}

//==============================================================================
TEST (TutorialScript, EmbeddedScriptsHaveTheirStepsInBothLanguages)
{
    // Here layouts means the ones each step carries, which can be fewer than those the script
    // itself declares.
    struct Case { const char* resource; const char* id; size_t steps; std::vector<const char*> layouts; };
    const Case cases[] = {
        { "firstrun_json", "ftue", 17, { "desktop" } },
        { "firstrun_ls_json", "ftue_ls", 20, { "desktop", "portrait", "landscape" } },
        { "firstrun_pt_json", "ftue_pt", 20, { "desktop", "portrait" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.resource);
        const auto script = embedded (c.resource);
        EXPECT_EQ (script.id, c.id);
        EXPECT_TRUE (script.titleEn.startsWith ("Getting Started"));
        EXPECT_TRUE (script.titleJa.contains ("ORK8810"));
        // All three scripts declare the full list, even the one whose steps have a desktop layout
        // only.
        EXPECT_EQ (script.layouts, juce::StringArray ({ "desktop", "portrait", "landscape" }));
        // Zero is a real choice of program here; a script that names none would have -1.
        EXPECT_EQ (script.program.factoryIndex, 0);
        EXPECT_EQ (script.program.dump.getSize(), 0u);
        ASSERT_EQ (script.steps.size(), c.steps);

        for (const auto& step : script.steps)
        {
            SCOPED_TRACE (step.id);
            EXPECT_TRUE (step.textEn.isNotEmpty());
            EXPECT_TRUE (step.textJa.isNotEmpty());
            // Catches a text copied into the other language without being translated.
            EXPECT_NE (step.textEn, step.textJa);
            // The equal count together with the lookups below proves that the step has exactly
            // these layouts and no further one.
            EXPECT_EQ (step.layouts.size(), c.layouts.size());
            for (auto* key : c.layouts)
                EXPECT_NE (step.findLayout (key), nullptr) << key;
            // Only the section steps open a page themselves; none of these scripts does.
            for (const auto& [key, layout] : step.layouts)
                EXPECT_TRUE (layout.page.isEmpty());
        }
    }

    const auto ftue = embedded ("firstrun_json");
    const std::vector<juce::String> ftueIds { "step-2", "step-3", "step-4", "step-5", "step-6", "step-7", "step-8", "step-9",
        "step-10", "step-11", "step-12", "step-13", "step-14", "step-15", "step-16", "step-17", "step-18" };
    EXPECT_EQ (idsOf (ftue), ftueIds);

    // The ids are names, not positions: step-19, step-20 and step-21 sit in front of step-15,
    // step-16 and step-17. Jumps refer to ids, so a step can be inserted without renumbering the
    // others.
    const std::vector<juce::String> touchIds { "step-2", "step-3", "step-4", "step-5", "step-6", "step-7", "step-8", "step-9",
        "step-10", "step-11", "step-12", "step-13", "step-14", "step-19", "step-15", "step-20", "step-16", "step-21",
        "step-17", "step-18" };
    EXPECT_EQ (idsOf (embedded ("firstrun_ls_json")), touchIds);
    EXPECT_EQ (idsOf (embedded ("firstrun_pt_json")), touchIds);
}

TEST (TutorialScript, EmbeddedScriptsCarryTheirFlow)
{
    const auto ftue = embedded ("firstrun_json");
    const auto ls = embedded ("firstrun_ls_json");
    // The checks below index into both lists, so a wrong count has to end the test here.
    ASSERT_EQ (ftue.steps.size(), 17u);
    ASSERT_EQ (ls.steps.size(), 20u);

    // Every step of the setup part runs only in the standalone program.
    for (size_t i = 0; i < 13; ++i)
    {
        EXPECT_EQ (ftue.steps[i].when, "standalone") << ftue.steps[i].id;
        EXPECT_EQ (ls.steps[i].when, "standalone") << ls.steps[i].id;
    }
    // These are step-15 to step-18, which carry no condition.
    for (size_t i = 13; i < 17; ++i)
        EXPECT_TRUE (ftue.steps[i].when.isEmpty());

    // Ids start at step-2, so index 11 is step-13.
    const auto& list = ftue.steps[11];
    EXPECT_EQ (list.place, "programList");
    EXPECT_EQ (list.advance, "next");
    EXPECT_EQ (list.events, juce::StringArray ({ "programList.closed" }));
    // Closing the list jumps over step-14. The desktop script continues at step-15, the landscape
    // one at step-19, which it has in front of step-15.
    EXPECT_EQ (list.onEvent.at ("programList.closed"), "step-15");
    EXPECT_EQ (ls.steps[11].onEvent.at ("programList.closed"), "step-19");
    EXPECT_EQ (list.findLayout ("desktop")->highlight, (BxTutorialRect { 9, 155, 1005, 603 }));
    EXPECT_EQ (list.findLayout ("desktop")->card, (BxTutorialRect { 8, 9, 411, 133 }));

    EXPECT_EQ (ftue.steps[0].events, juce::StringArray ({ "settings.opened" }));
    EXPECT_EQ (ftue.steps[0].findLayout ("desktop")->highlight, (BxTutorialRect { 939, 578, 42, 42 }));
    // The closing step points at nothing, so its highlight is empty and only the card is placed.
    EXPECT_EQ (ftue.steps[16].findLayout ("desktop")->highlight, BxTutorialRect {});
    EXPECT_EQ (ftue.steps[16].findLayout ("desktop")->card, (BxTutorialRect { 265, 297, 476, 154 }));

    // The section steps send the user back when another section editor is opened.
    const auto& vcoTry = ls.steps[14];
    EXPECT_EQ (vcoTry.id, "step-15");
    // Opening the step's own section, vco, is what the user is meant to do, so it has no jump.
    // Opening fx instead leads to step-19, the step just before this one.
    EXPECT_EQ (vcoTry.onEvent.size(), 8u);
    EXPECT_EQ (vcoTry.onEvent.count ("vco.opened"), 0u);
    EXPECT_EQ (vcoTry.onEvent.at ("fx.opened"), "step-19");
    EXPECT_EQ (vcoTry.onEvent.at ("settings.opened"), "step-10");
    EXPECT_EQ (vcoTry.findLayout ("landscape")->highlight, (BxTutorialRect { 283, 40, 80, 91 }));
    EXPECT_EQ (vcoTry.findLayout ("portrait")->card, (BxTutorialRect { 8, 242, 304, 143 }));

    EXPECT_EQ (ls.steps[15].id, "step-20");
    // This step waits for its event: it moves on when breath is opened.
    EXPECT_EQ (ls.steps[15].advance, "events");
    EXPECT_EQ (ls.steps[15].events, juce::StringArray ({ "breath.opened" }));
    EXPECT_EQ (ls.steps[15].textEn, "Press BREATH button.");
    EXPECT_EQ (ls.steps[17].findLayout ("desktop")->card, (BxTutorialRect { 140, 40, 380, 104 }));
    // Index 18 is step-17, which follows the same pattern for fx: its own section has no jump, and
    // opening vco leads back to step-21, right before it.
    EXPECT_EQ (ls.steps[18].onEvent.count ("fx.opened"), 0u);
    EXPECT_EQ (ls.steps[18].onEvent.at ("vco.opened"), "step-21");
}
