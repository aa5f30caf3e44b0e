#include "engine/earlier_log.h"

#include "engine/install_log.h"
#include "engine/uninstall_registration.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/path_utils.h"
#include "frame/text_utils.h"
#include "engine/log_reader.h"
#include "readers/log_text.h"

namespace {

constexpr int kKindAndComma = 2;
constexpr char kParentStep[] = "..";

// A line the removal reads as it was written: a kind letter the removal
// knows, then its comma.
bool parses(const char* line) {
    return line[0] >= kLogFolder && line[0] <= kLogShortcut && line[1] == ',';
}

// Paths inside the folder, which the earlier installation made for itself,
// and the folder itself; a step up could leave it again. The path ends in
// its line's line feed, and is cut for the comparison and put back.
bool is_inside(char* path, const char* folder) {
    int length = lstrlenA(folder);
    if (find_text(path, kParentStep, kWholeText, Case::sensitive) >= 0 || lstrlenA(path) <= length) return false;
    char after = path[length];
    path[length] = 0;
    bool same = lstrcmpiA(path, folder) == 0;
    path[length] = after;
    return same && (after == kLogLineFeed || after == '\\');
}

// What the removal may still undo for the earlier installation: its folders
// and files inside the installation folder, and its registry keys and
// values. Programs to run and libraries to call at removal are never taken
// over: the log is a file in the installation folder, which another
// program may have written.
bool carries_over(char* line, const char* folder) {
    switch (line[0]) {
    case kLogValue:
    case kLogKey:
        return true;
    case kLogEndLaunch:
    case kLogEndRegistration:
        return false;
    default:
        return is_inside(line + kKindAndComma, folder);
    }
}

// Each line with its line feed in turn; false at the first that does not
// parse, or at bytes after the last line feed. The byte after each line
// feed is zeroed for the visit and put back (the text ends in a zero byte
// of its own). Empty lines are passed over.
bool visit_lines(char* body, size_t size, const char* folder, bool record) {
    size_t start = 0;
    for (size_t end = 0; end < size; ++end) {
        if (body[end] != kLogLineFeed) continue;
        char next = body[end + 1];
        body[end + 1] = 0;
        char* line = body + start;
        bool good = end == start || parses(line);
        if (good && record && end > start && carries_over(line, folder)) record_whole_log_line(line);
        body[end + 1] = next;
        if (!good) return false;
        start = end + 1;
    }
    return start == size;
}

bool is_earlier_installations_log(const LogHeader& header) {
    return lstrcmpiA(header.name, g_state.product_name) == 0 &&
           registered_uninstaller() == RegisteredUninstaller::this_one;
}

}  // namespace

// What only the earlier installation made (a key or folder the new one
// found in place, a file it kept or no longer brings) would otherwise
// outlive the removal. Those lines come first, as they were made first, and
// are not live: a rollback leaves the earlier installation as it was. A
// zero byte anywhere would cut a line short and join it to the next.
void take_over_earlier_log() {
    if (!g_state.uninstaller_wanted || !g_state.install_log_path || !g_state.product_name) return;
    DWORD size = 0;
    char* text = read_whole_file(g_state.install_log_path, &size);
    char* folder = folder_part(g_state.install_log_path);
    LogHeader header = {};
    if (text && folder && DWORD(lstrlenA(text)) == size && cut_log_header(text, size, header) &&
        is_earlier_installations_log(header) && visit_lines(header.body, header.body_size, folder, false)) {
        visit_lines(header.body, header.body_size, folder, true);
    }
    heap_free(folder);
    heap_free(text);
}
