/*
 * Reads values out of one TOML table, checks their type and range, and turns each mistake into a
 * BuildError with its place in the file. The typed getters go through find(), which notes the key
 * as asked for; finish() later compares the table with those notes. Texts pass through convert()
 * into the reader's code page, while path() leaves them as UTF-8. An absent optional key is not an
 * error and gives an empty result, but a present key of the wrong type throws.
 */
#include "toml_reader.h"

#include <algorithm>

#include "code_page.h"

namespace build {

namespace {

// Levenshtein distance with a single row: after round i, row[j] is the number of edits between the
// first i characters of a and the first j of b. For "nme" and "name" the result is 1, one inserted
// letter.
size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous round's value at j - 1, which the row itself has already overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // The three candidates are dropping a character of a, inserting one of b, and
            // replacing one, which is free when both are equal.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

const char* type_name(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string: return "a text";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a number";
        case toml::node_type::boolean: return "true or false";
        case toml::node_type::array: return "an array";
        case toml::node_type::table: return "a table";
        default: return "a date or time";
    }
}

}  // namespace

SourcePlace place_of(const std::string& file, const toml::node& node) {
    const toml::source_region& region = node.source();
    return SourcePlace{file, unsigned(region.begin.line), unsigned(region.begin.column)};
}

std::string nearest_key(const std::string& key, const std::vector<std::string>& candidates) {
    std::string best;
    // One more than the largest distance accepted. A key of 4 characters gives max(2, 1) + 1 = 3,
    // so up to 2 edits pass; one of 12 gives 5, so up to 4 pass.
    size_t best_distance = std::max<size_t>(2, key.size() / 3) + 1;
    for (const std::string& candidate : candidates) {
        const size_t distance = edit_distance(key, candidate);
        // The strict comparison keeps the earlier candidate on a tie, so the order of the list
        // decides.
        if (distance < best_distance) {
            best_distance = distance;
            best = candidate;
        }
    }
    return best;
}

std::string did_you_mean(const std::string& value, const std::vector<std::string>& candidates) {
    const std::string hint = nearest_key(value, candidates);
    return hint.empty() ? "" : "; did you mean \"" + hint + "\"?";
}

// The table is held by reference and must outlive the reader; file and context are the reader's
// own copies.
TableReader::TableReader(const toml::table& table, std::string file, std::string context, unsigned code_page)
    : table_(table), file_(std::move(file)), context_(std::move(context)), code_page_(code_page) {}

const toml::node* TableReader::find(const std::string& key) {
    // The key is noted even when the table lacks it, so finish() can also suggest optional keys
    // that were left out.
    asked_.insert(key);
    return table_.get(key);
}

std::string TableReader::label(const std::string& key) const {
    return "'" + (context_.empty() ? key : context_ + "." + key) + "'";
}

// A missing key has no place of its own, so the place of the table is used. The lookup bypasses
// find() and leaves the notes alone.
SourcePlace TableReader::place(const std::string& key) const {
    const toml::node* node = table_.get(key);
    return node ? place_of(file_, *node) : place_of(file_, table_);
}

void TableReader::fail(const std::string& key, const std::string& message) const {
    throw BuildError(place(key), label(key) + " " + message);
}

// Unlike fail(), this adds no key to the message; it serves nodes without a key of their own, such
// as array items.
void TableReader::fail_at(const toml::node& node, const std::string& message) const {
    throw BuildError(place_of(file_, node), message);
}

// to_code_page gives no text when something does not fit and describes it in bad, which goes into
// the message. Nothing is replaced silently.
std::string TableReader::convert(const toml::node& node, const std::string& utf8) const {
    std::string bad;
    std::optional<std::string> text = to_code_page(utf8, code_page_, bad);
    if (!text) {
        fail_at(node, "holds " + bad + ", which code page " + std::to_string(code_page_) + " cannot hold");
    }
    return *text;
}

std::optional<std::string> TableReader::path(const std::string& key) {
    const toml::node* node = find(key);
    if (!node) return std::nullopt;
    if (!node->is_string()) fail(key, std::string("must be a text, not ") + type_name(*node));
    return node->as_string()->get();
}

