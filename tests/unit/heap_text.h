// Takes a heap text that the code under test handed over: copies it for the
// comparison and frees it. None becomes an empty optional.
#pragma once
#include <optional>
#include <string>

#include "frame/heap.h"

inline std::optional<std::string> take_text(char* text) {
    if (!text) return std::nullopt;
    std::string copy(text);
    heap_free(text);
    return copy;
}
