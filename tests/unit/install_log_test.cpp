// The install log: what is recorded once, what reaches the live log, the
// header, the file names and what the finish step leaves behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/install_log.h"
#include "engine/special_folders.h"
#include "engine/uninstall_registration.h"
#include "format/package_format.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/registry.h"
#include "frame/variables.h"
#include "package/record_handlers.h"
#include "package_writer.h"
#include "stub_fixture.h"

namespace {

constexpr int kLocalMachineRoot = 2;  // the registration's root number

// Gives a missing file a text of its own, so that a comparison tells it from an empty file. The
// bytes go in unconverted, so a carriage return or zero byte in a log would show.
std::string file_text(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "<missing>";
    testpkg::Bytes bytes = testpkg::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// A null path counts as a file that is not there.
bool exists(const char* path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Copies the lines into strings of their own, so the result stays valid when a test clears the
// list for its next case. Each entry ends with its own line feed.
std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < strlist_count(g_state.log_lines); ++i) lines.push_back(strlist_get(g_state.log_lines, i));
    return lines;
}

// Gives each test a product, a temporary folder and an install folder of its own. Tests that need
// the uninstaller's or install log's path call compute_uninstaller_paths() themselves, after any
// change to the variables set here.
class InstallLogTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder_ = std::string(temp) + "carrow-log-test-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder_.c_str(), nullptr);
        std::string temp_folder(temp);
        temp_folder.pop_back();  // the state keeps it without its backslash
        g_state.temp_folder = heap_copy_text(temp_folder.c_str());
        g_state.product_title = heap_copy_text("Demo Product");
        g_state.product_name = heap_copy_text("CarrowLogTestProduct");
        set_variable("%InstallPath%", folder_.c_str());
        set_variable("%UninstallerFileName%", "uninstall.exe");
    }
    // RemoveDirectoryA removes only an empty folder, so the files go first. Many tests have
    // already finished their log by now, so finish_install_log() has to bear a second call.
    void TearDown() override {
        finish_install_log(true);  // removes what the test left in the temporary folder
        DeleteFileA((folder_ + "\\uninstall.exe").c_str());
        DeleteFileA((folder_ + "\\uninstall.log").c_str());
        RemoveDirectoryA(folder_.c_str());
        StartedStubTest::TearDown();
    }
    // The body lines so far: the header's four lines left out.
    std::vector<std::string> body() const {
        std::vector<std::string> lines = log_lines();
        // A log that did not start yields this marker, which matches no expected body; without the
        // check, begin() + 4 would run past the end.
        if (lines.size() < 4) return {"<no header>"};
        return std::vector<std::string>(lines.begin() + 4, lines.end());
    }
    std::string folder_;
};

// One call of record_log_line(). The text "<special>" stands for the Program Files folder, whose
// path is known only at run time; the test puts it in.
struct Recording {
    char kind;
    std::string text;
    bool special_folder_check;
};

struct RecordingCase {
    const char* name;
    std::vector<Recording> recordings;
    std::vector<std::string> body;
};

// The token's index is also the index of its path in g_state.folder_paths, so the position found
// in one list is used in the other. An unknown token gives an empty string.
std::string program_files() {
    for (int i = 0; i < kFolderTokenCount; ++i) {
        if (std::string(folder_token(i)) == "<ProgramFiles>") return strlist_get(g_state.folder_paths, i);
    }
    return "";
}

