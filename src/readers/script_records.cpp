/*
 * Parses each record on a copy of the caller's cursor, which is committed only once the whole
 * payload fits.
 */
#include "readers/script_records.h"

#include "format/package_format.h"

ScriptStep next_script_record(format::ByteCursor& cursor, ScriptRecord& record) {
    format::ByteCursor ahead = cursor;
    if (ahead.remaining() < format::kEndMarkerSize) return ScriptStep::exhausted;
    record.type = int32_t(ahead.read_u32());
    // Size and payload keep their old values here.
    if (record.type == format::kEndMarkerType) return ScriptStep::end_marker;
    record.size = ahead.read_u32();
    record.payload = ahead.data + ahead.position;
    if (!ahead.take(record.size)) return ScriptStep::truncated;
    cursor = ahead;
    return ScriptStep::record;
}
