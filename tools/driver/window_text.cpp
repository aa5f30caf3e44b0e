/*
 * Reads texts, titles and class names from windows and finds controls by id. Live text is asked
 * for by messages that are retried while the owner is busy, whereas titles and class names come
 * without waiting for the owner. The control search records its matches in a struct shared with
 * the enumeration callback.
 */
#include "window_text.h"

#include <vector>

namespace carrow_driver {

namespace {

constexpr UINT kReplyTimeoutMs = 3000;
// A window whose thread is busy (a loaded machine, a worker's long send) is
// asked again until this limit; only a window that is gone or stays silent
// that long counts as not answering.
constexpr ULONGLONG kBusyWindowLimitMs = 20000;
constexpr DWORD kAskAgainMs = 50;

std::optional<LRESULT> send_with_timeout(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const ULONGLONG deadline = GetTickCount64() + kBusyWindowLimitMs;
    DWORD_PTR result = 0;
    // Zero here means no reply; the reply itself lands in result, so an empty text's length of 0
    // still counts as an answer. The deadline is looked at only after a failed try, so one begun
    // just before 20 s can stretch the wait to about 23 s.
    while (!SendMessageTimeoutA(window, message, wparam, lparam, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &result)) {
        if (!IsWindow(window) || GetTickCount64() >= deadline)
            return std::nullopt;
        Sleep(kAskAgainMs);
    }
    return static_cast<LRESULT>(result);
}

struct ControlSearch {
    int control_id;
    HWND visible_match = nullptr;
    HWND hidden_match = nullptr;
};

BOOL CALLBACK note_matching_control(HWND child, LPARAM search_address) {
    auto* search = reinterpret_cast<ControlSearch*>(search_address);
    if (GetDlgCtrlID(child) != search->control_id)
        return TRUE;
    // IsWindowVisible also needs visible ancestors, so a control on a hidden page counts as
    // hidden. A visible match ends the search; otherwise the first hidden one is kept.
    if (IsWindowVisible(child)) {
        search->visible_match = child;
        return FALSE;
    }
    if (search->hidden_match == nullptr)
        search->hidden_match = child;
    return TRUE;
}

}  // namespace

std::optional<std::string> ask_window_text(HWND window) {
    const std::optional<LRESULT> length = send_with_timeout(window, WM_GETTEXTLENGTH, 0, 0);
    if (!length)
        return std::nullopt;
    // The length may be an overestimate for multi-byte texts, never less.
    std::vector<char> buffer(static_cast<std::size_t>(*length) + 1, '\0');
    // The size passed includes the terminating null, so text that grew since the length was asked
    // is cut to fit.
    const std::optional<LRESULT> copied = send_with_timeout(
        window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    if (!copied)
        return std::nullopt;
    return std::string(buffer.data());
}

std::string stored_window_title(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    GetWindowTextA(window, buffer.data(), static_cast<int>(buffer.size()));
    return std::string(buffer.data());
}

std::string window_class_name(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

HWND find_control(HWND parent, int control_id) {
    ControlSearch search{control_id};
    EnumChildWindows(parent, note_matching_control, reinterpret_cast<LPARAM>(&search));
    return search.visible_match != nullptr ? search.visible_match : search.hidden_match;
}

}  // namespace carrow_driver
