// Single-program files as the import reads them, then the record as the engine plays and names it.
#include "OrnEngine.h"
#include "OrnProgramMigration.h"
#include "ProgramFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static OrnEngine engine;

    juce::MemoryInputStream in (data, size, false);
    ProgramFile::Contents contents;

    if (! ProgramFile::readProgram (in, contents))
        return 0;

    migrateProgramData (contents.record.bytes, ProgramRecord::size, ProgramRecord::size, contents.version);
    engine.loadEditBuffer (contents.record);
    engine.getProgramName (engine.getCurrentProgramIndex());
    return 0;
}
