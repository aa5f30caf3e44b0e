/*
 * Turns the process's command line into installer state and runs an installation with no wizard.
 * The switches may be read twice: an early pass sets just the flags and the silent answerer, then
 * the full pass also opens the log, reports errors, and presets folder and language. Message boxes
 * go through one replaceable answerer, so the silent answers are put in place first and the log's
 * noting wraps them afterwards. The uninstaller borrows the silent answers and the test for its
 * own switch.
 */
#include "program/unattended_run.h"

#include "engine/install_worker.h"
#include "engine/run_lists.h"
#include "format/exit_codes.h"
#include "format/pages.h"
#include "frame/diagnostic_log.h"
#include "frame/entry_points.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"
#include "frame/text_utils.h"
#include "frame/variables.h"
#include "package/languages.h"
#include "readers/command_line.h"
#include "uninstall/silent_rollback.h"

namespace {

constexpr char kUnknownSwitch[] = "Unknown switch: %s";
constexpr char kUnknownLanguage[] = "The package has no language %s.";
constexpr char kSwitchList[] = "/S  /NORESTART  /LANG=id  /LOG=file  /D=folder (last)";
constexpr int kSilentSwitchLength = 2;  // "/S"
// The largest 32-bit number, 4294967295, takes ten digits and a terminator, so it fits.
constexpr int kNumberTextSize = 12;

// The safe answer of each box type from MB_OK to MB_RETRYCANCEL: a failure
// rolls back, a file in use waits for the restart, nothing restarts.
constexpr uint8_t kSafeAnswers[] = {IDOK, IDCANCEL, IDABORT, IDCANCEL, IDNO, IDCANCEL};
// Indexed by the button's ID, from IDOK (1) to IDNO (7); no button has ID 0, so that name is
// blank.
constexpr const char* kAnswerNames[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};

MessageBoxAnswerer g_noted_answerer;  // the one that answers while the log notes

// The question is noted before the answerer runs, so the log already has it while a box waits for
// the user.
int answer_and_note(HWND owner, const char* text, const char* caption, UINT style) {
    note_diagnostic("question", text);
    const int answer = g_noted_answerer(owner, text, caption, style);
    const bool named = answer > 0 && answer < int(sizeof kAnswerNames / sizeof kAnswerNames[0]);
    note_diagnostic("answer", named ? kAnswerNames[answer] : "");
    return answer;
}

// Wraps whichever answerer is current, so it must run after the silent one is set, and only once:
// a second call would save answer_and_note as its own target and recurse without end. Without an
// open log the answerer stays as it was.
void open_log_of(format::TextSpan path) {
    if (!path.length) return;
    char* text = copy_text_part(path.text, int(path.length));
    if (text) open_diagnostic_log(text);
    heap_free(text);
    if (!g_state.diagnostic_log) return;
    g_noted_answerer = g_message_box_answerer;
    g_message_box_answerer = answer_and_note;
}

bool is_offered(uint16_t language) {
    for (int i = 0; i < array_count(g_state.offered_languages); ++i) {
        // The array's pointer slots hold the language numbers themselves, not addresses.
        if (uintptr_t(array_get(g_state.offered_languages, i)) == language) return true;
    }
    return false;
}

void preset_folder(format::TextSpan folder) {
    char* text = copy_text_part(folder.text, int(folder.length));
    if (text) {
        strip_trailing_separator(text);
        set_variable(kInstallPathVariable, text);
    }
    heap_free(text);
}

// The result is false in every case, so a caller can return it directly as its own refusal.
bool refuse_command_line(const char* format, const char* detail) {
    show_message(nullptr, g_state.setup_caption, format, detail, MB_OK | MB_ICONHAND);
    g_state.exit_code = format::kExitBadCommandLine;
    return false;
}

bool choose_language(const CommandLine& line) {
    // Without the switch the current language stays as it is.
    if (!line.has_language) return true;
    if (is_offered(line.language)) {
        set_current_language(line.language);
        return true;
    }
    char number[kNumberTextSize];
    wsprintfA(number, "%u", unsigned(line.language));
    return refuse_command_line(kUnknownLanguage, number);
}

}  // namespace

int answer_safely(HWND, const char*, const char*, UINT style) {
    // The mask drops icon and default-button bits: MB_YESNO | MB_ICONQUESTION is 0x24, leaves 4
    // and gives IDNO. Types beyond the table get IDCANCEL.
    const UINT type = style & MB_TYPEMASK;
    return type < sizeof kSafeAnswers ? kSafeAnswers[type] : IDCANCEL;
}

// The switches that shape the whole run, from the process's command line;
// false at a word that is no switch.
bool read_switches(const char* text, CommandLine& line) {
    // The result is held back until the state is set, so that even the message about an unknown
    // switch gets its silent answer.
    const bool known = read_command_line(text, size_t(lstrlenA(text)), line);
    g_state.unattended = true;
    g_state.silent = line.silent;
    g_state.no_restart = line.no_restart;
    if (g_state.silent) g_message_box_answerer = answer_safely;
    return known;
}

void take_switches_before_the_check() {
    CommandLine line;
    // An unknown switch is ignored here; apply_command_line reads the same text again and reports
    // it.
    read_switches(GetCommandLineA(), line);
}

bool apply_command_line() {
    const char* text = GetCommandLineA();
    CommandLine line;
    const bool known = read_switches(text, line);
    // Opened before the refusals below, so that their messages and answers reach the log.
    open_log_of(line.log_path);
    note_diagnostic("start", text);
    note_diagnostic("package", g_state.program_path);
    if (!known) {
        char* word = copy_text_part(line.unknown.text, int(line.unknown.length));
        refuse_command_line(kUnknownSwitch, word);
        heap_free(word);
        return false;
    }
    // A run that asked for the switches installs nothing, silent or not.
    if (line.help) {
        show_message(nullptr, g_state.setup_caption, kSwitchList, nullptr, MB_OK | MB_ICONINFORMATION);
        // Ends the run without touching the exit code, unlike a refusal.
        return false;
    }
    if (line.folder.length) preset_folder(line.folder);
    return choose_language(line);
}

void run_silent_installation() {
    // Set before the worker starts, so that a failure inside it finds the silent rollback.
    g_install_rollback = run_silent_rollback;
    for (int page = 0; page < kInstallingPage; ++page) {
        if (g_state.pages[page].enabled) {
            run_entry_lists(g_state.pages[page].launches, g_state.pages[page].registrations, g_state.fields);
        }
    }
    note_diagnostic("folder", get_variable(kInstallPathVariable));
    install_worker(nullptr);
    g_state.exit_page = kInstallingPage;
}

void finish_diagnostic_log(uint32_t exit_code) {
    char number[kNumberTextSize];
    wsprintfA(number, "%u", unsigned(exit_code));
    note_diagnostic("end, exit code", number);
    close_diagnostic_log();
}

bool take_silent_switch(const char*& argument) {
    // Each character is looked at only when the one before it is there.
    if (argument[0] != '/' || (argument[1] != 'S' && argument[1] != 's')) return false;
    // A blank or the end must follow: "/S C:\a.log" leaves "C:\a.log", while "/Setup" is no switch
    // and leaves the argument unmoved.
    const char next = argument[kSilentSwitchLength];
    if (next != '\0' && next != ' ') return false;
    argument += kSilentSwitchLength;
    while (*argument == ' ') ++argument;
    return true;
}
