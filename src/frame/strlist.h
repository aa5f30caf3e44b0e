// String lists: ordered, growable lists of owned 8-bit texts with empty slots,
// kept in pointer arrays. Reads hand out borrowed texts.
#pragma once
#include "frame/pointer_array.h"

struct StrList {
    PointerArray* array;  // none before creation and after destruction
};

constexpr int kAppendAtEnd = 0x7fffffff;

// Options of sort and find, one 32-bit value.
constexpr int kSortByText = 1;    // low byte; any other low byte sorts by length
constexpr int kSortByLength = 2;
constexpr int kCompareCaseSensitive = 0x100;
constexpr int kSortDescending = 0x200;

bool strlist_create(StrList& list);
void strlist_destroy(StrList& list);
int strlist_append(StrList& list, const char* text);  // new index or -1
bool strlist_set(StrList& list, int index, const char* text);
const char* strlist_get(const StrList& list, int index);
bool strlist_remove(StrList& list, int index);
void strlist_clear(StrList& list);
int strlist_count(const StrList& list);
// The texts of slots 0..last_index, each followed by a backslash, empty slots
// skipped, then the tail; a new text of exactly the needed size, or none.
char* strlist_join(const StrList& list, int last_index, const char* tail);
void strlist_sort(StrList& list, int options);
// The first slot at or after start whose text equals the text, or -1.
int strlist_find(const StrList& list, const char* text, int start, int options);
