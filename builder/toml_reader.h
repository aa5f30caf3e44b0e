// Typed reading of one TOML table of the project file, with diagnostics that
// carry line and column. Every key a reader asks for is remembered, so that
// finish() can refuse the keys nobody asked for and name the nearest valid
// one: a misspelt key never passes silently.
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "diagnostic.h"

namespace build {

// Line and column of a node (or the file itself when the node has none).
SourcePlace place_of(const std::string& file, const toml::node& node);

// The candidate closest to a misspelt key, or empty when none is close.
std::string nearest_key(const std::string& key, const std::vector<std::string>& candidates);
// "; did you mean \"NEAREST\"?", or empty when no candidate is close.
std::string did_you_mean(const std::string& value, const std::vector<std::string>& candidates);

class TableReader {
public:
    // `code_page` converts every text this reader returns.
    TableReader(const toml::table& table, std::string file, std::string context, unsigned code_page);

    bool has(const std::string& key) { return find(key) != nullptr; }
    std::optional<std::string> text(const std::string& key);
    std::string text_or(const std::string& key, const std::string& fallback);
    std::string required_text(const std::string& key);
    // A text kept as UTF-8: file paths on the build machine.
    std::optional<std::string> path(const std::string& key);
    std::optional<bool> flag(const std::string& key);
    bool flag_or(const std::string& key, bool fallback);
    std::optional<int64_t> integer(const std::string& key, int64_t low, int64_t high);
    // A text or an array of texts, as a list.
    std::vector<std::string> text_list(const std::string& key, bool keep_utf8 = false);
    const toml::table* table(const std::string& key);
    const toml::array* array(const std::string& key);
    // One of the names, as its position in the list.
    std::optional<size_t> choice(const std::string& key, const std::vector<std::string>& names);

    [[noreturn]] void fail(const std::string& key, const std::string& message) const;
    [[noreturn]] void fail_at(const toml::node& node, const std::string& message) const;
    std::string convert(const toml::node& node, const std::string& utf8) const;
    void finish() const;

    const std::string& file() const { return file_; }
    unsigned code_page() const { return code_page_; }
    SourcePlace place(const std::string& key) const;

private:
    const toml::node* find(const std::string& key);
    std::string label(const std::string& key) const;

    const toml::table& table_;
    std::string file_;
    std::string context_;
    unsigned code_page_;
    std::set<std::string> asked_;
};

}  // namespace build
