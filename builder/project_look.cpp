// The look of the wizard and the small value readers that several sections
// share: colours, registry roots, comma-field texts.
#include <cctype>
#include <cstdio>

#include "project_sections.h"

namespace build {

namespace {

constexpr size_t kWebColourDigits = 6;

// Accepts exactly "#" and six digits in either case, so the short form "#FFF" is no colour.
// "#FF8000" gives 0xFF8000, red in the high byte.
std::optional<uint32_t> parse_web_colour(const std::string& text) {
    if (text.size() != kWebColourDigits + 1 || text[0] != '#') return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        // Tested before the conversion, because std::stoul would throw an exception of its own,
        // without a place in the project file.
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = value * 16 + uint32_t(std::stoul(text.substr(i, 1), nullptr, 16));
    }
    return value;
}

// A page colour: "#RRGGBB", or the name of a system colour.
uint32_t read_system_colour(TableReader& reader, const std::string& key, uint32_t fallback) {
    // The two names are tried first; other texts go to read_web_colour, which reads the key again
    // and reports a malformed one. The fallback is returned as it is, so it must already be in the
    // stored encoding, not in web order.
    std::optional<std::string> text = reader.path(key);
    if (!text) return fallback;
    if (*text == "window") return format::kColourSystemWindow;
    if (*text == "button-face") return format::kColourSystemButtonFace;
    return format::web_colour_to_colour_ref(read_web_colour(reader, key, 0));
}

// A weight in hundreds, as the stub reads it ("700" is stored as 7).
std::string weight_field(TableReader& reader) {
    constexpr int64_t kStep = 100;
    std::optional<int64_t> weight = reader.integer("weight", kStep, 9 * kStep);
    // 700 is stored as "7" and 650 is refused, since the division below would silently turn it
    // into 6.
    if (weight && *weight % kStep) reader.fail("weight", "must be a multiple of 100");
    return weight ? std::to_string(*weight / kStep) : "";
}

std::string colour_field(TableReader& reader, const std::string& key) {
    // Keeps a missing colour, an empty field, apart from black, which is written as "0x000000".
    if (!reader.has(key)) return "";
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%06X", unsigned(read_web_colour(reader, key, 0)));
    return hex;
}

// One background text in the stub's quoted form: the text between double
// quotes, then its place, font and colours as comma fields. A plain text
// is drawn at the top left in the default font.
std::string background_text(const toml::node& node, const std::string& file, const std::string& context,
                            unsigned code_page) {
    if (!node.is_string() && !node.is_table()) {
        throw BuildError(place_of(file, node), "'" + context + "' must be a text or a table");
    }
    // Lets a plain text run through the same code as a table: its optional keys are all missing,
    // so they take their defaults.
    const toml::table no_fields;
    TableReader reader(node.is_table() ? *node.as_table() : no_fields, file, context, code_page);
    const std::string text =
        node.is_string() ? reader.convert(node, *node.value<std::string>()) : reader.required_text("text");
    if (text.find('"') != std::string::npos) {
        // Points at the text itself, which for a table is its "text" key rather than the start of
        // the table.
        const toml::node* place = node.is_table() ? node.as_table()->get("text") : &node;
        throw BuildError(place_of(file, *place), "'" + context + "' must not hold a double quote: it ends the text");
    }
    // Position 0 is `near`, so a missing key gives "left" or "top". These two fields are therefore
    // never empty, unlike the numbers, flags and colours after them.
    const auto anchor = [&](const std::string& key, const std::string& near, const std::string& far) {
        return reader.choice(key, {near, far}).value_or(0) ? far : near;
    };
    constexpr int64_t kMaxPixels = 32767, kMaxPoints = 1000;
    // The quotes let the text hold commas, which is why it is not read through field_text; in
    // exchange it must not hold a quote.
    std::string entry = "\"" + text + "\"";
    // The order is the stored one, and fields without a value still add their comma, so a new
    // field here shifts those behind it. A plain "Hello" starts as "Hello" in quotes, then left,
    // then top.
    for (const std::string& field : {
             anchor("horizontal", "left", "right"), anchor("vertical", "top", "bottom"),
             number_field(reader, "x", 0, kMaxPixels), number_field(reader, "y", 0, kMaxPixels),
             field_text(reader, "font"), number_field(reader, "size", 1, kMaxPoints),
             number_field(reader, "width", 0, kMaxPixels), weight_field(reader), flag_field(reader, "italic"),
             flag_field(reader, "underline"), colour_field(reader, "colour"),
             number_field(reader, "shadow", 0, kMaxPixels), colour_field(reader, "shadow-colour")}) {
        entry += "," + field;
    }
    reader.finish();
    return entry;
}

}  // namespace

// Result and fallback are both in web order; callers that store a colour reference convert
// afterwards. Only a missing key gives the fallback, while a malformed colour is an error.
uint32_t read_web_colour(TableReader& reader, const std::string& key, uint32_t fallback) {
    std::optional<std::string> text = reader.path(key);
    if (!text) return fallback;
    std::optional<uint32_t> colour = parse_web_colour(*text);
    if (!colour) reader.fail(key, "must be a colour \"#RRGGBB\", not \"" + *text + "\"");
    return *colour;
}

