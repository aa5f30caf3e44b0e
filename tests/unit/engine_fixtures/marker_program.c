/* A program that the launch tests start: it appends one line, "ran" and the
 * window mode it was started with, to the file its first argument names
 * ("launched.txt" in its working folder without one), after waiting for the
 * named event of its second argument, when given. */
#include <windows.h>

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "launched.txt";
    if (argc > 2) {
        HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
        if (go) WaitForSingleObject(go, INFINITE);
    }
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return 1;
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    char line[32];
    int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    int length = wsprintfA(line, "ran %d\n", show);
    DWORD written = 0;
    WriteFile(file, line, (DWORD)length, &written, NULL);
    CloseHandle(file);
    return 0;
}
