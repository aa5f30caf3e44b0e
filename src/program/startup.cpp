#include "program/startup.h"

#include "engine/special_folders.h"
#include "frame/entry_points.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/look_objects.h"
#include "frame/message_box.h"
#include "frame/path_utils.h"
#include "frame/system_library.h"

namespace {

constexpr int kPathBufferSize = 32767;
constexpr WORD kInitCommonControlsOrdinal = 17;
constexpr char kLibraryError[] = "Error loading %s library.";

bool create_events() {
    g_state.uninstall_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_state.install_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_state.work_gate = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    return g_state.uninstall_done && g_state.install_done && g_state.work_gate;
}

void open_thread_token() {
    if (ImpersonateSelf(SecurityImpersonation)) {
        OpenThreadToken(GetCurrentThread(), TOKEN_ALL_ACCESS, TRUE, &g_state.thread_token);
    }
}

bool load_library_groups() {
    load_security_functions();  // access checks are skipped without it
    load_window_functions();
    if (!load_shell_functions()) {
        show_startup_error(kLibraryError, "shell32.dll");
        return false;
    }
    return true;
}

bool create_core_resources() {
    if (!g_state.heap) g_state.heap = HeapCreate(0, 0, 0);
    if (!g_state.heap) {
        show_startup_error(system_error_text(GetLastError()));
        return false;
    }
    g_state.module = GetModuleHandleA(nullptr);
    if (!g_state.module) {
        show_startup_error("Error retrieving the module handle.");
        return false;
    }
    if (!load_library_groups()) return false;
    if (!create_events()) {
        show_startup_error("Error creating an event handle.");
        return false;
    }
    strlist_create(g_state.fields);
    g_state.offered_languages = array_create();
    if (!g_state.offered_languages) {
        show_startup_error("Error creating DPA.");
        return false;
    }
    open_thread_token();
    for_each_state_list([](StrList& list) { strlist_create(list); });
    append_folder_token_paths();
    g_state.exit_page = -1;
    return true;
}

bool fill_language_names() {
    char* name = static_cast<char*>(heap_alloc(kPathBufferSize));
    if (!name) return true;
    for (int id = 1; id < kLanguageCount; ++id) {
        if (!GetLocaleInfoA(LCID(id), LOCALE_SENGLANGUAGE, name, kPathBufferSize)) continue;
        for (char* p = name; *p; ++p) {
            if (*p == ' ') *p = '\0';
        }
        strlist_set(g_state.language_names, id, name);
    }
    heap_free(name);
    return true;
}

bool fetch_program_path() {
    if (g_state.program_path) return true;
    char* path = static_cast<char*>(heap_alloc(kPathBufferSize));
    if (path && GetModuleFileNameA(g_state.module, path, kPathBufferSize)) {
        g_state.program_path = path;
        return true;
    }
    heap_free(path);
    show_startup_error("Error retrieving the installer module path.");
    return false;
}

bool fetch_program_folder() {
    if (g_state.program_folder) return true;
    g_state.program_folder = heap_copy_text(g_state.program_path);
    if (g_state.program_folder) cut_at_last_backslash(g_state.program_folder);
    return true;
}

bool fetch_temp_folder() {
    if (g_state.temp_folder) return true;
    DWORD size = GetTempPathA(0, nullptr);
    if (size) g_state.temp_folder = static_cast<char*>(heap_alloc(size));
    if (!g_state.temp_folder) {
        show_startup_error("Error getting temporary path.");
        return false;
    }
    GetTempPathA(size, g_state.temp_folder);
    strip_trailing_separator(g_state.temp_folder);
    return true;
}

bool open_own_file() {
    g_state.package_file = CreateFileA(g_state.program_path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (g_state.package_file != INVALID_HANDLE_VALUE) return true;
    show_startup_error("Error opening itself.");
    return false;
}

// A library that only windows need, loaded once: false after its error
// message.
bool load_window_library(HMODULE& library, const char* file, const char* error_name) {
    if (!library) library = load_system_library(file);
    if (!library) show_startup_error(kLibraryError, error_name);
    return library != nullptr;
}

}  // namespace

// The wizard's and the removal window's controls need the library's window
// classes. A silent run, and an uninstaller's first start, which only asks,
// show no window and do without it (see frame/pointer_array.h).
bool load_common_controls() {
    if (!load_window_library(g_state.common_controls, "COMCTL32.DLL", "commctl32.dll")) return false;
    auto init = reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(
        GetProcAddress(g_state.common_controls, MAKEINTRESOURCEA(kInitCommonControlsOrdinal))));
    if (init) init();
    return true;
}

// Only the wizard's pages hold rich edit controls. The library and the
// automation library it brings cost a start about 10 to 30 ms under Wine,
// about a tenth of a silent run of a small package, so a run that shows no
// wizard (a silent one, the uninstaller) does without them.
bool load_rich_edit_library() {
    return load_window_library(g_state.rich_edit, "RichEd32.Dll", "riched32.dll");
}

bool run_startup_stage(int stage) {
    switch (stage) {
        case 0: return create_core_resources();
        case 1: return create_look_objects();
        case 2: return fill_language_names();
        case 3: return fetch_program_path();
        case 4: return fetch_program_folder();
        case 5: return fetch_temp_folder();
        case 6: return open_own_file();
        default: return false;
    }
}
