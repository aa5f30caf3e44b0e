#include "engine/install_log.h"

#include <windows.h>

#include "engine/earlier_log.h"
#include "engine/kept_originals.h"
#include "engine/log_reader.h"
#include "engine/uninstaller_image.h"
#include "frame/diagnostic_log.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/path_utils.h"
#include "frame/registry.h"
#include "frame/strlist.h"
#include "frame/text_utils.h"
#include "frame/variables.h"
#include "readers/log_text.h"

namespace {

constexpr char kLineEnd[] = "\n";
constexpr char kLogExtension[] = ".log";
constexpr char kAppearanceFormat[] = "%u,0x%X,0x%X,0x%X,0x%X,%s,0x%X,%s,0x%X";
constexpr int kFormattedTextSize = 1025;  // wsprintfA writes at most 1,024 characters
constexpr int kAppearanceCommas = 8;

// What a rollback undoes is what the live log holds. While every write to it
// succeeds, the file alone keeps it: a second copy in memory would cost as
// much as the install log's lines. From the first write that failed (a
// temporary folder without room or rights, or no file at all) the lines are
// kept here, so that the rollback still has everything this run made: the
// file's whole part, then these.
uint32_t g_live_bytes_written;         // the live log's bytes before its first failed write
GrowingText g_unwritten_live_lines;  // every line from that write on

void write_to_live_log(const char* line) {
    int length = lstrlenA(line);
    DWORD written = 0;
    bool whole = WriteFile(g_state.live_log, line, DWORD(length), &written, nullptr) && written == DWORD(length);
    if (whole && !g_unwritten_live_lines.length) {
        g_live_bytes_written += uint32_t(length);
    } else {
        append_chars(g_unwritten_live_lines, line, length);
    }
}

void forget_live_lines() {
    heap_free(g_unwritten_live_lines.text);
    g_unwritten_live_lines = GrowingText{};
    g_live_bytes_written = 0;
}

// Everything the live log holds: a new text, or none. The writes go on
// through the live log's own handle, so the file is read sharing them.
char* live_log_text(uint32_t* size) {
    DWORD read = 0;
    char* text = g_live_bytes_written
                     ? read_whole_file(g_state.live_log_path, &read, FILE_SHARE_READ | FILE_SHARE_WRITE)
                     : nullptr;
    uint32_t total = g_live_bytes_written + uint32_t(g_unwritten_live_lines.length);
    bool start_read = !g_live_bytes_written || (text && read >= g_live_bytes_written);
    char* content = start_read && total ? static_cast<char*>(heap_resize(text, total + 1)) : nullptr;
    if (!content) {
        heap_free(text);
        return nullptr;
    }
    CopyMemory(content + g_live_bytes_written, g_unwritten_live_lines.text, size_t(g_unwritten_live_lines.length));
    content[total] = '\0';
    *size = total;
    return content;
}

// Lines equal but for letter case have equal lengths, so the index orders by
// length first and by a comparison without case within a length. A line is
// then found by halving the index: compared with every recorded line, 20,000
// files of equal-length names took minutes. Lines of ASCII alone, nearly all,
// are cased here: the system's comparison made about fifteen calls of 4.5
// microseconds a line at 20,000 files. Lines with other characters keep the
// system's comparison and stand after those of ASCII alone of their length,
// so each kind keeps one order of its own.
int compare_log_lines(const char* x, const char* y) {
    int difference = lstrlenA(x) - lstrlenA(y);
    if (difference) return difference;
    const bool x_ascii = is_ascii_text(x);
    if (x_ascii != is_ascii_text(y)) return x_ascii ? -1 : 1;
    return x_ascii ? compare_ascii_ignoring_case(x, y) : lstrcmpiA(x, y);
}

const char* indexed_line(int place) {
    return static_cast<const char*>(array_get(g_state.log_index, place));
}

// The first place in the index whose line is not ordered before this one:
// the line is recorded when the line there equals it, and goes there when
// not. One halving search serves both, since each comparison costs about
// 4 microseconds under Wine.
int index_place(const char* line) {
    int low = 0;
    int high = array_count(g_state.log_index);
    while (low < high) {
        int middle = (low + high) / 2;
        if (compare_log_lines(indexed_line(middle), line) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

bool is_at(int place, const char* line) {
    return place < array_count(g_state.log_index) && compare_log_lines(indexed_line(place), line) == 0;
}

void index_line_at(int place, const char* kept) {
    if (kept) array_insert(g_state.log_index, place, const_cast<char*>(kept));
}

void index_line(const char* kept) {
    if (kept) index_line_at(index_place(kept), kept);
}

// The index holds what the lines hold; lines cleared behind its back are
// indexed again from what is left.
bool sync_log_index() {
    if (!g_state.log_index) g_state.log_index = array_create();
    if (!g_state.log_index) return false;
    int count = strlist_count(g_state.log_lines);
    if (array_count(g_state.log_index) == count) return true;
    array_clear(g_state.log_index);
    for (int i = 0; i < count; ++i) index_line(strlist_get(g_state.log_lines, i));
    return true;
}

// Lines are kept with their line feed, so the list is the file's content.
const char* keep_line(const char* line, bool live) {
    const char* kept = strlist_get(g_state.log_lines, strlist_append(g_state.log_lines, line));
    if (live) write_to_live_log(line);
    return kept;
}

void append_line(const char* line, bool live) {
    bool indexed = sync_log_index();
    const char* kept = keep_line(line, live);
    if (indexed) index_line(kept);
}

void record_whole_line(const char* line, bool live) {
    if (!sync_log_index()) {
        keep_line(line, live);
        return;
    }
    int place = index_place(line);
    if (!is_at(place, line)) index_line_at(place, keep_line(line, live));
}

bool has_line_feed(const char* text) {
    return text && find_character(text, kLogLineFeed, kWholeText, Case::sensitive) >= 0;
}

// A title or name with a line feed would shift the reader's header lines; a
// face name with a comma or line feed, the look's fields.
bool append_header_line(const char* text) {
    char* line = join_texts(text, kLineEnd);
    if (line) append_line(line, true);
    heap_free(line);
    return !has_line_feed(text);
}

bool record_appearance_line() {
    char line[kFormattedTextSize];
    wsprintfA(line, kAppearanceFormat, g_state.layout_offset != 0, g_state.accent_colour,
              g_state.header_band_colour, g_state.page_colour, g_state.button_band_colour, g_state.title_face,
              g_state.title_colour, g_state.text_face, g_state.text_colour);
    char* whole = join_texts(line, kLineEnd);
    if (whole) record_whole_line(whole, true);
    heap_free(whole);
    return count_character(line, ',') == kAppearanceCommas && !has_line_feed(line);
}

bool write_log_header() {
    char* signature = join_texts(kLogSignature, kLineEnd);
    if (signature) record_whole_line(signature, true);
    heap_free(signature);
    bool title_reads_back = append_header_line(g_state.product_title);
    bool name_reads_back = append_header_line(g_state.product_name);
    return record_appearance_line() && title_reads_back && name_reads_back;
}

}  // namespace

char* new_temp_name_in(const char* folder) {
    char* name = static_cast<char*>(heap_alloc(MAX_PATH));
    if (name && !GetTempFileNameA(folder, kTempFilePrefix, 0, name)) {
        heap_free(name);
        return nullptr;
    }
    return name;
}

char* new_temp_name() { return new_temp_name_in(g_state.temp_folder); }

namespace {

void remove_file(const char* path) {
    if (!path) return;
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path);
}

void free_path(char*& path) {
    heap_free(path);
    path = nullptr;
}

DWORD last_error_or(DWORD fallback) {
    DWORD error = GetLastError();
    return error ? error : fallback;
}

bool write_lines(HANDLE file, const StrList& lines) {
    int count = strlist_count(lines);
    for (int i = 0; i < count; ++i) {
        const char* line = strlist_get(lines, i);
        DWORD length = line ? DWORD(lstrlenA(line)) : 0, written = 0;
        if (length && (!WriteFile(file, line, length, &written, nullptr) || written != length)) return false;
    }
    return true;
}

}  // namespace

bool is_log_line_recorded(const char* line) {
    return sync_log_index() && is_at(index_place(line), line);
}

// The removal reads a line up to its line feed: a text holding one would
// end the line early and make the rest a line of its own, of any kind.
namespace {

char* make_line(char kind, const char* text, bool after_line_feed = false) {
    const char kind_text[] = {kLogLineFeed, kind, text ? ',' : '\0', '\0'};
    return join_texts(kind_text + !after_line_feed, text, kLineEnd);
}

}  // namespace

void record_log_line(char kind, const char* text, bool live, bool skip_special_folder) {
    if (has_line_feed(text)) return;
    if (skip_special_folder && text && strlist_find(g_state.folder_paths, text, 0, 0) >= 0) return;
    note_recorded_change(kind, text);
    char* line = make_line(kind, text);
    if (line) record_whole_line(line, live);
    heap_free(line);
}

// Every line but the signature follows a line feed.
bool is_in_live_log(char kind, const char* text) {
    uint32_t size = 0;
    char* live = live_log_text(&size);
    char* line = make_line(kind, text, true);
    bool found = live && line && find_text(live, line, kWholeText, Case::insensitive) >= 0;
    heap_free(line);
    heap_free(live);
    return found;
}

bool record_live_only_line(char kind, const char* text) {
    char* line = has_line_feed(text) ? nullptr : make_line(kind, text);
    if (line) write_to_live_log(line);
    heap_free(line);
    return line != nullptr;
}

void record_whole_log_line(const char* line) { record_whole_line(line, false); }

char* install_log_name(const char* uninstaller_file_name) {
    char* name = copy_text(uninstaller_file_name, sizeof kLogExtension);
    if (!name) return nullptr;
    char* last = name + (name_part(name) - name);
    int dot = find_last_character(last, '.', kWholeText, Case::sensitive);
    append_text(dot < 0 ? last + lstrlenA(last) : last + dot, kLogExtension);
    return name;
}

void compute_uninstaller_paths() {
    const char* folder = get_variable(kInstallPathVariable);
    const char* file_name = get_variable(kUninstallerFileNameVariable);
    char* log_name = install_log_name(file_name ? file_name : "");
    free_path(g_state.uninstaller_path);
    free_path(g_state.install_log_path);
    g_state.uninstaller_path = join_path(folder ? folder : "", file_name ? file_name : "");
    g_state.install_log_path = log_name ? join_path(folder ? folder : "", log_name) : nullptr;
    heap_free(log_name);
}

bool start_install_log() {
    forget_live_lines();
    g_state.live_log_path = new_temp_name();
    g_state.image_path = new_temp_name();
    g_state.live_log = g_state.live_log_path
                           ? CreateFileA(g_state.live_log_path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_TEMPORARY,
                                         nullptr)
                           : INVALID_HANDLE_VALUE;
    if (!write_log_header()) return false;
    take_over_earlier_log();
    return true;
}

// A temporary name the start could not get is asked for again.
uint32_t make_uninstaller_image(const uint8_t* package, size_t package_size) {
    if (!g_state.image_path) g_state.image_path = new_temp_name();
    if (!g_state.image_path) return last_error_or(ERROR_CANNOT_MAKE);
    g_state.image_written = write_uninstaller_image(package, package_size, g_state.image_path);
    return g_state.image_written ? ERROR_SUCCESS : last_error_or(ERROR_BAD_FORMAT);
}

void record_uninstaller_files() {
    if (!g_state.uninstaller_wanted || !g_state.uninstaller_path || !g_state.install_log_path) return;
    bool uninstaller_is_new = !path_exists(g_state.uninstaller_path);
    bool install_log_is_new = !path_exists(g_state.install_log_path);
    record_log_line(kLogFile, g_state.uninstaller_path, uninstaller_is_new, false);
    record_log_line(kLogFile, g_state.install_log_path, install_log_is_new, false);
}

// What stands at the path (an earlier installation's uninstaller or log)
// stays until the whole new file stands beside it: a full drive or a failed
// write never leaves the earlier installation without its file. It is then
// kept like a replaced file, so that a commit given up later puts it back.
// The renames within the folder write no data.
uint32_t put_in_place(const char* beside, const char* path) {
    char* kept = nullptr;
    if (!path_exists(path) || keep_original_file(path, KeepBy::move, &kept) != ERROR_SUCCESS || !kept) {
        remove_file(path);
    }
    uint32_t error = MoveFileA(beside, path) ? ERROR_SUCCESS : last_error_or(ERROR_WRITE_FAULT);
    if (error != ERROR_SUCCESS && kept) put_back_original_file(kept, path);
    heap_free(kept);
    return error;
}

// A new temporary name in the path's folder; none when it cannot be had.
char* temp_name_beside(const char* path) {
    char* folder = path ? folder_part(path) : nullptr;
    char* name = folder ? new_temp_name_in(folder) : nullptr;
    heap_free(folder);
    return name;
}

// The file the write made beside the path goes onto the path; the
// temporary name is gone afterwards either way.
uint32_t finish_beside(char* beside, uint32_t error, const char* path) {
    if (error == ERROR_SUCCESS) error = put_in_place(beside, path);
    DeleteFileA(beside);
    heap_free(beside);
    return error;
}

// An image that was not written whole would be an uninstaller that cannot
// run, so it never replaces what is at the uninstaller path. The image is
// copied, not moved: it stays for another try.
uint32_t place_uninstaller() {
    const char* path = g_state.uninstaller_path;
    if (!g_state.image_written) return ERROR_FILE_NOT_FOUND;
    char* beside = temp_name_beside(path);
    if (!beside) return last_error_or(ERROR_CANNOT_MAKE);
    bool copied = CopyFileA(g_state.image_path, beside, FALSE);
    return finish_beside(beside, copied ? ERROR_SUCCESS : last_error_or(ERROR_WRITE_FAULT), path);
}

uint32_t write_log_file(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error_or(ERROR_CANNOT_MAKE);
    bool whole = write_lines(file, g_state.log_lines);
    uint32_t error = whole ? ERROR_SUCCESS : last_error_or(ERROR_DISK_FULL);
    CloseHandle(file);
    return error;
}

// A log cut short (a full drive) would leave the removal half its lines.
uint32_t write_install_log() {
    const char* path = g_state.install_log_path;
    char* beside = temp_name_beside(path);
    if (!beside) return last_error_or(ERROR_CANNOT_MAKE);
    return finish_beside(beside, write_log_file(beside), path);
}

char* take_live_log_text(uint32_t* size) {
    char* text = live_log_text(size);
    forget_live_lines();
    return text;
}

void finish_install_log(bool committed) {
    if (g_state.live_log && g_state.live_log != INVALID_HANDLE_VALUE) CloseHandle(g_state.live_log);
    g_state.live_log = INVALID_HANDLE_VALUE;
    if (committed) {
        remove_file(g_state.live_log_path);
        free_path(g_state.live_log_path);
        forget_live_lines();
    }
    remove_file(g_state.image_path);
    free_path(g_state.image_path);
    free_path(g_state.uninstaller_path);
    free_path(g_state.install_log_path);
    g_state.image_written = false;
}
