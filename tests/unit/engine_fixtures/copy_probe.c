/* Stands in for the uninstaller's copy in the first start's tests: it
 * appends its command line and the window mode it was started with to
 * "probe.txt" in its working folder, then waits until the first start has
 * set its confirmation event or has ended (the two handle numbers that lead
 * the command line) and appends "confirmed" or "ended". */
#include <stdio.h>
#include <windows.h>

static void append(const char* text) {
    HANDLE file = CreateFileA("probe.txt", FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, (DWORD)lstrlenA(text), &written, NULL);
    CloseHandle(file);
}

int main(void) {
    const char* command_line = GetCommandLineA();
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    char line[64];
    wsprintfA(line, "\nwindow %d\n", (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1);
    append(command_line);
    append(line);
    unsigned long first_start = 0, confirmed = 0;
    if (sscanf(command_line, " %lu %lu", &first_start, &confirmed) != 2) return 1;
    HANDLE handles[2] = {(HANDLE)(ULONG_PTR)confirmed, (HANDLE)(ULONG_PTR)first_start};
    append(WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 ? "confirmed\n" : "ended\n");
    return 0;
}
