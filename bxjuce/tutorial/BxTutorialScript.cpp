/*
 * Turns tutorial JSON into a BxTutorialScript value. parse works through gates whose order
 * matters: the UTF-8 check protects the character scan, and the scan for deep nesting and long
 * numbers protects the recursive JSON parser. After that only a string "id" and a "steps" array
 * are required; a failure sets error and returns a default script with an empty id. Each element
 * of "steps" goes through readStep, which falls back to defaults instead of failing, so one odd
 * step does not reject the script.
 */
#include "BxTutorialScript.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace bxjuce
{

namespace
{
// The only per-step layout keys that readStep looks up. A name listed in the script's own
// "layouts" array but absent here gets no step layout.
const char* const layoutKeys[] = { "desktop", "portrait", "landscape" };

juce::String textOf (const juce::var& value)
{
    return value.toString();
}

// A missing property comes back as a void value, whose text is empty, so absent and empty look
// alike here. Callers that must tell them apart ask hasProperty first.
juce::String textOf (const juce::DynamicObject& object, const char* key)
{
    return textOf (object.getProperty (key));
}

// Accepts whatever number type the JSON parser chose, and numeric text as well. Booleans, null,
// arrays and objects end at the final return and give 0.
int integerOf (const juce::var& value)
{
    if (value.isInt())
        return (int) value;

    if (value.isInt64())
        return (int) (juce::int64) value;

    if (value.isDouble())
    {
        const auto d = (double) value;

        // A cast of a value outside the 32-bit range is undefined, so such values saturate.
        if (std::isnan (d))
            return 0;

        // Saturates at the top: 3e9 becomes 2147483647. NaN has to be handled before this, because
        // it fails both range comparisons and would reach the cast.
        if (d >= (double) std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();

        if (d <= (double) std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();

        // The cast drops the fraction towards zero, so 12.9 gives 12 and -12.9 gives -12.
        return (int) d;
    }

    if (value.isString())
        return value.toString().getIntValue();

    return 0;
}

// A value that is not an object leaves all four members 0, which isEmpty reports as empty. A
// missing member is 0 too.
BxTutorialRect rectOf (const juce::var& value)
{
    BxTutorialRect r;

    if (auto* object = value.getDynamicObject())
    {
        r.x = integerOf (object->getProperty ("x"));
        r.y = integerOf (object->getProperty ("y"));
        r.w = integerOf (object->getProperty ("w"));
        r.h = integerOf (object->getProperty ("h"));
    }

    return r;
}

// The first match wins, so the order of the tests is the priority: a list with both "audio.closed"
// and "settings.closed" gives "audio". Matching is exact and case-sensitive.
juce::String inferPlace (const juce::StringArray& events)
{
    if (events.contains ("audio.closed"))        return "audio";
    if (events.contains ("audio.opened"))        return "settings";
    if (events.contains ("settings.closed"))     return "settings";
    if (events.contains ("programList.closed"))  return "programList";
    return "main";
}

// An element that is not an object still yields a step with the default values, so the script
// keeps one step per array element and indices stay aligned. Events are read first, then the older
// spelling of advance is rewritten, then the place is inferred, since each of these depends on the
// one before.
BxTutorialStep readStep (const juce::var& element)
{
    BxTutorialStep step;

    auto* object = element.getDynamicObject();

    if (object == nullptr)
        return step;

    step.id = textOf (*object, "id");

    if (object->hasProperty ("when"))
        step.when = textOf (*object, "when");

    // Records that the key exists, not that it says something: an empty "place" keeps the default
    // "main" and also turns off the inference further down.
    const bool hasPlace = object->hasProperty ("place");

    if (hasPlace)
        if (const auto place = textOf (*object, "place"); place.isNotEmpty())
            step.place = place;

    if (object->hasProperty ("advance"))
        step.advance = textOf (*object, "advance");

    // getArray is null for a missing or non-array value, which leaves the list empty. Entries
    // without text are dropped.
    if (const auto* events = object->getProperty ("events").getArray())
        for (const auto& e : *events)
            if (const auto text = textOf (e); text.isNotEmpty())
                step.events.add (text);

    if (auto* onEvent = object->getProperty ("onEvent").getDynamicObject())
        for (const auto& entry : onEvent->getProperties())
        {
            const auto key = entry.name.toString();
            const auto target = textOf (entry.value);

            if (key.isNotEmpty() && target.isNotEmpty())
                step.onEvent[key] = target;
        }

    // Older scripts said "settings-closed" for "wait until the settings were opened and closed".
    if (step.advance == "settings-closed")
    {
        step.advance = "events";

        // Events listed by the script itself take precedence; the pair is only filled in when
        // there are none.
        if (step.events.isEmpty())
            step.events = { "settings.opened", "settings.closed" };
    }

    // Must follow the rewrite above. A step with only "settings-closed" has by now received
    // "settings.closed" and so gets the place "settings"; asked earlier, it would have been
    // "main".
    if (! hasPlace)
        step.place = inferPlace (step.events);

    if (auto* text = object->getProperty ("text").getDynamicObject())
    {
        step.textEn = textOf (*text, "en");
        step.textJa = textOf (*text, "ja");
    }

    for (const auto* key : layoutKeys)
    {
        if (! object->hasProperty (key))
            continue;

        // From here on an entry is stored even when the key's value is not an object; it then
        // holds empty rectangles and no page. Only an absent key makes findLayout return null.
        BxTutorialStepLayout layout;

        if (auto* entry = object->getProperty (key).getDynamicObject())
        {
            if (entry->hasProperty ("highlight"))
                layout.highlight = rectOf (entry->getProperty ("highlight"));

            if (entry->hasProperty ("card"))
                layout.card = rectOf (entry->getProperty ("card"));

            if (entry->hasProperty ("page"))
                layout.page = textOf (*entry, "page");
        }

        step.layouts[key] = layout;
    }

    return step;
}

/** What the framework's JSON parser cannot take safely: it recurses once per nesting level, and
    it gathers a number's integer digits in a 64-bit integer and its exponent digits in an int,
    without checking for overflow. Empty when the text can be handed to it. */
juce::String findUnsafeJson (const juce::String& text)
{
    // Any 18-digit number fits in a signed 64-bit integer, whose maximum has 19 digits, and any
    // 9-digit number fits in an int, whose maximum has 10.
    constexpr int maxIntegerDigits = 18, maxExponentDigits = 9;
    enum class Part { none, integer, fraction, exponent };

    int depth = 0, digits = 0;
    bool inString = false, escaped = false;
    juce::juce_wchar quote = 0;
    auto part = Part::none;

    // getAndAdvance, unlike the increment operator, stops at a truncated UTF-8 sequence
    // instead of stepping over the terminating zero.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (inString)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. Digits and brackets inside strings are never counted.
            if (escaped)          escaped = false;
            else if (c == '\\')   escaped = true;
            else if (c == quote)  inString = false;
            continue;
        }

        if (c >= '0' && c <= '9')
        {
            if (part == Part::none)
            {
                part = Part::integer;
                digits = 0;
            }

            // Fraction digits are not limited. In 1234.5e10 the integer part counts 4, the 5 is
            // ignored, and the exponent starts again from 0 and counts 2.
            if (part != Part::fraction && ++digits > (part == Part::exponent ? maxExponentDigits : maxIntegerDigits))
                return "JSON number with too many digits";

            continue;
        }

        if (c == '.' && part == Part::integer)
        {
            part = Part::fraction;
            continue;
        }

        if ((c == 'e' || c == 'E') && (part == Part::integer || part == Part::fraction))
        {
            part = Part::exponent;
            digits = 0;
            continue;
        }

        // A sign inside an exponent must not end it, or the digits of 1e-5 would be counted as a
        // new integer.
        if ((c == '+' || c == '-') && (part == Part::exponent || part == Part::none))
            continue;

        // Any other character ends the number, so [12,345] counts 2 digits and then 3, not 5.
        part = Part::none;

        if (c == '"' || c == '\'')
        {
            inString = true;
            // Remembering which quote opened the string lets an apostrophe stand inside a
            // double-quoted one.
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            // Counts arrays and objects together: 256 open levels pass, the 257th is refused.
            if (++depth > BxTutorialScript::maxNestingDepth)
                return "JSON nesting deeper than " + juce::String (BxTutorialScript::maxNestingDepth) + " levels";
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return {};
}
} // namespace

//==============================================================================
const BxTutorialStepLayout* BxTutorialStep::findLayout (const juce::String& key) const
{
    // The pointer refers to the map's own entry and stays valid until that entry is erased or the
    // step is destroyed or assigned over.
    const auto it = layouts.find (key);
    return it != layouts.end() ? &it->second : nullptr;
}

BxTutorialStepLayout* BxTutorialStep::findLayout (const juce::String& key)
{
    const auto it = layouts.find (key);
    return it != layouts.end() ? &it->second : nullptr;
}

//==============================================================================
BxTutorialScript BxTutorialScript::parse (const juce::String& text, juce::String& error)
{
    error.clear();

    // A string built from broken UTF-8 would lead the character walks below past its end.
    const char* raw = text.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
    {
        error = "Tutorial script is not valid UTF-8 text";
        return {};
    }

    if (error = findUnsafeJson (text); error.isNotEmpty())
        return {};

    juce::var root;

    if (const auto result = juce::JSON::parse (text, root); result.failed())
    {
        error = result.getErrorMessage();
        return {};
    }

    auto* object = root.getDynamicObject();

    // Parsing can succeed without giving an object: a root such as [1] gets this far but has no
    // named members to read.
    if (object == nullptr)
    {
        error = "Tutorial script root must be a JSON object";
        return {};
    }

    const auto id = object->getProperty ("id");

    // Checked by type because textOf would also turn a number into text: "id": 5 is refused here.
    if (! id.isString())
    {
        error = "Tutorial script missing required string key \"id\"";
        return {};
    }

    BxTutorialScript script;
    script.id = id.toString();

    if (script.id.isEmpty())
    {
        error = "Tutorial script \"id\" must be non-empty";
        return {};
    }

    // Points into the tree that root keeps alive. An empty array is accepted and gives a script
    // without steps.
    const auto* steps = object->getProperty ("steps").getArray();

    if (steps == nullptr)
    {
        error = "Tutorial script missing required array key \"steps\"";
        return {};
    }

    if (auto* title = object->getProperty ("title").getDynamicObject())
    {
        script.titleEn = textOf (*title, "en");
        script.titleJa = textOf (*title, "ja");
    }

    // The three defaults apply only when "layouts" is missing or not an array; an empty array
    // stays empty.
    if (const auto* layouts = object->getProperty ("layouts").getArray())
    {
        for (const auto& l : *layouts)
            script.layouts.add (textOf (l));
    }
    else
    {
        script.layouts = { "desktop", "portrait", "landscape" };
    }

    if (auto* program = object->getProperty ("program").getDynamicObject())
    {
        if (program->hasProperty ("factoryIndex"))
            script.program.factoryIndex = integerOf (program->getProperty ("factoryIndex"));

        if (program->hasProperty ("dump"))
        {
            // Decodes straight into the script's block, from its start rather than appending. The
            // stream trims the block to the bytes written when it is destroyed, so it must go out
            // of scope before the dump is used.
            juce::MemoryOutputStream decoded (script.program.dump, false);

            if (! juce::Base64::convertFromBase64 (decoded, textOf (*program, "dump")))
            {
                error = "Tutorial script program.dump is not valid base64";
                return {};
            }
        }
    }

    script.steps.reserve ((size_t) steps->size());

    for (const auto& element : *steps)
        script.steps.push_back (readStep (element));

    // A var holding an object shares it by reference count, so copies of the script refer to the
    // same tree, and an edit through one shows in the others.
    script.document = root;
    return script;
}

// Prefix matching makes "ja-JP" count as Japanese. The match is case-sensitive, so "JA" prefers
// English.
juce::String BxTutorialScript::chooseText (const juce::String& language, const juce::String& en, const juce::String& ja)
{
    if (language.startsWith ("ja") && ja.isNotEmpty())
        return ja;

    return en.isNotEmpty() ? en : ja;
}

} // namespace bxjuce