std::optional<std::string> TableReader::text(const std::string& key) {
    std::optional<std::string> utf8 = path(key);
    if (!utf8) return std::nullopt;
    // path() has just found this key, so the node exists; it is fetched again to give convert() a
    // place for its diagnostic.
    return convert(*table_.get(key), *utf8);
}

std::string TableReader::text_or(const std::string& key, const std::string& fallback) {
    return text(key).value_or(fallback);
}

std::string TableReader::required_text(const std::string& key) {
    std::optional<std::string> value = text(key);
    if (!value) throw BuildError(place_of(file_, table_), label(key) + " is required");
    return *value;
}

std::optional<bool> TableReader::flag(const std::string& key) {
    const toml::node* node = find(key);
    if (!node) return std::nullopt;
    if (!node->is_boolean()) fail(key, std::string("must be true or false, not ") + type_name(*node));
    return node->as_boolean()->get();
}

bool TableReader::flag_or(const std::string& key, bool fallback) { return flag(key).value_or(fallback); }

// Both bounds are allowed values. A floating point value such as 3.0 is refused by its type, not
// rounded.
std::optional<int64_t> TableReader::integer(const std::string& key, int64_t low, int64_t high) {
    const toml::node* node = find(key);
    if (!node) return std::nullopt;
    if (!node->is_integer()) fail(key, std::string("must be an integer, not ") + type_name(*node));
    const int64_t value = node->as_integer()->get();
    if (value < low || value > high) {
        fail(key, "must lie between " + std::to_string(low) + " and " + std::to_string(high));
    }
    return value;
}

// A single text gives a list of one. An absent key and an empty array both give an empty list, so
// a caller that must tell them apart needs has().
std::vector<std::string> TableReader::text_list(const std::string& key, bool keep_utf8) {
    const toml::node* node = find(key);
    std::vector<std::string> out;
    if (!node) return out;
    auto take = [&](const toml::node& item) {
        // The error points at the item itself, which matters in an array spread over several
        // lines.
        if (!item.is_string()) fail_at(item, label(key) + " must hold texts, not " + type_name(item));
        const std::string& utf8 = item.as_string()->get();
        out.push_back(keep_utf8 ? utf8 : convert(item, utf8));
    };
    if (const toml::array* items = node->as_array()) {
        for (const toml::node& item : *items) take(item);
    } else {
        take(*node);
    }
    return out;
}

// Null means that the key is absent; a value of another type throws, so callers need to test only
// for null.
const toml::table* TableReader::table(const std::string& key) {
    const toml::node* node = find(key);
    if (node && !node->is_table()) fail(key, std::string("must be a table, not ") + type_name(*node));
    return node ? node->as_table() : nullptr;
}

const toml::array* TableReader::array(const std::string& key) {
    const toml::node* node = find(key);
    if (node && !node->is_array()) fail(key, std::string("must be an array, not ") + type_name(*node));
    return node ? node->as_array() : nullptr;
}

std::optional<size_t> TableReader::choice(const std::string& key, const std::vector<std::string>& names) {
    // The names are compared as UTF-8, before conversion to a code page.
    std::optional<std::string> value = path(key);
    if (!value) return std::nullopt;
    auto found = std::find(names.begin(), names.end(), *value);
    if (found != names.end()) return size_t(found - names.begin());
    std::string list;
    // The first name gets just its opening quote and later ones a comma before it, giving "a",
    // "b".
    for (const std::string& name : names) list += (list.empty() ? "\"" : ", \"") + name + "\"";
    // fail() never returns, so this branch needs no return value.
    fail(key, "must be one of " + list + did_you_mean(*value, names));
}

// Call this last: a valid key that has not been asked for yet would be refused as unknown. It
// throws at the first such key and does not collect the rest.
void TableReader::finish() const {
    const std::vector<std::string> known(asked_.begin(), asked_.end());
    for (const auto& [key, node] : table_) {
        const std::string name(key.str());
        if (asked_.count(name)) continue;
        std::string hint = nearest_key(name, known);
        const toml::source_region& region = key.source();
        const SourcePlace place = region.begin.line ? SourcePlace{file_, unsigned(region.begin.line), unsigned(region.begin.column)}
                                                    : place_of(file_, node);
        throw BuildError(place, "unknown key " + label(name) +
                                                    (hint.empty() ? "" : "; did you mean '" + hint + "'?"));
    }
}

}  // namespace build
