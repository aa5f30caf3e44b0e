#include "engine/file_placement.h"

#include <windows.h>
#include <commctrl.h>

#include <random>
#include <string>
#include <vector>

#include "archive_test_package.h"
#include "engine/shared_counts.h"
#include "engine_test_support.h"
#include "entry_area_writer.h"
#include "format/error_texts.h"
#include "format/message_texts.h"
#include "frame/heap.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"
#include "package/archive_entries.h"
#include "package/languages.h"
#include "program/startup.h"
#include "stub_fixture.h"

namespace {

using testpkg::Bytes;
using testpkg::EntryPlan;
using testpkg::GroupPlan;

constexpr uint8_t kErrorGroup = 0x70;
constexpr uint8_t kMessageGroup = 0x60;
constexpr uint64_t kExistingTime = 0x01D9000000000000ULL;
constexpr uint64_t kOneDay = 864000000000ULL;
constexpr UINT kQuestionStyle = MB_YESNO | MB_ICONHAND;
// The attributes Wine keeps for a file on the host's disk; it shows every
// file with the archive bit.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes random_bytes(size_t size) {
    std::mt19937 generator(11);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(generator());
    return bytes;
}

FILETIME file_time(uint64_t time) { return FILETIME{DWORD(time), DWORD(time >> 32)}; }
uint64_t time_value(const FILETIME& time) { return uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime; }

void set_last_write_time(const std::string& path, uint64_t time) {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME write = file_time(time);
    SetFileTime(file, nullptr, nullptr, &write);
    CloseHandle(file);
}

void write_whole_file(const std::string& path, const std::string& content) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr);
    CloseHandle(file);
}

// Entries are placed from a real package, through the walk that hands the
// install worker each entry with its target path, into a fresh folder.
class FilePlacementTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        ASSERT_TRUE(run_startup_stage(5));  // the temporary folder
        g_state.setup_caption = heap_copy_text("Demo Setup");
        g_state.install_ok = true;
        set_current_language(kDefaultLanguage);
        const struct {
            uint8_t group;
            int index;
            const char* text;
        } texts[] = {
            {kErrorGroup, format::kErrorNoRightsToOverwrite, "no rights '%s'"},
            {kErrorGroup, format::kErrorOpenExistingFile, "open existing '%s' %s"},
            {kErrorGroup, format::kErrorNoRightsToCreateFile, "no rights to create '%s' in '%s'"},
            {kErrorGroup, format::kErrorCreateFile, "create '%s' %s"},
            {kErrorGroup, format::kErrorNoSubfolderRights, "no subfolder rights '%s' '%s'"},
            {kErrorGroup, format::kErrorCreateFolder, "create folder '%s' %s"},
            {kMessageGroup, format::kMessageFileInUse, "in use '%s'"},
        };
        for (const auto& t : texts) store_text(kDefaultLanguage, t.group, t.index, t.text);
        base = std::string(g_state.temp_folder) + "\\carrow-placement-" + std::to_string(GetCurrentProcessId());
        remove_folder_tree(base);
        ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
    }
    void TearDown() override {
        for (int i = 0; i < strlist_count(g_state.pending_temp_names); ++i) {
            DeleteFileA(strlist_get(g_state.pending_temp_names, i));
        }
        remove_folder_tree(base);
        StartedStubTest::TearDown();
    }

    // Complete when every entry went on, stopped at an abort.
    WalkResult place(const std::vector<GroupPlan>& groups) {
        ArchivePackage package(groups);
        EXPECT_TRUE(package.opened);
        context.progress_denominator = progress_denominator(package.area);
        context.area = &package.area;
        EntryPlacer placer{&context, nullptr,
                           [](void* self, const FileGroup& group, const ArchiveEntry& entry, const char* path) {
                               return place_entry(*static_cast<PlacementContext*>(self), group, entry, path) ==
                                      Placement::go_on;
                           }};
        return walk_archive_entries(package.area, placer);
    }
    WalkResult place_file(const EntryPlan& entry, uint32_t mode = 0, uint32_t rule = 0, uint32_t shared = 0) {
        return place({GroupPlan{base, mode, rule, shared, {entry}}});
    }
    std::string under(const std::string& name) const { return base + "\\" + name; }
    std::vector<std::string> pending(const StrList& list) const {
        std::vector<std::string> items;
        for (int i = 0; i < strlist_count(list); ++i) items.push_back(strlist_get(list, i));
        return items;
    }

    std::string base;
    PlacementContext context{};
};

