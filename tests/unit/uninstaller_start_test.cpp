// The uninstaller's start: which log a command line names, the first start's
// question and hand-over to a copy, and the batch file that removes the copy.
#include <gtest/gtest.h>

#include "program/uninstaller_start.h"
#include "uninstall_test_support.h"

namespace {

struct CommandLineCase {
    const char* name;
    const char* command_line;
    bool is_copy;
    const char* log_path;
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
};

class UninstallerStartCommandLineTest : public StartedStubTest,
                                        public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(UninstallerStartCommandLineTest, NamesTheLog) {
    g_state.program_path = heap_copy_text("C:\\F\\uninstall.exe");
    g_state.program_folder = heap_copy_text("C:\\F");
    bool is_copy = !GetParam().is_copy;
    char* path = install_log_path(GetParam().command_line, &is_copy);
    EXPECT_STREQ(path, GetParam().log_path);
    EXPECT_EQ(is_copy, GetParam().is_copy);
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

// The program is the marker program under the uninstaller's name: started
// as the copy, it appends its line to the file its first argument names,
// which must be the log.
class UninstallerStartFirstTest : public UninstallTest {
protected:
    void SetUp() override {
        UninstallTest::SetUp();
        make_folder("temp");
        heap_free(g_state.temp_folder);
        g_state.temp_folder = heap_copy_text(path("temp").c_str());
        CopyFileA(wine_path(CARROW_MARKER_PROGRAM).c_str(), path("uninstall.exe").c_str(), FALSE);
        g_state.program_path = heap_copy_text(path("uninstall.exe").c_str());
        g_state.program_folder = heap_copy_text(root.c_str());
        write_text_file(path("uninstall.log"),
                        "=== Carrowsetup log file ===\nDemo Product\nDemo\n0,0,0,0,0,Arial,0,Arial,0\n");
    }
    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(path("temp\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }
};

TEST_F(UninstallerStartFirstTest, DeclinedLeavesNoCopy) {
    run_uninstaller_start();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].owner, nullptr);
    EXPECT_EQ(shown()[0].caption, "Demo Uninstall");
    EXPECT_EQ(shown()[0].text, "Are you sure you want to completely remove Demo Product?");
    EXPECT_EQ(shown()[0].style, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(UninstallerStartFirstTest, ConfirmedStartsACopyWithTheLogPath) {
    UninstallAnswers::message_boxes = {IDYES};
    run_uninstaller_start();
    std::vector<std::string> copies = temp_files();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].substr(0, 3), "CRW");
    EXPECT_EQ(read_file(path("temp\\" + copies[0])), read_file(path("uninstall.exe")));
    // The copy was started without a window mode of its own.
    std::string log;
    for (int attempt = 0; attempt < 200 && log.find("ran") == std::string::npos; ++attempt) {
        Sleep(50);
        log = read_file(path("uninstall.log"));
    }
    EXPECT_NE(log.find("\nran -1\n"), std::string::npos) << log;
    EXPECT_NE(WaitForSingleObject(g_state.uninstall_done, 0), WAIT_OBJECT_0);
    Sleep(500);  // the copy's file is free once it has ended
}

TEST_F(UninstallerStartFirstTest, WrongHeaderEndsSilently) {
    write_text_file(path("uninstall.log"), "=== Carrowsetup log file ===\r\nDemo Product\nDemo\n0\n");
    UninstallAnswers::message_boxes = {IDYES};
    run_uninstaller_start();
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(temp_files().empty());
}

}  // namespace
