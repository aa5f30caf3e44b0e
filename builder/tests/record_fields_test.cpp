// Every field of every record the builder writes, read back with the stub's
// own readers. Each value differs from its neighbours and from its default,
// so a writer that swaps two fields, drops one or writes a constant fails.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "inspect.h"
#include "package_file.h"
#include "project_reader.h"
#include "readers/record_payloads.h"
#include "readers/script_records.h"
#include "report_lookup.h"
#include "script_writer.h"
#include "test_folder.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Ends inside the [product] table, so a line appended to it, such as restart = true, is read as a
// key of product; anything else has to bring its own table header.
const char* const kPlainProject = "[product]\nname = \"Plain\"\n";

// A raw string, so a doubled backslash or an escaped quote reaches the TOML reader as written and
// becomes one character there. The order of the tables matters: the rows below pick records by
// position, so a [[registry]] or [[files]] table put in the middle would shift the number of every
// later one of its kind.
const char* const kRichProject = R"(
[product]
name = "Fieldtest"
title = "Fieldtest Title"
install-folder = "<ProgramFiles>\\Fieldtest Folder"
program-group = "Fieldtest Group"
uninstaller = "remove-fieldtest.exe"
previous-install = { root = "HKCU", key = "Software\\Fieldtest", value = "Where" }
finish = ["%InstallPath%\\first.exe", "%InstallPath%\\second.txt"]
compact-layout = true
change-group = false
change-quick-launch = false
restart = true
create-uninstaller = false

[variables]
Edition = "Gold"

[wizard]
license = "license.txt"
readme = "readme.txt"
languages = ["german", "english"]
automatic-language = false
pages = ["license", "readme", "folder", "installing"]

[look]
text-font = "Verdana"
text-colour = "#102030"
title-font = "Georgia"
title-colour = "#405060"
page-colour = "#112233"
button-band-colour = "window"
header-band-colour = "#445566"
welcome-in-header-colour = true
background-title-bar = false
accent = "#0A0B0C"

[look.background]
from = "#010203"
to = "#040506"
texts = ["Back text", { text = "Second", horizontal = "right", y = 7 }]

[[files]]
source = "one"
target = "%InstallPath%\\one"
overwrite = "if-older"
compare = "version-and-time"
shared = true
compress = false

[[files]]
source = "two"
target = "%InstallPath%\\two"
overwrite = "never"
compare = "version"

[[files]]
source = "one"
overwrite = "if-newer"
compare = "time"

[[files]]
source = "one"
target = "%InstallPath%\\three"
overwrite = "if-newer-or-equal"

[[files]]
source = "one"
target = "%InstallPath%\\four"
overwrite = "always"

[[shortcuts]]
link = "<Desktop>\\Fieldtest.lnk"
target = "%InstallPath%\\first.exe"
arguments = "--go"
folder = "%InstallPath%\\work"
icon = "%InstallPath%\\icon.ico"
icon-index = 3
show = "minimized"
hotkey = 577

[[shortcuts]]
link = "<Programs>\\%ShortcutsGroup%\\Two.lnk"
show = "maximized"

[[shortcuts]]
link = "<QuickLaunch>\\Three.lnk"
show = "normal"

[[registry]]
root = "HKLM"
key = "Software\\Fieldtest"
name = "Path"
type = "expand-string"
data = "%InstallPath%"

[[registry]]
root = "HKEY_USERS"
key = "K1"
name = "Blob"
type = "binary"
data = "DEADBEEF"

[[registry]]
root = "HKCR"
key = "K2"
name = "Count"
type = "dword"
data = 0x01020304

[[registry]]
root = "HKDD"
key = "K3"
name = "Lines"
type = "multi-string"
data = ["one", "two"]

[[registry]]
root = "HKCC"
key = "K4"
name = "Text"
data = "plain"

[[registry]]
root = "HKEY_PERFORMANCE_DATA"
key = "K5"
type = "string"

[[ini]]
file = "%InstallPath%\\f.ini"
section = "Sect"
key = "Key"
value = "Val"

[[associations]]
extension = ".fld"
type-name = "Fld.Doc"
content-type = "text/x-fld"
description = "Field doc"
info-tip = "Tip"
command = "\"%InstallPath%\\first.exe\" \"%1\""
icon = "%InstallPath%\\icon.ico"
icon-index = 2

