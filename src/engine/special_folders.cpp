#include "engine/special_folders.h"

#include <shlobj.h>
#include <stdint.h>

#include "frame/entry_points.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/path_utils.h"
#include "frame/registry.h"

namespace {

// Where a token goes when the shell does not deliver its folder.
enum class Fallback : uint8_t {
    TempFolder,
    UserFolder,    // the user's own folder of the same kind; detail: its folder number
    RegistryText,  // detail: position in kRegistrySources
    SystemFolder,
    WindowsFolder,
    QuickLaunch,
};

// Where each folder token's path comes from, in token order.
struct FolderToken {
    uint8_t folder_number;  // the shell's folder number (CSIDL)
    Fallback fallback;
    uint8_t detail;
};

// Tokens that no shell folder stands for.
constexpr uint8_t kNoShellFolder = 255;

struct RegistrySource {
    const char* key_path;
    const char* value_name;  // none: the key's default value
    const char* suffix;      // appended when the value was found
};

constexpr char kCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
enum : uint8_t {
    kAppDataSource,
    kCommonFilesSource,
    kProgramFilesSource,
    kIeSource,
    kAccessSource
};
const RegistrySource kRegistrySources[] = {
    {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", "AppData", ""},
    {kCurrentVersionKey, "CommonFilesDir", ""},
    {kCurrentVersionKey, "ProgramFilesDir", ""},
    {"Software\\Microsoft\\IE Setup\\Setup", "Path", "\\iexplore.exe"},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MSACCESS.EXE", nullptr, ""},
};

constexpr int kDriveRootLength = 3;  // "C:\"

constexpr char kQuickLaunchSuffix[] = "\\Microsoft\\Internet Explorer\\Quick Launch";

const FolderToken kFolderTokens[kFolderTokenCount] = {
    {CSIDL_APPDATA, Fallback::RegistryText, kAppDataSource},
    {CSIDL_COMMON_DESKTOPDIRECTORY, Fallback::UserFolder, CSIDL_DESKTOPDIRECTORY},
    {CSIDL_COMMON_FAVORITES, Fallback::UserFolder, CSIDL_FAVORITES},
    {CSIDL_PROGRAM_FILES_COMMON, Fallback::RegistryText, kCommonFilesSource},
    {CSIDL_COMMON_PROGRAMS, Fallback::UserFolder, CSIDL_PROGRAMS},
    {CSIDL_COMMON_STARTMENU, Fallback::UserFolder, CSIDL_STARTMENU},
    {CSIDL_COMMON_STARTUP, Fallback::UserFolder, CSIDL_STARTUP},
    {CSIDL_COMMON_TEMPLATES, Fallback::UserFolder, CSIDL_TEMPLATES},
    {CSIDL_DESKTOPDIRECTORY, Fallback::TempFolder, 0},
    {kNoShellFolder, Fallback::RegistryText, kIeSource},
    {CSIDL_FAVORITES, Fallback::TempFolder, 0},
    {CSIDL_FONTS, Fallback::TempFolder, 0},
    {kNoShellFolder, Fallback::RegistryText, kAccessSource},
    {CSIDL_NETHOOD, Fallback::TempFolder, 0},
    {CSIDL_PERSONAL, Fallback::TempFolder, 0},
    {CSIDL_PROGRAM_FILES, Fallback::RegistryText, kProgramFilesSource},
    {CSIDL_PROGRAMS, Fallback::TempFolder, 0},
    {kNoShellFolder, Fallback::QuickLaunch, 0},
    {CSIDL_SENDTO, Fallback::TempFolder, 0},
    {CSIDL_STARTMENU, Fallback::TempFolder, 0},
    {CSIDL_STARTUP, Fallback::TempFolder, 0},
    {CSIDL_SYSTEM, Fallback::SystemFolder, 0},
    {kNoShellFolder, Fallback::TempFolder, 0},
    {CSIDL_TEMPLATES, Fallback::TempFolder, 0},
    {CSIDL_WINDOWS, Fallback::WindowsFolder, 0},
};

// Appends text only when the whole of it fits: a cut path would name some
// other folder.
bool append_whole_text(char* buffer, const char* text) {
    int length = lstrlenA(buffer);
    if (length + lstrlenA(text) >= kFolderPathSize) return false;
    lstrcpyA(buffer + length, text);
    return true;
}

bool ask_shell_by_id_list(int folder_number, char* buffer) {
    const ShellFunctions& shell = g_shell_functions;
    LPITEMIDLIST ids = nullptr;
    if (!shell.get_special_folder_location ||
        FAILED(shell.get_special_folder_location(nullptr, folder_number, &ids)) || !ids) {
        return false;
    }
    shell.id_list_size(ids);
    bool found = shell.get_path_from_id_list(ids, buffer) == TRUE;
    shell.free_id_list(ids);
    return found;
}

bool ask_shell(int folder_number, char* buffer) {
    if (folder_number == kNoShellFolder) return false;
    auto get_path = g_shell_functions.get_special_folder_path;
    bool found = get_path ? get_path(nullptr, buffer, folder_number, TRUE) == TRUE
                          : ask_shell_by_id_list(folder_number, buffer);
    // The item id route may end a folder in a backslash ("...\Documents\"
    // under Wine); the path list keeps every folder without one, or a folder
    // compared with it would not be found protected. A drive root keeps its
    // own.
    if (found && lstrlenA(buffer) > kDriveRootLength) strip_trailing_separator(buffer);
    return found;
}

void read_registry_folder(const RegistrySource& source, char* buffer) {
    char* text = static_cast<char*>(
        read_registry_value(HKEY_LOCAL_MACHINE, source.key_path, source.value_name, nullptr));
    if (text && (!append_whole_text(buffer, text) || !append_whole_text(buffer, source.suffix))) {
        buffer[0] = '\0';
    }
    heap_free(text);
}

// The system's folder queries return the length they need when the buffer
// is too small, and leave the buffer undefined then.
void keep_if_it_fitted(UINT length, char* buffer) {
    if (length == 0 || length >= UINT(kFolderPathSize)) buffer[0] = '\0';
}

void resolve_quick_launch(char* buffer) {
    resolve_folder_token(kAppDataToken, buffer);
    if (!append_whole_text(buffer, kQuickLaunchSuffix) || !path_exists(buffer)) {
        resolve_folder_token(kTempToken, buffer);
    }
}

void apply_fallback(const FolderToken& entry, char* buffer) {
    switch (entry.fallback) {
        case Fallback::UserFolder:
            if (!ask_shell(entry.detail, buffer)) buffer[0] = '\0';
            break;
        case Fallback::RegistryText:
            read_registry_folder(kRegistrySources[entry.detail], buffer);
            break;
        case Fallback::SystemFolder:
            keep_if_it_fitted(GetSystemDirectoryA(buffer, kFolderPathSize), buffer);
            break;
        case Fallback::WindowsFolder:
            keep_if_it_fitted(GetWindowsDirectoryA(buffer, kFolderPathSize), buffer);
            break;
        case Fallback::QuickLaunch: resolve_quick_launch(buffer); break;
        case Fallback::TempFolder:
            keep_if_it_fitted(GetTempPathA(kFolderPathSize, buffer), buffer);
            strip_trailing_separator(buffer);
            break;
    }
}

}  // namespace

char* resolve_folder_token(int index, char* buffer) {
    if (index < 0 || index >= kFolderTokenCount) index = kTempToken;
    const FolderToken& entry = kFolderTokens[index];
    buffer[0] = '\0';
    if (ask_shell(entry.folder_number, buffer)) return buffer;
    buffer[0] = '\0';
    apply_fallback(entry, buffer);
    return buffer;
}

void append_folder_token_paths() {
    char buffer[kFolderPathSize];
    for (int index = 0; index < kFolderTokenCount; ++index) {
        strlist_append(g_state.folder_paths, resolve_folder_token(index, buffer));
    }
}