TEST_F(InstallLogTest, RecordsEachLineOnceAndNoSpecialFolder) {
    // The non-ASCII pairs are single bytes: \xC9 and \xE9 are the two cases of one letter and
    // count as the same line, while \xE9 and a plain "e" make lines of equal length that must both
    // stay.
    const RecordingCase cases[] = {
        {"two groups with one target folder",
         {{kLogFolder, "C:\\Product", true}, {kLogFile, "C:\\Product\\a.txt", false},
          {kLogFolder, "C:\\Product", true}},
         {"a,C:\\Product\n", "b,C:\\Product\\a.txt\n"}},
        {"letter case aside", {{kLogFile, "C:\\Product\\A.TXT", false}, {kLogFile, "c:\\product\\a.txt", false}},
         {"b,C:\\Product\\A.TXT\n"}},
        {"letter case aside beyond ASCII", {{kLogFile, "C:\\Caf\xC9\\\xC9.txt", false}, {kLogFile, "c:\\caf\xE9\\\xE9.TXT", false}},
         {"b,C:\\Caf\xC9\\\xC9.txt\n"}},
        {"ASCII and beyond, one length", {{kLogFile, "C:\\x\\\xE9.txt", false}, {kLogFile, "C:\\x\\e.txt", false}},
         {"b,C:\\x\\\xE9.txt\n", "b,C:\\x\\e.txt\n"}},
        {"one kind, another kind", {{kLogFolder, "C:\\x", false}, {kLogFile, "C:\\x", false}},
         {"a,C:\\x\n", "b,C:\\x\n"}},
        {"a special folder", {{kLogFolder, "<special>", true}}, {}},
        {"a special folder without the check", {{kLogFolder, "<special>", false}}, {"a,<special>\n"}},
        {"a comma in a path", {{kLogFile, "C:\\a,b\\c.txt", false}}, {"b,C:\\a,b\\c.txt\n"}},
    };
    for (const RecordingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // body() drops the first four entries as the header, so lines left from the case before
        // would be taken for it and shift the rest.
        strlist_clear(g_state.log_lines);
        start_install_log();
        for (const Recording& r : c.recordings) {
            std::string text = r.text == "<special>" ? program_files() : r.text;
            record_log_line(r.kind, text.c_str(), true, r.special_folder_check);
        }
        std::vector<std::string> expected;
        for (const std::string& line : c.body) {
            // The same path is put into the expected line, here with the kind's prefix and the
            // line feed that the log adds.
            expected.push_back(line == "a,<special>\n" ? "a," + program_files() + "\n" : line);
        }
        EXPECT_EQ(body(), expected);
        finish_install_log(true);
    }
}

// Many lines of one length, recorded out of order, then each again in the
// other letter case: the lookup must find every one, first and last too,
// every third with a character beyond ASCII among them.
TEST_F(InstallLogTest, FindsEachOfManyEqualLengthLinesAgain) {
    constexpr int kLines = 300;
    // Builds paths of one length: the name part is a backslash and one character, and 100 + i runs
    // from 100 to 399, so it has three digits throughout. The folder's first letter picks the case
    // of the non-ASCII character: for i = 0, "C:\Many" gives \xC9 and "c:\MANY" gives \xE9.
    auto path = [](int i, const char* folder) {
        const char* name = i % 3 ? "\\f" : (folder[0] == 'c' ? "\\\xE9" : "\\\xC9");
        return std::string(folder) + name + std::to_string(100 + i);
    };
    start_install_log();
    std::vector<std::string> expected;
    for (int i = 0; i < kLines; ++i) {
        // 7 and 300 share no factor, so the products visit each index from 0 to 299 exactly once:
        // 0, 7, 14 and so on, with i = 43 giving 301 % 300 = 1. A repeated index would leave
        // expected with a line that the log holds only once.
        int shuffled = (i * 7) % kLines;
        record_log_line(kLogFile, path(shuffled, "C:\\Many").c_str(), false, false);
        expected.push_back("b," + path(shuffled, "C:\\Many") + "\n");
    }
    // The second round runs backwards and adds nothing to expected, so a single line that the
    // lookup misses makes the bodies differ.
    for (int i = kLines; --i >= 0;) record_log_line(kLogFile, path(i, "c:\\MANY").c_str(), false, false);
    EXPECT_EQ(body(), expected);
    finish_install_log(false);
}