[[launches]]
program = "notepad.exe"
file = "%InstallPath%\\second.txt"
folder = "%InstallPath%\\work"
when = "after-page"
page = "folder"
wait = false
once = false
window = "maximized"

[[launches]]
file = "a"
when = "start"
wait = true
window = "minimized"

[[launches]]
file = "b"
when = "after-wizard"
once = true
window = "normal"

[[launches]]
file = "c"
when = "removal"

[[launches]]
file = "d"
when = "after-install"

[[registrations]]
library = "%InstallPath%\\x.dll"
function = "DllInstall"
first = "a1"
second = "a2"
when = "removal"
once = false

[[registrations]]
library = "y.dll"
when = "after-page"
page = "readme"

[texts.german.buttons]
2 = "Abbruch"

[texts.english.pages.folder]
1 = "Pick a place"
)";

// The package of a project, built in a fresh folder beside a few source files,
// and its inspect report.
build::Value inspect_project(const std::string& project, const Files& extra_files = {}) {
    // Everything built lives in this folder while the report is returned by value, so the caller
    // needs nothing from the disk.
    TestFolder folder;
    // 1024 bytes, the MZ mark and zeros, are enough of a stub here, as the package is only
    // inspected and never run.
    folder.write("stub.exe", "MZ" + std::string(1022, '\0'));
    folder.write("one/a.txt", std::string(2000, 'a'));
    folder.write("two/b.txt", std::string(3000, 'b'));
    folder.write("license.txt", "Licence words");
    folder.write("readme.txt", "Readme words");
    for (const auto& [name, content] : extra_files) folder.write(name, content);
    folder.write("project.toml", project);
    // A BuildError from reading or building is not caught here; the code page test below relies on
    // it reaching the caller.
    build::build_package(build::read_project(folder.path() / "project.toml"), folder.path() / "stub.exe",
                         folder.path() / "out.exe", nullptr, 1);
    const build::Inspection inspection =
        build::inspect_package(build::read_binary_file(folder.path() / "out.exe"), build::InspectOptions{true});
    EXPECT_TRUE(inspection.sound) << build::to_text(inspection.report);
    return inspection.report;
}

// Item n of a list, or a failure naming the selector.
const build::Value* nth_item(const build::Value& list, size_t n, const std::string& selector) {
    // The pointer leads into the list itself, so it is good only while the report lives;
    // check_rows holds its reports in a map until all rows are done.
    if (n < list.items.size()) return &list.items[n].second;
    ADD_FAILURE() << "no " << selector;
    return nullptr;
}

// The record a selector names: "product", "registry#2" (the third registry
// record) or "text:7:128:2" (the text of language 7, group 128, index 2).
const build::Value* select_record(const build::Value& report, const std::string& selector) {
    // A selector without a mark, such as "product", leaves mark at npos: substr then takes the
    // whole string as the type, and wanted stays 0, the first record of that type.
    const size_t mark = selector.find_first_of("#:");
    const std::string type = selector.substr(0, mark);
    const bool by_id = mark != std::string::npos && selector[mark] == ':';
    // Only a '#' selector carries a position. The loop lowers it at each record of the type, so
    // for registry#2 the first two records take it from 2 to 0 and the third is returned.
    size_t wanted = mark != std::string::npos && !by_id ? std::stoul(selector.substr(mark + 1)) : 0;
    for (const auto& [unused, record] : field(report, "records").items) {
        if (field(record, "type").text != type) continue;
        if (by_id) {
            // Rebuilds the tail of the selector from the record: for "text:7:128:2" the mark is at
            // 4 and the comparison is with ":7:128:2".
            const std::string id = ":" + std::to_string(field(record, "language").number) + ":" +
                                   std::to_string(field(record, "group").number) + ":" +
                                   std::to_string(field(record, "index").number);
            if (id == selector.substr(mark)) return &record;
        } else if (wanted-- == 0) {
            return &record;
        }
    }
    ADD_FAILURE() << "no record " << selector;
    return nullptr;
}

