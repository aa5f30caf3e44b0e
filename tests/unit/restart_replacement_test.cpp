/*
 * Checks how schedule_at_restart leaves a file to be moved or deleted at the next start. It has
 * three ways, tried in order: the system's delayed move, then a RunOnce command for a target with
 * a long name, or a line in wininit.ini's [Rename] section. The fixture makes the first way fail
 * so that the other two can be seen, and clears wininit.ini before each test. The last test puts
 * the real delayed move back and expects the other two places to stay untouched.
 */
#include "engine/restart_replacement.h"
#include "engine_test_support.h"
#include "frame/heap.h"
#include "frame/registry.h"
#include "stub_fixture.h"

#include <string>

namespace {

// Windows runs the commands stored here once, at the next logon, so a value left behind by a test
// would really be carried out.
constexpr char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Answers that the move could not be scheduled, which sends schedule_at_restart on to its older
// ways.
bool no_delayed_move(const char*, const char*) { return false; }

// The file has to exist: for a missing one GetShortPathNameA returns 0 and the result is an empty
// text.
std::string short_path(const std::string& path) {
    char buffer[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return std::string(buffer, length);
}

// Binary mode keeps "\r\n" as given; text mode would turn it into "\r\r\n". The stream is a
// temporary, so the file is closed when the statement ends.
void write_file(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// The platform's delayed move is replaced, as Wine always has one; the
// Windows folder's wininit.ini is put back as it was.
class RestartReplacementTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        previous_move = g_delayed_move;
        g_delayed_move = no_delayed_move;
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, MAX_PATH);
        wininit = std::string(windows) + "\\wininit.ini";
        // Remembered apart from the contents, because an empty file must be put back and a missing
        // one must stay missing.
        had_wininit = GetFileAttributesA(wininit.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (had_wininit) saved_wininit = read_file(wininit);
        DeleteFileA(wininit.c_str());
        // The source must exist before short_path can be asked for its name.
        write_file(source.path(), "new");
    }
    void TearDown() override {
        g_delayed_move = previous_move;
        if (had_wininit) {
            write_file(wininit, saved_wininit);
        } else {
            DeleteFileA(wininit.c_str());
        }
        // The value is named after the source path. Tests that never wrote it get an error here,
        // which is ignored.
        delete_registry_value(HKEY_LOCAL_MACHINE, kRunOnceKey, source.path().c_str());
        StartedStubTest::TearDown();
    }
    std::string run_once_command() {
        char* data = static_cast<char*>(
            read_registry_value(HKEY_LOCAL_MACHINE, kRunOnceKey, source.path().c_str(), nullptr));
        std::string command = data ? data : "<none>";
        heap_free(data);
        return command;
    }
    DelayedMove previous_move = nullptr;
    std::string wininit, saved_wininit;
    bool had_wininit = false;
    TempFile source{"replacement.tmp"};
};

// At most eight characters before the extension and three in it: "ABCDEFGHI" fails with nine,
// "readme.html" with four. More than one dot is accepted.
TEST_F(RestartReplacementTest, ShortNameRule) {
    const struct {
        const char* name;
        bool short_name;
    } cases[] = {
        {"LONGNAME.DLL", true}, {"verylongname.dll", false}, {"readme.html", false},
        {"ABCDEFGH", true},     {"ABCDEFGHI", false},        {"a.b.c", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_short_file_name(c.name), c.short_name) << c.name;
}

// The part before the dot is longer than eight characters, so the move becomes a command with both
// paths in quotes.
TEST_F(RestartReplacementTest, LongTargetNameGoesToRunOnce) {
    TempFile target("verylongname.dll");
    schedule_at_restart(source.path().c_str(), target.path().c_str());
    EXPECT_EQ(run_once_command(),
              "command.com /c move \"" + source.path() + "\" \"" + target.path() + "\"");
    EXPECT_EQ(GetFileAttributesA(wininit.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(RestartReplacementTest, RenameLineGoesIntoTheRenameSection) {
    // A null target means deletion, written as NUL in the target's place. The line break comes
    // first, since the new line is attached to the end of an existing one.
    std::string line = "\r\nNUL=" + short_path(source.path());
    // The new line goes after the section's last entry: before the blank line that parts it from
    // [Other], or before the file's final line break. Without a section, a line break and a new
    // header are added at the end.
    const struct {
        const char* name;
        bool exists;
        std::string before;
        std::string after;
    } cases[] = {
        {"missing file", false, "", "[Rename]" + line},
        {"empty file", true, "", "[Rename]" + line},
        {"another section only", true, "[boot]\r\nx=y\r\n", "[boot]\r\nx=y\r\n\r\n[Rename]" + line},
        {"section, blank line, another section", true,
         "[Rename]\r\nNUL=C:\\OLD.TMP\r\n\r\n[Other]\r\nz=1\r\n",
         "[Rename]\r\nNUL=C:\\OLD.TMP" + line + "\r\n\r\n[Other]\r\nz=1\r\n"},
        {"section last, header in other case", true, "[rename]\r\nNUL=C:\\OLD.TMP\r\n",
         "[rename]\r\nNUL=C:\\OLD.TMP" + line + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(wininit.c_str());
        if (c.exists) write_file(wininit, c.before);
        schedule_at_restart(source.path().c_str(), nullptr);
        EXPECT_EQ(read_file(wininit), c.after);
    }
}

TEST_F(RestartReplacementTest, ShortTargetNameGoesToWininit) {
    // A folder of its own lets the target be called exactly LONGNAME.DLL, eight characters and
    // three.
    std::string folder = source.path() + ".folder";
    std::string target = folder + "\\LONGNAME.DLL";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    write_file(target, "old");
    schedule_at_restart(source.path().c_str(), target.c_str());
    // The target stands left of the equals sign and the source right, both as short paths.
    EXPECT_EQ(read_file(wininit),
              "[Rename]\r\n" + short_path(target) + "=" + short_path(source.path()));
    EXPECT_EQ(run_once_command(), "<none>");
    // The file goes first, as RemoveDirectoryA only removes an empty folder.
    DeleteFileA(target.c_str());
    RemoveDirectoryA(folder.c_str());
}

// The real delayed move: where the system has it, nothing else is written.
TEST_F(RestartReplacementTest, DelayedMoveComesFirst) {
    // SetUp has already put the failing replacement in place, so the real function is taken from
    // where it was saved.
    g_delayed_move = previous_move;
    const char* key = "System\\CurrentControlSet\\Control\\Session Manager";
    const char* value = "PendingFileRenameOperations";
    DWORD size = 0;
    DWORD type = 0;
    // Kept with its type and size, so that moves already pending on this system can be written
    // back unchanged.
    void* saved = read_registry_value(HKEY_LOCAL_MACHINE, key, value, &type, &size);
    TempFile target("verylongname.dll");
    schedule_at_restart(source.path().c_str(), target.path().c_str());
    DWORD pending_size = 0;
    char* pending =
        static_cast<char*>(read_registry_value(HKEY_LOCAL_MACHINE, key, value, nullptr, &pending_size));
    ASSERT_NE(pending, nullptr);
    // Built with the size because the value is a list of texts with zeros between them; a plain C
    // string would end at the first.
    std::string operations(pending, pending_size);
    heap_free(pending);
    // Leaves out the drive letter and colon, so "C:\x" is searched for as "\x".
    EXPECT_NE(operations.find(source.path().substr(2)), std::string::npos);
    // The target has a long name, so a failed delayed move would have shown up here.
    EXPECT_EQ(run_once_command(), "<none>");
    EXPECT_EQ(GetFileAttributesA(wininit.c_str()), INVALID_FILE_ATTRIBUTES);
    // The prefix's next start would carry the move out; it is taken back.
    if (saved) {
        write_registry_value(HKEY_LOCAL_MACHINE, key, value, type, saved, size);
    } else {
        delete_registry_value(HKEY_LOCAL_MACHINE, key, value);
    }
    heap_free(saved);
}

}  // namespace
