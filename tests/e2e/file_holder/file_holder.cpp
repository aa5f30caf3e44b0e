// file-holder: keeps a file open without sharing, as a program that uses it
// would, so that another process can neither write nor delete it.
//   file-holder PATH FLAG_FILE SECONDS
// Creates FLAG_FILE once the file is open, then keeps it open until
// FLAG_FILE is deleted or SECONDS have passed. Exit code 0, or 2 when the
// file cannot be opened, or 4 when the flag cannot be written.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr DWORD kPollMs = 100;
constexpr int kCannotOpenExitCode = 2;
constexpr int kBadArgumentsExitCode = 3;
constexpr int kNoFlagExitCode = 4;

bool exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: file-holder PATH FLAG_FILE SECONDS\n");
        return kBadArgumentsExitCode;
    }
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "file-holder: cannot open %s (error %lu)\n", argv[1], GetLastError());
        return kCannotOpenExitCode;
    }
    HANDLE flag = CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    if (flag == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "file-holder: cannot write %s (error %lu)\n", argv[2], GetLastError());
        return kNoFlagExitCode;
    }
    CloseHandle(flag);
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(std::atoi(argv[3])) * 1000;
    while (exists(argv[2]) && GetTickCount64() < deadline) Sleep(kPollMs);
    CloseHandle(file);
    return 0;
}