TEST_F(InstallLogTest, FilePlacedOverAnExistingOneStaysOutOfTheLiveLog) {
    start_install_log();
    // Copied before the finish, because the file is read and deleted after it.
    std::string live_log = g_state.live_log_path;
    record_log_line(kLogFile, "C:\\Product\\existing.txt", false, false);
    record_log_line(kLogFile, "C:\\Product\\new.txt", true, false);
    // A kind recorded without a text becomes a line of its letter alone, "d" with no comma after
    // it.
    record_log_line(kLogEndLaunch, nullptr, true, false);
    // Finishing as not committed leaves the live log on disk, which the checks below need; the
    // test then deletes it itself.
    finish_install_log(false);

    std::vector<std::string> expected_body = {"b,C:\\Product\\existing.txt\n", "b,C:\\Product\\new.txt\n", "d\n"};
    EXPECT_EQ(body(), expected_body);
    std::string live = file_text(live_log);
    DeleteFileA(live_log.c_str());
    EXPECT_EQ(live.find("existing.txt"), std::string::npos);
    // Searching for both lines as one piece also shows that they stand next to each other and in
    // the order of recording.
    EXPECT_NE(live.find("b,C:\\Product\\new.txt\nd\n"), std::string::npos) << live;
}

// With none the key is deleted and not written again, here names this installation's uninstaller
// path without quotes, and elsewhere names one in another folder.
enum class Entry { none, here, elsewhere };

struct EarlierLogCase {
    const char* name;
    std::string earlier_log;  // at the install log path when the installation starts
    bool uninstaller_wanted;
    Entry entry;  // whose uninstaller the product's uninstall entry names
    bool taken_over;
};