// A record, or a file group "group#1", or one of its entries "group#1/entry#0".
const build::Value* select_part(const build::Value& report, const std::string& selector) {
    if (selector.rfind("group#", 0) != 0) return select_record(report, selector);
    const size_t slash = selector.find('/');
    // stoul stops at the first character that is no digit, so "1/entry#0" gives 1 and the slash
    // need not be cut off first.
    const size_t group_number = std::stoul(selector.substr(selector.find('#') + 1));
    const build::Value* group = nth_item(field(report, "groups"), group_number, selector);
    if (!group || slash == std::string::npos) return group;
    // The search starts at the slash, which skips the '#' of the group.
    const size_t entry_number = std::stoul(selector.substr(selector.find('#', slash) + 1));
    return nth_item(field(*group, "entries"), entry_number, selector);
}

// A field as a row expects it: texts as they are, numbers in decimal, flags
// as yes or no, lists joined by commas.
std::string shown(const build::Value& value) {
    switch (value.kind) {
        case build::Value::Kind::text: return value.text;
        case build::Value::Kind::number: return std::to_string(value.number);
        case build::Value::Kind::boolean: return value.boolean ? "yes" : "no";
        default: break;
    }
    // The remaining kinds are walked through their items, each shown by the same rules, so a
    // nested list flattens into one line. Without items the text is empty.
    std::string out;
    for (const auto& [unused, item] : value.items) out += (out.empty() ? "" : ",") + shown(item);
    return out;
}

// project is the whole TOML text, held as a pointer, so it has to stay alive until check_rows
// returns. expected owns its text, since some rows compute it with std::to_string.
struct FieldRow {
    const char* project;
    const char* part;  // a selector of select_part
    const char* field;
    std::string expected;
};

void check_rows(const std::vector<FieldRow>& rows) {
    // Keyed by the project's text, not by its address, so rows that share a project share one
    // report, however far apart they stand.
    std::map<std::string, build::Value> reports;  // one build a project
    for (const FieldRow& row : rows) {
        auto found = reports.find(row.project);
        if (found == reports.end()) found = reports.emplace(row.project, inspect_project(row.project)).first;
        const build::Value* part = select_part(found->second, row.part);
        // A part that was not found has already recorded a failure, so its row is passed over and
        // the next ones still run.
        if (part) EXPECT_EQ(shown(field(*part, row.field)), row.expected) << row.part << " " << row.field;
    }
}

TEST(RecordFieldsTest, EveryProductFieldAndColourComesBackAsWritten) {
    const char* const r = kRichProject;
    // Colours are stored in two orders. The page colour #112233 becomes the colour reference
    // 0x00332211, blue highest, while fonts and background keep web order: 0x102030 shows as
    // 1056816. The setup options 21 are 1 + 4 + 16; group, quick launch and uninstaller are
    // switched off and add nothing. The look options 1 are the welcome colour alone, the title bar
    // being off.
    check_rows({
        {r, "product", "name", "Fieldtest"},
        {r, "product", "title", "Fieldtest Title"},
        {r, "product", "text-font", "Verdana," + std::to_string(0x102030)},  // colour in web order
        {r, "product", "page-colour", "0x00332211"},                         // colour reference
        {r, "product", "button-band-colour", "0x02000000"},                  // the system window colour
        {r, "product", "title-font", "Georgia," + std::to_string(0x405060)},
        {r, "product", "header-band-colour", "0x00665544"},
        {r, "product", "look-options", "1"},
        {r, "product", "previous-install", "HKCU,Software\\Fieldtest,Where"},
        {r, "product", "finish-1", "%InstallPath%\\first.exe"},
        {r, "product", "finish-2", "%InstallPath%\\second.txt"},
        {r, "product", "setup-options", "21"},  // compact, desktop changeable, restart
        {r, "accent", "colour-ref", "0x000c0b0a"},
        {r, "background", "from", "0x00010203"},  // web order, as stored
        {r, "background", "to", "0x00040506"},
        {r, "background-text#0", "text", "\"Back text\",left,top,,,,,,,,,,,"},
        {r, "background-text#1", "text", "\"Second\",right,top,,7,,,,,,,,,"},
        {kPlainProject, "product", "text-font", "Tahoma,0"},
        {kPlainProject, "product", "title-font", "Tahoma,0"},
        {kPlainProject, "product", "page-colour", "0x01000000"},  // the system button-face colour
        {kPlainProject, "product", "button-band-colour", "0x01000000"},
        {kPlainProject, "product", "header-band-colour", "0x00ffffff"},
        {kPlainProject, "product", "previous-install", ""},
        {kPlainProject, "product", "finish-1", ""},
    });
}

