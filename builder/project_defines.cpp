/*
 * Puts command line values into a project in two stages: fill_placeholders edits the raw text, and
 * apply_defines edits the table parsed from it. The list `used` links them, so the text must be
 * filled first: a define named there has done its work and sets no variable. Values enter the text
 * escaped, which keeps them inside the string that holds the placeholder.
 */
#include "project_defines.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "diagnostic.h"

namespace build {

namespace {

const std::string kPlaceholderStart = "${";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr int kUnicodeEscapeSize = 7;  // "\u001f" and its NUL

bool is_name_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// The value as the inside of a basic TOML string: a quote or a backslash in
// it must not end the string or start an escape of its own.
std::string escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < kFirstPrintable) {
            char escape[kUnicodeEscapeSize];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

SourcePlace place_in_text(const std::string& text, size_t position, const std::string& file) {
    const size_t line_start = text.rfind('\n', position == 0 ? 0 : position - 1);
    const size_t column = line_start == std::string::npos || position == 0 ? position + 1 : position - line_start;
    return SourcePlace{file, unsigned(std::count(text.begin(), text.begin() + position, '\n') + 1), unsigned(column)};
}

// Makes "%Version%" and "version" equal, as "VERSION". For comparison only; the folded form is
// never stored.
std::string folded_variable(std::string name) {
    if (name.size() > 1 && name.front() == '%' && name.back() == '%') name = name.substr(1, name.size() - 2);
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

std::string fill_placeholders(const std::string& text, const Defines& defines, const std::string& file,
                              std::vector<std::string>& used) {
    std::string out;
    size_t done = 0;
    // The search moves on in the original text, so a "${" inside an inserted value is not filled
    // in turn.
    for (size_t start = text.find(kPlaceholderStart); start != std::string::npos;
         start = text.find(kPlaceholderStart, start + 1)) {
        size_t end = start + kPlaceholderStart.size();
        while (end < text.size() && is_name_character(text[end])) ++end;
        // "${}" or "${a b}" is no placeholder and stays as ordinary text.
        if (end == start + kPlaceholderStart.size() || end == text.size() || text[end] != '}') continue;
        const std::string name = text.substr(start + kPlaceholderStart.size(), end - start - kPlaceholderStart.size());
        const auto value = std::find_if(defines.begin(), defines.end(), [&](const auto& d) { return d.first == name; });
        if (value == defines.end()) {
            throw BuildError(place_in_text(text, start, file),
                             "'${" + name + "}' has no value: pass it as -D " + name + "=VALUE");
        }
        out += text.substr(done, start - done) + escaped(value->second);
        done = end + 1;
        used.push_back(name);
    }
    return out + text.substr(done);
}

void apply_defines(toml::table& project, const Defines& defines, const std::vector<std::string>& used) {
    for (const auto& [name, value] : defines) {
        if (std::find(used.begin(), used.end(), name) != used.end()) continue;
        if (!project.contains("variables")) project.insert("variables", toml::table{});
        toml::table* variables = project["variables"].as_table();
        if (!variables) continue;  // the reader refuses a [variables] that is no table
        std::string key = name;
        for (const auto& [existing, node] : *variables) {
            // Taking over the existing spelling makes the insert below replace that entry instead
            // of adding a second variable that differs only in case or percent signs.
            if (folded_variable(std::string(existing.str())) == folded_variable(name)) key = existing.str();
        }
        variables->insert_or_assign(key, value);
    }
}

}  // namespace build
