/* A component that imports a library lying in its own folder, as many do:
 * it loads only when that folder is searched for its imports. Its function
 * writes the library's greeting into the file it is given. */
#include <windows.h>

__declspec(dllimport) const char* sibling_greeting(void);

__declspec(dllexport) void write_greeting(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD written = 0;
    const char* text = sibling_greeting();
    if (file == INVALID_HANDLE_VALUE) return;
    WriteFile(file, text, (DWORD)lstrlenA(text), &written, NULL);
    CloseHandle(file);
}