// An installation over an earlier one of the same product carries the
// earlier body forward, first and once, and never into the live log; but
// only the earlier installation's own log, and of it only what removes that
// installation's folders, files and keys.
TEST_F(InstallLogTest, TakesOverOnlyTheEarlierInstallationsOwnLog) {
    const std::string header = "=== Carrowsetup log file ===\nDemo Product\nCarrowLogTestProduct\n0\n";
    const std::string product = folder_ + "\\Product";
    // The empty line after kept.txt is deliberate: it is missing from taken_over below, so a blank
    // line is skipped and does not make the whole log unusable.
    const std::string carried = "a," + folder_ + "\na," + product + "\nb," + product + "\\kept.txt\n\ne,1,Software\\Product\n" +
                                "c,1,Software\\Product,Folder\n";
    // Lines that are well formed but left behind one by one: a launch, a library and a link, and
    // files outside the earlier installation. The path with "..\..\" begins with the product's
    // folder as text, yet leads to the folder above folder_, so comparing prefixes alone would let
    // it through.
    const std::string dropped = "d,C:\\windows\\system32\\cmd.exe,/c echo\nf,C:\\lib.dll,DllRegisterServer\n"
                                "b,C:\\outside.txt\nb," + product + "\\..\\..\\outside.txt\nh,C:\\Link.lnk\n";
    const std::string earlier = carried + dropped;
    // kept.txt is recorded again by the new installation but stands here once, in its earlier
    // place; new.txt follows after all that was carried over.
    const std::vector<std::string> taken_over = {"a," + folder_ + "\n", "a," + product + "\n", "b," + product + "\\kept.txt\n",
                                                 "e,1,Software\\Product\n", "c,1,Software\\Product,Folder\n",
                                                 "b," + product + "\\new.txt\n"};
    const std::vector<std::string> own_only = {"b," + product + "\\kept.txt\n", "b," + product + "\\new.txt\n"};
    // Two kinds of refusal meet here. In the first case unsuitable lines are dropped and the
    // others kept. In the last four a single malformed spot, such as a zero byte or a final line
    // without its line feed, rejects the whole earlier log, although the carried lines before it
    // are good.
    const EarlierLogCase cases[] = {
        {"the earlier installation's", header + earlier, true, Entry::here, true},
        {"another product's", "=== Carrowsetup log file ===\nOther\nOtherProduct\n0\n" + earlier, true, Entry::here,
         false},
        {"not a log", "=== Carrowsetup log file ===\r\nDemo Product\r\nCarrowLogTestProduct\r\n0\r\n" + earlier, true,
         Entry::here, false},
        {"no uninstaller wanted", header + earlier, false, Entry::here, false},
        {"planted without an entry", header + earlier, true, Entry::none, false},
        {"an entry of an installation elsewhere", header + earlier, true, Entry::elsewhere, false},
        {"a zero byte", header + carried + std::string(1, '\0') + "d,cmd.exe\n", true, Entry::here, false},
        {"a line of no kind", header + carried + "x," + product + "\n", true, Entry::here, false},
        {"a kind without its comma", header + carried + "b\n", true, Entry::here, false},
        {"bytes after the last line", header + carried + "b," + product, true, Entry::here, false},
    };
    char* key = uninstall_key_path();
    for (const EarlierLogCase& c : cases) {
        SCOPED_TRACE(c.name);
        strlist_clear(g_state.log_lines);
        g_state.uninstaller_wanted = c.uninstaller_wanted;
        // Has to come before the entry and the earlier log are written, as both take their paths
        // from g_state.
        compute_uninstaller_paths();
        // Removes the entry of the case before, which would otherwise still vouch for the log in
        // the case that expects none.
        delete_registry_key(HKEY_LOCAL_MACHINE, key, true);
        if (c.entry != Entry::none) {
            std::string command = c.entry == Entry::here ? g_state.uninstaller_path : "C:\\Other\\uninstall.exe";
            // The size of a REG_SZ value includes its terminating zero, hence the + 1.
            ASSERT_EQ(write_registry_value(HKEY_LOCAL_MACHINE, key, "UninstallString", REG_SZ, command.c_str(),
                                           DWORD(command.size() + 1)),
                      ERROR_SUCCESS);
        }
        // The earlier log must be in place before start_install_log(), which is where it is taken
        // over: its lines come ahead of those recorded below.
        testpkg::write_file(g_state.install_log_path, testpkg::Bytes(c.earlier_log.begin(), c.earlier_log.end()));
        start_install_log();
        std::string live_log = g_state.live_log_path;
        record_log_line(kLogFile, (product + "\\kept.txt").c_str(), false, false);
        record_log_line(kLogFile, (product + "\\new.txt").c_str(), true, false);
        EXPECT_EQ(body(), c.taken_over ? taken_over : own_only);
        finish_install_log(false);
        std::string live = file_text(live_log);
        DeleteFileA(live_log.c_str());
        // kept.txt could reach the live log in two ways, carried over or by the recording above,
        // which passes false as for a file that was already there. Neither may happen.
        EXPECT_EQ(live.find("kept.txt"), std::string::npos) << live;
        EXPECT_NE(live.find("b," + product + "\\new.txt\n"), std::string::npos) << live;
    }
    delete_registry_key(HKEY_LOCAL_MACHINE, key, true);
    heap_free(key);
}

TEST_F(InstallLogTest, NamesTheInstallLogAfterTheUninstaller) {
    // Only the last extension of the file name is replaced, and a name without one gets ".log"
    // added. The dot in "tools.d" belongs to a folder, so it must not be taken for the start of an
    // extension.
    const std::pair<const char*, const char*> cases[] = {
        {"uninstall.exe", "uninstall.log"},
        {"setup.bin.exe", "setup.bin.log"},
        {"remover", "remover.log"},
        {"tools.d\\remover", "tools.d\\remover.log"},
    };
    for (const auto& [uninstaller, log] : cases) {
        char* name = install_log_name(uninstaller);
        EXPECT_STREQ(name, log) << uninstaller;
        heap_free(name);
    }
    set_variable("%UninstallerFileName%", "setup.bin.exe");
    compute_uninstaller_paths();
    EXPECT_EQ(std::string(g_state.uninstaller_path), folder_ + "\\setup.bin.exe");
    EXPECT_EQ(std::string(g_state.install_log_path), folder_ + "\\setup.bin.log");
}