EntryPlan dated_file(const std::string& name, const std::string& content, uint64_t write_time) {
    EntryPlan entry = testpkg::file_entry(name, 0, bytes_of(content));
    entry.last_write_time = write_time;
    return entry;
}

// Each case meets an existing file of the time kExistingTime; the archived
// file is a day older, as old, or a day newer. R: replaced, -: kept.
TEST_F(FilePlacementTest, TimesDecideUnderEachMode) {
    const struct {
        uint32_t mode;
        uint32_t rule;
        const char* older_equal_newer;
    } cases[] = {
        {0, 0, "RRR"}, {1, 0, "--R"}, {2, 0, "-RR"}, {3, 0, "R--"}, {4, 0, "---"},
        {1, 3, "RRR"}, {3, 3, "RRR"}, {4, 3, "---"},
        // Without version information the version rule replaces, and the
        // combined rule goes by the times alone.
        {1, 1, "RRR"}, {1, 2, "--R"}, {3, 2, "R--"},
    };
    const uint64_t archived_times[] = {kExistingTime - kOneDay, kExistingTime, kExistingTime + kOneDay};
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " rule " << c.rule << " case " << i);
            std::string path = under("file.txt");
            strlist_clear(g_state.log_lines);
            write_whole_file(path, "old");
            set_last_write_time(path, kExistingTime);
            EXPECT_EQ(place_file(dated_file("file.txt", "new", archived_times[i]), c.mode, c.rule),
                      WalkResult::complete);
            bool replaced = c.older_equal_newer[i] == 'R';
            EXPECT_EQ(read_file(path), replaced ? "new" : "old");
            EXPECT_EQ(recorded_log_lines().size(), replaced ? 1u : 0u);
        }
    }
    EXPECT_TRUE(shown().empty());
}

// The existing file is the library of version 2.5.0.7; the archived one is
// a build older, the same or a build newer.
TEST_F(FilePlacementTest, VersionsDecideUnderEachMode) {
    const struct {
        uint32_t mode;
        uint32_t rule;
        int64_t archived_time_offset;
        const char* smaller_equal_greater;
    } cases[] = {
        {1, 1, -int64_t(kOneDay), "--R"}, {2, 1, -int64_t(kOneDay), "-RR"}, {3, 1, int64_t(kOneDay), "R--"},
        {1, 2, int64_t(kOneDay), "--R"},  {1, 2, 0, "---"},                 {2, 2, 0, "-RR"},
        {2, 2, -int64_t(kOneDay), "---"}, {3, 2, -int64_t(kOneDay), "R--"}, {1, 0, -int64_t(kOneDay), "---"},
    };
    const uint32_t archived_builds[] = {6, 7, 8};
    std::string path = under("library.dll");
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " rule " << c.rule << " case " << i);
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            ASSERT_TRUE(CopyFileA(wine_path(CARROW_VERSIONED_LIBRARY).c_str(), path.c_str(), FALSE));
            set_last_write_time(path, kExistingTime);
            EntryPlan entry = dated_file("library.dll", "new", kExistingTime + c.archived_time_offset);
            entry.version_high = 0x00020005;
            entry.version_low = archived_builds[i];
            EXPECT_EQ(place_file(entry, c.mode, c.rule), WalkResult::complete);
            EXPECT_EQ(read_file(path) == "new", c.smaller_equal_greater[i] == 'R');
        }
    }
}

TEST_F(FilePlacementTest, AnArchivedFileWithoutVersionKeepsAVersionedOne) {
    std::string path = under("library.dll");
    ASSERT_TRUE(CopyFileA(wine_path(CARROW_VERSIONED_LIBRARY).c_str(), path.c_str(), FALSE));
    EXPECT_EQ(place_file(dated_file("library.dll", "new", kExistingTime + kOneDay), 1, 1), WalkResult::complete);
    EXPECT_NE(read_file(path), "new");
    EXPECT_TRUE(recorded_log_lines().empty());
}

