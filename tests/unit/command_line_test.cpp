/*
 * Checks how the installer's command line and the uninstaller's argument are read, which answers a
 * silent run gives to message boxes, and that a script record turns unattended runs on. Most cases
 * are rows of tables. For the command line, summary turns the parsed result into one text, so that
 * a row also fails when a switch it does not expect was read. Only the record test works on the
 * global state and needs the stub fixture.
 */
#include <windows.h>

#include <string>

#include "format/script_format.h"
#include "frame/installer_state.h"
#include "package/record_interpreter.h"
#include "program/unattended_run.h"
#include "readers/command_line.h"
#include "stub_fixture.h"

namespace {

std::string text_of(format::TextSpan span) { return std::string(span.text, span.length); }

// What a line read into, as one comparable text: the flags, the language,
// the folder, the log path and the word refused.
std::string summary(const char* text) {
    CommandLine line;
    const bool known = read_command_line(text, strlen(text), line);
    // What was read before the refused word is still printed. "setup.exe /S /quiet /NORESTART"
    // gives "refused S unknown=[/quiet]": reading stops at the unknown word, so NORESTART is
    // missing.
    std::string out = known ? "" : "refused ";
    if (line.silent) out += "S ";
    if (line.no_restart) out += "NORESTART ";
    if (line.help) out += "? ";
    if (line.has_language) out += "LANG=" + std::to_string(line.language) + " ";
    if (line.log_path.length) out += "LOG=[" + text_of(line.log_path) + "] ";
    if (line.folder.length) out += "D=[" + text_of(line.folder) + "] ";
    if (line.unknown.length) out += "unknown=[" + text_of(line.unknown) + "]";
    return out;
}

// The first word is skipped as the program path, quoted or not. An unclosed quote there takes the
// whole line and leaves nothing to refuse, while a lone quote after the path is refused as a word.
// A language may go up to 65535; 65536 is refused just like 9x.
TEST(CommandLine, ReadsTheSwitchesAfterTheProgramPath) {
    struct Row {
        const char* text;
        const char* expected;
    } cases[] = {
        {"setup.exe", ""},
        {"\"C:\\My Files\\setup.exe\"", ""},
        {"\"C:\\My Files\\setup.exe\"   ", ""},
        {"setup.exe /S", "S "},
        {"setup.exe /s /norestart /?", "S NORESTART ? "},
        {"\"C:\\a b\\setup.exe\" /S", "S "},
        {"setup.exe\t/S\t/NoRestart", "S NORESTART "},
        {"setup.exe /LANG=7", "LANG=7 "},
        {"setup.exe /lang=65535", "LANG=65535 "},
        {"setup.exe /LOG=C:\\run.txt /S", "S LOG=[C:\\run.txt] "},
        {"setup.exe /LOG=\"C:\\my logs\\run.txt\" /S", "S LOG=[C:\\my logs\\run.txt] "},
        // A switch quoted whole, as some shells pass a word with blanks on.
        {"setup.exe \"/LOG=C:\\my logs\\run.txt\" /S", "S LOG=[C:\\my logs\\run.txt] "},
        {"setup.exe \"/S\" \"/D=C:\\a b\"", "S D=[C:\\a b] "},
        {"setup.exe \"/S /NORESTART\"", "refused unknown=[/S /NORESTART]"},
        // The folder takes the rest of the line as it stands, blanks and
        // what look like switches included, but not the trailing blanks.
        {"setup.exe /S /D=C:\\Program Files\\Quiet Widget  ", "S D=[C:\\Program Files\\Quiet Widget] "},
        {"setup.exe /D=C:\\x /S", "D=[C:\\x /S] "},
        {"setup.exe /d=\"C:\\x\"", "D=[\"C:\\x\"] "},
        // A switch is a whole word: a longer one is unknown.
        {"setup.exe /SILENT", "refused unknown=[/SILENT]"},
        {"setup.exe /S /quiet /NORESTART", "refused S unknown=[/quiet]"},
        {"setup.exe plain", "refused unknown=[plain]"},
        {"setup.exe /LANG=", "refused unknown=[/LANG=]"},
        {"setup.exe /LANG=9x", "refused unknown=[/LANG=9x]"},
        {"setup.exe /LANG=65536", "refused unknown=[/LANG=65536]"},
        {"setup.exe /LOG=", "refused unknown=[/LOG=]"},
        {"setup.exe /LOG=\"\"", "refused unknown=[/LOG=\"\"]"},
        {"setup.exe \"", "refused unknown=[\"]"},
        {"\"setup.exe", ""},
    };
    for (const Row& c : cases) EXPECT_EQ(summary(c.text), c.expected) << c.text;
}

TEST(CommandLine, ReadsNoByteBeyondTheGivenLength) {
    // The array goes on with a folder switch behind the length passed below. A reader that looked
    // for the terminator instead would fill in the folder.
    const char text[] = "setup.exe /S /D=C:\\x";
    CommandLine line;
    EXPECT_TRUE(read_command_line(text, strlen("setup.exe /S"), line));
    EXPECT_TRUE(line.silent);
    EXPECT_EQ(line.folder.length, 0u);
}

// Cancel is the answer wherever the box has that button. Without it the answer is No or Abort, and
// OK only where there is no other button. The icon bits in two of the rows must not change the
// choice.
TEST(UnattendedRun, SilentRunsTakeTheSafeAnswerOfEveryBox) {
    struct Row {
        UINT style;
        int answer;
    } cases[] = {
        {MB_OK | MB_ICONHAND, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_CANCELTRYCONTINUE, IDCANCEL},
    };
    for (const Row& c : cases) EXPECT_EQ(answer_safely(nullptr, "Continue?", "Setup", c.style), c.answer) << c.style;
}

TEST(UnattendedRun, UninstallerSilentSwitchStandsAloneOrBeforeTheLogPath) {
    struct Row {
        const char* argument;
        bool silent;
        const char* rest;
    } cases[] = {
        {"/S", true, ""},
        {"/s", true, ""},
        {"/S   C:\\Temp\\x y.log", true, "C:\\Temp\\x y.log"},
        {"/SILENT", false, "/SILENT"},
        {"C:\\Temp\\x.log", false, "C:\\Temp\\x.log"},
        {"/", false, "/"},
        {"", false, ""},
    };
    for (const Row& c : cases) {
        // take_silent_switch moves the pointer it is given, so it gets a copy and c.argument stays
        // whole for the failure text. After "/S   C:\\Temp\\x y.log" the copy stands at the path,
        // past all three blanks; without the switch the text is left as it was.
        const char* argument = c.argument;
        EXPECT_EQ(take_silent_switch(argument), c.silent) << c.argument;
        EXPECT_STREQ(argument, c.rest) << c.argument;
    }
}

class UnattendedRecordTest : public StartedStubTest {};

TEST_F(UnattendedRecordTest, TheRecordOptsThePackageIn) {
    // The flag has to start out false, or the check after the record would prove nothing.
    EXPECT_FALSE(g_state.unattended);
    interpret_script_record(int32_t(format::RecordType::unattended), nullptr, 0);
    EXPECT_TRUE(g_state.unattended);
}

}  // namespace
