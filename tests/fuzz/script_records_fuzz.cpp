// The setup script's record walk over any inflated script, with every
// record's payload decoded into its fields: each record must lie inside the
// script right after the one before it, the walk must end only where the
// framing says so, and every field must lie inside its own payload. The
// input block ends where the script ends, so any read past it is caught.
#include <cstdint>
#include <cstring>

#include "format/script_format.h"
#include "fuzz_support.h"
#include "readers/record_payloads.h"
#include "readers/script_records.h"

namespace {

using format::RecordType;

struct Payload {
    const uint8_t* begin;
    const uint8_t* end;
};

// A text ends at its NUL or at the payload's end; an empty text of a field
// past the end may point anywhere, as nothing of it is read.
void check_text(const Payload& payload, TextSpan span) {
    if (span.length == 0) return;
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(span.text);
    FUZZ_CHECK(begin >= payload.begin && begin + span.length <= payload.end);
    FUZZ_CHECK(std::memchr(begin, 0, span.length) == nullptr);
    FUZZ_CHECK(begin + span.length == payload.end || begin[span.length] == 0);
}

// Every id is read, so that one lying past the payload is caught.
void check_language(const Payload& payload, const LanguageFields& fields) {
    FUZZ_CHECK(fields.count == 0 || fields.ids + fields.count * format::kLanguageIdSize <= payload.end);
    volatile uint16_t sink = 0;
    for (uint32_t i = 0; i < fields.count; ++i) sink = fields.id(i);
    (void)sink;
}

void check_product(const Payload& payload, const ProductFields& fields) {
    const TextSpan texts[] = {fields.name, fields.title, fields.text_font, fields.title_font,
                              fields.previous_location, fields.finish_items[0], fields.finish_items[1]};
    for (const TextSpan& text : texts) check_text(payload, text);
}

void decode_record(const ScriptRecord& record) {
    const Payload payload{record.payload, record.payload + record.size};
    switch (RecordType(record.type)) {
        case RecordType::variable: {
            VariableFields fields;
            decode_variable_payload(record.payload, record.size, fields);
            check_text(payload, fields.name);
            check_text(payload, fields.value);
            break;
        }
        case RecordType::page_enable: {
            PageEnableFields fields;
            decode_page_enable_payload(record.payload, record.size, fields);
            break;
        }
        case RecordType::text: {
            TextFields fields;
            decode_text_payload(record.payload, record.size, fields);
            check_text(payload, fields.text);
            break;
        }
        case RecordType::language: {
            LanguageFields fields;
            decode_language_payload(record.payload, record.size, fields);
            check_language(payload, fields);
            break;
        }
        case RecordType::background: {
            BackgroundFields fields;
            decode_background_payload(record.payload, record.size, fields);
            break;
        }
        case RecordType::accent: decode_accent_payload(record.payload, record.size); break;
        case RecordType::product: {
            ProductFields fields;
            decode_product_payload(record.payload, record.size, fields);
            check_product(payload, fields);
            break;
        }
        default: check_text(payload, decode_text_only_payload(record.payload, record.size)); break;
    }
}

// Where the walk stopped, the framing must say it stops there.
void check_stop(const format::ByteCursor& cursor, ScriptStep step) {
    const size_t left = cursor.size - cursor.position;
    FUZZ_CHECK(!cursor.failed);
    if (step == ScriptStep::exhausted) {
        FUZZ_CHECK(left < format::kEndMarkerSize);
        return;
    }
    FUZZ_CHECK(left >= format::kEndMarkerSize);
    const int32_t type = int32_t(format::read_u32le(cursor.data + cursor.position));
    if (step == ScriptStep::end_marker) {
        FUZZ_CHECK(type == format::kEndMarkerType);
        return;
    }
    FUZZ_CHECK(step == ScriptStep::truncated && type != format::kEndMarkerType);
    FUZZ_CHECK(left < format::kRecordHeadSize ||
               format::read_u32le(cursor.data + cursor.position + 4) > left - format::kRecordHeadSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    format::ByteCursor cursor = format::make_cursor(data, size);
    ScriptRecord record;
    ScriptStep step;
    size_t expected_position = 0;
    while ((step = next_script_record(cursor, record)) == ScriptStep::record) {
        FUZZ_CHECK(record.type != format::kEndMarkerType);
        FUZZ_CHECK(record.payload == data + expected_position + format::kRecordHeadSize);
        FUZZ_CHECK(record.size <= size - expected_position - format::kRecordHeadSize);
        expected_position += format::kRecordHeadSize + record.size;
        FUZZ_CHECK(cursor.position == expected_position);
        decode_record(record);
    }
    FUZZ_CHECK(cursor.position == expected_position);
    check_stop(cursor, step);
    return 0;
}