// Raw and compressed content lands byte for byte, with the archived times
// and attributes, read-only among them.
TEST_F(FilePlacementTest, WritesContentTimesAndAttributes) {
    Bytes large = random_bytes(10000);
    large.insert(large.end(), 20000, 'z');
    const struct {
        const char* name;
        Bytes content;
        bool compressed;
        uint32_t attributes;
    } cases[] = {
        {"raw.bin", bytes_of("raw content"), false, FILE_ATTRIBUTE_ARCHIVE},
        {"packed.bin", large, true, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
        {"empty.bin", {}, false, FILE_ATTRIBUTE_NORMAL},
        {"empty-packed.bin", {}, true, FILE_ATTRIBUTE_HIDDEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryPlan entry = testpkg::file_entry(c.name, 0, c.content, c.compressed);
        entry.attributes = c.attributes;
        entry.creation_time = kExistingTime - 2 * kOneDay;
        entry.last_access_time = kExistingTime - kOneDay;
        entry.last_write_time = kExistingTime;
        ASSERT_EQ(place_file(entry), WalkResult::complete);
        // The times first: reading the content moves the access time.
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExA(under(c.name).c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(data.dwFileAttributes & kKeptAttributes, c.attributes & kKeptAttributes);
        EXPECT_EQ(time_value(data.ftLastWriteTime), kExistingTime);
        EXPECT_EQ(time_value(data.ftLastAccessTime), kExistingTime - kOneDay);
        std::string content = read_file(under(c.name));
        EXPECT_EQ(Bytes(content.begin(), content.end()), c.content);
    }
    EXPECT_EQ(recorded_log_lines(), (std::vector<std::string>{"b," + under("raw.bin"), "b," + under("packed.bin"),
                                                               "b," + under("empty.bin"),
                                                               "b," + under("empty-packed.bin")}));
    EXPECT_TRUE(g_state.install_ok);
}

TEST_F(FilePlacementTest, ReadOnlyExistingFileIsReplaced) {
    std::string path = under("locked.txt");
    write_whole_file(path, "old");
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(place_file(dated_file("locked.txt", "new", kExistingTime)), WalkResult::complete);
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_TRUE(shown().empty());
}

// Only a new file's line goes to the live log at once: a rollback must not
// take away a file that was there before. That one is kept beside itself,
// under a name the live log's own line gives, for the rollback to put back.
TEST_F(FilePlacementTest, LiveLogGetsTheLinesOfNewAndSharedFiles) {
    g_state.transactional = true;
    TempFile live("live.log");
    g_state.live_log = CreateFileA(live.path().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                                   nullptr);
    ASSERT_NE(g_state.live_log, INVALID_HANDLE_VALUE);
    write_whole_file(under("old.txt"), "old");
    std::string shared = under("shared.dll");
    place({GroupPlan{base, 0, 0, 0, {dated_file("new.txt", "n", 0), dated_file("old.txt", "o", 0)}},
           GroupPlan{base, 0, 0, 1, {dated_file("shared.dll", "s", 0)}}});
    CloseHandle(g_state.live_log);
    g_state.live_log = INVALID_HANDLE_VALUE;
    EXPECT_EQ(recorded_log_lines(), (std::vector<std::string>{"b," + under("new.txt"), "b," + under("old.txt"),
                                                               "g," + shared}));
    const std::string live_text = read_file(live.path());
    const std::string kept_prefix = "b," + under("new.txt") + "\nk,CRW";
    const std::string kept_suffix = ".tmp," + under("old.txt") + "\ng," + shared + "\n";
    ASSERT_EQ(live_text.substr(0, kept_prefix.size()), kept_prefix);
    ASSERT_GT(live_text.size(), kept_prefix.size() + kept_suffix.size());
    EXPECT_EQ(live_text.substr(live_text.size() - kept_suffix.size()), kept_suffix);
    const size_t name_start = kept_prefix.size() - 3;
    const std::string kept_name = live_text.substr(name_start, live_text.size() - kept_suffix.size() + 4 - name_start);
    EXPECT_EQ(read_file(under(kept_name)), "old");
    EXPECT_EQ(read_file(under("old.txt")), "o");
    // The count the shared file was given is taken back here.
    EXPECT_EQ(change_shared_count(shared.c_str(), CountDirection::down), 0u);
}

// A shared library that another product put there, as new as this one, is
// kept, and this product is counted as one more user of it.
TEST_F(FilePlacementTest, KeptSharedFileIsStillCountedAndLogged) {
    std::string shared = under("shared.dll");
    write_whole_file(shared, "theirs");
    set_last_write_time(shared, kExistingTime);
    change_shared_count(shared.c_str(), CountDirection::up);
    EXPECT_EQ(place({GroupPlan{base, 1, 0, 1, {dated_file("shared.dll", "ours", kExistingTime)}}}),
              WalkResult::complete);
    EXPECT_EQ(read_file(shared), "theirs");
    EXPECT_EQ(recorded_log_lines(), std::vector<std::string>{"g," + shared});
    EXPECT_EQ(change_shared_count(shared.c_str(), CountDirection::down), 1u);
    EXPECT_EQ(change_shared_count(shared.c_str(), CountDirection::down), 0u);
}

// A file that the group's rules keep and that nobody counted is not this
// product's to count: it gets no count and no line, so no removal ever
// offers to delete it.
TEST_F(FilePlacementTest, KeptUncountedSharedFileIsNeitherCountedNorLogged) {
    const std::string shared = under("theirs.dll");
    for (uint32_t mode : {uint32_t(format::OverwriteMode::never), uint32_t(format::OverwriteMode::if_newer)}) {
        SCOPED_TRACE(mode);
        write_whole_file(shared, "theirs");
        set_last_write_time(shared, kExistingTime);
        EXPECT_EQ(place({GroupPlan{base, mode, 0, 1, {dated_file("theirs.dll", "ours", kExistingTime)}}}),
                  WalkResult::complete);
        EXPECT_EQ(read_file(shared), "theirs");
        EXPECT_TRUE(recorded_log_lines().empty());
        EXPECT_EQ(read_shared_count(shared.c_str()), 0u);
    }
}

// The count goes under the name the system gives the file, so a product
// that reaches it by its short name shares the others' count.
TEST_F(FilePlacementTest, SharedFileIsCountedUnderItsLongName) {
    const std::string folder = under("Common Files Here");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    char short_folder[MAX_PATH] = {};
    GetShortPathNameA(folder.c_str(), short_folder, MAX_PATH);
    if (folder == short_folder) GTEST_SKIP() << "no short names here";
    EXPECT_EQ(place({GroupPlan{short_folder, 0, 0, 1, {dated_file("lib.dll", "ours", 0)}}}), WalkResult::complete);
    const std::string library = folder + "\\lib.dll";
    EXPECT_EQ(recorded_log_lines(), std::vector<std::string>{"g," + library});
    EXPECT_EQ(change_shared_count(library.c_str(), CountDirection::down), 0u);
}

// A folder that was there is logged for the removal, but only the folders
// the installation made reach the live log: a rollback leaves the other.
TEST_F(FilePlacementTest, FoldersArePlacedAndLoggedAlsoWhenTheyExist) {
    TempFile live("live.log");
    g_state.live_log = CreateFileA(live.path().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                                   nullptr);
    ASSERT_NE(g_state.live_log, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CreateDirectoryA(under("there").c_str(), nullptr));
    EXPECT_EQ(place({GroupPlan{base, 0, 0, 0,
                               {testpkg::folder_entry("there", 0), testpkg::folder_entry("new", 0),
                                testpkg::folder_entry("inner", 1), testpkg::file_entry("f", 2, bytes_of("f"))}}}),
              WalkResult::complete);
    CloseHandle(g_state.live_log);
    g_state.live_log = INVALID_HANDLE_VALUE;
    EXPECT_EQ(read_file(under("new\\inner\\f")), "f");
    EXPECT_EQ(recorded_log_lines(), (std::vector<std::string>{"a," + under("there") + "\\", "a," + under("new"),
                                                               "a," + under("new\\inner"),
                                                               "b," + under("new\\inner\\f")}));
    EXPECT_EQ(read_file(live.path()),
              "a," + under("new") + "\na," + under("new\\inner") + "\nb," + under("new\\inner\\f") + "\n");
}

// The build's read-only folder refuses new folders and files as a folder
// without rights would; the user's Yes skips, No aborts.
TEST_F(FilePlacementTest, RefusedFolderAndFileAskAndSkipOrAbort) {
    std::string read_only = wine_path(CARROW_READ_ONLY_FOLDER);
    const struct {
        EntryPlan entry;
        std::string question;
    } cases[] = {
        {testpkg::folder_entry("sub", 0),
         "no subfolder rights '" + read_only + "\\sub' '" + read_only + "'"},
        {testpkg::file_entry("new.txt", 0, bytes_of("n")),
         "no rights to create '" + read_only + "\\new.txt' in '" + read_only + "'"},
        {testpkg::file_entry("existing.txt", 0, bytes_of("n")), "no rights '" + read_only + "\\existing.txt'"},
    };
    for (const auto& c : cases) {
        for (int answer : {IDYES, IDNO}) {
            SCOPED_TRACE(c.question + (answer == IDYES ? " yes" : " no"));
            MessageRecorder::shown.clear();
            MessageRecorder::answer = answer;
            g_state.install_ok = true;
            EXPECT_EQ(place({GroupPlan{read_only, 0, 0, 0, {c.entry}}}),
                      answer == IDYES ? WalkResult::complete : WalkResult::stopped);
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_EQ(shown()[0].text, c.question);
            EXPECT_EQ(shown()[0].caption, "Demo Setup");
            EXPECT_EQ(shown()[0].style, kQuestionStyle);
            EXPECT_FALSE(g_state.install_ok);
        }
    }
    EXPECT_EQ(read_file(read_only + "\\existing.txt"), "kept");
    // A folder the user went on without counts as placed: the removal tries it.
    EXPECT_EQ(recorded_log_lines(), std::vector<std::string>{"a," + read_only + "\\sub"});
}

// Other refusals tell the system's reason: a folder where the file should go
// cannot be opened for writing, and a name the system rejects cannot be created.
TEST_F(FilePlacementTest, OtherOpenFailuresAskWithTheSystemsReason) {
    ASSERT_TRUE(CreateDirectoryA(under("in-the-way").c_str(), nullptr));
    const struct {
        const char* name;
        std::string question;
    } cases[] = {
        {"in-the-way", "open existing '" + under("in-the-way") + "' " + system_error_text(ERROR_ACCESS_DENIED)},
        {"bad*name", "create '" + under("bad*name") + "' " + system_error_text(ERROR_INVALID_NAME)},
    };
    MessageRecorder::answer = IDYES;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder::shown.clear();
        g_state.install_ok = true;
        EXPECT_EQ(place_file(testpkg::file_entry(c.name, 0, bytes_of("n"))), WalkResult::complete);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].text, c.question);
        EXPECT_FALSE(g_state.install_ok);
    }
    EXPECT_TRUE(recorded_log_lines().empty());
}