TEST_F(InstallLogTest, WritesTheHeaderWithTheLook) {
    // Both flags lie above the 24 bits of a colour value, so a flagged entry cannot be mistaken
    // for a plain colour. They reach the header as 0x2000000 and 0x1000000.
    constexpr uint32_t kWindowColourFlag = 1u << 25, kButtonFaceFlag = 1u << 24;
    g_state.layout_offset = 20;
    g_state.accent_colour = 0x00c08040;
    g_state.header_band_colour = kWindowColourFlag;
    g_state.page_colour = kButtonFaceFlag;
    g_state.button_band_colour = 0x00000a0b;
    lstrcpyA(g_state.title_face, "Tahoma");
    g_state.title_colour = 0x000000ff;
    lstrcpyA(g_state.text_face, "MS Sans Serif");
    g_state.text_colour = 0;
    start_install_log();
    std::string live_log = g_state.live_log_path;
    finish_install_log(false);

    // The fourth line holds the look, with commas between its fields. The layout offset of 20
    // appears as 1, and colours are upper-case hex without leading zeroes: 0x00c08040 becomes
    // 0xC08040 and 0x00000a0b becomes 0xA0B.
    EXPECT_EQ(file_text(live_log),
              "=== Carrowsetup log file ===\nDemo Product\nCarrowLogTestProduct\n"
              "1,0xC08040,0x2000000,0x1000000,0xA0B,Tahoma,0xFF,MS Sans Serif,0x0\n");
    DeleteFileA(live_log.c_str());
}

// The first three fields set up a case; the last three say which files must exist once the finish
// step has run.
struct FinishCase {
    bool committed;
    bool uninstaller_wanted;
    bool package_intact;  // else no image can be made of it
    bool live_log_left;
    bool install_log_written;
    bool uninstaller_placed;
};

// The commit's writes (the registration aside) and the finish step.
TEST_F(InstallLogTest, CommitAndFinishLeaveTheRightFiles) {
    const FinishCase cases[] = {
        {true, true, true, false, true, true},
        {true, true, false, false, true, false},  // an empty or cut image never becomes the uninstaller
        {true, false, true, false, false, false},
        {false, true, true, true, false, false},
    };
    testpkg::PackagePlan plan;
    plan.stub = testpkg::stand_in_stub();
    testpkg::Bytes package = testpkg::build_package(plan);
    testpkg::Bytes damaged = package;
    // Overwrites the two bytes of the archive offset with 0xffff, which is enough to make
    // make_uninstaller_image() fail while the package keeps its size.
    format::write_u16le(damaged.data() + format::kArchiveOffsetField, 0xffff);
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "committed " << c.committed << ", wanted " << c.uninstaller_wanted
                                        << ", intact " << c.package_intact);
        strlist_clear(g_state.log_lines);
        g_state.uninstaller_wanted = c.uninstaller_wanted;
        compute_uninstaller_paths();
        start_install_log();
        const testpkg::Bytes& source = c.package_intact ? package : damaged;
        EXPECT_EQ(make_uninstaller_image(source.data(), source.size()) == ERROR_SUCCESS, c.package_intact);
        // Adds the uninstaller and then the install log as "b" lines, so a later removal takes
        // both away; the check near the end of the loop relies on that order.
        record_uninstaller_files();
        record_log_line(kLogFolder, folder_.c_str(), true, true);
        // All four paths are copied now, since the checks after the finish still need them.
        std::string live_log = g_state.live_log_path, image = g_state.image_path;
        std::string uninstaller = g_state.uninstaller_path, install_log = g_state.install_log_path;
        // Collected before the commit's writes: the install log on disk has to equal the whole
        // list, header included, joined without separators.
        std::string expected_log;
        for (const std::string& line : log_lines()) expected_log += line;
        // Same order as a commit: the uninstaller is placed first, then the log written. A failed
        // placing does not stop the log, as the case with the damaged package shows.
        if (c.committed && c.uninstaller_wanted) {
            EXPECT_EQ(place_uninstaller() == ERROR_SUCCESS, c.uninstaller_placed);
            EXPECT_EQ(write_install_log(), DWORD(ERROR_SUCCESS));
        }
        finish_install_log(c.committed);

        EXPECT_EQ(exists(live_log.c_str()), c.live_log_left);
        EXPECT_FALSE(exists(image.c_str()));
        EXPECT_EQ(file_text(install_log), c.install_log_written ? expected_log : "<missing>");
        EXPECT_EQ(exists(uninstaller.c_str()), c.uninstaller_placed);
        if (c.uninstaller_placed) {
            // The placed file is exactly as long as the stub, so the package's archive has not
            // come along.
            EXPECT_EQ(file_text(uninstaller).size(), plan.stub.size());
            EXPECT_NE(expected_log.find("b," + uninstaller + "\nb," + install_log + "\n"), std::string::npos);
        }
        // The next case checks for the same paths. The install log of the second case, left here,
        // would break the third, which expects none.
        DeleteFileA(live_log.c_str());
        DeleteFileA(uninstaller.c_str());
        DeleteFileA(install_log.c_str());
    }
}

