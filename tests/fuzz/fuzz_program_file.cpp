// Single-program files as the import reads them, then the record as the engine plays and names
// it, and the name as an export makes a file name of it.
#include "FuzzEntryPoint.h"
#include "OrnEngine.h"
#include "OrnProgramFileFlows.h"
#include "OrnProgramMigration.h"
#include "ProgramFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static OrnEngine engine;

    juce::MemoryInputStream in (data, size, false);
    ProgramFile::Contents contents;

    if (! ProgramFile::readProgram (in, contents))
        return 0;

    migrateProgramData (contents.record.bytes, ProgramRecord::size, ProgramRecord::size, contents.version);
    engine.loadEditBuffer (contents.record);
    const auto name = engine.getProgramName (engine.getCurrentProgramIndex());

    // Whatever the name, the export's file lies directly inside its folder.
    const juce::File folder ("/fuzz-export");
    if (folder.getChildFile (OrnProgramFileFlows::programExportFileName (name)).getParentDirectory() != folder)
        std::abort();

    return 0;
}
