#include "engine/work_gate.h"

#include "frame/installer_state.h"

namespace {

// A check point with nothing to see costs no call to the system: the wait
// and the peek are two calls to the Wine server, on every entry placed. The
// flag is raised by every close and stop and lowered by the check point that
// then looks at the gate and the queue.
volatile LONG g_worker_order_waiting;

// Raised only once the change is made, so that the check point that lowers
// the flag finds the gate already closed or the quit already queued. Raised
// before it, a check point could take the flag, find the gate still open or
// the queue still empty, and then pass every later check point while the
// question is up, or never see the stop.
void announce_worker_order() { InterlockedExchange(&g_worker_order_waiting, 1); }

}  // namespace

void close_work_gate() {
    ResetEvent(g_state.work_gate);
    announce_worker_order();
}

void open_work_gate() { SetEvent(g_state.work_gate); }

void order_worker_stop(DWORD worker_thread_id) {
    PostThreadMessageA(worker_thread_id, WM_QUIT, 0, 0);
    announce_worker_order();
}

bool worker_told_to_stop() {
    if (!InterlockedExchange(&g_worker_order_waiting, 0)) return false;
    WaitForSingleObject(g_state.work_gate, INFINITE);
    MSG message;
    return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}
