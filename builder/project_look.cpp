// The look of the wizard and the small value readers that several sections
// share: colours, registry roots, comma-field texts.
#include <cctype>

#include "project_sections.h"

namespace build {

namespace {

constexpr size_t kWebColourDigits = 6;

std::optional<uint32_t> parse_web_colour(const std::string& text) {
    if (text.size() != kWebColourDigits + 1 || text[0] != '#') return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = value * 16 + uint32_t(std::stoul(text.substr(i, 1), nullptr, 16));
    }
    return value;
}

// A page colour: "#RRGGBB", or the name of a system colour.
uint32_t read_system_colour(TableReader& reader, const std::string& key, uint32_t fallback) {
    std::optional<std::string> text = reader.path(key);
    if (!text) return fallback;
    if (*text == "window") return format::kColourSystemWindow;
    if (*text == "button-face") return format::kColourSystemButtonFace;
    return format::web_colour_to_colour_ref(read_web_colour(reader, key, 0));
}

}  // namespace

uint32_t read_web_colour(TableReader& reader, const std::string& key, uint32_t fallback) {
    std::optional<std::string> text = reader.path(key);
    if (!text) return fallback;
    std::optional<uint32_t> colour = parse_web_colour(*text);
    if (!colour) reader.fail(key, "must be a colour \"#RRGGBB\", not \"" + *text + "\"");
    return *colour;
}

int read_root(TableReader& reader, const std::string& key) {
    static const char* const kNames[][2] = {
        {"HKCR", "HKEY_CLASSES_ROOT"}, {"HKCU", "HKEY_CURRENT_USER"},  {"HKLM", "HKEY_LOCAL_MACHINE"},
        {"HKU", "HKEY_USERS"},         {"HKPD", "HKEY_PERFORMANCE_DATA"}, {"HKCC", "HKEY_CURRENT_CONFIG"},
        {"HKDD", "HKEY_DYN_DATA"},
    };
    std::optional<std::string> text = reader.path(key);
    if (!text) reader.fail(key, "is required (a registry root such as \"HKLM\")");
    std::vector<std::string> known;
    for (int i = 0; i < int(std::size(kNames)); ++i) {
        if (*text == kNames[i][0] || *text == kNames[i][1]) return i;
        known.push_back(kNames[i][0]);
    }
    std::string hint = nearest_key(*text, known);
    reader.fail(key, "names no registry root: \"" + *text + "\"" + (hint.empty() ? "" : "; did you mean \"" + hint + "\"?"));
}

std::string field_text(TableReader& reader, const std::string& key, const std::string& fallback) {
    std::string text = reader.text_or(key, fallback);
    if (text.find(',') != std::string::npos) {
        reader.fail(key, "must not hold a comma: the entry is stored as comma-separated fields");
    }
    return text;
}

void read_look(const toml::table& table, const std::string& file, Project& project) {
    TableReader reader(table, file, "look", project.code_page);
    Look& look = project.look;
    look.text_font = field_text(reader, "text-font", look.text_font);
    look.text_colour = read_web_colour(reader, "text-colour", look.text_colour);
    look.title_font = field_text(reader, "title-font", look.title_font);
    look.title_colour = read_web_colour(reader, "title-colour", look.title_colour);
    look.page_colour = read_system_colour(reader, "page-colour", look.page_colour);
    look.button_band_colour = read_system_colour(reader, "button-band-colour", look.button_band_colour);
    look.header_band_colour = read_system_colour(reader, "header-band-colour", look.header_band_colour);
    look.welcome_in_header_colour = reader.flag_or("welcome-in-header-colour", false);
    look.background_title_bar = reader.flag_or("background-title-bar", true);
    if (reader.path("accent")) look.accent = format::web_colour_to_colour_ref(read_web_colour(reader, "accent", 0));
    if (const toml::table* background = reader.table("background")) {
        TableReader inner(*background, file, "look.background", project.code_page);
        const uint32_t start = read_web_colour(inner, "from", 0x000080);
        look.background = std::make_pair(start, read_web_colour(inner, "to", start));
        look.background_texts = inner.text_list("texts");
        inner.finish();
    }
    reader.finish();
}

}  // namespace build
