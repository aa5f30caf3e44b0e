// The readers of the project file's sections, one per topic; each consumes
// its table and refuses keys it does not know.
#pragma once
#include <toml++/toml.h>

#include "project.h"
#include "toml_reader.h"

namespace build {

// A colour "#RRGGBB" as 0xRRGGBB.
uint32_t read_web_colour(TableReader& reader, const std::string& key, uint32_t fallback);
// A registry root name ("HKLM", "HKEY_LOCAL_MACHINE") as its number.
int read_root(TableReader& reader, const std::string& key);
// A text for a comma-field record: refuses the comma that would split it.
std::string field_text(TableReader& reader, const std::string& key, const std::string& fallback = "");
// The install log is read line by line: a text that lands in one of its
// lines must not hold the line feed that would end it early.
constexpr char kLogLineEnd = '\n';
std::string one_line(TableReader& reader, const std::string& key, std::string text);
// A comma field that the install log records as well.
std::string log_field_text(TableReader& reader, const std::string& key, const std::string& fallback = "");
// A number or a flag ("1", "0") as a comma field; empty when the key is absent.
std::string number_field(TableReader& reader, const std::string& key, int64_t low, int64_t high);
std::string flag_field(TableReader& reader, const std::string& key);

void read_look(const toml::table& table, const std::string& file, Project& project);
void read_file_groups(const toml::array& groups, const std::string& file, Project& project);
void read_shortcuts(const toml::array& items, const std::string& file, Project& project);
void read_registry(const toml::array& items, const std::string& file, Project& project);
void read_ini(const toml::array& items, const std::string& file, Project& project);
void read_associations(const toml::array& items, const std::string& file, Project& project);
void read_launches(const toml::array& items, const std::string& file, Project& project);
void read_registrations(const toml::array& items, const std::string& file, Project& project);

// The tables of an array of tables, each with its reader's context.
template <class ReadOne>
void for_each_table(const toml::array& items, const std::string& file, const std::string& name, ReadOne read_one) {
    size_t position = 0;
    for (const toml::node& node : items) {
        const std::string context = name + "[" + std::to_string(position++) + "]";
        if (!node.is_table()) throw BuildError(place_of(file, node), "'" + context + "' must be a table");
        read_one(*node.as_table(), context);
    }
}

}  // namespace build