// Holds the target open without sharing, as a running program would.
class HeldFile {
public:
    explicit HeldFile(const std::string& path) {
        write_whole_file(path, "old");
        handle = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    ~HeldFile() { release(); }
    void release() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
    HANDLE handle;
};

TEST_F(FilePlacementTest, FileInUseGoesToATemporaryNameForTheRestart) {
    const struct {
        uint32_t shared;
        int answer;
        size_t questions;
        const char* flag;
    } cases[] = {
        {0, IDNO, 1, "0"},
        {1, IDYES, 0, "1"},
    };
    std::string path = under("busy.dll");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        HeldFile held(path);
        ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
        MessageRecorder::shown.clear();
        MessageRecorder::answer = c.answer;
        EXPECT_EQ(place_file(dated_file("busy.dll", "new", kExistingTime), 0, 0, c.shared), WalkResult::complete);
        ASSERT_EQ(shown().size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(shown()[0].text, "in use '" + path + "'");
            EXPECT_EQ(shown()[0].style, UINT(MB_YESNO | MB_ICONEXCLAMATION));
        }
        ASSERT_EQ(strlist_count(g_state.pending_temp_names), 1);
        std::string temp = strlist_get(g_state.pending_temp_names, 0);
        EXPECT_EQ(std::string(name_part(temp.c_str())).substr(0, 3), "CRW");
        EXPECT_EQ(read_file(temp), "new");
        EXPECT_EQ(pending(g_state.pending_targets), std::vector<std::string>{path});
        EXPECT_EQ(pending(g_state.pending_shared_flags), std::vector<std::string>{c.flag});
        held.release();
        EXPECT_EQ(read_file(path), "old");
        EXPECT_TRUE(recorded_log_lines().empty());
        EXPECT_TRUE(g_state.install_ok);
        DeleteFileA(temp.c_str());
        strlist_clear(g_state.pending_temp_names);
        strlist_clear(g_state.pending_targets);
        strlist_clear(g_state.pending_shared_flags);
    }
}

