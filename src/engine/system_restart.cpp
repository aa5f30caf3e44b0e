#include "engine/system_restart.h"

// A user without the shutdown privilege still gets the request made; the
// system then refuses it and the caller reports that.
BOOL restart_system() {
    HANDLE process_token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                         &process_token)) {
        TOKEN_PRIVILEGES privileges = {};
        if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
            privileges.PrivilegeCount = 1;
            privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
            AdjustTokenPrivileges(process_token, FALSE, &privileges, 0, nullptr, nullptr);
        }
        CloseHandle(process_token);
    }
    return ExitWindowsEx(EWX_REBOOT, 0);
}
