#include "uninstall/removal_order.h"

#include <windows.h>

#include "engine/install_log.h"
#include "frame/heap.h"
#include "frame/path_utils.h"
#include "frame/text_utils.h"

namespace {

constexpr char kRegistrationRootField[] = "2,";  // HKEY_LOCAL_MACHINE

// The length of the path without its last extension.
int stem_length(const char* path) {
    const char* name = name_part(path);
    int dot = find_last_character(name, '.', kWholeText, Case::sensitive);
    return int(name - path) + (dot < 0 ? lstrlenA(name) : dot);
}

bool starts_with(const char* text, const char* part) {
    return find_text(text, part, lstrlenA(part), Case::insensitive) == 0;
}

bool is_own_file(const char* path, const OwnLines& own) {
    return own.log_stem && starts_with(path, own.log_stem) && stem_length(path) == lstrlenA(own.log_stem);
}

// The key ends at the next comma, or with the line.
bool is_own_registration(const char* text, const OwnLines& own) {
    if (!own.registration || !starts_with(text, own.registration)) return false;
    char after = text[lstrlenA(own.registration)];
    return after == ',' || after == '\0';
}

}  // namespace

bool note_own_lines(OwnLines& own, const char* log_path, const char* product_name) {
    own.log_stem = log_path ? copy_text_part(log_path, stem_length(log_path)) : nullptr;
    own.registration = join_texts(kRegistrationRootField, kUninstallKeyPrefix, product_name ? product_name : "");
    return own.log_stem && own.registration;
}

void forget_own_lines(OwnLines& own) {
    heap_free(own.log_stem);
    heap_free(own.registration);
    own = {};
}

RemovalPass pass_of_line(const LogLine& line, const OwnLines& own) {
    if (line.kind == kLogFolder) return RemovalPass::folders;
    if (line.kind == kLogFile && is_own_file(line.text, own)) return RemovalPass::uninstaller;
    if (line.kind == kLogKey && is_own_registration(line.text, own)) return RemovalPass::uninstaller;
    return RemovalPass::product;
}
