/*
 * Writes each note through the handle in g_state.diagnostic_log, where null means no log, so a
 * note taken before opening or after closing ends at the first test. note_recorded_change turns a
 * kind letter into words and hands them to note_diagnostic, which writes the line piece by piece.
 */
#include "frame/diagnostic_log.h"

#include "format/log_format.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"

namespace {

constexpr char kTimeFormat[] = "%04u-%02u-%02u %02u:%02u:%02u ";
constexpr char kLineEnd[] = "\r\n";
// By install log kind, from kLogFolder on.
constexpr const char* kChangeNames[] = {"folder created", "file placed",  "registry value", "end launch",
                                        "registry key",   "end registration", "shared file", "shortcut"};

void write_text(const char* text) {
    DWORD written = 0;
    WriteFile(g_state.diagnostic_log, text, DWORD(lstrlenA(text)), &written, nullptr);
}

}  // namespace

void open_diagnostic_log(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    // A failed CreateFileA gives INVALID_HANDLE_VALUE, which is not null and would pass the tests
    // below.
    g_state.diagnostic_log = file == INVALID_HANDLE_VALUE ? nullptr : file;
}

void note_diagnostic(const char* event, const char* detail) {
    if (!g_state.diagnostic_log) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Holds the time stamp only; event and detail go straight to the file, so their length has no
    // bound here.
    char line[kMessageTextSize];
    wsprintfA(line, kTimeFormat, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    write_text(line);
    write_text(event);
    if (detail) {
        write_text(": ");
        write_text(detail);
    }
    write_text(kLineEnd);
}

void note_recorded_change(char kind, const char* text) {
    // A letter below kLogFolder wraps to a huge unsigned value, so the one comparison below
    // catches both ends.
    const unsigned index = unsigned(kind - kLogFolder);
    note_diagnostic(index < sizeof kChangeNames / sizeof kChangeNames[0] ? kChangeNames[index] : "change", text);
}

void close_diagnostic_log() {
    if (g_state.diagnostic_log) CloseHandle(g_state.diagnostic_log);
    g_state.diagnostic_log = nullptr;
}
