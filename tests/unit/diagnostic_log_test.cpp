/*
 * Writes notes to a log file and compares its whole text with one pattern, then checks that a log
 * which cannot be opened leaves nothing behind. The log is part of the global state, so it has to
 * be closed before the next test opens its own.
 */
#include <regex>
#include <string>

#include "frame/diagnostic_log.h"
#include "uninstall_test_support.h"

namespace {

class DiagnosticLogTest : public UninstallTest {
protected:
    void TearDown() override {
        // Also runs when a test has closed the log itself or never got it open, so closing must
        // accept a log that is not open.
        close_diagnostic_log();
        UninstallTest::TearDown();
    }
};

TEST_F(DiagnosticLogTest, EachNoteIsOneTimeStampedLine) {
    open_diagnostic_log(path("run.txt").c_str());
    note_diagnostic("start", "setup.exe /S");
    note_recorded_change('b', "C:\\Widget\\widget.exe");
    note_recorded_change('c', "2,Software\\Widget,Version");
    note_recorded_change('z', "an unknown kind");
    note_diagnostic("end");
    close_diagnostic_log();
    const std::string stamp = "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} ";
    // The pattern has to match the whole text, so an extra line or a bare line feed fails. The
    // unknown kind 'z' falls back to "change".
    const std::regex expected(stamp + "start: setup\\.exe /S\r\n" + stamp +
                              "file placed: C:\\\\Widget\\\\widget\\.exe\r\n" + stamp +
                              "registry value: 2,Software\\\\Widget,Version\r\n" + stamp +
                              "change: an unknown kind\r\n" + stamp + "end\r\n");
    const std::string text = read_file(path("run.txt"));
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

// A log that cannot be written drops its notes; the run goes on.
TEST_F(DiagnosticLogTest, ALogThatCannotBeMadeDropsItsNotes) {
    open_diagnostic_log(path("no such folder\\run.txt").c_str());
    EXPECT_EQ(g_state.diagnostic_log, nullptr);
    note_diagnostic("start", "setup.exe");
    EXPECT_FALSE(exists(path("no such folder")));
}

}  // namespace
