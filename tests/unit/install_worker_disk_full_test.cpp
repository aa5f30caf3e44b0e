// A full target drive: the write fails, the user is asked to free space, and
// OK writes the file again from its first byte while Cancel ends the
// installation rolled back. The drive is a small host file system mapped
// into the prefix by tests/e2e/disk_full.sh, which names its letter in
// CARROW_SMALL_DRIVE.
#include <windows.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "format/error_texts.h"
#include "frame/message_box.h"
#include "frame/variables.h"
#include "install_worker_host.h"
#include "package/languages.h"

namespace {

using testpkg::Bytes;

constexpr uint8_t kErrorGroup = 0x70;
constexpr UINT kDiskFullStyle = MB_OKCANCEL | MB_ICONHAND;
constexpr DWORD kPayloadSize = 96 * 1024;
// What the filler leaves free: less than the payload needs.
constexpr ULONGLONG kLeftFree = 32 * 1024;
constexpr char kFillerName[] = "filler.bin";

struct DiskFullAnswer {
    static int answer;
    static std::string filler;
    static std::vector<ShownMessage> shown;
};
int DiskFullAnswer::answer = IDOK;
std::string DiskFullAnswer::filler;
std::vector<ShownMessage> DiskFullAnswer::shown;

// The user frees the space before pressing OK; Cancel leaves the disk full.
int answer_disk_full(HWND owner, const char* text, const char* caption, UINT style) {
    DiskFullAnswer::shown.push_back({owner, caption ? caption : "", text ? text : "", style});
    if (DiskFullAnswer::answer == IDOK) DeleteFileA(DiskFullAnswer::filler.c_str());
    return DiskFullAnswer::answer;
}

Bytes random_bytes(size_t size) {
    std::mt19937 generator(7);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(generator());
    return bytes;
}

bool write_filler(const std::string& path, ULONGLONG size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<char> zeros(size_t(size), 0);
    DWORD written = 0;
    bool complete = WriteFile(file, zeros.data(), DWORD(size), &written, nullptr) && written == size;
    CloseHandle(file);
    return complete;
}

class WorkerDiskFullTest : public WorkerHost {
protected:
    void SetUp() override {
        WorkerHost::SetUp();
        const char* drive = std::getenv("CARROW_SMALL_DRIVE");
        if (!drive || !*drive) {
            GTEST_SKIP() << "no small drive to fill: tests/e2e/disk_full.sh mounts one and names it in "
                            "CARROW_SMALL_DRIVE (it needs the right to mount a file system)";
        }
        root = std::string(drive) + "\\";
        remove_folder_tree(root + "CarrowApp");
        DeleteFileA((root + kFillerName).c_str());
        store_text(kDefaultLanguage, kErrorGroup, format::kErrorDiskFull, "disk full '%s'");
        g_message_box_answerer = answer_disk_full;
        DiskFullAnswer::shown.clear();
        DiskFullAnswer::filler = root + kFillerName;
    }

    // Fills the drive to leave that much free, then installs the payload into
    // its CarrowApp folder with the user's answer to the full drive ready.
    void install_on_full_drive(const Bytes& payload, ULONGLONG left_free, int answer) {
        ULARGE_INTEGER free_bytes = {};
        ASSERT_TRUE(GetDiskFreeSpaceExA(root.c_str(), &free_bytes, nullptr, nullptr));
        ASSERT_GT(free_bytes.QuadPart, kLeftFree + kPayloadSize) << "the drive is too small to start";
        ASSERT_TRUE(write_filler(DiskFullAnswer::filler, free_bytes.QuadPart - left_free));
        use_package(
            {testpkg::GroupPlan{root + "CarrowApp", 0, 0, 0, {testpkg::file_entry("payload.bin", 0, payload)}}});
        DiskFullAnswer::answer = answer;
        DiskFullAnswer::shown.clear();
        g_state.install_ok = true;
        run_worker();
    }

