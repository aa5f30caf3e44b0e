// Waiting on the main thread for the worker thread to end.
#pragma once

// Returns when the recorded worker thread has ended (at once when none is
// recorded). The worker updates windows of this thread with sent messages,
// so those are served during the wait.
void wait_for_worker_thread();
