// Every block of the program comes from one private heap, zero-filled.
#pragma once
#include <stddef.h>

void* heap_alloc(size_t size);
void heap_free(void* block);
// A fresh heap copy of a text (none gives none); the caller frees it.
char* heap_copy_text(const char* text);