int read_root(TableReader& reader, const std::string& key) {
    // The position in this table is the number stored in the package, HKLM being 2 for example, so
    // the rows must not be reordered.
    static const char* const kNames[][2] = {
        {"HKCR", "HKEY_CLASSES_ROOT"}, {"HKCU", "HKEY_CURRENT_USER"},  {"HKLM", "HKEY_LOCAL_MACHINE"},
        {"HKU", "HKEY_USERS"},         {"HKPD", "HKEY_PERFORMANCE_DATA"}, {"HKCC", "HKEY_CURRENT_CONFIG"},
        {"HKDD", "HKEY_DYN_DATA"},
    };
    std::optional<std::string> text = reader.path(key);
    if (!text) reader.fail(key, "is required (a registry root such as \"HKLM\")");
    std::vector<std::string> known;
    for (int i = 0; i < int(std::size(kNames)); ++i) {
        // Both forms match in exact case only. The short names passed on the way are collected as
        // suggestions for the message.
        if (*text == kNames[i][0] || *text == kNames[i][1]) return i;
        known.push_back(kNames[i][0]);
    }
    reader.fail(key, "names no registry root: \"" + *text + "\"" + did_you_mean(*text, known));
}

// An empty field means that the key is missing, which keeps it apart from a stated 0.
std::string number_field(TableReader& reader, const std::string& key, int64_t low, int64_t high) {
    std::optional<int64_t> value = reader.integer(key, low, high);
    return value ? std::to_string(*value) : "";
}

std::string flag_field(TableReader& reader, const std::string& key) {
    std::optional<bool> value = reader.flag(key);
    return value ? (*value ? "1" : "0") : "";
}

std::string field_text(TableReader& reader, const std::string& key, const std::string& fallback) {
    std::string text = reader.text_or(key, fallback);
    // Entries are joined without any escaping, so a comma inside a field would move every field
    // after it. The fallback passes through the same test.
    if (text.find(',') != std::string::npos) {
        reader.fail(key, "must not hold a comma: the entry is stored as comma-separated fields");
    }
    return text;
}

// Takes the text instead of reading it, so that it serves values which may hold commas, such as a
// group's target folder, as well as comma fields.
std::string one_line(TableReader& reader, const std::string& key, std::string text) {
    if (text.find(kLogLineEnd) != std::string::npos) {
        reader.fail(key, "must not hold a line feed: the install log keeps it on one line, and a line feed "
                         "would shift every line after it for the uninstaller");
    }
    return text;
}

std::string log_field_text(TableReader& reader, const std::string& key, const std::string& fallback) {
    return one_line(reader, key, field_text(reader, key, fallback));
}

void read_look(const toml::table& table, const std::string& file, Project& project) {
    TableReader reader(table, file, "look", project.code_page);
    Look& look = project.look;
    // Each current value is handed in as the fallback, so a key left out keeps the default set in
    // Look.
    look.text_font = log_field_text(reader, "text-font", look.text_font);
    look.text_colour = read_web_colour(reader, "text-colour", look.text_colour);
    look.title_font = log_field_text(reader, "title-font", look.title_font);
    look.title_colour = read_web_colour(reader, "title-colour", look.title_colour);
    // The text colours above stay in web order, while these three are held in the system colour
    // encoding, as are their defaults.
    look.page_colour = read_system_colour(reader, "page-colour", look.page_colour);
    look.button_band_colour = read_system_colour(reader, "button-band-colour", look.button_band_colour);
    look.header_band_colour = read_system_colour(reader, "header-band-colour", look.header_band_colour);
    look.welcome_in_header_colour = reader.flag_or("welcome-in-header-colour", false);
    look.background_title_bar = reader.flag_or("background-title-bar", true);
    // Set only when the key is there, so that "no accent" stays distinct from a black one.
    if (reader.path("accent")) look.accent = format::web_colour_to_colour_ref(read_web_colour(reader, "accent", 0));
    if (const toml::table* background = reader.table("background")) {
        TableReader inner(*background, file, "look.background", project.code_page);
        // Without "to" the end equals the start, which gives a single colour; with neither key
        // both are 0x000080. Without the table, `background` stays unset.
        const uint32_t start = read_web_colour(inner, "from", 0x000080);
        look.background = std::make_pair(start, read_web_colour(inner, "to", start));
        if (const toml::array* texts = inner.array("texts")) {
            for (size_t i = 0; i < texts->size(); ++i) {
                // The position becomes part of the context, so a message names the very text, such
                // as "look.background.texts[2]".
                look.background_texts.push_back(background_text(*texts->get(i), file,
                                                                "look.background.texts[" + std::to_string(i) + "]",
                                                                project.code_page));
            }
        }
        inner.finish();
    }
    reader.finish();
}

}  // namespace build
