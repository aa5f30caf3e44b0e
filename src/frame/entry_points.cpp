/*
 * Looks up system functions by name or ordinal and keeps their addresses in global groups. Loading
 * the shell or security group fills its slots, then keeps it or, if a required address is missing,
 * frees the library and empties the group. A library handle that is set therefore marks a complete
 * group, and a second load returns at once. Optional slots can stay null and need a test before
 * each call.
 */
#include "frame/entry_points.h"

#include "frame/system_library.h"

ShellFunctions g_shell_functions;
SecurityFunctions g_security_functions;
WindowFunctions g_window_functions;

namespace {

constexpr WORD kIdListFree = 155, kIdListSize = 152;

void* fetch(HMODULE library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(library, name));
}

// MAKEINTRESOURCEA makes a pointer whose value is just the ordinal, which GetProcAddress tells
// from a name by its zero high part.
void* fetch_ordinal(HMODULE library, WORD ordinal) { return fetch(library, MAKEINTRESOURCEA(ordinal)); }

template <typename Fn>
void bind(Fn& slot, void* address) {
    slot = reinterpret_cast<Fn>(address);
}

template <typename Group>
void release_group(Group& group) {
    if (group.library) FreeLibrary(group.library);
    // Clears the pointers along with the handle; otherwise a test of an optional slot would still
    // pass after the library was released.
    group = Group{};
}

template <typename Group>
bool complete_or_release(Group& group, bool complete) {
    if (!complete) release_group(group);
    return complete;
}

}  // namespace

bool load_shell_functions() {
    ShellFunctions& g = g_shell_functions;
    if (g.library) return true;
    g.library = load_system_library("SHELL32.DLL");
    if (!g.library) return false;
    bind(g.get_folder_location, fetch(g.library, "SHGetFolderLocation"));
    bind(g.get_special_folder_path, fetch(g.library, "SHGetSpecialFolderPathA"));
    bind(g.get_special_folder_location, fetch(g.library, "SHGetSpecialFolderLocation"));
    bind(g.get_path_from_id_list, fetch(g.library, "SHGetPathFromIDList"));
    bind(g.free_id_list, fetch_ordinal(g.library, kIdListFree));
    bind(g.id_list_size, fetch_ordinal(g.library, kIdListSize));
    bind(g.execute, fetch(g.library, "ShellExecuteA"));
    bind(g.browse_for_folder, fetch(g.library, "SHBrowseForFolderA"));
    bind(g.change_notify, fetch(g.library, "SHChangeNotify"));
    bind(g.get_file_info, fetch(g.library, "SHGetFileInfoA"));
    // Only these four decide: without SHGetFolderLocation, for example, the group still loads and
    // get_folder_location is null.
    return complete_or_release(g, g.get_special_folder_location && g.get_path_from_id_list &&
                                      g.free_id_list && g.id_list_size);
}

bool load_security_functions() {
    SecurityFunctions& g = g_security_functions;
    if (g.library) return true;
    g.library = load_system_library("ADVAPI32.DLL");
    if (!g.library) return false;
    bind(g.map_generic_mask, fetch(g.library, "MapGenericMask"));
    bind(g.access_check, fetch(g.library, "AccessCheck"));
    bind(g.get_named_security_info, fetch(g.library, "GetNamedSecurityInfoA"));
    return complete_or_release(g, g.map_generic_mask && g.access_check && g.get_named_security_info);
}

void load_window_functions() {
    // GetModuleHandleA adds no reference to the library, so this group has nothing to release.
    bind(g_window_functions.dpi_for_window, fetch(GetModuleHandleA("USER32.DLL"), "GetDpiForWindow"));
}

// Does nothing while the shell group is empty, so a call has to come before
// release_shell_functions.
void notify_associations_changed() {
    if (g_shell_functions.change_notify) {
        g_shell_functions.change_notify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    }
}

void release_shell_functions() { release_group(g_shell_functions); }
void release_security_functions() { release_group(g_security_functions); }
