/*
 * Waits for the worker to end; the peek removes no message but lets pending sent ones be
 * delivered.
 */
#include "wizard/worker_wait.h"

#include "frame/installer_state.h"

void wait_for_worker_thread() {
    HANDLE thread = g_state.worker_thread;
    if (!thread) return;
    MSG message;
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
