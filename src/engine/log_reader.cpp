/*
 * Loads an install log into one heap block and publishes it in g_state. A file goes through
 * read_whole_file and take_install_log_text to take_log_body, which drops the earlier log and
 * keeps the new text with a body pointer into it. Title, name and look are then restored from the
 * header. Whoever hands over a text gives up its ownership, on failure too.
 */
#include "engine/log_reader.h"

#include <windows.h>

#include "format/script_format.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/text_utils.h"
#include "readers/log_text.h"

namespace {

// Fields of header line 4, as the install log writes them.
enum SettingsField {
    // The values are positions in the comma-separated line, so reordering them would misread
    // existing logs.
    kLayoutField,
    kAccentField,
    kHeaderBandField,
    kPageField,
    kButtonBandField,
    kTitleFaceField,
    kTitleColourField,
    kTextFaceField,
    kTextColourField,
};

// The old text is freed before the copy is made, so the new text must not lie inside it.
void replace_text(char*& member, const char* text) {
    heap_free(member);
    member = heap_copy_text(text);
}

uint32_t colour_field(const StrList& fields, int index) { return uint32_t(number_field(fields, index, 0)); }

// A face name longer than the buffer is shortened, as the script's are.
void restore_look(const char* settings) {
    // Starts zeroed because the failure path destroys the list even when creating it failed.
    StrList fields = {};
    if (!strlist_create(fields) || !split_fields(fields, settings, false)) {
        strlist_destroy(fields);
        return;
    }
    // Only the first character counts: "0" gives offset 0, "1" the compact offset.
    g_state.layout_offset = field_text(fields, kLayoutField)[0] == '0' ? 0 : format::kCompactLayoutOffset;
    g_state.accent_colour = colour_field(fields, kAccentField);
    g_state.header_band_colour = colour_field(fields, kHeaderBandField);
    g_state.page_colour = colour_field(fields, kPageField);
    g_state.button_band_colour = colour_field(fields, kButtonBandField);
    lstrcpynA(g_state.title_face, field_text(fields, kTitleFaceField), kFaceNameSize);
    g_state.title_colour = colour_field(fields, kTitleColourField);
    lstrcpynA(g_state.text_face, field_text(fields, kTextFaceField), kFaceNameSize);
    g_state.text_colour = colour_field(fields, kTextColourField);
    strlist_destroy(fields);
}

}  // namespace

char* read_whole_file(const char* path, DWORD* size, DWORD sharing) {
    HANDLE file = CreateFileA(path, GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    *size = GetFileSize(file, nullptr);
    // The extra byte means that even an empty file asks for a block of one byte.
    char* text = *size == INVALID_FILE_SIZE ? nullptr : static_cast<char*>(heap_alloc(*size + 1));
    DWORD read = 0;
    // A short read counts as a failure, so no caller gets half a file.
    if (text && (!ReadFile(file, text, *size, &read, nullptr) || read != *size)) {
        heap_free(text);
        text = nullptr;
    }
    CloseHandle(file);
    return text;
}

bool read_install_log(const char* path) {
    DWORD size = 0;
    char* text = path ? read_whole_file(path, &size) : nullptr;
    // A null text goes on as well, so a failed read still releases the earlier log.
    return take_install_log_text(text, size);
}

bool take_log_body(char* text, DWORD size, LogHeader& header) {
    release_install_log();
    if (!text || !cut_log_header(text, size, header)) {
        heap_free(text);
        return false;
    }
    g_state.log_text = text;
    g_state.log_body = header.body;
    g_state.log_body_size = uint32_t(header.body_size);
    return true;
}

bool take_install_log_text(char* text, DWORD size) {
    LogHeader header = {};
    // On failure the title, name and look stay as they were.
    if (!take_log_body(text, size, header)) return false;
    replace_text(g_state.product_title, header.title);
    replace_text(g_state.product_name, header.name);
    restore_look(header.settings);
    return true;
}

void release_install_log() {
    heap_free(g_state.log_text);
    g_state.log_text = nullptr;
    // Points into the block just freed, so it must be cleared together with it.
    g_state.log_body = nullptr;
    g_state.log_body_size = 0;
}
