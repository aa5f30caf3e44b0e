// The project as the builder understands it, after reading and checking the
// project file: every text already in its code page, every enum a number of
// the package format, every path on the build machine absolute.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diagnostic.h"
#include "format/archive_format.h"
#include "format/script_format.h"

namespace build {

struct Colour {
    uint32_t web = 0;  // 0xRRGGBB
};

struct Look {
    std::string text_font = "Tahoma";
    uint32_t text_colour = 0;   // web order
    std::string title_font = "Tahoma";
    uint32_t title_colour = 0;  // web order
    uint32_t page_colour = format::kColourSystemButtonFace;  // system colour flags encoding
    uint32_t button_band_colour = format::kColourSystemButtonFace;
    uint32_t header_band_colour = format::web_colour_to_colour_ref(0xffffff);
    bool welcome_in_header_colour = false;
    bool background_title_bar = true;
    std::optional<uint32_t> accent;  // colour reference
    std::optional<std::pair<uint32_t, uint32_t>> background;  // web order, start and end
    std::vector<std::string> background_texts;
};

struct Product {
    std::string name;
    std::string title;
    std::string uninstaller_file_name;
    std::string install_folder;
    std::string program_group;
    std::string previous_install;  // "root,key,value" or empty
    std::string finish_items[2];
    uint8_t setup_options = 0;
    bool unattended = false;  // the installer reads its command line
    bool transactional = false;  // replaced files, values and INI files come back on a rollback
    // The rest of the entry in the system's list of installed programs;
    // the icon names a file the package installs.
    std::string version, publisher, url, support_url, contact, icon;
    // The setup program's own: its icon (an .ico on the build machine) and
    // the copyright of its version resource.
    std::filesystem::path setup_icon;
    SourcePlace setup_icon_place;
    std::string copyright;
};

struct TextId {
    uint16_t language;
    uint8_t group;
    uint8_t index;
    bool operator<(const TextId& o) const {
        return language != o.language ? language < o.language : group != o.group ? group < o.group : index < o.index;
    }
};

struct LocalText {
    TextId id;
    std::string text;  // in the language's code page
};

struct FileGroup {
    SourcePlace place;  // of the group in the project file, for diagnostics
    std::filesystem::path source;          // a folder
    std::vector<std::string> include;      // globs relative to the source, UTF-8
    std::vector<std::string> exclude;
    std::string target_folder;
    format::OverwriteMode overwrite = format::OverwriteMode::always;
    format::ComparisonRule comparison = format::ComparisonRule::last_write_time;
    bool shared = false;
    bool compress = true;
    int level = 9;
};

struct Variable {
    std::string name;  // "%Name%"
    std::string value;
};

// Values given on the command line (-D NAME=VALUE), in UTF-8.
using Defines = std::vector<std::pair<std::string, std::string>>;

struct Project {
    std::filesystem::path file;
    // No file time stored is later than this FILETIME (SOURCE_DATE_EPOCH):
    // a fresh checkout, with the times of its checkout, builds the same bytes.
    std::optional<uint64_t> newest_file_time;
    unsigned code_page = 1252;
    Product product;
    std::vector<Variable> variables;
    bool pages[format::kEnabledPageCount] = {};
    std::vector<uint16_t> languages;
    bool automatic_language = true;
    std::optional<std::string> license;  // the text as stored
    std::optional<std::string> readme;
    Look look;
    std::vector<LocalText> texts;  // defaults merged with the project's overrides
    std::vector<FileGroup> file_groups;
    std::vector<std::string> shortcuts;      // entry texts, comma fields
    std::vector<std::string> registry;
    std::vector<std::string> ini;
    std::vector<std::string> launches;       // with their page field
    std::vector<std::string> registrations;
    std::vector<std::string> associations;
};

}  // namespace build
