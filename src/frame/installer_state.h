// The one process-wide installer state: every piece of run-time state that
// more than one subsystem uses. Start-up creates its resources, the script
// fills it, the wizard and the workers change it, the shutdown routine frees it.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "format/package_format.h"
#include "frame/strlist.h"

constexpr int kLanguageCount = 98;     // language ids 0..97
constexpr int kPageCount = 13;         // pages 0..11 and the uninstall window
constexpr int kScriptPageCount = 12;
constexpr int kFaceNameSize = 32;
constexpr uint16_t kDefaultLanguage = 9;
constexpr uint32_t kGradientColourCount = 200;
constexpr int kShortcutKindCount = 3;  // program group, desktop, quick launch
constexpr int kFinishItemCount = 2;

using TextTables = StrList[kLanguageCount];

struct PageRecord {
    uint8_t enabled;
    uint32_t dialog_id;
    TextTables texts;
    StrList launches;
    StrList registrations;
};

struct ShortcutChoice {
    bool exists;
    bool chosen;
    bool changeable;
};

struct InstallerState {
    // Process and files.
    HANDLE heap;
    HMODULE module;
    char* program_path;
    char* program_folder;
    char* temp_folder;
    HANDLE package_file;
    HANDLE thread_token;
    HMODULE rich_edit;
    HMODULE common_controls;  // kept loaded: its window classes live with it

    // Package.
    format::ArchiveHeader archive;
    uint8_t* script;
    uint32_t script_size;

    // Events and threads.
    HANDLE install_done;
    HANDLE uninstall_done;
    HANDLE removal_confirmed;  // set for the uninstaller's waiting copy when the user confirmed
    HANDLE work_gate;
    HANDLE worker_thread;
    DWORD worker_thread_id;
    DWORD main_thread_id;  // the thread that owns every window

    // Languages and texts.
    uint16_t current_language;
    PointerArray* offered_languages;
    StrList language_names;
    TextTables message_texts;
    TextTables error_texts;
    TextTables button_texts;
    PageRecord pages[kPageCount];
    int32_t language_selection;

    // Product.
    char* product_name;
    char* product_title;
    char* setup_caption;
    char* license_text;
    char* readme_text;

    // Look.
    uint32_t layout_offset;
    char text_face[kFaceNameSize];
    char title_face[kFaceNameSize];
    COLORREF text_colour;
    COLORREF title_colour;
    uint32_t page_colour;  // system colour flags encoding
    uint32_t button_band_colour;
    uint32_t header_band_colour;
    COLORREF accent_colour;
    bool background_wanted;
    COLORREF gradient_start;
    COLORREF gradient_end;
    uint32_t gradient_colour_count;
    bool welcome_in_header_colour;
    bool background_title_bar;
    HPALETTE palette;
    LOGPALETTE* palette_block;
    HFONT text_font;
    HFONT title_font;
    int font_dpi;  // the dots per inch the two fonts were made for
    HBRUSH header_band_brush;
    HBRUSH page_brush;
    HBRUSH button_band_brush;
    HBRUSH accent_brush;
    HPEN accent_pen;
    int header_band_height;
    int button_band_height;

    // Script lists.
    StrList variable_names;
    StrList variable_values;
    StrList shortcuts;
    StrList registry_entries;
    StrList ini_entries;
    StrList associations;
    StrList background_texts;
    StrList start_launches;
    StrList start_registrations;
    StrList end_launches;
    StrList end_registrations;
    ShortcutChoice shortcut_choices[kShortcutKindCount];

    // Flags of the run.
    bool install_ok;
    bool restart_required;
    bool restart_now;
    bool restart_for_files;
    bool uninstaller_wanted;
    // A package that opted in reads its command line and ends with an exit
    // code; silent runs show no window and take every question's safe answer.
    bool unattended;
    bool transactional;  // keeps what it replaces for its rollback, and finishes a killed run's
    bool silent;
    bool no_restart;
    uint32_t exit_code;
    HANDLE diagnostic_log;
    char* finish_items[kFinishItemCount];
    bool finish_item_open[kFinishItemCount];

    // Wizard.
    HWND parent_window;
    HWND wizard_frame;
    HWND background_window;
    HWND page_window;  // the page now shown, or the uninstall window
    int32_t shown_page;
    HCURSOR hand_cursor;
    int32_t current_page;
    int32_t previous_page;
    int32_t exit_page;

    // Lists of the installation and removal.
    StrList fields;
    StrList folder_paths;
    StrList pending_temp_names;
    StrList pending_targets;
    StrList pending_shared_flags;
    StrList restart_deletions;
    StrList leftover_folders;
    StrList log_lines;
    // The same lines, borrowed, in the order of the duplicate check.
    PointerArray* log_index;

    // Install log and uninstaller, written by the install worker. The live
    // log's path outlives the worker's finish step: the rollback reads it.
    HANDLE live_log;
    char* live_log_path;
    char* image_path;
    bool image_written;
    char* uninstaller_path;
    char* install_log_path;

    // The log being replayed: the whole file, owned by whoever read it, and
    // its body, which the uninstall worker consumes from its end.
    char* log_text;
    char* log_body;
    uint32_t log_body_size;
    bool remove_all_shared;
};

extern InstallerState g_state;

// Gives every member its initial value; the state lives in zero-filled
// storage, so only the members that do not start at zero are written.
void init_installer_state();
// Applies the action to every string list of the state but the field list:
// the lists, every text table and every page's launch and registration lists.
void for_each_state_list(void (*action)(StrList& list));
