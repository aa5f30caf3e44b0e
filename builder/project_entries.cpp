// The project's lists: file groups, shortcuts, registry values, INI entries,
// associations, launches and registrations. Entries of the comma-field
// records are joined here, field by field, in the order the stub splits them.
#include "project_sections.h"
#include "project_checks.h"
#include "text_catalog.h"
#include "windows_names.h"

namespace build {

namespace {

// Empty fields keep their commas, so each field holds its position: "a", "" and "b" give "a,,b".
// Nothing is escaped here, so callers must pass fields that hold no comma, which field_text
// ensures.
std::string join_fields(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + fields[i];
    return out;
}

// The show command of a shortcut or the window mode of a launch.
std::string window_field(TableReader& reader, const std::string& key, const std::string& minimized,
                         const std::string& maximized, const std::string& normal) {
    // The result is the position in the list: 0 normal, 1 minimized, 2 maximized. A missing key
    // leaves the field empty, which is not the same as writing the value for normal.
    std::optional<size_t> mode = reader.choice(key, {"normal", "minimized", "maximized"});
    if (!mode) return "";
    return *mode == 1 ? minimized : *mode == 2 ? maximized : normal;
}

// The page number of a launch or registration: when it runs.
std::string when_field(TableReader& reader) {
    constexpr int32_t kAfterWizardPage = format::kLastEntryPage;
    // The switch below goes by position in this list, so a new word belongs at the end or the
    // cases must be renumbered.
    std::optional<size_t> when = reader.choice("when", {"after-install", "start", "after-page", "after-wizard", "removal"});
    const std::optional<std::string> page = reader.path("page");
    // A missing `when` differs from 2 as well, so a 'page' on its own is refused too.
    if (page && when != size_t(2)) reader.fail("page", "is only read with when = \"after-page\"");
    // A missing `when` counts as "after-install", and both leave the field empty.
    switch (when.value_or(0)) {
        case 1: return std::to_string(format::kStartListPage);
        case 3: return std::to_string(kAfterWizardPage);
        case 4: return std::to_string(format::kEndListPage);
        case 2: break;
        default: return "";
    }
    // The loop below dereferences `page`, so it relies on this failure ending the function.
    if (!page) reader.fail("when", "\"after-page\" needs a 'page'");
    for (const auto& [name, number] : page_names()) {
        // Pages are stored shifted by kFirstEntryPage, which keeps them apart from the numbers for
        // the start, the end and the time after the wizard. Names whose number lies outside the
        // enabled pages are passed over and end in the failure below.
        if (name == *page && number < format::kEnabledPageCount) return std::to_string(number + format::kFirstEntryPage);
    }
    reader.fail("page", "names no wizard page \"" + *page + "\"");
}

// A shortcut to the uninstaller of a package that writes none would point
// at nothing once installed.
void refuse_missing_uninstaller(TableReader& reader, const Project& project) {
    const Product& product = project.product;
    // A package that writes its uninstaller may point to it freely, so there is nothing to check.
    if (product.setup_options & format::kSetupUninstaller) return;
    const std::optional<std::string> target = reader.text("target");
    if (!target) return;
    const unsigned code_page = project.code_page;
    const std::string folded = folded_name(*target, code_page);
    // Recognises three spellings, ignoring case: both parts as variables, the folder as a variable
    // with the real file name, and both parts written out. A target that reaches the same file in
    // another way is not matched.
    for (const std::string& uninstaller : {std::string("%InstallPath%\\%UninstallerFileName%"),
                                           "%InstallPath%\\" + product.uninstaller_file_name,
                                           product.install_folder + "\\" + product.uninstaller_file_name}) {
        if (folded != folded_name(uninstaller, code_page)) continue;
        reader.fail("target", "names the uninstaller, which this package never writes: 'product.create-uninstaller' "
                              "is false");
    }
}

}  // namespace

void read_file_groups(const toml::array& groups, const std::string& file, Project& project) {
    for_each_table(groups, file, "files", [&](const toml::table& table, const std::string& context) {
        TableReader reader(table, file, context, project.code_page);
        FileGroup group;
        group.place = place_of(file, table);
        const std::optional<std::string> source = reader.path("source");
        if (!source) reader.fail("source", "is required (a folder of files to install)");
        // A relative source starts at the project file's folder, not at the folder the builder was
        // started from; an absolute one replaces it entirely. project.file must therefore be set
        // before the groups are read.
        group.source = project.file.parent_path() / *source;
        if (!std::filesystem::is_directory(group.source)) {
            reader.fail("source", "names no folder: " + group.source.string());
        }
        // From here on the group's place is its 'source' key rather than the start of its table,
        // so the later checks of the installed files report that line.
        group.place = reader.place("source");
        group.include = reader.text_list("include", true);
        // A group that names no globs takes its whole source folder.
        if (group.include.empty()) group.include = {"**"};
        group.exclude = reader.text_list("exclude", true);
        // The line feed check comes first, then the folder is judged part by part. Commas are
        // allowed here, since a group is not stored as a comma-field entry.
        group.target_folder = one_line(reader, "target", reader.text_or("target", "%InstallPath%"));
        if (const std::string why = target_folder_refusal(group.target_folder); !why.empty()) reader.fail("target", why);
        // The position in the list is cast straight to the enum, so the words must stand in the
        // order of OverwriteMode's values. The same holds for ComparisonRule below.
        group.overwrite = format::OverwriteMode(
            reader.choice("overwrite", {"always", "if-newer", "if-newer-or-equal", "if-older", "never"}).value_or(0));
        group.comparison = format::ComparisonRule(
            reader.choice("compare", {"time", "version", "version-and-time"}).value_or(0));
        group.shared = reader.flag_or("shared", false);
        group.compress = reader.flag_or("compress", true);
        group.level = int(reader.integer("level", 1, 9).value_or(9));
        reader.finish();
        // Reached only when every check above has passed, so project.file_groups holds complete
        // groups.
        project.file_groups.push_back(std::move(group));
    });
}

void read_shortcuts(const toml::array& items, const std::string& file, Project& project) {
    for_each_table(items, file, "shortcuts", [&](const toml::table& table, const std::string& context) {
        TableReader reader(table, file, context, project.code_page);
        std::optional<std::string> link = reader.path("link");
        if (!link) reader.fail("link", "is required (the shortcut's path, such as \"<Programs>\\\\%ShortcutsGroup%\\\\App.lnk\")");
        // Shortcuts store 7, 3 and 1 where launches store 1, 2 and 0 for the same three words, so
        // the two sets cannot be exchanged.
        constexpr int kShowMinimized = 7, kShowMaximized = 3, kShowNormal = 1;
        refuse_missing_uninstaller(reader, project);
        // A braced list is evaluated from left to right, so the fields are read in their stored
        // order and the first bad one is reported. The link is read a second time here, now with
        // the comma and line feed checks.
        project.shortcuts.push_back(join_fields({
            log_field_text(reader, "link"), field_text(reader, "target"), field_text(reader, "arguments"),
            field_text(reader, "folder"), field_text(reader, "icon"), number_field(reader, "icon-index", 0, 65535),
            window_field(reader, "show", std::to_string(kShowMinimized), std::to_string(kShowMaximized),
                         std::to_string(kShowNormal)),
            number_field(reader, "hotkey", 0, 65535),
        }));
        reader.finish();
    });
}

void read_registry(const toml::array& items, const std::string& file, Project& project) {
    for_each_table(items, file, "registry", [&](const toml::table& table, const std::string& context) {
        TableReader reader(table, file, context, project.code_page);
        // Runs parallel to the words in the choice below: "dword" is position 3 and is stored as
        // 4, "multi-string" is position 4 and is stored as 7.
        constexpr int kTypes[] = {1, 2, 3, 4, 7};  // REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ
        const size_t type = reader.choice("type", {"string", "expand-string", "binary", "dword", "multi-string"}).value_or(0);
        std::string data;
        // `type` is the position in the list here, not the registry's own number.
        if (type == 3) {
            data = number_field(reader, "data", 0, 0xffffffffLL);
        } else if (type == 4) {
            // The strings become one field with '|' between them: "a" and "b" give "a|b". They do
            // not pass through field_text, so the comma has to be refused here as well.
            for (const std::string& line : reader.text_list("data")) {
                if (line.find('|') != std::string::npos) reader.fail("data", "must not hold '|': it separates the strings");
                if (line.find(',') != std::string::npos) reader.fail("data", "must not hold a comma");
                data += (data.empty() ? "" : "|") + line;
            }
        } else {
            data = field_text(reader, "data");
            // Digits only, without spaces or a "0x" prefix; an empty value passes.
            if (type == 2 && data.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                reader.fail("data", "must be hexadecimal digits for a binary value");
            }
        }
        // A string value "Name" under HKLM becomes "2,Software\App,Name,1,text": root position,
        // key, name, type number, data.
        project.registry.push_back(join_fields({std::to_string(read_root(reader, "root")), log_field_text(reader, "key"),
                                                log_field_text(reader, "name"), std::to_string(kTypes[type]), data}));
        reader.finish();
    });
}

void read_ini(const toml::array& items, const std::string& file, Project& project) {
    for_each_table(items, file, "ini", [&](const toml::table& table, const std::string& context) {
        TableReader reader(table, file, context, project.code_page);
        project.ini.push_back(join_fields({log_field_text(reader, "file"), field_text(reader, "section"),
                                           field_text(reader, "key"), field_text(reader, "value")}));
        // The file field cannot hold a comma itself, so a leading comma means that it is empty.
        if (project.ini.back().rfind(",", 0) == 0) reader.fail("file", "is required");
        reader.finish();
    });
}

void read_associations(const toml::array& items, const std::string& file, Project& project) {
    for_each_table(items, file, "associations", [&](const toml::table& table, const std::string& context) {
        TableReader reader(table, file, context, project.code_page);
        const std::string extension = log_field_text(reader, "extension");
        // The test for empty comes first, so that the first character is looked at only when there
        // is one.
        if (extension.empty() || extension[0] != '.') reader.fail("extension", "must be an extension such as \".txt\"");
        // Only the extension and the type name must also be free of line feeds; the other texts
        // are checked for commas alone.
        project.associations.push_back(join_fields({
            extension, log_field_text(reader, "type-name"), field_text(reader, "content-type"),
            field_text(reader, "description"), field_text(reader, "info-tip"), field_text(reader, "command"),
            field_text(reader, "icon"), number_field(reader, "icon-index", 0, 65535),
        }));
        reader.finish();
    });
}

void read_launches(const toml::array& items, const std::string& file, Project& project) {
    for_each_table(items, file, "launches", [&](const toml::table& table, const std::string& context) {
        TableReader reader(table, file, context, project.code_page);
        // Flags that are left out stay empty, while an explicit false is written as "0". The
        // program field falls back to "open".
        project.launches.push_back(join_fields({
            log_field_text(reader, "program", "open"), log_field_text(reader, "file"), log_field_text(reader, "folder"),
            when_field(reader), flag_field(reader, "wait"), flag_field(reader, "once"),
            window_field(reader, "window", "1", "2", "0"),
        }));
        reader.finish();
    });
}

void read_registrations(const toml::array& items, const std::string& file, Project& project) {
    for_each_table(items, file, "registrations", [&](const toml::table& table, const std::string& context) {
        TableReader reader(table, file, context, project.code_page);
        const std::string library = log_field_text(reader, "library");
        if (library.empty()) reader.fail("library", "is required");
        // Without a 'function' the entry names DllRegisterServer, the usual entry point through
        // which a COM library registers itself.
        project.registrations.push_back(join_fields({
            library, log_field_text(reader, "function", "DllRegisterServer"), log_field_text(reader, "first"),
            log_field_text(reader, "second"), when_field(reader), flag_field(reader, "once"),
        }));
        reader.finish();
    });
}

}  // namespace build
