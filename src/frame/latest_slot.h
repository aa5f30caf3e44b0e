// A worker's latest block for a window's thread to show: the worker leaves a
// heap block in the slot, the window's thread takes it on its timer. Each
// side takes the slot's block by exchange, so neither waits for the other;
// a block not taken before the next one comes is dropped.
#pragma once
#include <windows.h>

#include "frame/heap.h"

struct LatestSlot {
    void* volatile block;
};

inline void* take_latest(LatestSlot& slot) { return InterlockedExchangePointer(&slot.block, nullptr); }

inline void leave_latest(LatestSlot& slot, void* block) {
    heap_free(InterlockedExchangePointer(&slot.block, block));
}
