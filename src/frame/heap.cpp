/*
 * Wraps the system's heap calls around g_state.heap; while that handle is null, allocations give
 * null and frees do nothing.
 */
#include "frame/heap.h"

#include <windows.h>

#include "frame/installer_state.h"

void* heap_alloc(size_t size) {
    if (!g_state.heap) return nullptr;
    return HeapAlloc(g_state.heap, HEAP_ZERO_MEMORY, size ? size : 1);
}

void heap_free(void* block) {
    if (block && g_state.heap) HeapFree(g_state.heap, 0, block);
}

void* heap_resize(void* block, size_t size) {
    if (size == 0) {
        heap_free(block);
        return nullptr;
    }
    if (!block) return heap_alloc(size);
    // On failure the old block stays valid and owned by the caller, who must not overwrite its
    // pointer before testing the result.
    return g_state.heap ? HeapReAlloc(g_state.heap, HEAP_ZERO_MEMORY, block, size) : nullptr;
}

char* heap_copy_text(const char* text) {
    if (!text) return nullptr;
    size_t length = size_t(lstrlenA(text));
    char* copy = static_cast<char*>(heap_alloc(length + 1));
    // The terminator is the extra byte, already zero.
    if (copy) CopyMemory(copy, text, length);
    return copy;
}
