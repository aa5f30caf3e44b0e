// The walk over the inflated setup script: typed, length-prefixed records in
// file order. Plain code over a byte range, without allocation or system
// calls, so that it builds for the stub and for the host's fuzzing rig alike.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "format/byte_cursor.h"

struct ScriptRecord {
    int32_t type;
    const uint8_t* payload;  // size bytes, all inside the script
    uint32_t size;
};

enum class ScriptStep : uint8_t {
    record,     // record holds the next record
    end_marker,
    exhausted,  // fewer bytes left than a record type takes
    truncated,  // a head or payload would run past the script's end
};

// Reads the record at the cursor and moves the cursor past it. Every other
// step ends the walk; the cursor then stays where it was.
ScriptStep next_script_record(format::ByteCursor& cursor, ScriptRecord& record);
