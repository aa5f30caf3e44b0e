/*
 * Prints a Value tree in two forms, JSON for machines and indented lines for people. Both walk the
 * tree recursively, append to one output string and indent by two spaces a level; the kind decides
 * which field of a Value is read. The text form prints only the items below the root, so a root
 * that is a plain scalar gives an empty text there but a proper value in JSON.
 */
#include "report_value.h"

#include <cstdio>

namespace build {

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    // The bytes must be unsigned: as signed chars, those from 0x80 up would be negative, fall
    // below 0x20 and be escaped instead of passing through.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

void json(const Value& value, std::string& out, int indent) {
    const std::string pad(size_t(indent) * 2, ' ');
    switch (value.kind) {
        case Value::Kind::text: out += quoted(value.text); return;
        case Value::Kind::number: out += std::to_string(value.number); return;
        case Value::Kind::boolean: out += value.boolean ? "true" : "false"; return;
        default: break;
    }
    const bool list = value.kind == Value::Kind::list;
    if (value.items.empty()) {
        out += list ? "[]" : "{}";
        return;
    }
    out += list ? "[\n" : "{\n";
    for (size_t i = 0; i < value.items.size(); ++i) {
        // The opening bracket gets no padding because it follows its name on the same line; items
        // and the closing bracket are padded here.
        out += pad + "  ";
        if (!list) out += quoted(value.items[i].first) + ": ";
        json(value.items[i].second, out, indent + 1);
        out += i + 1 < value.items.size() ? ",\n" : "\n";
    }
    out += pad + (list ? "]" : "}");
}

// For people: the text as it stands, line breaks shown as \n.
std::string readable(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

std::string scalar(const Value& value) {
    switch (value.kind) {
        case Value::Kind::text: return readable(value.text);
        case Value::Kind::number: return std::to_string(value.number);
        default: return value.boolean ? "yes" : "no";
    }
}

void text(const Value& value, std::string& out, int indent) {
    const std::string pad(size_t(indent) * 2, ' ');
    for (const auto& [name, item] : value.items) {
        // List items have empty names and show as "-". An empty list called files prints as
        // "files: (none)".
        const std::string label = name.empty() ? "-" : name + ":";
        if (item.kind == Value::Kind::list || item.kind == Value::Kind::object) {
            out += pad + label + (item.items.empty() ? " (none)\n" : "\n");
            text(item, out, indent + 1);
        } else {
            out += pad + label + " " + scalar(item) + "\n";
        }
    }
}

}  // namespace

std::string to_json(const Value& value) {
    std::string out;
    json(value, out, 0);
    return out + "\n";
}

std::string to_text(const Value& value) {
    std::string out;
    text(value, out, 0);
    return out;
}

}  // namespace build
