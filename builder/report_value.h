// A small ordered tree of values that inspect fills once and prints two
// ways: as indented text for people and as JSON for machines.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace build {

struct Value {
    enum class Kind { text, number, boolean, list, object };
    Kind kind = Kind::object;
    std::string text;
    int64_t number = 0;
    bool boolean = false;
    std::vector<std::pair<std::string, Value>> items;  // list: names empty

    static Value of(std::string text) { Value v; v.kind = Kind::text; v.text = std::move(text); return v; }
    static Value of(int64_t number) { Value v; v.kind = Kind::number; v.number = number; return v; }
    static Value of_flag(bool flag) { Value v; v.kind = Kind::boolean; v.boolean = flag; return v; }
    static Value list() { Value v; v.kind = Kind::list; return v; }
    static Value object() { return Value(); }

    Value& add(const std::string& name, Value value) {
        items.emplace_back(name, std::move(value));
        return items.back().second;
    }
    Value& add(const std::string& name, int64_t number) { return add(name, of(number)); }
    Value& push(Value value) { return add("", std::move(value)); }
};

std::string to_json(const Value& value);
std::string to_text(const Value& value);

}  // namespace build
