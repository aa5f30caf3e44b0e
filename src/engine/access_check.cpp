#include "engine/access_check.h"

#include "frame/entry_points.h"
#include "frame/heap.h"

namespace {

constexpr DWORD kNoSecurityFunctions = 1;

// The descriptor is only read, never written, so owner, group and access list
// are enough for the check.
constexpr SECURITY_INFORMATION kDescriptorParts =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// AccessCheck refuses a missing privilege set buffer outright (as invalid
// memory), so the first call offers one of the usual size; a set that needs
// more is asked for again at the size the system reports.
DWORD run_access_check(PSECURITY_DESCRIPTOR descriptor, HANDLE token, DWORD access,
                       GENERIC_MAPPING& mapping, bool& granted) {
    DWORD granted_access = 0;
    BOOL status = FALSE;
    PRIVILEGE_SET usual = {};
    DWORD privileges_size = sizeof(usual);
    if (g_security_functions.access_check(descriptor, token, access, &mapping, &usual,
                                          &privileges_size, &granted_access, &status)) {
        granted = status != FALSE;
        return ERROR_SUCCESS;
    }
    DWORD error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER) return error;
    auto* privileges = static_cast<PPRIVILEGE_SET>(heap_alloc(privileges_size));
    if (!privileges) return ERROR_NOT_ENOUGH_MEMORY;
    error = ERROR_SUCCESS;
    if (g_security_functions.access_check(descriptor, token, access, &mapping, privileges,
                                          &privileges_size, &granted_access, &status)) {
        granted = status != FALSE;
    } else {
        error = GetLastError();
    }
    heap_free(privileges);
    return error;
}

}  // namespace

DWORD check_file_access(HANDLE token, const char* path, DWORD desired_access, bool& granted) {
    granted = false;
    if (!g_security_functions.library) return kNoSecurityFunctions;
    PSID owner = nullptr;
    PSID group = nullptr;
    PACL access_list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = g_security_functions.get_named_security_info(
        path, SE_FILE_OBJECT, kDescriptorParts, &owner, &group, &access_list, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) return error;
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                               FILE_ALL_ACCESS};
    DWORD access = desired_access;
    g_security_functions.map_generic_mask(&access, &mapping);
    error = run_access_check(descriptor, token, access, mapping, granted);
    LocalFree(descriptor);
    return error;
}
