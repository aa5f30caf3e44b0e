/*
 * Turns a project into one run of bytes made of type, size and payload records. write_script goes
 * through the project once and appends to a single buffer; each payload is complete before it is
 * appended, because its size goes in front of it. Nothing is sorted, merged or checked here: lists
 * keep the project's order, and an optional part the project lacks gives no record.
 */
#include "script_writer.h"

namespace build {

namespace {

// The size counts the payload alone, not the eight bytes of type and size before it: an accent
// record has size 4 and takes 12 bytes in all.
void append_record(Bytes& script, format::RecordType type, const Bytes& payload) {
    append_u32(script, uint32_t(type));
    append_u32(script, uint32_t(payload.size()));
    append_bytes(script, payload);
}

void append_text_record(Bytes& script, format::RecordType type, const std::string& text) {
    Bytes payload;
    append_text(payload, text);
    append_record(script, type, payload);
}

// The fields go out without names or tags, so their order and widths are the format: one moved or
// widened here shifts all that follow it.
Bytes product_payload(const Project& project) {
    const Product& product = project.product;
    const Look& look = project.look;
    Bytes out;
    append_text(out, product.name);
    append_text(out, product.title);
    append_text(out, look.text_font + "," + std::to_string(look.text_colour));
    append_u32(out, look.page_colour);
    append_u32(out, look.button_band_colour);
    append_text(out, look.title_font + "," + std::to_string(look.title_colour));
    append_u32(out, look.header_band_colour);
    // Two yes-or-no settings share this one byte, each with a flag of its own; 0 means neither.
    append_u8(out, uint8_t((look.welcome_in_header_colour ? format::kLookWelcomeInHeaderColour : 0) |
                           (look.background_title_bar ? format::kLookBackgroundTitleBar : 0)));
    append_text(out, product.previous_install);
    append_text(out, product.finish_items[0]);
    append_text(out, product.finish_items[1]);
    append_u8(out, product.setup_options);
    return out;
}

// The first record holds the automatic flag and the ids but no count, so the number of languages
// follows from the record's size: two languages give 1 + 2 * 2 = 5 bytes. Each text then becomes a
// record of its own.
void append_language_records(Bytes& script, const Project& project) {
    Bytes languages;
    append_u8(languages, project.automatic_language ? 1 : 0);
    for (uint16_t id : project.languages) append_u16(languages, id);
    append_record(script, format::RecordType::language, languages);
    for (const LocalText& text : project.texts) {
        Bytes payload;
        append_u16(payload, text.id.language);
        append_u8(payload, text.id.group);
        append_u8(payload, text.id.index);
        append_text(payload, text.text);
        append_record(script, format::RecordType::text, payload);
    }
}

void append_look_records(Bytes& script, const Look& look) {
    if (look.background) {
        Bytes payload;
        append_u32(payload, look.background->first);
        append_u32(payload, look.background->second);
        append_record(script, format::RecordType::background, payload);
    }
    // The test is for presence, not value: an accent of 0 still gets its record.
    if (look.accent) {
        Bytes payload;
        append_u32(payload, *look.accent);
        append_record(script, format::RecordType::accent, payload);
    }
    for (const std::string& text : look.background_texts) {
        append_text_record(script, format::RecordType::background_text, text);
    }
}

void append_list(Bytes& script, format::RecordType type, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) append_text_record(script, type, entry);
}

}  // namespace

Bytes write_script(const Project& project) {
    Bytes script;
    for (const Variable& variable : project.variables) {
        Bytes payload;
        append_text(payload, variable.name);
        append_text(payload, variable.value);
        append_record(script, format::RecordType::variable, payload);
    }
    append_record(script, format::RecordType::product, product_payload(project));
    Bytes pages(std::begin(project.pages), std::end(project.pages));
    append_record(script, format::RecordType::page_enable, pages);
    if (project.license) append_text_record(script, format::RecordType::license, *project.license);
    if (project.readme) append_text_record(script, format::RecordType::readme, *project.readme);
    append_language_records(script, project);
    append_look_records(script, project.look);
    append_list(script, format::RecordType::shortcut, project.shortcuts);
    append_list(script, format::RecordType::registry, project.registry);
    append_list(script, format::RecordType::ini, project.ini);
    append_list(script, format::RecordType::launch, project.launches);
    append_list(script, format::RecordType::registration, project.registrations);
    append_list(script, format::RecordType::association, project.associations);
    // For these two the presence of the record is the whole message: it is a type and a size of 0.
    if (project.product.unattended) append_record(script, format::RecordType::unattended, {});
    if (project.product.transactional) append_record(script, format::RecordType::transactional, {});
    // The marker is a bare type with no size behind it, so it does not go through append_record,
    // and nothing may be appended after it.
    append_u32(script, uint32_t(format::kEndMarkerType));
    return script;
}

}  // namespace build
