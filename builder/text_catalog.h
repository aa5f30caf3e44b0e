// The localized texts: the default catalogs (data files in texts/, built into
// the program) and the project's overrides, which share one layout: tables
// "pages.<page>", "messages", "errors" and "buttons", keyed by index.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "project.h"

namespace build {

struct Catalog {
    std::string name;  // as projects name the language: "english"
    uint16_t language = 0;
    unsigned code_page = 0;
    std::map<TextId, std::string> texts;  // in the code page
};

// Page names in project files and catalogs, by page index.
const std::vector<std::pair<std::string, uint8_t>>& page_names();

std::vector<std::string> page_name_list();

// The built-in catalogs, read once.
const std::vector<Catalog>& default_catalogs();
const Catalog* find_catalog(const std::string& name);
std::vector<std::string> catalog_names();

// Reads the tables of one language into the texts, replacing those with the
// same id. `context` names the table in diagnostics.
void read_text_tables(const toml::table& table, const std::string& file, const std::string& context,
                      const Catalog& language, std::map<TextId, std::string>& texts);

// Reads a catalog from its TOML text.
Catalog parse_catalog(const std::string& toml_text, const std::string& file);

}  // namespace build
