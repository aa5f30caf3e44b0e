// Walks of the setup program as a publisher previews it: every page it
// shows is named, photographed and its texts checked, and the program is
// led on as a user would lead it, to the end. Lines on standard output:
//   page <TAB> NAME <TAB> PICTURE-FILE
//   language <TAB> LANGUAGE-NAME
//   finding <TAB> PAGE <TAB> KIND <TAB> CONTROL <TAB> TEXT
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "argument_values.h"
#include "driver_errors.h"
#include "format/control_ids.h"
#include "message_box.h"
#include "page_identity.h"
#include "png_writer.h"
#include "screenshot.h"
#include "step_actions.h"
#include "step_support.h"
#include "text_checks.h"
#include "text_format.h"
#include "window_actions.h"
#include "window_list.h"
#include "window_text.h"

namespace carrow_driver {

namespace {

constexpr DWORD kPollMs = 100;
constexpr char kDialogClass[] = "#32770";
constexpr int kFinishItems[] = {kControlFinishItem1, kControlFinishItem2, kControlRestartNow};
// The buttons a box is answered with, the first one it has: agree and go
// on; Retry last, as retrying what failed would only bring the box back.
constexpr int kBoxAnswers[] = {IDYES, IDOK, IDIGNORE, IDCONTINUE, IDCANCEL, IDNO, IDABORT, IDRETRY};

struct Walk {
    std::string folder;
    std::string stem;
    PageFonts fonts;
    int pictures = 0;
};

void print_line(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Pictures are numbered in the order they were taken, so a file listing
// shows the walk. A page that is only passed through (installing) may be
// gone by the time the screen is read; its picture would show the next
// page under its name, so it is dropped. Returns whether it was kept.
bool photograph(Walk& walk, HWND window, const std::string& page, HWND shown) {
    const RgbImage image = capture_window(window);
    if (!IsWindow(shown) || !IsWindowVisible(shown))
        return false;
    char number[8];
    std::snprintf(number, sizeof number, "%02d", ++walk.pictures);
    std::string file = walk.stem + number + "-" + page + ".png";
    std::replace(file.begin(), file.end(), ' ', '-');
    if (image.pixels.empty() || !write_png_file(walk.folder + "\\" + file, image))
        throw StepFailure("expected to write the picture " + file + ", but could not: " + std::strerror(errno));
    print_line("page\t" + page + "\t" + file);
    return true;
}

void report_text_faults(HWND window, const PageFonts& fonts, FontOwner owner, const std::string& page) {
    const std::string prefix = owner == FontOwner::frame ? "frame " : "";
    for (const TextFinding& finding : find_text_faults(window, fonts, owner))
        print_line("finding\t" + page + "\t" + finding.kind + "\t" + prefix + std::to_string(finding.control_id) +
                   "\t" + single_line(finding.text));
}

// The front message box, or the front dialog that is none (the wizard, the
// uninstall window; the background window behind the wizard is no dialog).
HWND first_window(const std::vector<HWND>& windows, bool boxes) {
    for (HWND window : windows)
        if (window_class_name(window) == kDialogClass && is_message_box(window) == boxes)
            return window;
    return nullptr;
}

void answer_message_box(HWND box) {
    for (int answer : kBoxAnswers) {
        HWND button = find_control(box, answer);
        if (button != nullptr && IsWindowVisible(button)) {
            post_button_command(box, button);
            break;
        }
    }
    while (IsWindow(box) && IsWindowVisible(box))
        Sleep(kPollMs);
}

// Returns the box's text, read before the answer closes it.
std::string show_message_box(Walk& walk, HWND box, const std::string& page) {
    photograph(walk, box, page, box);
    const MessageBoxContents contents = read_message_box(box);
    print_line("message\t" + page + "\t" + single_line(contents.caption) + "\t" + single_line(contents.text));
    answer_message_box(box);
    return single_line(contents.text);
}

void choose_language(HWND page, int index) {
    HWND list = find_control(page, kControlLanguages);
    if (list == nullptr || SendMessageA(list, CB_SETCURSEL, index, 0) == CB_ERR)
        throw StepFailure("expected the language list to offer item " + std::to_string(index) + ", but it does not");
    PostMessageA(page, WM_COMMAND, MAKEWPARAM(kControlLanguages, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    wait_for_window_thread(list);
    print_line("language\t" + ask_window_text(list).value_or(""));
}

// The finish page's choices are left unticked, so nothing starts or
// restarts when the wizard closes.
void untick_finish_items(HWND page) {
    for (int id : kFinishItems) {
        HWND box = find_control(page, id);
        if (box != nullptr && IsWindowVisible(box) && SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED) {
            post_button_click(box);
            wait_for_window_thread(box);
        }
    }
}

void press_frame_button(HWND frame, int id) {
    HWND button = find_control(frame, id);
    bring_to_front(frame);
    post_button_click(button);
    wait_for_window_thread(button);
}

bool is_usable(HWND control) {
    return control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control);
}

// One look at the wizard: a new page is shown and checked, then left with
// Next, or with Finish on the last page. Returns false once it has closed.
bool step_through_wizard(Walk& walk, HWND frame, HWND& last_page, int language) {
    HWND page = settled_child_dialog(frame);
    if (page == nullptr || page == last_page)
        return true;
    last_page = page;
    const std::string name = name_page(page);
    if (name == "language")
        choose_language(page, language);
    if (photograph(walk, frame, name, page)) {
        report_text_faults(page, walk.fonts, FontOwner::page, name);
        report_text_faults(frame, walk.fonts, FontOwner::frame, name);
    }
    if (is_usable(find_control(frame, kControlNext))) {
        press_frame_button(frame, kControlNext);
    } else if (name == "finish") {
        untick_finish_items(page);
        press_frame_button(frame, kControlCancel);
        return false;
    }
    return true;
}

// The catalog has checked the font descriptions.
Walk walk_from(const StepArguments& arguments) {
    return Walk{arguments[0], arguments[1], PageFonts{*parse_font_description(arguments[2]),
                                                      *parse_font_description(arguments[3])}};
}

}  // namespace

void walk_wizard(DriverSession& session, const StepArguments& arguments) {
    Walk walk = walk_from(arguments);
    const int language = static_cast<int>(integer_value(arguments[4]));
    const ULONGLONG deadline = GetTickCount64() + milliseconds_from_seconds(arguments[5]);
    HWND last_page = nullptr;
    bool open = true;
    while (open && !session.target.exit_code()) {
        if (GetTickCount64() >= deadline)
            throw StepFailure("the wizard did not reach its end in time");
        const std::vector<HWND> windows = visible_top_level_windows(session.window_owner());
        if (HWND box = first_window(windows, true)) {
            const std::string text = show_message_box(walk, box, "message box");
            print_line("finding\tmessage box\tmessage box\t0\t" + text);
        } else if (HWND frame = first_window(windows, false)) {
            open = step_through_wizard(walk, frame, last_page, language);
        }
        Sleep(kPollMs);
    }
}

// The removal from its first question to its end message or leftover view,
// through the copy that the uninstaller hands over to: every process's
// windows count (the display is the walk's own).
void walk_removal(DriverSession&, const StepArguments& arguments) {
    Walk walk = walk_from(arguments);
    const ULONGLONG deadline = GetTickCount64() + milliseconds_from_seconds(arguments[4]);
    bool window_seen = false;
    for (;;) {
        if (GetTickCount64() >= deadline)
            throw StepFailure("the removal did not reach its end in time");
        const std::vector<HWND> windows = visible_top_level_windows(std::nullopt);
        if (HWND box = first_window(windows, true)) {
            show_message_box(walk, box, window_seen ? "end message" : "removal question");
            if (window_seen)
                return;
        } else if (HWND window = first_window(windows, false)) {
            const std::string name = name_page(window);
            if (name == "leftovers") {
                Sleep(kPollMs);  // the view's texts arrive after its tree
                photograph(walk, window, name, window);
                report_text_faults(window, walk.fonts, FontOwner::page, name);
                press_frame_button(window, kControlCancel);
                return;
            }
            if (!window_seen) {
                photograph(walk, window, name, window);
                report_text_faults(window, walk.fonts, FontOwner::page, name);
                window_seen = true;
            }
        }
        Sleep(kPollMs);
    }
}

}  // namespace carrow_driver
