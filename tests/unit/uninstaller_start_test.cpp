// The uninstaller's start: which log a command line names, the first start's
// question and hand-over to a copy, and the batch file that removes the copy.
#include <gtest/gtest.h>

#include <cstdio>

#include "format/exit_codes.h"
#include "program/uninstaller_start.h"
#include "uninstall_test_support.h"

namespace {

struct CommandLineCase {
    const char* name;
    const char* command_line;
    bool is_copy;
    const char* log_path;
    uintptr_t first_process = 0;
    uintptr_t confirmed = 0;
};

constexpr char kDefaultLog[] = "C:\\F\\uninstall.log";

const CommandLineCase kCommandLineCases[] = {
    {"quoted_program_alone", "\"C:\\F\\uninstall.exe\"", false, kDefaultLog},
    {"quoted_program_and_log", "\"C:\\T\\CRW1.tmp\" C:\\F\\uninstall.log", true, "C:\\F\\uninstall.log"},
    {"as_the_first_start_starts_the_copy", " C:\\My Product\\uninstall.log", true,
     "C:\\My Product\\uninstall.log"},
    {"capital_suffix", "\"x\" D:\\A.LOG", true, "D:\\A.LOG"},
    {"suffix_alone", "\"x\" .log", false, kDefaultLog},
    {"spaces_around", "\"x\"   D:\\logs\\a.log   ", true, "D:\\logs\\a.log"},
    {"log_quoted_program_not", "C:\\F\\uninstall.exe \"D:\\a.log\"", false, kDefaultLog},
    {"other_argument", "\"x\" D:\\a.logs", false, kDefaultLog},
    {"unquoted_program_alone", "C:\\F\\uninstall.exe", false, kDefaultLog},
    {"handles_before_the_log", " 124 88 C:\\My Product\\uninstall.log", true, "C:\\My Product\\uninstall.log", 124, 88},
    {"one_number_is_part_of_the_path", " 124 a.log", true, "124 a.log"},
    {"numbers_without_blank_are_the_path", " 124 88a.log", true, "124 88a.log"},
};

class UninstallerStartCommandLineTest : public StartedStubTest,
                                        public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(UninstallerStartCommandLineTest, NamesTheLog) {
    g_state.program_path = heap_copy_text("C:\\F\\uninstall.exe");
    g_state.program_folder = heap_copy_text("C:\\F");
    bool is_copy = !GetParam().is_copy;
    FirstStart first = {HANDLE(1), HANDLE(1)};
    char* path = install_log_path(GetParam().command_line, &is_copy, &first);
    EXPECT_STREQ(path, GetParam().log_path);
    EXPECT_EQ(is_copy, GetParam().is_copy);
    EXPECT_EQ(uintptr_t(first.confirmed), GetParam().confirmed);
    if (first.confirmed) EXPECT_EQ(uintptr_t(first.process), GetParam().first_process);
    heap_free(path);
}

INSTANTIATE_TEST_SUITE_P(UninstallerStart, UninstallerStartCommandLineTest,
                         ::testing::ValuesIn(kCommandLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

using UninstallerStartBatch = StartedStubTest;

TEST_F(UninstallerStartBatch, RetriesUntilTheProgramIsGoneThenDeletesItself) {
    char* text = self_removal_batch_text("C:\\T\\CRW1.tmp", "C:\\T\\delself.bat");
    EXPECT_STREQ(text,
                 "@echo off\r\n"
                 ":try\r\n"
                 "del \"C:\\T\\CRW1.tmp\"\r\n"
                 "if exist \"C:\\T\\CRW1.tmp\" goto try\r\n"
                 "del \"C:\\T\\delself.bat\"");
    heap_free(text);
}

// The program is the copy probe under the uninstaller's name: started as
// the copy, it writes its command line and window mode to probe.txt in the
// temporary folder, then waits for this process, the first start, to
// confirm or end. Each test starts as the first start does: the copy first,
// then the log and the question.
class UninstallerStartFirstTest : public UninstallTest {
protected:
    void SetUp() override {
        UninstallTest::SetUp();
        make_folder("temp");
        heap_free(g_state.temp_folder);
        g_state.temp_folder = heap_copy_text(path("temp").c_str());
        CopyFileA(wine_path(CARROW_COPY_PROBE).c_str(), path("uninstall.exe").c_str(), FALSE);
        g_state.program_path = heap_copy_text(path("uninstall.exe").c_str());
        g_state.program_folder = heap_copy_text(root.c_str());
        write_text_file(path("uninstall.log"),
                        "=== Carrowsetup log file ===\nDemo Product\nDemo\n0,0,0,0,0,Arial,0,Arial,0\n");
    }
    static void start_first() {
        start_waiting_copy();
        run_uninstaller_start();
    }
    std::vector<std::string> copies() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(path("temp\\CRW*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }
    // What the probe wrote once it holds the part.
    std::string probe_record(const std::string& part) const {
        std::string record;
        for (int attempt = 0; attempt < 200 && record.find(part) == std::string::npos; ++attempt) {
            Sleep(50);
            record = read_file(path("temp\\probe.txt"));
        }
        return record;
    }
    // The confirmation event the probe was given, which is this process's.
    static HANDLE confirmation_of(const std::string& record) {
        unsigned long first_start = 0, confirmed = 0;
        if (sscanf(record.c_str(), " %lu %lu", &first_start, &confirmed) != 2) return nullptr;
        return HANDLE(uintptr_t(confirmed));
    }
};

TEST_F(UninstallerStartFirstTest, DeclinedLeavesTheWaitingCopyUnconfirmed) {
    start_first();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].owner, nullptr);
    EXPECT_EQ(shown()[0].caption, "Demo Uninstall");
    EXPECT_EQ(shown()[0].text, "Are you sure you want to completely remove Demo Product?");
    EXPECT_EQ(shown()[0].style, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(g_state.exit_code, format::kExitCancelled);
    const std::string record = probe_record("window");
    HANDLE confirmed = confirmation_of(record);
    ASSERT_NE(confirmed, nullptr) << record;
    // The copy goes without a word once this process has ended.
    EXPECT_EQ(WaitForSingleObject(confirmed, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(record.find("confirmed"), std::string::npos) << record;
    SetEvent(confirmed);  // only to end the probe here, so that its file is free
    probe_record("confirmed");
    Sleep(500);
}

TEST_F(UninstallerStartFirstTest, ConfirmedTellsTheCopyStartedBeforeTheQuestion) {
    UninstallAnswers::message_boxes = {IDYES};
    start_first();
    std::vector<std::string> found = copies();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(read_file(path("temp\\" + found[0])), read_file(path("uninstall.exe")));
    const std::string record = probe_record("confirmed");
    // The first start's handles lead the log path; the copy was started
    // without a window mode of its own.
    EXPECT_NE(record.find(" " + path("uninstall.log") + "\nwindow -1\nconfirmed\n"), std::string::npos) << record;
    EXPECT_EQ(WaitForSingleObject(confirmation_of(record), 0), WAIT_OBJECT_0);
    EXPECT_EQ(g_state.exit_code, format::kExitSuccess);
    EXPECT_NE(WaitForSingleObject(g_state.uninstall_done, 0), WAIT_OBJECT_0);
    Sleep(500);  // the copy's file is free once it has ended
}

// A caller that reads the uninstaller's output to its end, as scripts do,
// must not wait for the copy, which inherits what the first start holds.
TEST_F(UninstallerStartFirstTest, TheCopyHoldsNoneOfTheCallersStandardHandles) {
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE reader = nullptr, writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, &inheritable, 0));
    const HANDLE previous = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, writer);
    start_first();  // declined: the copy stays, waiting
    SetStdHandle(STD_OUTPUT_HANDLE, previous);
    const std::string record = probe_record("window");
    CloseHandle(writer);
    DWORD available = 0;
    EXPECT_FALSE(PeekNamedPipe(reader, nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BROKEN_PIPE));
    CloseHandle(reader);
    SetEvent(confirmation_of(record));  // only to end the probe here
    probe_record("confirmed");
    Sleep(500);
}

// The copy was started before the log was read: it is left unconfirmed, to
// go without a word once this process has ended.
TEST_F(UninstallerStartFirstTest, WrongHeaderEndsSilently) {
    write_text_file(path("uninstall.log"), "=== Carrowsetup log file ===\r\nDemo Product\nDemo\n0\n");
    UninstallAnswers::message_boxes = {IDYES};
    start_first();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(g_state.exit_code, format::kExitDamaged);
    const std::string record = probe_record("window");
    HANDLE confirmed = confirmation_of(record);
    ASSERT_NE(confirmed, nullptr) << record;
    EXPECT_EQ(WaitForSingleObject(confirmed, 0), DWORD(WAIT_TIMEOUT));
    SetEvent(confirmed);  // only to end the probe here, so that its file is free
    probe_record("confirmed");
    Sleep(500);
}

}  // namespace