TEST(RecordFieldsTest, EverySetupAndLookOptionSetsItsOwnBit) {
    const std::string plain = kPlainProject;
    const std::string projects[] = {
        plain,
        plain + "compact-layout = true\n",
        plain + "change-group = false\n",
        plain + "change-desktop = false\n",
        plain + "change-quick-launch = false\n",
        plain + "restart = true\n",
        plain + "create-uninstaller = false\n",
        plain + "[look]\nwelcome-in-header-colour = true\n",
        plain + "[look]\nbackground-title-bar = false\n",
    };
    // Each project changes one key against the plain one, whose 46 is 2 + 4 + 8 + 32. Compact adds
    // 1 and restart 16, giving 47 and 62; switching off group, desktop, quick launch or the
    // uninstaller takes away 2, 4, 8 or 32, giving 44, 42, 38 and 14. For the look, 2 is the title
    // bar and 1 the welcome colour. The c_str pointers stay good because projects outlives the
    // call.
    check_rows({
        {projects[0].c_str(), "product", "setup-options", "46"},  // the three choices and the uninstaller
        {projects[1].c_str(), "product", "setup-options", "47"},
        {projects[2].c_str(), "product", "setup-options", "44"},
        {projects[3].c_str(), "product", "setup-options", "42"},
        {projects[4].c_str(), "product", "setup-options", "38"},
        {projects[5].c_str(), "product", "setup-options", "62"},
        {projects[6].c_str(), "product", "setup-options", "14"},
        {projects[0].c_str(), "product", "look-options", "2"},  // a title bar
        {projects[7].c_str(), "product", "look-options", "3"},
        {projects[8].c_str(), "product", "look-options", "0"},
    });
}

TEST(RecordFieldsTest, VariablesPagesLanguagesAndTextsComeBackAsWritten) {
    const char* const r = kRichProject;
    // The first five variables come from the product table and stand before those of [variables],
    // so Edition is number 5. Pages are listed by number: license 2, readme 3, folder 6 and
    // installing 10, with 0 added for the language choice. Languages keep the project's order, so
    // german, named first, puts 7 before 9.
    check_rows({
        {r, "variable#0", "name", "%ProductName%"},
        {r, "variable#0", "value", "Fieldtest"},
        {r, "variable#1", "name", "%ProductTitle%"},
        {r, "variable#1", "value", "Fieldtest Title"},
        {r, "variable#2", "name", "%InstallPath%"},
        {r, "variable#2", "value", "<ProgramFiles>\\Fieldtest Folder"},
        {r, "variable#3", "name", "%ShortcutsGroup%"},
        {r, "variable#3", "value", "Fieldtest Group"},
        {r, "variable#4", "name", "%UninstallerFileName%"},
        {r, "variable#4", "value", "remove-fieldtest.exe"},
        {r, "variable#5", "name", "%Edition%"},
        {r, "variable#5", "value", "Gold"},
        {r, "page-enable", "enabled", "0,2,3,6,10"},  // two languages add the language page
        {r, "license", "text", "Licence words"},
        {r, "readme", "text", "Readme words"},
        {r, "language", "automatic", "no"},
        {r, "language", "languages", "7,9"},
        {r, "text:7:128:2", "text", "Abbruch"},
        {r, "text:9:6:1", "text", "Pick a place"},
        {kPlainProject, "page-enable", "enabled", "1,6,9,10,11"},
        {kPlainProject, "language", "automatic", "yes"},
        {kPlainProject, "language", "languages", "9"},
    });
}

