// System functions fetched at run time from their libraries, in two groups:
// the shell's special folder functions and the security functions of the
// access checks. A group is either complete (library loaded, every required
// pointer present) or empty.
// Besides them, optional functions of the window library, which the program
// imports and so never loads or frees itself.
#pragma once
#include <windows.h>
#include <accctrl.h>
#include <shlobj.h>

struct ShellFunctions {
    HMODULE library;
    HRESULT(WINAPI* get_folder_location)(HWND, int, HANDLE, DWORD, LPITEMIDLIST*);  // optional
    BOOL(WINAPI* get_special_folder_path)(HWND, LPSTR, int, BOOL);                  // optional
    HRESULT(WINAPI* get_special_folder_location)(HWND, int, LPITEMIDLIST*);
    BOOL(WINAPI* get_path_from_id_list)(LPCITEMIDLIST, LPSTR);
    void(WINAPI* free_id_list)(LPITEMIDLIST);
    UINT(WINAPI* id_list_size)(LPCITEMIDLIST);
    HINSTANCE(WINAPI* execute)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);  // optional
    LPITEMIDLIST(WINAPI* browse_for_folder)(LPBROWSEINFOA);                  // optional
    void(WINAPI* change_notify)(LONG, UINT, LPCVOID, LPCVOID);               // optional
    DWORD_PTR(WINAPI* get_file_info)(LPCSTR, DWORD, SHFILEINFOA*, UINT, UINT);  // optional
};

struct SecurityFunctions {
    HMODULE library;
    void(WINAPI* map_generic_mask)(PDWORD, PGENERIC_MAPPING);
    BOOL(WINAPI* access_check)(PSECURITY_DESCRIPTOR, HANDLE, DWORD, PGENERIC_MAPPING, PPRIVILEGE_SET,
                               LPDWORD, LPDWORD, LPBOOL);
    DWORD(WINAPI* get_named_security_info)(LPCSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*, PSID*,
                                           PACL*, PACL*, PSECURITY_DESCRIPTOR*);
};

struct WindowFunctions {
    UINT(WINAPI* dpi_for_window)(HWND);  // optional: systems before it have one screen dpi
};

extern ShellFunctions g_shell_functions;
extern SecurityFunctions g_security_functions;
extern WindowFunctions g_window_functions;

bool load_shell_functions();
bool load_security_functions();
void load_window_functions();

// Tells the shell that file associations changed, when it can be told.
void notify_associations_changed();
void release_shell_functions();
void release_security_functions();
