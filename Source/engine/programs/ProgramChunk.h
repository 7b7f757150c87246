#pragma once

#include "OrnProgramMigration.h"
#include "ProgramRecord.h"

/** The "ORKP" chunk: one program record behind its tag, the layout version it was voiced for
    and its length. Hosts keep it in their projects and tutorials carry it, so its bytes stay as
    they are. */
struct ProgramChunk
{
    static constexpr int headerSize = 10;
    static constexpr int size = headerSize + ProgramRecord::size;

    /** The record's bytes as they are (name field included), stamped with the current layout. */
    static void write (uint8_t* chunk, const ProgramRecord& record) noexcept;

    /** Stamps a chunk's version field with the current layout. */
    static void stampCurrentLayout (uint8_t* chunk) noexcept;
};