TEST(RecordFieldsTest, EveryGroupFieldComesBackAsWritten) {
    const char* const r = kRichProject;
    // Groups follow the order of the [[files]] tables. Overwrite modes are 0 always, 1 if-newer, 2
    // if-newer-or-equal, 3 if-older and 4 never; comparison rules are 0 time, 1 version and 2
    // version-and-time. Group 2 leaves its target out and gets %InstallPath%.
    check_rows({
        {r, "group#0", "target", "%InstallPath%\\one"},
        {r, "group#0", "overwrite-mode", "3"},
        {r, "group#0", "comparison-rule", "2"},
        {r, "group#0", "shared", "yes"},
        {r, "group#0/entry#0", "path", "a.txt"},
        {r, "group#0/entry#0", "compressed", "no"},
        {r, "group#1", "target", "%InstallPath%\\two"},
        {r, "group#1", "overwrite-mode", "4"},
        {r, "group#1", "comparison-rule", "1"},
        {r, "group#1", "shared", "no"},
        {r, "group#1/entry#0", "path", "b.txt"},
        {r, "group#1/entry#0", "compressed", "yes"},
        {r, "group#2", "target", "%InstallPath%"},
        {r, "group#2", "overwrite-mode", "1"},
        {r, "group#2", "comparison-rule", "0"},
        {r, "group#3", "overwrite-mode", "2"},
        {r, "group#4", "overwrite-mode", "0"},
    });
}

TEST(RecordFieldsTest, EveryCommaFieldEntryComesBackAsWritten) {
    const char* const r = kRichProject;
    // Empty fields keep their commas, so a field is known by its position. Window states differ by
    // record: normal, maximized and minimized are 1, 3 and 7 for shortcuts but 0, 2 and 1 for
    // launches. A launch's fourth field is its moment: start 0, a page its number plus one (folder
    // 6 gives 7), after-wizard 12, removal -1, after-install empty. A launch without a program
    // gets "open", a registration without a function gets DllRegisterServer, and a multi-string is
    // joined with a bar.
    check_rows({
        {r, "shortcut#0", "text",
         "<Desktop>\\Fieldtest.lnk,%InstallPath%\\first.exe,--go,%InstallPath%\\work,%InstallPath%\\icon.ico,3,7,577"},
        {r, "shortcut#1", "text", "<Programs>\\%ShortcutsGroup%\\Two.lnk,,,,,,3,"},
        {r, "shortcut#2", "text", "<QuickLaunch>\\Three.lnk,,,,,,1,"},
        {r, "registry#0", "text", "2,Software\\Fieldtest,Path,2,%InstallPath%"},
        {r, "registry#1", "text", "3,K1,Blob,3,DEADBEEF"},
        {r, "registry#2", "text", "0,K2,Count,4," + std::to_string(0x01020304)},
        {r, "registry#3", "text", "6,K3,Lines,7,one|two"},
        {r, "registry#4", "text", "5,K4,Text,1,plain"},
        {r, "registry#5", "text", "4,K5,,1,"},
        {r, "ini#0", "text", "%InstallPath%\\f.ini,Sect,Key,Val"},
        {r, "association#0", "text",
         ".fld,Fld.Doc,text/x-fld,Field doc,Tip,\"%InstallPath%\\first.exe\" \"%1\",%InstallPath%\\icon.ico,2"},
        {r, "launch#0", "text", "notepad.exe,%InstallPath%\\second.txt,%InstallPath%\\work,7,0,0,2"},
        {r, "launch#1", "text", "open,a,,0,1,,1"},
        {r, "launch#2", "text", "open,b,,12,,1,0"},
        {r, "launch#3", "text", "open,c,,-1,,,"},
        {r, "launch#4", "text", "open,d,,,,,"},
        {r, "registration#0", "text", "%InstallPath%\\x.dll,DllInstall,a1,a2,-1,0"},
        {r, "registration#1", "text", "y.dll,DllRegisterServer,,,4,"},
    });
}

// A place that takes text in a code page: a project, and a file beside it
// when the text goes there, with '@' where the text stands; and where the
// package shows the text.
struct TextPlace {
    const char* project;
    const char* file_name;  // nullptr: none
    const char* file_content;
    const char* part;
    const char* field;
};

// Each place reaches the package by its own way: product name, comma-field entry, text override,
// file content and file name. The last one has '@' in the name of the file and plain content, as
// only the path is looked at.
const TextPlace kTextPlaces[] = {
    {"[product]\nname = \"N@\"\n", nullptr, nullptr, "product", "name"},
    {"[product]\nname = \"N\"\n[[shortcuts]]\nlink = \"<Desktop>\\\\@.lnk\"\n", nullptr, nullptr, "shortcut#0",
     "text"},
    {"[product]\nname = \"N\"\n[wizard]\nlanguages = [\"german\"]\n[texts.german.buttons]\n2 = \"@\"\n", nullptr,
     nullptr, "text:7:128:2", "text"},
    {"[product]\nname = \"N\"\n[wizard]\nlicense = \"words.txt\"\n", "words.txt", "@", "license", "text"},
    {"[product]\nname = \"N\"\n[[files]]\nsource = \"names\"\n", "names/@.txt", "x", "group#0/entry#0", "path"},
};