TEST_F(FilePlacementTest, TemporaryFileThatCannotBeMadeAsksToSkipOrAbort) {
    store_text(kDefaultLanguage, kErrorGroup, format::kErrorCreateTempFile, "no temporary file for '%s'");
    heap_free(g_state.temp_folder);
    g_state.temp_folder = heap_copy_text(under("missing-folder").c_str());
    std::string path = under("busy.dll");
    HeldFile held(path);
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    for (int answer : {IDYES, IDNO}) {
        MessageRecorder::shown.clear();
        MessageRecorder::answer = answer;
        g_state.install_ok = true;
        EXPECT_EQ(place_file(dated_file("busy.dll", "new", kExistingTime), 0, 0, 1),
                  answer == IDYES ? WalkResult::complete : WalkResult::stopped);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].text, "no temporary file for '" + path + "'");
        EXPECT_EQ(shown()[0].style, kQuestionStyle);
        EXPECT_FALSE(g_state.install_ok);
    }
    EXPECT_EQ(strlist_count(g_state.pending_temp_names), 0);
    EXPECT_TRUE(recorded_log_lines().empty());
}

HANDLE g_released_by_answer = INVALID_HANDLE_VALUE;

TEST_F(FilePlacementTest, FileInUseIsTriedAgainOnYes) {
    HeldFile held(under("busy.txt"));
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    g_released_by_answer = held.handle;
    held.handle = INVALID_HANDLE_VALUE;
    // The program that held the file ends while the question waits.
    g_message_box_answerer = [](HWND, const char* text, const char*, UINT) {
        MessageRecorder::shown.push_back({nullptr, "", text, 0});
        CloseHandle(g_released_by_answer);
        return IDYES;
    };
    EXPECT_EQ(place_file(dated_file("busy.txt", "new", kExistingTime)), WalkResult::complete);
    EXPECT_EQ(shown().size(), 1u);
    EXPECT_EQ(read_file(under("busy.txt")), "new");
    EXPECT_EQ(strlist_count(g_state.pending_temp_names), 0);
    EXPECT_EQ(recorded_log_lines(), std::vector<std::string>{"b," + under("busy.txt")});
}

