// The hold of the wizard and the uninstall window on their worker: the work
// gate, closed while the user is asked whether to stop, and the stop order,
// a quit message in the worker's queue. Every close, open and stop goes
// through here, so that the worker's check points see them.
#pragma once
#include <windows.h>

void close_work_gate();
void open_work_gate();
void order_worker_stop(DWORD worker_thread_id);
// The worker's check point: waits while the gate is closed, then takes a
// stop order from its queue; true when there was one.
bool worker_told_to_stop();
