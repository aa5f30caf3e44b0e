#include "engine/registrations.h"

#include <windows.h>
#include <ole2.h>

namespace {

// Called by exact name, letter case included, and always without arguments.
constexpr const char* kRegistrationFunctions[] = {"DllRegisterServer", "DllUnregisterServer",
                                                  "TLBRegister", "TLBUnregister"};

using RegistrationFn = HRESULT(STDAPICALLTYPE*)();
using NoArgumentFn = void(__cdecl*)();
using OneArgumentFn = void(__cdecl*)(const char*);
using TwoArgumentFn = void(__cdecl*)(const char*, const char*);

bool is_registration_function(const char* name) {
    for (const char* known : kRegistrationFunctions) {
        if (lstrcmpA(name, known) == 0) return true;
    }
    return false;
}

bool is_given(const char* text) { return text && *text; }

// OLE already initialised on the thread counts as success; that call too
// is balanced by an uninitialise.
void call_with_ole(void* function) {
    HRESULT initialised = OleInitialize(nullptr);
    if (FAILED(initialised)) return;
    reinterpret_cast<RegistrationFn>(function)();
    OleUninitialize();
}

void call_with_texts(void* function, const LibraryCall& call) {
    if (!is_given(call.argument1)) {
        reinterpret_cast<NoArgumentFn>(function)();
    } else if (!is_given(call.argument2)) {
        reinterpret_cast<OneArgumentFn>(function)(call.argument1);
    } else {
        reinterpret_cast<TwoArgumentFn>(function)(call.argument1, call.argument2);
    }
}

// The program's own search is kept to the system folder; a component's
// imports are looked for in its own folder too, where its installation put
// them, but never in the setup program's folder. A system without these
// flags refuses them, and a path that is not absolute cannot name a folder:
// the plain load then takes the path as the entry gives it.
constexpr DWORD kComponentSearch = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

HMODULE load_component(const char* path) {
    HMODULE library = LoadLibraryExA(path, nullptr, kComponentSearch);
    return library ? library : LoadLibraryA(path);
}

}  // namespace

void call_library_function(const LibraryCall& call, const ListSlot& slot) {
    if (!is_given(call.library) || !is_given(call.function)) return;
    HMODULE library = load_component(call.library);
    if (!library) return;
    void* function = reinterpret_cast<void*>(GetProcAddress(library, call.function));
    if (!function) {
        FreeLibrary(library);
        return;
    }
    if (is_registration_function(call.function)) {
        call_with_ole(function);
    } else {
        call_with_texts(function, call);
    }
    remove_entry_run_once(call.once, slot);
    FreeLibrary(library);
}