    std::string root;
};

TEST_F(WorkerDiskFullTest, OkAfterFreeingSpaceWritesAgainAndCancelRollsBack) {
    const Bytes payload = random_bytes(kPayloadSize);
    const std::string target = root + "CarrowApp\\payload.bin";
    const struct {
        int answer;
        bool written;
        Posted posted;
        std::vector<std::string> left_on_drive;
    } cases[] = {
        {IDOK, true, {WM_COMMAND, kControlNext}, {"CarrowApp"}},
        {IDCANCEL, false, {kMessageCloseWizard, 0}, {kFillerName}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer == IDOK ? "OK" : "Cancel");
        ASSERT_NO_FATAL_FAILURE(install_on_full_drive(payload, kLeftFree, c.answer));

        ASSERT_EQ(DiskFullAnswer::shown.size(), 1u);
        EXPECT_EQ(DiskFullAnswer::shown[0].text, "disk full '" + target + "'");
        EXPECT_EQ(DiskFullAnswer::shown[0].style, kDiskFullStyle);
        EXPECT_EQ(DiskFullAnswer::shown[0].owner, page);
        if (c.written) EXPECT_TRUE(read_file(target) == std::string(payload.begin(), payload.end()));
        EXPECT_EQ(names_in(root), c.left_on_drive);
        EXPECT_EQ(g_state.install_ok, c.written);
        EXPECT_EQ(HostRecord::posted, std::vector<Posted>{c.posted});
        remove_folder_tree(root + "CarrowApp");
        DeleteFileA(DiskFullAnswer::filler.c_str());
        reset_between_runs();
    }
}

// An INI file that the installation changes is copied beside itself first,
// for a rollback to put back; without room for the copy the file is not
// changed and the user is asked. Cancel rolls back with the file as it was;
// OK after freeing space copies it, writes the entry, and the commit deletes
// the copy.
TEST_F(WorkerDiskFullTest, NoRoomToKeepAnIniFileAsksFirst) {
    g_state.transactional = true;
    const std::string folder = root + "CarrowApp";
    const std::string ini = folder + "\\app.ini";
    const std::string old_text = "[Main]\r\nKey=old\r\n" + std::string(kPayloadSize, ';') + "\r\n";
    const struct {
        int answer;
        bool changed;
        std::vector<std::string> left_in_folder;
    } cases[] = {
        {IDCANCEL, false, {"app.ini"}},
        {IDOK, true, {"app.ini", "payload.bin"}},
    };
    strlist_append(g_state.ini_entries, (ini + ",Main,Key,new").c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer == IDOK ? "OK" : "Cancel");
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        testpkg::write_file(ini, Bytes(old_text.begin(), old_text.end()));
        ASSERT_NO_FATAL_FAILURE(install_on_full_drive(Bytes{'x'}, kLeftFree, c.answer));

        ASSERT_EQ(DiskFullAnswer::shown.size(), 1u);
        EXPECT_EQ(DiskFullAnswer::shown[0].text, "disk full '" + ini + "'");
        EXPECT_EQ(names_in(folder), c.left_in_folder);
        char value[16] = {};
        GetPrivateProfileStringA("Main", "Key", "", value, sizeof value, ini.c_str());
        EXPECT_STREQ(value, c.changed ? "new" : "old");
        if (!c.changed) EXPECT_EQ(read_file(ini), old_text);
        EXPECT_EQ(install_done(), c.changed);
        remove_folder_tree(folder);
        DeleteFileA(DiskFullAnswer::filler.c_str());
        reset_between_runs();
    }
    strlist_clear(g_state.ini_entries);
}

// The drive fills at the commit: the files fit, the uninstaller (or, with
// one page more, the install log after it) does not. The user is asked;
// Cancel rolls the installation back (no cut log, no empty uninstaller, no
// registration), OK after freeing space completes it.
TEST_F(WorkerDiskFullTest, FullAtTheCommitAsksThenRollsBackOrCompletes) {
    constexpr ULONGLONG kPage = 4096;  // the small drive's unit of space
    const Bytes payload = random_bytes(kPayloadSize);
    const char* registration = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\CarrowWorkerProduct";
    const std::string earlier_log = "an earlier installation's log\n";
    const struct {
        int answer;
        ULONGLONG room_after_files;
        const char* not_written;
        bool over_earlier_log;  // which then stays as it was
        bool completed;
        std::vector<std::string> left_on_drive;
    } cases[] = {
        {IDCANCEL, 0, "uninstall.exe", false, false, {kFillerName}},
        {IDCANCEL, kPage, "uninstall.log", false, false, {kFillerName}},
        {IDCANCEL, kPage, "uninstall.log", true, false, {"CarrowApp", kFillerName}},
        {IDOK, 0, "uninstall.exe", false, true, {"CarrowApp"}},
    };
    g_state.uninstaller_wanted = true;
    set_variable("%InstallPath%", (root + "CarrowApp").c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer == IDOK ? "OK, " : "Cancel, ") + c.not_written +
                     (c.over_earlier_log ? ", over an earlier log" : ""));
        const std::string log = root + "CarrowApp\\uninstall.log";
        if (c.over_earlier_log) {
            ASSERT_TRUE(CreateDirectoryA((root + "CarrowApp").c_str(), nullptr));
            testpkg::write_file(log, Bytes(earlier_log.begin(), earlier_log.end()));
        }
        ASSERT_NO_FATAL_FAILURE(install_on_full_drive(payload, kPayloadSize + c.room_after_files, c.answer));
        if (c.over_earlier_log) EXPECT_EQ(read_file(log), earlier_log);

        ASSERT_EQ(DiskFullAnswer::shown.size(), 1u);
        EXPECT_EQ(DiskFullAnswer::shown[0].text, "disk full '" + root + "CarrowApp\\" + c.not_written + "'");
        EXPECT_EQ(DiskFullAnswer::shown[0].style, kDiskFullStyle);
        EXPECT_EQ(names_in(root), c.left_on_drive);
        if (c.over_earlier_log) EXPECT_EQ(names_in(root + "CarrowApp"), std::vector<std::string>{"uninstall.log"});
        if (c.completed) {
            EXPECT_EQ(names_in(root + "CarrowApp"),
                      (std::vector<std::string>{"payload.bin", "uninstall.exe", "uninstall.log"}));
        }
        EXPECT_EQ(install_done(), c.completed);
        EXPECT_EQ(g_state.install_ok, c.completed);
        HKEY key = nullptr;
        bool registered = RegOpenKeyExA(HKEY_LOCAL_MACHINE, registration, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (key) RegCloseKey(key);
        EXPECT_EQ(registered, c.completed);
        EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{c.completed ? Posted{WM_COMMAND, kControlNext}
                                                                        : Posted{kMessageCloseWizard, 0}}));
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, registration);
        remove_folder_tree(root + "CarrowApp");
        DeleteFileA(DiskFullAnswer::filler.c_str());
        reset_between_runs();
    }
}

}  // namespace
