/*
 * Sizes a heap buffer by the text length plus its terminator; callers release it with heap_free.
 */
#include "wizard/window_text.h"

#include "frame/heap.h"

char* copy_window_text(HWND window) {
    const int size = GetWindowTextLengthA(window) + 1;
    auto* text = static_cast<char*>(heap_alloc(size_t(size)));
    if (text) GetWindowTextA(window, text, size);
    return text;
}
