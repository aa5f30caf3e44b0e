/*
 * Turns a project file's TOML text into a filled Project. The file's bytes are refused when they
 * look like UTF-16; then placeholders are filled in the raw text, the text is parsed, the defines
 * are applied to the table, and the code page is settled before the sections' texts are read. The
 * section readers add to one shared Project in a fixed order, because later ones use what earlier
 * ones stored: the variables take the product's values, the default wizard pages depend on the
 * shortcuts, and the texts follow the wizard's languages.
 */
#include "project_reader.h"

#include <fstream>
#include <map>
#include <sstream>

#include "code_page.h"
#include "file_kind.h"
#include "format/pages.h"
#include "project_defines.h"
#include "project_sections.h"
#include "text_catalog.h"
#include "windows_names.h"

namespace build {

namespace {

const std::string kDefaultUninstaller = "uninstall.exe";
// The variables the builder defines from [product], first in the table.
constexpr ptrdiff_t kBuilderVariableCount = 5;

// Lets a key be written with or without its percent signs: Folder and %Folder% both give %Folder%.
// The size test keeps a lone "%" from counting as its own opening and closing sign at once.
std::string wrap_variable(const std::string& name) {
    return name.size() > 1 && name.front() == '%' && name.back() == '%' ? name : "%" + name + "%";
}

// The name keys the uninstall registration, one key under ...\Uninstall,
// and the install log records that key as the comma fields "2,KEY,1": the
// uninstaller would cut a name at its comma and remove another product's key,
// or with a name ",1" the whole Uninstall key with every product's in it.
std::string read_product_name(TableReader& reader) {
    std::string name = one_line(reader, "name", reader.required_text("name"));
    if (name.empty()) {
        reader.fail("name", "must not be empty: it names the product's key among the uninstall registrations, "
                            "and an empty one would be the key of them all");
    }
    if (name.find(',') != std::string::npos) {
        reader.fail("name", "must not hold a comma: the install log records the uninstall registration as "
                            "comma fields, and the uninstaller would cut the name at the comma and remove "
                            "another product's registration");
    }
    if (name.find('\\') != std::string::npos) {
        reader.fail("name", "must not hold a backslash: it names one key of the uninstall registrations");
    }
    return name;
}

// The [product] table is used without a null test, because parse_project refuses a project that
// lacks it before calling this.
void read_product(TableReader& top, const std::string& file, Project& project) {
    const toml::table* table = top.table("product");
    TableReader reader(*table, file, "product", project.code_page);
    reader.integer("code-page", 0, 65535);  // read before the texts, in parse_project
    Product& product = project.product;
    // The name is read first because the title, the install folder and the program group fall back
    // on it: "Acme" alone gives the folder <ProgramFiles>\Acme.
    product.name = read_product_name(reader);
    product.title = one_line(reader, "title", reader.text_or("title", product.name));
    product.install_folder =
        one_line(reader, "install-folder", reader.text_or("install-folder", "<ProgramFiles>\\" + product.name));
    product.program_group = one_line(reader, "program-group", reader.text_or("program-group", product.name));
    product.uninstaller_file_name = one_line(reader, "uninstaller", reader.text_or("uninstaller", kDefaultUninstaller));
    // The colon is refused along with the separators, since "C:x.exe" names a drive as well as a
    // file.
    if (product.uninstaller_file_name.find_first_of("\\/:") != std::string::npos) {
        reader.fail("uninstaller", "must be a file name without a folder");
    }
    if (const std::string why = name_refusal(product.uninstaller_file_name); !why.empty()) {
        reader.fail("uninstaller", "names the uninstaller's file, and Windows cannot create it: it " + why);
    }
    if (const toml::table* previous = reader.table("previous-install")) {
        TableReader place(*previous, file, "product.previous-install", project.code_page);
        const int root = read_root(place, "root");
        // Indexed by the number read_root returns, so the order here must match that numbering.
        // For HKLM, the key Software\Acme and no value, the record becomes
        // "HKLM,Software\Acme,InstallPath"; field_text refuses commas, which keeps it at three
        // fields.
        static const char* const kShortRoots[] = {"HKCR", "HKCU", "HKLM", "HKU", "HKPD", "HKCC", "HKDD"};
        product.previous_install = std::string(kShortRoots[root]) + "," + field_text(place, "key") + "," +
                                   field_text(place, "value", "InstallPath");
        place.finish();
    }
    std::vector<std::string> finish = reader.text_list("finish");
    if (finish.size() > 2) reader.fail("finish", "holds at most two items");
    for (size_t i = 0; i < finish.size(); ++i) product.finish_items[i] = finish[i];
    uint8_t options = 0;
    if (reader.flag_or("compact-layout", false)) options |= format::kSetupCompactLayout;
    if (reader.flag_or("change-group", true)) options |= format::kSetupGroupChangeable;
    // The desktop and quick-launch flags take the two bits directly above kSetupGroupChangeable,
    // so those three bits must stay adjacent. All three default to on.
    if (reader.flag_or("change-desktop", true)) options |= format::kSetupGroupChangeable << 1;
    if (reader.flag_or("change-quick-launch", true)) options |= format::kSetupGroupChangeable << 2;
    if (reader.flag_or("restart", false)) options |= format::kSetupRestart;
    if (reader.flag_or("create-uninstaller", true)) options |= format::kSetupUninstaller;
    product.setup_options = options;
    product.unattended = reader.flag_or("unattended", false);
    product.transactional = reader.flag_or("transactional", false);
    product.version = field_text(reader, "version");
    product.publisher = field_text(reader, "publisher");
    product.url = field_text(reader, "url");
    product.support_url = field_text(reader, "support-url");
    product.contact = field_text(reader, "contact");
    product.icon = field_text(reader, "icon");
    product.copyright = reader.text_or("copyright", "");
    // A relative icon path counts from the project file's folder, not from the current directory.
    if (const std::optional<std::string> icon = reader.path("setup-icon")) {
        product.setup_icon = project.file.parent_path() / *icon;
        product.setup_icon_place = reader.place("setup-icon");
        const std::string kind = irregular_kind(product.setup_icon);
        if (!kind.empty()) reader.fail("setup-icon", "names " + product.setup_icon.string() + ", which is " + kind + ": " + kOnlyRegularFiles);
    }
    reader.finish();
}

void read_variables(TableReader& top, const std::string& file, Project& project) {
    const Product& product = project.product;
    project.variables = {
        // kBuilderVariableCount of them
        {"%ProductName%", product.name},
        {"%ProductTitle%", product.title},
        {"%InstallPath%", product.install_folder},
        {"%ShortcutsGroup%", product.program_group},
        {"%UninstallerFileName%", product.uninstaller_file_name},
    };
    const toml::table* table = top.table("variables");
    if (!table) return;
    TableReader reader(*table, file, "variables", project.code_page);
    for (const auto& [key, node] : *table) {
        const std::string name(key.str());
        // The name is brought into the project's code page before the comparison, because the
        // stored names are kept in that form.
        const std::string variable = reader.convert(node, wrap_variable(name));
        // The setup program adds variables in record order and the first one
        // of a name wins: a second definition would be ignored without a word.
        for (const Variable& defined : project.variables) {
            // Names are compared folded, so %productname% clashes with the builder's
            // %ProductName%. That one sits at index 0, below kBuilderVariableCount, and the
            // message points to [product]; a match at index 5 or higher comes from this table. The
            // count must therefore follow the list above.
            if (folded_name(defined.name, project.code_page) != folded_name(variable, project.code_page)) continue;
            reader.fail(name, "defines " + defined.name + " again, which " +
                                  (&defined - project.variables.data() < kBuilderVariableCount
                                       ? std::string("the builder defines from [product]; set it there")
                                       : std::string("this table defines already")));
        }
        // A value may land in any path, and so in any line of the install log.
        project.variables.push_back({variable, one_line(reader, name, reader.required_text(name))});
    }
}

// The key must be present, since its path is dereferenced untested; read_wizard checks that first.
// The result is in the project's code page, except for RTF, which is returned byte for byte.
std::string read_text_file(TableReader& reader, const std::string& key, const std::filesystem::path& base) {
    const std::filesystem::path path = base / *reader.path(key);
    const std::string kind = irregular_kind(path);
    if (!kind.empty()) reader.fail(key, "names " + path.string() + ", which is " + kind + ": " + kOnlyRegularFiles);
    std::ifstream in(path, std::ios::binary);
    if (!in) reader.fail(key, "names a file that cannot be read: " + path.string());
    std::stringstream content;
    // An empty file puts the string stream into a failed state but still yields an empty text, so
    // it is accepted.
    content << in.rdbuf();
    const std::string text = content.str();
    if (text.find('\0') != std::string::npos) reader.fail(key, "names a file that holds a NUL byte");
    // Matches only at the very first byte: a file with a byte order mark or a blank before the RTF
    // header is converted as plain text.
    const bool rtf = text.rfind("{\\rtf", 0) == 0;
    if (rtf) return text;  // RTF carries its own escapes for what ASCII cannot hold
    std::string bad;
    std::optional<std::string> converted = to_code_page(text, reader.code_page(), bad);
    if (!converted) reader.fail(key, "names a text file that holds " + bad + ", which the code page cannot hold");
    return *converted;
}

void read_wizard(TableReader& top, const std::string& file, Project& project) {
    const toml::table empty;
    const toml::table* table = top.table("wizard");
    // Without a [wizard] table the reader works on an empty one, so each setting below takes its
    // default.
    TableReader reader(table ? *table : empty, file, "wizard", project.code_page);
    const std::filesystem::path base = project.file.parent_path();
    if (reader.path("license")) project.license = read_text_file(reader, "license", base);
    if (reader.path("readme")) project.readme = read_text_file(reader, "readme", base);
    std::vector<std::string> pages = reader.text_list("pages", true);
    if (!reader.has("pages")) {
        // The defaults apply only when the key is absent. With a license, a readme and shortcuts
        // the list becomes welcome, license, readme, folder, shortcuts, ready, installing, finish.
        // The readme and shortcuts positions count from the end, so they hold with or without a
        // license, but the shortcuts must go in last or they would shift the readme's place.
        pages = {"welcome", "folder", "ready", "installing", "finish"};
        if (project.license) pages.insert(pages.begin() + 1, "license");
        if (project.readme) pages.insert(pages.end() - 4, "readme");
        if (!project.shortcuts.empty()) pages.insert(pages.end() - 3, "shortcuts");
    }
    for (const std::string& page : pages) {
        bool known = false;
        for (const auto& [name, number] : page_names()) {
            // Pages are stored as flags by number, so the order of the list has no effect and a
            // repeated name changes nothing. A name whose number lies outside the enabled pages is
            // reported as unknown.
            if (name == page && number < format::kEnabledPageCount) project.pages[number] = known = true;
        }
        if (!known) reader.fail("pages", "names no wizard page \"" + page + "\"" + did_you_mean(page, page_name_list()));
    }
    project.automatic_language = reader.flag_or("automatic-language", true);
    std::vector<std::string> languages = reader.text_list("languages", true);
    if (languages.empty()) languages = {"english"};
    for (const std::string& name : languages) {
        const Catalog* catalog = find_catalog(name);
        if (!catalog) {
            reader.fail("languages", "names a language without texts: \"" + name + "\"" + did_you_mean(name, catalog_names()));
        }
        project.languages.push_back(catalog->language);
    }
    // More than one language turns page 0 on, even when the page list leaves it out.
    if (languages.size() > 1) project.pages[0] = true;
    reader.finish();
}

// The page caption also titles the background window, and the compact
// layout's welcome title is drawn as it is: the setup program expands no
// variable in either, so the builder fills in what it knows already.
bool shown_unexpanded(const TextId& id) {
    constexpr uint8_t kCaption = 0, kCompactWelcomeTitle = 7;
    // Groups up to kUninstallPage count as pages. Index 0 is a caption in each of them, while
    // index 7 matters in the welcome group alone.
    const bool page_text = id.group <= kUninstallPage;
    return page_text && (id.index == kCaption || (id.group == kWelcomePage && id.index == kCompactWelcomeTitle));
}

std::string with_product_names(std::string text, const Product& product) {
    const std::pair<std::string, const std::string*> names[] = {{"%PRODUCTNAME%", &product.name},
                                                                {"%PRODUCTTITLE%", &product.title}};
    for (const auto& [variable, value] : names) {
        // The search runs on a folded copy and its position is used in the original, so folding
        // must keep each byte's place. In "Setup of %ProductName%" the match is at 9; with the
        // name "Acme" the 13 characters are replaced and the search goes on at 13. Stepping past
        // the value keeps a name that contains its own variable from looping forever. The title's
        // pass comes second, so a %ProductTitle% inside the name is filled in too.
        for (size_t at = 0; (at = folded_name(text, kWesternCodePage).find(variable, at)) != std::string::npos;) {
            text.replace(at, variable.size(), *value);
            at += value->size();
        }
    }
    return text;
}

void read_texts(TableReader& top, const std::string& file, Project& project) {
    std::map<TextId, std::string> texts;
    for (uint16_t language : project.languages) {
        for (const Catalog& catalog : default_catalogs()) {
            // insert keeps a text that is already there, so defaults do not replace each other;
            // the project's overrides are read into the same map afterwards.
            if (catalog.language == language) texts.insert(catalog.texts.begin(), catalog.texts.end());
        }
    }
    if (const toml::table* overrides = top.table("texts")) {
        for (const auto& [key, node] : *overrides) {
            const std::string name(key.str());
            const Catalog* catalog = find_catalog(name);
            if (!catalog || !node.is_table()) {
                throw BuildError(place_of(file, node), "'texts." + name + "' must be a table named after a language");
            }
            read_text_tables(*node.as_table(), file, "texts." + name, *catalog, texts);
        }
    }
    // Product names go in after the overrides, so a caption written in the project gets them as
    // well. The map hands the texts over in TextId order, one per id.
    for (auto& [id, text] : texts) {
        if (shown_unexpanded(id)) text = with_product_names(text, project.product);
        project.texts.push_back({id, text});
    }
}

// A byte order mark of UTF-16, or the NUL bytes its ASCII characters bring.
bool is_utf16(const std::string& text) {
    const bool little = text.rfind("\xff\xfe", 0) == 0, big = text.rfind("\xfe\xff", 0) == 0;
    // Without a byte order mark only the first character tells: "[" is 5B 00 in little-endian and
    // 00 5B in big-endian UTF-16. A text of one byte or none is not taken for UTF-16.
    return little || big || (text.size() > 1 && (text[0] == '\0' || text[1] == '\0'));
}

}  // namespace

Project parse_project(const std::string& toml_text, const std::filesystem::path& file, const Defines& defines) {
    const std::string name = file.string();
    std::vector<std::string> used;
    const std::string filled = fill_placeholders(toml_text, defines, name, used);
    toml::table table;
    try {
        table = toml::parse(filled, name);
    } catch (const toml::parse_error& error) {
        throw BuildError(SourcePlace{name, unsigned(error.source().begin.line), unsigned(error.source().begin.column)},
                         std::string(error.description()));
    }
    apply_defines(table, defines, used);
    Project project;
    // Made absolute because the icon, license and readme are looked up from its parent path, which
    // would be empty for a bare file name.
    project.file = std::filesystem::absolute(file);
    TableReader top(table, name, "", project.code_page);
    if (!top.table("product")) throw BuildError(SourcePlace{name, 1, 1}, "the project needs a [product] table");
    // A separate reader fetches this one number, which needs no conversion, so its own code page
    // of 0 does not matter. When the key is absent, the Project's default page stays.
    if (auto code_page = TableReader(*top.table("product"), name, "product", 0).integer("code-page", 0, 65535)) {
        project.code_page = unsigned(*code_page);
        if (!code_page_supported(project.code_page)) {
            throw BuildError(SourcePlace{name, 1, 1}, "code page " + std::to_string(*code_page) + " is not supported");
        }
    }
    read_product(top, name, project);
    read_variables(top, name, project);
    if (const toml::table* look = top.table("look")) read_look(*look, name, project);
    if (const toml::array* groups = top.array("files")) read_file_groups(*groups, name, project);
    if (const toml::array* items = top.array("shortcuts")) read_shortcuts(*items, name, project);
    if (const toml::array* items = top.array("registry")) read_registry(*items, name, project);
    if (const toml::array* items = top.array("ini")) read_ini(*items, name, project);
    if (const toml::array* items = top.array("associations")) read_associations(*items, name, project);
    if (const toml::array* items = top.array("launches")) read_launches(*items, name, project);
    if (const toml::array* items = top.array("registrations")) read_registrations(*items, name, project);
    read_wizard(top, name, project);
    read_texts(top, name, project);
    // Must come after the last section has been asked for, since a section not yet read would
    // count as an unknown key.
    top.finish();
    return project;
}

Project read_project(const std::filesystem::path& file, const Defines& defines) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw BuildError(SourcePlace{file.string()}, "cannot read the project file");
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    if (is_utf16(text)) {
        throw BuildError(SourcePlace{file.string()}, "the project file is written in UTF-16; save it as UTF-8");
    }
    return parse_project(text, file, defines);
}

}  // namespace build
