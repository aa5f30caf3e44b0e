/*
 * Turns TOML tables of localized texts into one map keyed by language, group and index.
 * parse_catalog reads the head of a catalog first, because its language and code page decide the
 * ids and the conversion of the texts, then hands the remaining tables to read_text_tables. That
 * function sends each page or group table through read_group. The built-in catalogs are parsed on
 * first use and then kept, and the lookups by name work on that shared list.
 */
#include "text_catalog.h"

#include <charconv>

#include "code_page.h"
#include "format/pages.h"
#include "toml_reader.h"

namespace build {

// Generated from texts/*.toml by the build.
extern const char* const kDefaultCatalogTexts[];
extern const char* const kDefaultCatalogFiles[];

namespace {

constexpr size_t kMaxTextIndex = 255;  // stored in one byte

// Reads one table whose keys are text indexes. No finish() is needed, because a key is either read
// as a text or refused in this loop.
void read_group(const toml::table& group, const std::string& file, const std::string& context,
                const Catalog& language, uint8_t group_number, std::map<TextId, std::string>& texts) {
    TableReader reader(group, file, context, language.code_page);
    for (const auto& [key, node] : group) {
        const std::string name(key.str());
        size_t index = 0;
        auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
        // The whole key must be a number: "12x" stops before the end, "-1" is an error for an
        // unsigned type, and "256" parses but exceeds the one byte.
        if (error != std::errc() || end != name.data() + name.size() || index > kMaxTextIndex) {
            throw BuildError(place_of(file, node), "'" + context + "." + name + "' is not a text index 0..255");
        }
        TextId id{language.language, group_number, uint8_t(index)};
        // Assignment replaces an existing text with the same id, which lets overrides be read into
        // a map that already holds defaults.
        texts[id] = reader.required_text(name);
    }
}

// Returns the index for a page name by exact comparison; an unknown name throws, with the nearest
// page name as a hint if one is close.
uint8_t page_number(const std::string& name, const toml::node& node, const std::string& file,
                    const std::string& context) {
    for (const auto& [page, number] : page_names()) {
        if (page == name) return number;
    }
    std::string hint = nearest_key(name, page_name_list());
    throw BuildError(place_of(file, node), "unknown page '" + context + "." + name + "'" +
                                               (hint.empty() ? "" : "; did you mean '" + hint + "'?"));
}

}  // namespace

const std::vector<std::pair<std::string, uint8_t>>& page_names() {
    // Built on the first call and unchanged afterwards, so the returned reference stays valid
    // while the program runs.
    static const std::vector<std::pair<std::string, uint8_t>> names = [] {
        std::vector<std::pair<std::string, uint8_t>> table;
        for (const PageName& page : kPageNames) table.emplace_back(page.name, uint8_t(page.index));
        return table;
    }();
    return names;
}

std::vector<std::string> page_name_list() {
    std::vector<std::string> names;
    for (const auto& [page, number] : page_names()) names.push_back(page);
    return names;
}

// Pages use their page index as the group number and the other tables their TextGroup value. Both
// go into the same field of TextId, so the two sets of numbers must not overlap.
void read_text_tables(const toml::table& table, const std::string& file, const std::string& context,
                      const Catalog& language, std::map<TextId, std::string>& texts) {
    TableReader reader(table, file, context, language.code_page);
    if (const toml::table* pages = reader.table("pages")) {
        for (const auto& [key, node] : *pages) {
            const std::string page(key.str());
            const std::string where = context + ".pages";
            const uint8_t number = page_number(page, node, file, where);
            if (!node.is_table()) throw BuildError(place_of(file, node), "'" + where + "." + page + "' must be a table");
            read_group(*node.as_table(), file, where + "." + page, language, number, texts);
        }
    }
    const std::pair<const char*, format::TextGroup> groups[] = {
        {"messages", format::TextGroup::message},
        {"errors", format::TextGroup::error},
        {"buttons", format::TextGroup::button},
    };
    for (const auto& [name, group] : groups) {
        if (const toml::table* entries = reader.table(name)) {
            read_group(*entries, file, context + "." + name, language, uint8_t(group), texts);
        }
    }
    // Refuses a table other than the four asked for above, so this must come after all of them.
    reader.finish();
}

Catalog parse_catalog(const std::string& toml_text, const std::string& file) {
    toml::table table;
    try {
        table = toml::parse(toml_text, file);
    } catch (const toml::parse_error& error) {
        // Syntax errors become a BuildError with line and column, so callers meet the same
        // exception type as for wrong content.
        throw BuildError(SourcePlace{file, unsigned(error.source().begin.line), unsigned(error.source().begin.column)},
                         std::string(error.description()));
    }
    Catalog catalog;
    // The catalog's own code page is not known yet, so the name is converted with the Western one.
    // The texts go through a new reader that uses catalog.code_page.
    TableReader reader(table, file, "", kWesternCodePage);
    catalog.name = reader.required_text("name");
    catalog.language = uint16_t(reader.integer("language", 0, format::kLanguageIdCount - 1).value_or(0));
    catalog.code_page = unsigned(reader.integer("code-page", 0, 65535).value_or(kWesternCodePage));
    // read_text_tables refuses keys it does not know, so the three head keys are left out of the
    // table it gets.
    toml::table rest;
    for (const auto& [key, node] : table) {
        if (key != "name" && key != "language" && key != "code-page") rest.insert(key, node);
    }
    // The catalog is both the source of language and code page and the owner of the map being
    // filled; both numbers must be set before this call.
    read_text_tables(rest, file, "", catalog, catalog.texts);
    return catalog;
}

const std::vector<Catalog>& default_catalogs() {
    static const std::vector<Catalog> catalogs = [] {
        std::vector<Catalog> out;
        // The text array ends with a null pointer, and the file array runs parallel to it, giving
        // the name used in diagnostics.
        for (size_t i = 0; kDefaultCatalogTexts[i]; ++i) {
            out.push_back(parse_catalog(kDefaultCatalogTexts[i], kDefaultCatalogFiles[i]));
        }
        return out;
    }();
    return catalogs;
}

// The comparison is exact, including case, and an unknown name gives null. A found pointer stays
// valid, since the list is not changed after it is built.
const Catalog* find_catalog(const std::string& name) {
    for (const Catalog& catalog : default_catalogs()) {
        if (catalog.name == name) return &catalog;
    }
    return nullptr;
}

std::vector<std::string> catalog_names() {
    std::vector<std::string> names;
    for (const Catalog& catalog : default_catalogs()) names.push_back(catalog.name);
    return names;
}

}  // namespace build
