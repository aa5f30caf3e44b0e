// Every block of the program comes from one private heap, zero-filled.
#pragma once
#include <stddef.h>

void* heap_alloc(size_t size);
void heap_free(void* block);
// Size 0 frees the block (result none); no block gives a new one; otherwise
// the block grows or shrinks in place or moves, new bytes zero.
void* heap_resize(void* block, size_t size);
// A fresh heap copy of a text (none gives none); the caller frees it.
char* heap_copy_text(const char* text);
