#include "uninstall/removal_order.h"

#include <windows.h>

#include "engine/install_log.h"
#include "frame/heap.h"
#include "frame/text_utils.h"

namespace {

constexpr int kLogExtensionLength = 4;  // ".log", which every log path ends with

bool starts_with(const char* text, const char* part) {
    return find_text(text, part, lstrlenA(part), Case::insensitive) == 0;
}

}  // namespace

void note_own_lines(OwnLines& own, const char* log_path) {
    int length = log_path ? lstrlenA(log_path) - kLogExtensionLength : 0;
    own.log_stem = length > 0 ? copy_text_part(log_path, length) : nullptr;
}

void forget_own_lines(OwnLines& own) {
    heap_free(own.log_stem);
    own.log_stem = nullptr;
}

// Lines that only look like the uninstaller's, another file of the same name
// or another program's entry, just go a little later.
RemovalPass pass_of_line(const LogLine& line, const OwnLines& own) {
    if (line.kind == kLogFolder) return RemovalPass::folders;
    if (line.kind == kLogFile && own.log_stem && starts_with(line.text, own.log_stem)) return RemovalPass::uninstaller;
    if (line.kind == kLogKey && find_text(line.text, kUninstallKeyPrefix, kWholeText, Case::insensitive) >= 0) {
        return RemovalPass::uninstaller;
    }
    return RemovalPass::product;
}
