/*
 * Turns one script record into a report object: type name, payload size, then the fields its type
 * calls for. describe_record looks the type up and describe_fields picks a describer, which
 * decodes the payload into a zeroed structure and adds each field under the key the report uses.
 * Summaries look those keys up by name, so renaming one here changes what they find.
 */
#include "inspect_records.h"

#include <cstdio>

#include "code_page.h"
#include "format/script_format.h"
#include "readers/record_payloads.h"

namespace build {

namespace {

using format::RecordType;

// Indexed by record type less kFirstRecordType, so the order must follow the type numbers and
// there must be a name for each type up to kLastRecordType. A new type needs its name in the
// matching place.
const char* const kRecordNames[] = {
    "variable", "page-enable", "license",  "readme",       "text",         "language",
    "background", "accent",    "product",  "shortcut",     "registry",     "ini",
    "launch",   "registration", "association", "background-text", "unattended", "transactional",
};

// The span carries its own length, so the text is copied by count and does not rely on a closing
// zero. It is converted from the Western code page for the report.
Value text_of(const TextSpan& span) {
    return Value::of(from_code_page(std::string(span.text, span.length), kWesternCodePage));
}

// Always eight digits, so colours line up: 255 gives 0x000000ff. That is ten characters and a
// closing zero, which fit the buffer.
Value hex_of(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return Value::of(std::string(text));
}

void describe_product(const ScriptRecord& record, Value& out) {
    ProductFields fields{};
    decode_product_payload(record.payload, record.size, fields);
    out.add("name", text_of(fields.name));
    out.add("title", text_of(fields.title));
    out.add("text-font", text_of(fields.text_font));
    out.add("page-colour", hex_of(fields.page_colour));
    out.add("button-band-colour", hex_of(fields.button_band_colour));
    out.add("title-font", text_of(fields.title_font));
    out.add("header-band-colour", hex_of(fields.header_band_colour));
    out.add("look-options", int64_t(fields.look_options));
    out.add("previous-install", text_of(fields.previous_location));
    out.add("finish-1", text_of(fields.finish_items[0]));
    out.add("finish-2", text_of(fields.finish_items[1]));
    out.add("setup-options", int64_t(fields.setup_options));
}

void describe_variable(const ScriptRecord& record, Value& out) {
    VariableFields fields{};
    decode_variable_payload(record.payload, record.size, fields);
    out.add("name", text_of(fields.name));
    out.add("value", text_of(fields.value));
}

// Lists the indexes of the enabled pages instead of one flag a page: with pages 0 and 2 on, the
// list is 0, 2. The indexes stay numbers here; the summary turns them into names.
void describe_page_enable(const ScriptRecord& record, Value& out) {
    PageEnableFields fields{};
    decode_page_enable_payload(record.payload, record.size, fields);
    Value& pages = out.add("enabled", Value::list());
    for (uint32_t i = 0; i < format::kEnabledPageCount; ++i) {
        if (fields.enabled[i]) pages.push(Value::of(int64_t(i)));
    }
}

void describe_text(const ScriptRecord& record, Value& out) {
    TextFields fields{};
    decode_text_payload(record.payload, record.size, fields);
    out.add("language", int64_t(fields.language));
    out.add("group", int64_t(fields.group));
    out.add("index", int64_t(fields.index));
    out.add("text", text_of(fields.text));
}

// The automatic flag and the list are reported independently; a count of 0 leaves an empty list.
void describe_language(const ScriptRecord& record, Value& out) {
    LanguageFields fields{};
    decode_language_payload(record.payload, record.size, fields);
    out.add("automatic", Value::of_flag(fields.automatic));
    Value& ids = out.add("languages", Value::list());
    for (uint32_t i = 0; i < fields.count; ++i) ids.push(Value::of(int64_t(fields.id(i))));
}

void describe_background(const ScriptRecord& record, Value& out) {
    BackgroundFields fields{};
    decode_background_payload(record.payload, record.size, fields);
    out.add("from", hex_of(fields.gradient_start));
    out.add("to", hex_of(fields.gradient_end));
}

void describe_accent(const ScriptRecord& record, Value& out) {
    out.add("colour-ref", hex_of(decode_accent_payload(record.payload, record.size)));
}

void describe_text_only(const ScriptRecord& record, Value& out) {
    out.add("text", text_of(decode_text_only_payload(record.payload, record.size)));
}

// Types with several fields, or with a payload that is not text, have their own case. The rest,
// such as license, shortcut and registry, fall to the default and are shown as one text, so a new
// type with a binary payload needs a case here.
void describe_fields(const ScriptRecord& record, Value& out) {
    switch (RecordType(record.type)) {
        case RecordType::variable: return describe_variable(record, out);
        case RecordType::page_enable: return describe_page_enable(record, out);
        case RecordType::text: return describe_text(record, out);
        case RecordType::language: return describe_language(record, out);
        case RecordType::background: return describe_background(record, out);
        case RecordType::accent: return describe_accent(record, out);
        case RecordType::product: return describe_product(record, out);
        case RecordType::unattended:
        case RecordType::transactional: return;  // no payload
        default: return describe_text_only(record, out);
    }
}

}  // namespace

Value describe_record(const ScriptRecord& record) {
    Value out = Value::object();
    // The range test guards the name table. A type outside it is reported as "unknown" with its
    // size and its payload is left undecoded.
    const bool known = record.type >= format::kFirstRecordType && record.type <= format::kLastRecordType;
    out.add("type", Value::of(std::string(known ? kRecordNames[record.type - format::kFirstRecordType] : "unknown")));
    out.add("size", int64_t(record.size));
    if (known) describe_fields(record, out);
    return out;
}

}  // namespace build
