/*
 * Turns setup scripts built in memory into installer state and checks the result. The first test
 * steps through the records alone with next_script_record; the fixture tests hand whole scripts to
 * interpret_setup_script and then read g_state and the variables. Several tests run a table of
 * scripts against the same g_state, so what the rows share is cleared between them, except where
 * the record itself is expected to overwrite it.
 */
#include <string>
#include <vector>

#include "engine/special_folders.h"
#include "frame/installer_state.h"
#include "frame/registry.h"
#include "frame/variables.h"
#include "heap_text.h"
#include "package/record_interpreter.h"
#include "package/shortcut_entries.h"
#include "readers/script_records.h"
#include "script_test_records.h"
#include "stub_fixture.h"

namespace {

using namespace scripttest;
using Texts = std::vector<std::string>;

// Copies the entries so that a whole list can be compared in one check. A null entry comes out as
// "(empty)", which keeps it distinct from an entry that is an empty string.
Texts list_texts(const StrList& list) {
    Texts texts;
    for (int i = 0; i < strlist_count(list); ++i) {
        const char* text = strlist_get(list, i);
        texts.push_back(text ? text : "(empty)");
    }
    return texts;
}

// Expected paths are read from the same table that holds the folder tokens' paths, so the tests do
// not depend on the machine. The entry must be present, because a std::string cannot be built from
// a null pointer.
std::string temp_token_path() { return strlist_get(g_state.folder_paths, kTempToken); }

// The walk alone, over bytes that end where a page without access begins.
struct WalkOutcome {
    // Holds the types of complete records only; the step that ends the walk adds nothing here.
    std::vector<int32_t> types;
    // After the walk this is the reason it ended, so it is never ScriptStep::record.
    ScriptStep last;
};

// The guarded copy lives until the return, since the cursor and each record's payload point into
// it. A step that reads past the script faults here instead of passing unnoticed.
WalkOutcome walk(const Bytes& bytes) {
    GuardedBytes guarded(bytes);
    format::ByteCursor cursor = format::make_cursor(guarded.data(), guarded.size());
    WalkOutcome outcome;
    ScriptRecord record;
    // The assignment inside the condition keeps the step that ends the loop, which the caller
    // needs to tell an end marker from a cut or exhausted script.
    while ((outcome.last = next_script_record(cursor, record)) == ScriptStep::record) {
        outcome.types.push_back(record.type);
        // A record reported as complete must have its whole payload inside the script, whatever
        // its size field claims.
        EXPECT_LE(record.payload + record.size, guarded.data() + guarded.size());
    }
    return outcome;
}

// Up to three stray bytes cannot hold a four-byte type, so that case counts as exhausted. With six
// bytes the type is whole but the size is not, and the record counts as truncated.
TEST(ScriptWalk, StopsAtTheEndMarkerOrWhereTheScriptRunsOut) {
    const Bytes first = text_record(RecordType::license, "terms");
    const Bytes empty_payload = testpkg::raw_record(99, {});
    const struct {
        const char* name;
        // Bytes placed behind a complete license record. That record is why each expected type
        // list starts with 3, even where the tail is cut.
        Bytes tail;
        std::vector<int32_t> types;
        // For the largest size, 0xffffffff with one byte left, an end position added up in 32 bits
        // would wrap round and seem to fit; truncated is the only right answer.
        ScriptStep last;
    } cases[] = {
        {"end marker", testpkg::concat({testpkg::end_marker(), first}), {3}, ScriptStep::end_marker},
        {"unknown type walked over", testpkg::concat({empty_payload, testpkg::end_marker()}), {3, 99},
         ScriptStep::end_marker},
        {"no end marker", {}, {3}, ScriptStep::exhausted},
        {"three bytes left", {1, 0, 0}, {3}, ScriptStep::exhausted},
        {"head cut in its size", {11, 0, 0, 0, 5, 0}, {3}, ScriptStep::truncated},
        {"payload cut", testpkg::concat({u32(11), u32(100), Bytes(10, 'x')}), {3}, ScriptStep::truncated},
        {"size at its maximum", testpkg::concat({u32(11), u32(0xffffffff), {'x'}}), {3}, ScriptStep::truncated},
        {"payload ending with the script", testpkg::concat({u32(11), u32(3), {'a', 'b', 'c'}}), {3, 11},
         ScriptStep::exhausted},
    };
    for (const auto& c : cases) {
        WalkOutcome outcome = walk(testpkg::concat({first, c.tail}));
        EXPECT_EQ(outcome.types, c.types) << c.name;
        EXPECT_EQ(outcome.last, c.last) << c.name;
    }
}

// Both helpers pass bytes that are gone by the time a test checks g_state, so anything the
// interpreter keeps has to be its own copy and not a pointer into the script.
class ScriptRecordsTest : public StartedStubTest {
protected:
    void run(const Bytes& script) { interpret_setup_script(script.data(), uint32_t(script.size())); }
    // Used for scripts that are cut or lack a terminator, where one byte read too far must fault.
    void run_guarded(const Bytes& script) {
        GuardedBytes guarded(script);
        interpret_setup_script(guarded.data(), guarded.size());
    }
};

// Types 0, 17 and -2 are passed over, the last with no payload at all, and nothing after the end
// marker applies. A repeated variable is appended and not replaced; the lookup ignores case and
// returns the first match, so "%a%" gives "1".
TEST_F(ScriptRecordsTest, RecordsApplyInFileOrderSkippingUnknownTypes) {
    run(testpkg::concat({variable_record("%A%", "1"), testpkg::raw_record(0, text("x")),
                         testpkg::raw_record(17, text("x")), testpkg::raw_record(-2, {}),
                         variable_record("%A%", "2"), testpkg::end_marker(), variable_record("%C%", "3")}));
    EXPECT_EQ(list_texts(g_state.variable_names), (Texts{"%A%", "%A%"}));
    EXPECT_EQ(list_texts(g_state.variable_values), (Texts{"1", "2"}));
    EXPECT_STREQ(get_variable("%a%"), "1");
}

// The second record announces 64 bytes but only 10 follow. It must leave no partial registry
// entry, while the variable before it stays, with its folder token already replaced.
TEST_F(ScriptRecordsTest, TruncatedScriptKeepsTheRecordsBeforeIt) {
    run_guarded(testpkg::concat({variable_record("%A%", "<Temp>"), u32(11), u32(64), text("cut short")}));
    EXPECT_EQ(list_texts(g_state.variable_values), Texts{temp_token_path()});
    EXPECT_EQ(strlist_count(g_state.registry_entries), 0);
}

// A payload's end closes a text that has no zero byte. "%N%" fills its payload, so no value is
// left and the value becomes an empty string.
TEST_F(ScriptRecordsTest, TextsEndWithTheirPayload) {
    Bytes unterminated = {'x', '=', '1'};
    // No end marker is added, so "x=1" is the last thing before the page without access. Reading
    // past "%N%" would not fault, but the next record's bytes would then show up in the stored
    // name.
    run_guarded(testpkg::concat({variable_record("%Name%", "v"), record(RecordType::variable, {'%', 'N', '%'}),
                                 record(RecordType::registry, unterminated)}));
    EXPECT_EQ(list_texts(g_state.variable_names), (Texts{"%Name%", "%N%"}));
    EXPECT_EQ(list_texts(g_state.variable_values), (Texts{"v", ""}));
    EXPECT_EQ(list_texts(g_state.registry_entries), Texts{"x=1"});
}

// Each row has a list of its own, so nothing is cleared between rows. The token is written in
// lower case to show that its case does not matter.
TEST_F(ScriptRecordsTest, EntryListsKeepFileOrderWithFolderTokensReplaced) {
    const struct {
        RecordType type;
        StrList* list;
    } cases[] = {
        {RecordType::registry, &g_state.registry_entries},
        {RecordType::ini, &g_state.ini_entries},
        {RecordType::association, &g_state.associations},
        {RecordType::background_text, &g_state.background_texts},
    };
    for (const auto& c : cases) {
        run(script({text_record(c.type, "one,<temp>\\a"), text_record(c.type, "two")}));
        EXPECT_EQ(list_texts(*c.list), (Texts{"one," + temp_token_path() + "\\a", "two"})) << int(c.type);
    }
}

// These texts are shown as written: "<Temp>" and "%InstallPath%" stay literal, unlike in the entry
// lists. Of two license records the later one wins.
TEST_F(ScriptRecordsTest, LicenseAndReadmeAreStoredUnchangedAndReplaced) {
    run(script({text_record(RecordType::license, "old"), text_record(RecordType::license, "<Temp> terms"),
                text_record(RecordType::readme, "read %InstallPath%")}));
    EXPECT_STREQ(g_state.license_text, "<Temp> terms");
    EXPECT_STREQ(g_state.readme_text, "read %InstallPath%");
}

// Background colours have their lowest and third bytes exchanged: 0x00102030 becomes 0x00302010,
// and 0xff405060 becomes 0xff605040 with its top byte in place. The accent colour is stored as it
// comes, so the two must not share one conversion.
TEST_F(ScriptRecordsTest, BackgroundAndAccentColours) {
    run(script({record(RecordType::background, testpkg::concat({u32(0x00102030), u32(0xff405060)})),
                record(RecordType::accent, u32(0x00abcdef))}));
    EXPECT_TRUE(g_state.background_wanted);
    EXPECT_EQ(g_state.gradient_start, COLORREF(0x00302010));
    EXPECT_EQ(g_state.gradient_end, COLORREF(0xff605040));
    EXPECT_EQ(g_state.accent_colour, COLORREF(0x00abcdef));
}

// Launch entries drop field 3 and registration entries field 4, the page
// number that routes them.
TEST_F(ScriptRecordsTest, LaunchAndRegistrationEntriesGoWhereTheirPageNumberSays) {
    auto& pages = g_state.pages;
    // Page numbers count from 1, so 12 selects pages[11]; 0 means the start list and -1 the end
    // list, while 13 and -2 match nothing and the entry is dropped. An empty or absent number
    // selects pages[10], and "0x1" is read as hexadecimal, giving pages[0].
    const struct {
        RecordType type;
        const char* entry;
        StrList* list;  // none: dropped
        // Absent or empty trailing fields are filled in. "run.exe,,,-1" loses its page number,
        // gains %InstallPath% as its folder and 1,1,0 behind it. A registration's last field
        // defaults to 1, and fields beyond it are cut off, as "extra" shows.
        std::string stored;
    } cases[] = {
        {RecordType::launch, "run.exe,/q,C:\\w,12,0,0,2", &pages[11].launches, "run.exe,/q,C:\\w,0,0,2"},
        {RecordType::launch, "run.exe,/q,C:\\w,13,0,0,2", nullptr, ""},
        {RecordType::launch, "run.exe,/q,C:\\w,,0,0,2", &pages[10].launches, "run.exe,/q,C:\\w,0,0,2"},
        {RecordType::launch, "run.exe,/q,C:\\w,0", &g_state.start_launches, "run.exe,/q,C:\\w,1,1,0"},
        {RecordType::launch, "run.exe,,,-1", &g_state.end_launches, "run.exe,,%InstallPath%,1,1,0"},
        {RecordType::launch, "open,<Temp>\\read.txt,,0x1", &pages[0].launches,
         "open," + temp_token_path() + "\\read.txt,%InstallPath%,1,1,0"},
        {RecordType::launch, "run.exe,,,-2", nullptr, ""},
        {RecordType::registration, "lib.dll,Fn,a,b,12,0", &pages[11].registrations, "lib.dll,Fn,a,b,0"},
        {RecordType::registration, "lib.dll,Fn,a,b,13,0", nullptr, ""},
        {RecordType::registration, "lib.dll,DllRegisterServer", &pages[10].registrations,
         "lib.dll,DllRegisterServer,,,1"},
        {RecordType::registration, "lib.dll,Fn,,,0,,extra", &g_state.start_registrations, "lib.dll,Fn,,,1"},
        {RecordType::registration, "lib.dll,Fn,a,,-1,0", &g_state.end_registrations, "lib.dll,Fn,a,,0"},
    };
    // All the lists are checked for each row, so an entry that lands in a wrong list, or in two,
    // fails as surely as one that is missing.
    std::vector<StrList*> every_list = {&g_state.start_launches, &g_state.start_registrations,
                                        &g_state.end_launches, &g_state.end_registrations};
    for (PageRecord& page : pages) every_list.insert(every_list.end(), {&page.launches, &page.registrations});
    for (const auto& c : cases) {
        run(script({text_record(c.type, c.entry)}));
        for (StrList* list : every_list) {
            EXPECT_EQ(list_texts(*list), list == c.list ? Texts{c.stored} : Texts{}) << c.entry;
            // Rows share these lists, and the next row expects all but its own to be empty.
            strlist_clear(*list);
        }
    }
}

// The launch's default folder is the installation folder as it is when the
// entry runs, after the user may have changed it.
TEST_F(ScriptRecordsTest, DefaultLaunchFolderFollowsTheInstallPath) {
    // The stored entry keeps the text %InstallPath%. Had the interpreter expanded it while reading
    // the script, the check below would find C:\Old.
    run(script({variable_record("%InstallPath%", "C:\\Old"), text_record(RecordType::launch, "run.exe")}));
    set_variable("%InstallPath%", "D:\\Chosen");
    EXPECT_EQ(take_text(expand_variables(strlist_get(g_state.pages[10].launches, 0))),
              "run.exe,,D:\\Chosen,1,1,0");
}

// Mentions have to be taken from the entry as the script writes it, because once the tokens are
// replaced "<Desktop>" is just a path. A mention counts in either field, in any case, and the
// common desktop counts as the desktop kind.
TEST_F(ScriptRecordsTest, ShortcutEntriesKeepTheKindsTheirScriptTextMentions) {
    const uint8_t group = mention_bit(kGroupShortcut), desktop = mention_bit(kDesktopShortcut),
                  quick = mention_bit(kQuickLaunchShortcut);
    const struct {
        const char* entry;
        uint8_t mentions;
    } cases[] = {
        {"<desktop>\\App.lnk,<Temp>\\app.exe", desktop},
        {"<CommonDesktop>\\App.lnk,x", desktop},
        {"%shortcutsgroup%\\App.lnk,x", group},
        {"<QUICKLAUNCH>\\App.lnk,x", quick},
        {"%ShortcutsGroup%\\App.lnk,x,<Desktop>", uint8_t(group | desktop)},
        {"C:\\Links\\App.lnk,x", 0},
    };
    for (const auto& c : cases) {
        // A mention only has to switch a kind on, so without this reset a kind found in a former
        // row would still be marked in this one.
        for (ShortcutChoice& choice : g_state.shortcut_choices) choice = ShortcutChoice{};
        strlist_clear(g_state.shortcuts);
        run(script({text_record(RecordType::shortcut, c.entry)}));
        EXPECT_EQ(shortcut_entry_mentions(0), c.mentions) << c.entry;
        EXPECT_EQ(shortcut_entry_text(0), take_text(expand_folder_tokens(c.entry))) << c.entry;
        for (int kind = 0; kind < kShortcutKindCount; ++kind) {
            // Each kind has one bit in the mask: the row with group | desktop must mark exactly
            // those two kinds and leave quick launch off.
            bool mentioned = (c.mentions & mention_bit(ShortcutKind(kind))) != 0;
            EXPECT_EQ(g_state.shortcut_choices[kind].exists, mentioned) << c.entry << " kind " << kind;
            EXPECT_EQ(g_state.shortcut_choices[kind].chosen, mentioned) << c.entry << " kind " << kind;
        }
    }
    // The list holds one entry after the last row, so index 1 is just past its end; it has to give
    // null and no mentions.
    EXPECT_EQ(shortcut_entry_text(1), nullptr);
    EXPECT_EQ(shortcut_entry_mentions(1), 0);
}

// The caption is the title with " Setup" added. Page and band colours are stored as they stand,
// without the byte exchange of the background colours. An empty finish item stays an empty string
// with its open flag off.
TEST_F(ScriptRecordsTest, ProductNamesColoursAndFinishItems) {
    Product product;
    // Only one look option is set, so the title bar flag below must stay off; a mixed-up bit would
    // show in either check.
    product.look_options = format::kLookWelcomeInHeaderColour;
    product.finish_item_1 = "<Temp>\\readme.txt";
    run(script({product.record()}));
    EXPECT_STREQ(g_state.product_name, "Widget");
    EXPECT_STREQ(g_state.product_title, "Widget 2");
    EXPECT_STREQ(g_state.setup_caption, "Widget 2 Setup");
    EXPECT_EQ(g_state.page_colour, 1u << 24);
    EXPECT_EQ(g_state.button_band_colour, 0x00112233u);
    EXPECT_EQ(g_state.header_band_colour, 0x00445566u);
    EXPECT_TRUE(g_state.welcome_in_header_colour);
    EXPECT_FALSE(g_state.background_title_bar);
    EXPECT_EQ(g_state.finish_items[0], temp_token_path() + "\\readme.txt");
    EXPECT_TRUE(g_state.finish_item_open[0]);
    EXPECT_STREQ(g_state.finish_items[1], "");
    EXPECT_FALSE(g_state.finish_item_open[1]);
}

// An item is a face name and a colour, both optional. Without a face it is Tahoma, without a
// colour black. The number may be decimal or hexadecimal and is turned into a COLORREF: 255 is
// 0x0000ff and becomes 0xff0000.
TEST_F(ScriptRecordsTest, FontItemsGiveFaceAndColour) {
    // Windows face names have room for 32 characters with the terminator, so 31 of these 40
    // survive. The colour behind the long name must still be found.
    const std::string long_face(40, 'F');
    const struct {
        std::string item;
        std::string face;
        COLORREF colour;
    } cases[] = {
        {"", "Tahoma", 0},
        {",0x123456", "Tahoma", 0x563412},
        {"Courier New,255", "Courier New", 0xff0000},
        {"Verdana", "Verdana", 0},
        {long_face + ",0x10", long_face.substr(0, 31), 0x100000},
    };
    for (const auto& c : cases) {
        Product product;
        // Both fonts get the same item, so the two must follow the same rules.
        product.text_font = product.title_font = c.item;
        run(script({product.record()}));
        EXPECT_EQ(g_state.text_face, c.face) << c.item;
        EXPECT_EQ(g_state.title_face, c.face) << c.item;
        EXPECT_EQ(g_state.text_colour, c.colour) << c.item;
        EXPECT_EQ(g_state.title_colour, c.colour) << c.item;
    }
}

// Each bit is tried alone, then the two that have no effect, then all together. Nothing is reset
// between rows: 0x02 follows 0x01 and expects offset 0 again, so the record has to clear settings
// as well as set them.
TEST_F(ScriptRecordsTest, SetupOptionBits) {
    const struct {
        uint8_t options;
        uint32_t layout_offset;
        // Indexed by ShortcutKind; bits 0x02, 0x04 and 0x08 belong to kinds 0, 1 and 2 in that
        // order.
        bool changeable[kShortcutKindCount];
        bool restart;
        bool uninstaller;
    } cases[] = {
        {0x00, 0, {false, false, false}, false, false}, {0x01, 20, {false, false, false}, false, false},
        {0x02, 0, {true, false, false}, false, false},  {0x04, 0, {false, true, false}, false, false},
        {0x08, 0, {false, false, true}, false, false},  {0x10, 0, {false, false, false}, true, false},
        {0x20, 0, {false, false, false}, false, true},  {0xc0, 0, {false, false, false}, false, false},
        {0xff, 20, {true, true, true}, true, true},
    };
    for (const auto& c : cases) {
        Product product;
        product.setup_options = c.options;
        run(script({product.record()}));
        EXPECT_EQ(g_state.layout_offset, c.layout_offset) << int(c.options);
        for (int kind = 0; kind < kShortcutKindCount; ++kind) {
            EXPECT_EQ(g_state.shortcut_choices[kind].changeable, c.changeable[kind]) << int(c.options);
        }
        EXPECT_EQ(g_state.restart_required, c.restart) << int(c.options);
        // One bit drives both restart flags, so they agree right after the script has been read.
        EXPECT_EQ(g_state.restart_now, c.restart) << int(c.options);
        EXPECT_EQ(g_state.uninstaller_wanted, c.uninstaller) << int(c.options);
    }
}

// A dialog id is 129 plus the layout offset plus the page index, worked out when the page record
// is read. With the compact offset of 20, page 3 gets 152. A product record that comes later does
// not move ids already given.
TEST_F(ScriptRecordsTest, PageDialogIdsUseTheLayoutOffsetSetBefore) {
    Product compact;
    compact.setup_options = format::kSetupCompactLayout;
    const Bytes pages = page_enable_record({1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1});
    const struct {
        const char* name;
        Bytes script;
        uint32_t first_dialog_id;
    } cases[] = {
        {"compact product first", script({compact.record(), pages}), 149},
        {"pages first", script({pages, compact.record()}), 129},
        {"standard product", script({Product().record(), pages}), 129},
    };
    const uint8_t enabled[] = {1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1};
    for (const auto& c : cases) {
        // The first row leaves an offset of 20 behind, which would turn the "pages first" ids into
        // 149 and up.
        g_state.layout_offset = 0;
        run(c.script);
        for (uint32_t page = 0; page < 12; ++page) {
            EXPECT_EQ(g_state.pages[page].dialog_id, c.first_dialog_id + page) << c.name;
            EXPECT_EQ(g_state.pages[page].enabled, enabled[page]) << c.name;
        }
        // The record covers twelve pages; the element after them must get no dialog id.
        EXPECT_EQ(g_state.pages[12].dialog_id, 0u) << c.name;
    }
}

// Pages without a byte in the record are disabled, yet they still get their dialog ids.
TEST_F(ScriptRecordsTest, ShortPageEnableRecordLeavesTheRestDisabled) {
    run(script({page_enable_record({1, 1, 1})}));
    for (uint32_t page = 0; page < 12; ++page) {
        EXPECT_EQ(g_state.pages[page].enabled, page < 3 ? 1 : 0) << page;
        EXPECT_EQ(g_state.pages[page].dialog_id, 129 + page);
    }
}

class ScriptRecordsRegistryTest : public ScriptRecordsTest {
protected:
    ScratchRegistryKey scratch{"CarrowsetupScriptTest"};
    // Initialised from scratch, so it has to stay declared after it.
    const std::string key_path = scratch.path();
};

// A location is root, key and value name. The root's case, a leading backslash on the key and
// further fields do not matter. A missing value, a value that is not text, an unknown root or an
// empty location leaves the variable as the script set it.
TEST_F(ScriptRecordsRegistryTest, PreviousInstallFolderComesFromTheRegistry) {
    const char folder[] = "C:\\Earlier\\Widget";
    const DWORD number = 7;
    // sizeof counts the terminating zero, which a REG_SZ value is stored with.
    ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "Folder", REG_SZ, folder, sizeof folder), 0);
    ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "Number", REG_DWORD, &number, 4), 0);
    const struct {
        std::string location;
        const char* install_path;
    } cases[] = {
        {"HKCU," + key_path + ",Folder", folder},
        {"hkcu,\\" + key_path + ",Folder,ignored", folder},
        {"HKCU," + key_path + ",Missing", "C:\\Default"},
        {"HKCU," + key_path + ",Number", "C:\\Default"},
        {"HKXX," + key_path + ",Folder", "C:\\Default"},
        {"", "C:\\Default"},
    };
    for (const auto& c : cases) {
        // Names and values are parallel lists, so they are cleared together. Left in place, the
        // former row's %InstallPath% would be found first and hide this row's result.
        strlist_clear(g_state.variable_names);
        strlist_clear(g_state.variable_values);
        Product product;
        product.previous_location = c.location;
        run(script({variable_record("%InstallPath%", "C:\\Default"), product.record()}));
        EXPECT_STREQ(get_variable("%InstallPath%"), c.install_path) << c.location;
        // A folder that is found must change the existing variable; a second entry of the same
        // name would never be reached by the lookup.
        EXPECT_EQ(strlist_count(g_state.variable_names), 1) << c.location;
    }
}

}  // namespace
