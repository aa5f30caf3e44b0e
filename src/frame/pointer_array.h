// Growable arrays of pointers with empty slots: what the string lists, the
// offered languages and the log's index are kept in.
//
// The system's common controls library has such arrays, but loading it
// registers its window classes, loads the display driver and the theme:
// under Wine about a sixth of a silent run of a small package, which shows
// no window and so does without that library.
#pragma once
#include <windows.h>

struct PointerArray {
    int count;
    int capacity;
    void** items;  // the slots from count on are empty
};

// Negative, zero or positive as a sorts before, with or after b (a search:
// zero for a match).
using ArrayCompare = int (*)(void* a, void* b, LPARAM option);

PointerArray* array_create();  // none when out of memory
void array_destroy(PointerArray* array);
int array_count(const PointerArray* array);  // 0 for none
void* array_get(const PointerArray* array, int index);  // none outside the items
// An index past the end appends. The item's index, or -1 when out of memory
// or the index is negative.
int array_insert(PointerArray* array, int index, void* item);
// An index past the end grows the array with empty slots. False when out of
// memory or the index is negative.
bool array_set(PointerArray* array, int index, void* item);
void* array_remove(PointerArray* array, int index);  // the removed item; none outside
void array_clear(PointerArray* array);
// Stable: items that compare equal keep their order.
void array_sort(PointerArray* array, ArrayCompare compare, LPARAM option);
// The first index from start whose item compare(sought, item) calls a
// match, or -1.
int array_find(const PointerArray* array, void* sought, int start, ArrayCompare compare, LPARAM option);
