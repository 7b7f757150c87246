/*
 * Finds a tutorial's script text, picks the language it speaks and loads the program a script
 * carries. Script sources are tried in a fixed order, and an empty text means "try the next one";
 * debug builds look on disk before turning to the embedded resources. A program dump goes through
 * recordFromDump, and applyProgram falls back on the factory index alone when that yields nothing.
 * The functions keep no state between calls.
 */
#include "OrnTutorialSupport.h"

#include "ORNAudioProcessor.h"
#include "OrnEmbeddedResources.h"
#include "OrnProgramMigration.h"

namespace
{
#if JUCE_DEBUG
juce::String readFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return {};

    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = (int) bytes.getSize();
    // Malformed UTF-8 counts as no script, so loadTutorialScript moves on to its next candidate
    // instead of handing on broken text.
    return juce::CharPointer_UTF8::isValidString (text, size) ? juce::String::fromUTF8 (text, size) : juce::String();
}
#endif

juce::String readEmbedded (const juce::String& name)
{
    int size = 0;

    if (const char* data = getEmbeddedResource (name.toRawUTF8(), size); data != nullptr && size > 0)
        return juce::String::fromUTF8 (data, size);

    return {};
}
} // namespace

juce::File OrnTutorialSupport::getTutorialFolder()
{
   #if JUCE_DEBUG
    return juce::File (ORK_TUTORIALS_DIR);
   #else
    return {};
   #endif
}

juce::String OrnTutorialSupport::loadTutorialScript (const juce::String& key, const juce::File& file)
{
    // The key "first-run_ls" gives the resource names "first_run_ls_json" and then
    // "firstrun_ls_json".
    const auto underscored = key.replace ("-", "_");
    const auto joined = key.removeCharacters ("-");

   #if JUCE_DEBUG
    const auto folder = getTutorialFolder();

    for (const auto& candidate : { file, folder.getChildFile (key + ".json"), folder.getChildFile (joined + ".json") })
        if (candidate != juce::File())
            if (const auto text = readFile (candidate); text.isNotEmpty())
                return text;
   #else
    juce::ignoreUnused (file);
   #endif

    if (const auto text = readEmbedded (underscored + "_json"); text.isNotEmpty())
        return text;

    return readEmbedded (joined + "_json");
}

juce::String OrnTutorialSupport::languageFor (const juce::String& displayLanguage)
{
    return displayLanguage.substring (0, 2).equalsIgnoreCase ("ja") ? "ja" : "en";
}

juce::String OrnTutorialSupport::getTutorialLanguage()
{
    return languageFor (juce::SystemStats::getDisplayLanguage());
}

std::optional<ProgramRecord> OrnTutorialSupport::recordFromDump (const juce::MemoryBlock& dump)
{
    // The exact size is checked first because the copy below fills a buffer of just that many
    // bytes.
    if ((int) dump.getSize() != OrnEngine::programChunkSize)
        return std::nullopt;

    juce::HeapBlock<uint8_t> chunk ((size_t) OrnEngine::programChunkSize);
    std::memcpy (chunk.get(), dump.getData(), dump.getSize());

    if (! isValidProgramChunk (chunk.get(), OrnEngine::programChunkSize, ProgramRecord::size))
        return std::nullopt;

    // The record is the chunk's last ProgramRecord::size bytes, taken from the checked copy so
    // that whatever the check changed in it is kept.
    ProgramRecord record;
    std::memcpy (record.bytes, chunk.get() + OrnEngine::programChunkSize - ProgramRecord::size, (size_t) ProgramRecord::size);
    return record;
}

void OrnTutorialSupport::applyProgram (ORNAudioProcessor& processor, const bxjuce::BxTutorialProgram& program)
{
    if (const auto record = recordFromDump (program.dump))
        processor.saveEditBufferSnapshot (program.factoryIndex, record->bytes, ProgramRecord::size);
    else
        processor.saveEditBufferSnapshot (program.factoryIndex);
}