TEST_F(InstallLogTest, RegistersTheUninstallerQuoted) {
    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\CarrowLogTestProduct";
    HKEY root = registry_root(kLocalMachineRoot);
    g_state.uninstaller_wanted = true;
    // A folder with spaces, because an unquoted command line could be split at the first one,
    // after "C:\Program".
    set_variable("%InstallPath%", "C:\\Program Files\\Carrow Log Test");
    compute_uninstaller_paths();
    start_install_log();
    write_uninstall_registration();

    DWORD type = 0;
    char* command = static_cast<char*>(read_registry_value(root, key, "UninstallString", &type));
    char* name = static_cast<char*>(read_registry_value(root, key, "DisplayName", &type));
    ASSERT_TRUE(command && name);
    EXPECT_STREQ(command, "\"C:\\Program Files\\Carrow Log Test\\uninstall.exe\"");
    EXPECT_STREQ(name, "Demo Product");
    // The registration logs its own key, with the root number 2 in front, so that the removal
    // finds it.
    EXPECT_EQ(body(), std::vector<std::string>{"e,2," + std::string(key) + ",1\n"});
    heap_free(command);
    heap_free(name);
    // The result 0 shows that the key was there, and the deletion keeps it from later tests that
    // use the same product name.
    EXPECT_EQ(delete_registry_key(root, key, true), 0);
}

// The uninstaller deletes the registration's key with all its subkeys, so a
// name that would make it the uninstall key itself, or a key above the
// product's, must never be registered.
TEST_F(InstallLogTest, RegistersNoProductWhoseKeyWouldHoldOthers) {
    // A comma cuts the key short when its line is read back: "...\\Carrow Co"
    // for the first, the uninstall key itself for the second.
    const char* const names[] = {"", "Carrow\\", "\\", "CarrowParent\\Child", "Carrow Co, Inc", ",1"};
    g_state.uninstaller_wanted = true;
    compute_uninstaller_paths();
    // One log serves all the names, so a line written for any of them would also fail the checks
    // of those after it.
    start_install_log();
    for (const char* product : names) {
        heap_free(g_state.product_name);
        g_state.product_name = heap_copy_text(product);
        write_uninstall_registration();
        EXPECT_EQ(body(), std::vector<std::string>{}) << '"' << product << '"';
    }
    // Had "CarrowParent\Child" been registered, the key CarrowParent would now exist above it; not
    // finding it proves that nothing was created.
    EXPECT_EQ(delete_registry_key(registry_root(kLocalMachineRoot),
                                  "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\CarrowParent", true),
              ERROR_FILE_NOT_FOUND);
}