std::string with_text(const std::string& pattern, const std::string& text) {
    std::string out = pattern;
    // The search goes on behind the inserted text, so an '@' within it is left alone and the loop
    // comes to an end.
    for (size_t at = out.find('@'); at != std::string::npos; at = out.find('@', at + text.size())) {
        out.replace(at, 1, text);
    }
    return out;
}

TEST(RecordFieldsTest, TheWesternCodePageHoldsUpToUFFAndTheEuroAndRefusesU100) {
    struct Character {
        const char* utf8;
        const char* refusal;  // nullptr: the text is taken
    };
    // The euro lies above U+0100 and is taken while U+0100 is refused, so a plain upper limit on
    // the code point would get one of the two wrong.
    const Character characters[] = {
        {"\xc3\xbf", nullptr},      // U+00FF, the last of Latin-1
        {"\xe2\x82\xac", nullptr},  // U+20AC, at 0x80
        {"\xc4\x80", "U+0100"},     // the first past it
    };
    for (const TextPlace& place : kTextPlaces) {
        for (const Character& c : characters) {
            const std::string project = with_text(place.project, c.utf8);
            Files files;
            if (place.file_name) {
                files.emplace_back(with_text(place.file_name, c.utf8), with_text(place.file_content, c.utf8));
            }
            // One way out is right for each character: the text comes back in the report as the
            // same UTF-8, or the build throws and the message names the character.
            try {
                const build::Value report = inspect_project(project, files);
                EXPECT_FALSE(c.refusal) << "taken:\n" << project;
                const build::Value* part = select_part(report, place.part);
                if (part) EXPECT_NE(field(*part, place.field).text.find(c.utf8), std::string::npos) << project;
            } catch (const build::BuildError& error) {
                EXPECT_TRUE(c.refusal) << error.formatted();
                if (c.refusal) EXPECT_NE(error.formatted().find(c.refusal), std::string::npos) << error.formatted();
            }
        }
    }
}

TEST(RecordFieldsTest, ScriptTextsHoldTheCodePagesBytes) {
    TestFolder folder;
    // The two texts hold the same characters in opposite order, so ff 80 and 80 ff show which one
    // was read. The script is decoded with the stub's readers because the inspect report gives
    // texts back as UTF-8, which would hide the stored bytes.
    const build::Project project = build::parse_project(
        "[product]\nname = \"\xc3\xbf\xe2\x82\xac\"\n[wizard]\nlanguages = [\"german\"]\n"
        "[texts.german.buttons]\n2 = \"\xe2\x82\xac\xc3\xbf\"\n",
        folder.path() / "p.toml");
    const build::Bytes script = build::write_script(project);
    // The cursor is made over script's own bytes, so script must outlive the loop.
    format::ByteCursor cursor = format::make_cursor(script.data(), script.size());
    ScriptRecord record{};
    std::vector<std::string> texts;  // the product's name, then the button text
    // Any other step ends the loop; if that came too early, texts would lack an entry and the
    // comparison at the end would fail.
    while (next_script_record(cursor, record) == ScriptStep::record) {
        if (format::RecordType(record.type) == format::RecordType::product) {
            ProductFields product{};
            decode_product_payload(record.payload, record.size, product);
            // Built from pointer and length, so the comparison takes in exactly the bytes the
            // record counts.
            texts.emplace_back(product.name.text, product.name.length);
        } else if (format::RecordType(record.type) == format::RecordType::text) {
            TextFields text{};
            decode_text_payload(record.payload, record.size, text);
            if (text.group == uint8_t(format::TextGroup::button) && text.index == 2) {
                texts.emplace_back(text.text.text, text.text.length);
            }
        }
    }
    // The expected order relies on the product record standing before the button text in the
    // script.
    EXPECT_EQ(texts, (std::vector<std::string>{"\xff\x80", "\x80\xff"}));
}

}  // namespace
