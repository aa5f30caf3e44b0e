/*
 * Reads the version a program file declares and orders two versions. Each query loads the version
 * library, looks up its functions, copies the numbers out and unloads the library, so nothing is
 * kept between calls. A failure at any step gives the same answer: found false and both halves
 * zero.
 */
#include "engine/file_versions.h"

#include <windows.h>

#include "frame/heap.h"
#include "frame/system_library.h"

namespace {

constexpr char kVersionLibrary[] = "version.dll";
constexpr char kRootBlock[] = "\\";
constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

using VersionInfoSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using VersionInfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using QueryValueFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

struct VersionFunctions {
    VersionInfoSizeFn info_size;
    VersionInfoFn info;
    QueryValueFn query_value;
};

// The pointers stay valid only until the caller frees the library.
bool fetch_version_functions(HMODULE library, VersionFunctions& functions) {
    functions.info_size = VersionInfoSizeFn(GetProcAddress(library, "GetFileVersionInfoSizeA"));
    functions.info = VersionInfoFn(GetProcAddress(library, "GetFileVersionInfoA"));
    functions.query_value = QueryValueFn(GetProcAddress(library, "VerQueryValueA"));
    return functions.info_size && functions.info && functions.query_value;
}

// The fixed information lies inside the block; its size is checked before
// any field is read, since the block comes from the file.
FileVersion read_fixed_version(const VersionFunctions& functions, const char* path) {
    FileVersion version = {};
    DWORD handle = 0;
    DWORD size = functions.info_size(path, &handle);
    if (!size) return version;
    void* block = heap_alloc(size_t(size) + 1);
    if (!block) return version;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    if (functions.info(path, 0, size, block) &&
        functions.query_value(block, kRootBlock, reinterpret_cast<void**>(&fixed), &fixed_size) &&
        fixed && fixed_size >= sizeof(VS_FIXEDFILEINFO) && fixed->dwSignature == kFixedInfoSignature) {
        // fixed points into block, so the numbers are copied out before block is freed.
        version = FileVersion{true, fixed->dwFileVersionMS, fixed->dwFileVersionLS};
    }
    heap_free(block);
    return version;
}

}  // namespace

FileVersion query_file_version(const char* path) {
    FileVersion version = {};
    HMODULE library = load_system_library(kVersionLibrary);
    if (!library) return version;
    VersionFunctions functions;
    if (fetch_version_functions(library, functions)) version = read_fixed_version(functions, path);
    FreeLibrary(library);
    return version;
}

// The halves are compared, not subtracted, since an unsigned difference may not fit an int. For
// 1.10 against 1.9 the high halves are 0x1000A and 0x10009, so the result is 1 whatever the low
// halves hold.
int compare_versions(uint32_t high_a, uint32_t low_a, uint32_t high_b, uint32_t low_b) {
    if (high_a != high_b) return high_a < high_b ? -1 : 1;
    if (low_a != low_b) return low_a < low_b ? -1 : 1;
    return 0;
}
