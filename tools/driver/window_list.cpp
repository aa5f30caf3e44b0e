/*
 * Gathers the visible top-level windows and puts them into words for messages. An enumeration
 * callback filters the handles into a collection owned by the caller, and the describing functions
 * turn such a list into text. They use stored titles, so a hung program does not hold up a
 * message.
 */
#include "window_list.h"

#include "text_format.h"
#include "window_text.h"

namespace carrow_driver {

namespace {

struct WindowCollection {
    std::optional<DWORD> process_id;
    std::vector<HWND> windows;
};

// Skipped windows return TRUE as well, because FALSE would end the enumeration and lose the
// windows behind them.
BOOL CALLBACK collect_visible_window(HWND window, LPARAM collection_address) {
    auto* collection = reinterpret_cast<WindowCollection*>(collection_address);
    if (!IsWindowVisible(window))
        return TRUE;
    if (collection->process_id) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != *collection->process_id)
            return TRUE;
    }
    collection->windows.push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> visible_top_level_windows(std::optional<DWORD> process_id) {
    WindowCollection collection{process_id, {}};
    // EnumWindows calls back before it returns, so the address of this local stays valid
    // throughout.
    EnumWindows(collect_visible_window, reinterpret_cast<LPARAM>(&collection));
    return collection.windows;
}

std::string describe_window(HWND window) {
    return quoted(stored_window_title(window)) + " [" + window_class_name(window) + "]";
}

std::string describe_windows(const std::vector<HWND>& windows) {
    if (windows.empty())
        return "no visible top-level windows";
    std::string description;
    for (HWND window : windows) {
        if (!description.empty())
            description += ", ";
        description += describe_window(window);
    }
    return description;
}

}  // namespace carrow_driver
