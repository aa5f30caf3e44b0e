#include "program/single_instance.h"

#include <windows.h>

#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/text_utils.h"

namespace {

constexpr char kGuardPrefix[] = "CarrowsetupProduct:";
constexpr char kAlreadyRunning[] = "The setup of %s is already running.";

}  // namespace

// The guard is named after the product's name in capitals, as the log
// compares names without regard to case. A name the system refuses for a
// guard (one with a backslash) leaves the installer unguarded rather than
// stopped. The handle is held until the process ends.
bool claim_product_guard() {
    char* name = join_texts(kGuardPrefix, g_state.product_name);
    if (!name) return true;
    CharUpperA(name);
    HANDLE guard = CreateMutexA(nullptr, FALSE, name);
    bool taken = guard && GetLastError() == ERROR_ALREADY_EXISTS;
    heap_free(name);
    if (taken) show_startup_error(kAlreadyRunning, g_state.product_title ? g_state.product_title : "");
    return !taken;
}
