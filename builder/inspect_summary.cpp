/*
 * Boils a full inspect report down to a short one by looking fields up by name, without touching
 * the package again. The records give product, version, pages and languages, the groups give the
 * file counts and sizes, and the header's fields are copied over. A field the report lacks reads
 * as an empty value, so a report cut short by a problem can still be summarized.
 */
#include "inspect_summary.h"

#include "format/pages.h"
#include "text_catalog.h"

namespace build {

namespace {

const std::string kDisplayVersionField = ",DisplayVersion,";
constexpr char kFieldSeparator = ',';

// A linear search that returns the first item with the name, or null. The pointer is into the
// given value and lasts only as long as that does.
const Value* find_field(const Value& value, const std::string& name) {
    for (const auto& [key, item] : value.items) {
        if (key == name) return &item;
    }
    return nullptr;
}

const Value& field_or_empty(const Value& value, const std::string& name) {
    // One shared empty value lets lookups be chained and lets callers keep a reference to the
    // result, even when nothing was found.
    static const Value none;
    const Value* found = find_field(value, name);
    return found ? *found : none;
}

// An index without a known name is shown as its number, so nothing enabled is left out.
std::string page_name(int64_t index) {
    for (const auto& [name, number] : page_names()) {
        if (number == index) return name;
    }
    return std::to_string(index);
}

// Only the default catalogs are searched; a language outside them appears as its numeric id.
std::string language_name(int64_t id) {
    for (const Catalog& catalog : default_catalogs()) {
        if (catalog.language == id) return catalog.name;
    }
    return std::to_string(id);
}

// The version of the entry in the list of installed programs: the last
// comma field of its DisplayVersion registry value.
std::string registered_version(const Value& record) {
    const std::string& text = field_or_empty(record, "text").text;
    if (text.find(kDisplayVersionField) == std::string::npos) return "";
    // A text ending in ",DisplayVersion,1.2.0" gives "1.2.0". Other registry records give an empty
    // string, which makes the caller go on looking.
    return text.substr(text.rfind(kFieldSeparator) + 1);
}

// Pages and languages are gathered over all records and added after the loop, so they appear even
// when empty. Product and title are added as their record is met.
void summarize_records(const Value& records, Value& out) {
    Value pages = Value::list(), languages = Value::list();
    std::string version;
    for (const auto& [unused, record] : records.items) {
        const std::string& type = field_or_empty(record, "type").text;
        if (type == "product") {
            out.add("product", field_or_empty(record, "name"));
            out.add("title", field_or_empty(record, "title"));
        } else if (type == "page-enable") {
            for (const auto& [none, index] : field_or_empty(record, "enabled").items) {
                pages.push(Value::of(page_name(index.number)));
            }
        } else if (type == "language") {
            for (const auto& [none, id] : field_or_empty(record, "languages").items) {
                languages.push(Value::of(language_name(id.number)));
            }
        } else if (type == "registry" && version.empty()) {
            // The first registry record that yields a version wins; later ones are not looked at.
            version = registered_version(record);
        }
    }
    out.add("version", Value::of(version));
    out.add("pages", std::move(pages));
    out.add("languages", std::move(languages));
}

void summarize_files(const Value& report, Value& out) {
    int64_t files = 0, folders = 0, stored = 0;
    for (const auto& [unused, group] : field_or_empty(report, "groups").items) {
        for (const auto& [none, entry] : field_or_empty(group, "entries").items) {
            const bool file = field_or_empty(entry, "kind").text == "file";
            (file ? files : folders) += 1;
            // Folders carry no stored size, so the lookup falls back to the empty value for them.
            stored += field_or_empty(entry, "stored-size").number;
        }
    }
    out.add("files", files);
    out.add("folders", folders);
    out.add("installed-size", field_or_empty(field_or_empty(report, "archive"), "required-space"));
    out.add("stored-size", stored);
}

}  // namespace

Value summarize_report(const Value& report) {
    Value out = Value::object();
    summarize_records(field_or_empty(report, "records"), out);
    summarize_files(report, out);
    const Value& header = field_or_empty(report, "header");
    out.add("package-size", field_or_empty(header, "file-size"));
    out.add("checksum", field_or_empty(header, "checksum"));
    out.add("checksum-matches", field_or_empty(header, "checksum-matches"));
    out.add("signed", field_or_empty(header, "signed"));
    // These two may be absent, and are then left out instead of being shown empty. When the report
    // holds several problems, the first is the one copied.
    for (const char* name : {"setup-program", "problem"}) {
        if (const Value* value = find_field(report, name)) out.add(name, *value);
    }
    return out;
}

}  // namespace build