// The installing page's two controls that placement moves.
class InstallingPage {
public:
    InstallingPage() {
        static HMODULE common_controls = LoadLibraryA("comctl32.dll");  // registers the bar's class
        (void)common_controls;
        page = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr, nullptr, nullptr);
        line = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 16, page, nullptr, nullptr,
                               nullptr);
        bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 0, 20, 200, 16, page, nullptr,
                              nullptr, nullptr);
        progress = ProgressBar{bar, 0};
        take_current_item_line(page, line, item);
    }
    ~InstallingPage() {
        release_current_item_line(item);
        DestroyWindow(page);
    }
    std::string line_text() const {
        char text[MAX_PATH] = "";
        GetWindowTextA(line, text, sizeof text);
        return text;
    }
    HWND page, line, bar;
    ProgressBar progress{};
    CurrentItemLine item{};
};

// The page's thread shows only the latest text the worker left, and a
// phase's last text, shown at once, is not overwritten by one left before it.
TEST_F(FilePlacementTest, TheLineShowsTheLatestItemAndTheSettledTextStands) {
    InstallingPage installing;
    show_current_item(installing.item, "first");
    show_current_item(installing.item, "second");
    show_waiting_current_item();  // the page's timer step
    EXPECT_EQ(installing.line_text(), "second");
    show_current_item(installing.item, "left before the end");
    settle_current_item(installing.item, "");
    show_waiting_current_item();
    EXPECT_EQ(installing.line_text(), "");
}

TEST_F(FilePlacementTest, PageShowsTheShortenedPathAndTheBarMoves) {
    InstallingPage installing;
    ASSERT_NE(installing.bar, nullptr);
    context = PlacementContext{installing.page, &installing.item, &installing.progress, 0, nullptr};
    std::string folder = "a-long-folder-name-that-cannot-fit-the-line";
    Bytes content = random_bytes(30000);
    EXPECT_EQ(place({GroupPlan{base, 0, 0, 0,
                               {testpkg::folder_entry(folder, 0),
                                testpkg::file_entry("packed.bin", 1, content, true)}}}),
              WalkResult::complete);
    show_waiting_current_item();  // the page's timer step
    std::string shown_path = installing.line_text();
    std::string full_path = under(folder + "\\packed.bin");
    EXPECT_LT(shown_path.size(), full_path.size());
    EXPECT_NE(shown_path.find("..."), std::string::npos);
    EXPECT_EQ(shown_path.substr(shown_path.size() - 11), "\\packed.bin");
    int position = int(SendMessageA(installing.bar, PBM_GETPOS, 0, 0));
    EXPECT_GT(position, 50);
    EXPECT_LE(position, 100);
    std::string written = read_file(full_path);
    EXPECT_EQ(Bytes(written.begin(), written.end()), content);
}

}  // namespace