// An entry naming another installation's uninstaller (the product installed
// in a second folder, or another product of that name) is left as it is;
// this installation's own entry, quoted or not, is written again.
TEST_F(InstallLogTest, RegistersOverNoOtherInstallationsEntry) {
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\CarrowLogTestProduct";
    g_state.uninstaller_wanted = true;
    compute_uninstaller_paths();
    const std::string own = g_state.uninstaller_path, quoted = "\"" + own + "\"";
    // Pairs what the entry holds beforehand with what it must hold afterwards. An own entry
    // without quotes comes out quoted, and foreign ones come out unchanged.
    const struct {
        std::string registered;
        std::string after;
    } cases[] = {
        {"\"C:\\Other Folder\\uninstall.exe\"", "\"C:\\Other Folder\\uninstall.exe\""},
        {"MsiExec.exe /X{0}", "MsiExec.exe /X{0}"},
        {own, quoted},
        {quoted, quoted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registered);
        strlist_clear(g_state.log_lines);
        start_install_log();
        ASSERT_EQ(write_registry_value(HKEY_LOCAL_MACHINE, key.c_str(), "UninstallString", REG_SZ,
                                       c.registered.c_str(), DWORD(c.registered.size() + 1)),
                  ERROR_SUCCESS);
        // Leaving a foreign entry alone also counts as success, so the caller cannot tell from the
        // result whether anything was registered.
        EXPECT_EQ(write_uninstall_registration(), uint32_t(ERROR_SUCCESS));
        DWORD type = 0;
        char* command = static_cast<char*>(read_registry_value(HKEY_LOCAL_MACHINE, key.c_str(), "UninstallString", &type));
        EXPECT_EQ(std::string(command ? command : ""), c.after);
        heap_free(command);
        // The quoted own path is the sign of a registration, and only then may the body hold the
        // key's line. Logging it for a foreign entry would make this product's removal delete the
        // other's key.
        bool registered = c.after == quoted;
        EXPECT_EQ(body(), registered ? std::vector<std::string>{"e,2," + key + ",1\n"} : std::vector<std::string>{});
        EXPECT_EQ(delete_registry_key(HKEY_LOCAL_MACHINE, key.c_str(), true), 0);
        finish_install_log(true);
        compute_uninstaller_paths();
    }
}

// What the removal could not read back as it was written is never written:
// a header line with a line feed would shift the header, a face name with a
// comma the look's fields, a body text with a line feed would start a line
// of its own ("b,C:\x" then "d,cmd.exe").
TEST_F(InstallLogTest, WritesNothingThatWouldNotReadBack) {
    // A comma is harmless in the product's name, which has a header line to itself, but not in a
    // face name, which shares its line with the other fields of the look.
    const struct {
        const char* name;
        const char* title;
        const char* product;
        const char* face;
        bool header_reads_back;
    } cases[] = {
        {"plain", "Demo Product", "CarrowLogTestProduct", "Tahoma", true},
        {"a title with a line feed", "Demo\nProduct", "CarrowLogTestProduct", "Tahoma", false},
        {"a name with a line feed", "Demo Product", "Carrow\nProduct", "Tahoma", false},
        {"a face name with a comma", "Demo Product", "CarrowLogTestProduct", "Taho,ma", false},
        {"a comma in the name", "Demo Product", "Carrow, Inc", "Tahoma", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        strlist_clear(g_state.log_lines);
        replace_owned_text(g_state.product_title, heap_copy_text(c.title));
        replace_owned_text(g_state.product_name, heap_copy_text(c.product));
        lstrcpyA(g_state.title_face, c.face);
        // The result tells whether a header could be written that reads back.
        EXPECT_EQ(start_install_log(), c.header_reads_back);
        finish_install_log(true);
    }
    strlist_clear(g_state.log_lines);
    start_install_log();
    // The text is refused as a whole and not cut at the line feed, so not even "b,C:\x" remains,
    // and the recording after it still works.
    record_log_line(kLogFile, "C:\\x\nd,cmd.exe", true, false);
    record_log_line(kLogFile, "C:\\y", true, false);
    EXPECT_EQ(body(), std::vector<std::string>{"b,C:\\y\n"});
}

}  // namespace
