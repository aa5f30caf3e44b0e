/*
 * Implements string lists as pointer arrays whose slots own copies of texts, or hold null when
 * empty. Appending and setting copy the caller's text; getting lends the stored pointer, which
 * dies when its slot is set, removed or cleared. Sorting and finding hand the array a comparison
 * function and the option bits. Without an array, changes fail or do nothing.
 */
#include "frame/strlist.h"

#include "frame/heap.h"
#include "frame/text_utils.h"

namespace {

// Leaves the freed pointers in the slots, so the caller must destroy or clear the array straight
// after.
void free_all_texts(StrList& list) {
    for (int i = array_count(list.array) - 1; i >= 0; --i) {
        heap_free(array_get(list.array, i));
    }
}

constexpr LPARAM kSortKeyMask = 0xff;  // the low byte of the options chooses the key

const char* or_empty(const char* text) { return text ? text : ""; }

int compare_for_sort(void* a, void* b, LPARAM options) {
    const char* x = static_cast<const char*>(a);
    const char* y = static_cast<const char*>(b);
    int result;
    if ((options & kSortKeyMask) == kSortByText) {
        result = (options & kCompareCaseSensitive) ? lstrcmpA(or_empty(x), or_empty(y))
                                                   : lstrcmpiA(or_empty(x), or_empty(y));
    } else {
        // lstrlenA gives 0 for null, so empty slots count as length 0. "abc" against "a" gives 2,
        // or -2 when descending.
        result = lstrlenA(x) - lstrlenA(y);
    }
    return (options & kSortDescending) ? -result : result;
}

// Zero when equal: the array search's notion of a match. An empty slot never
// matches.
int compare_for_find(void* sought, void* item, LPARAM options) {
    const char* x = static_cast<const char*>(sought);
    const char* y = static_cast<const char*>(item);
    if (!y) return 1;
    return (options & kCompareCaseSensitive) ? lstrcmpA(x, y) : lstrcmpiA(x, y);
}

}  // namespace

bool strlist_create(StrList& list) {
    list.array = array_create();
    return list.array != nullptr;
}

void strlist_destroy(StrList& list) {
    if (!list.array) return;
    free_all_texts(list);
    array_destroy(list.array);
    list.array = nullptr;
}

int strlist_append(StrList& list, const char* text) {
    if (!list.array) return -1;
    char* copy = heap_copy_text(text);
    // A null text becomes an empty slot, while a null copy of a real text means the heap failed.
    if (text && !copy) return -1;
    int index = array_insert(list.array, kAppendAtEnd, copy);
    if (index < 0) heap_free(copy);
    return index;
}

// The old text is freed before the new one is copied, so text must not be the pointer strlist_get
// lent for this slot. When the copy fails, the slot ends up empty and the result is false.
bool strlist_set(StrList& list, int index, const char* text) {
    if (!list.array) return false;
    heap_free(array_get(list.array, index));
    char* copy = heap_copy_text(text);
    if (!array_set(list.array, index, copy)) {
        heap_free(copy);
        return false;
    }
    return copy || !text;
}

const char* strlist_get(const StrList& list, int index) {
    return list.array ? static_cast<const char*>(array_get(list.array, index)) : nullptr;
}

bool strlist_remove(StrList& list, int index) {
    if (!list.array) return false;
    char* text = static_cast<char*>(array_remove(list.array, index));
    heap_free(text);
    return text != nullptr;
}

void strlist_clear(StrList& list) {
    if (!list.array) return;
    free_all_texts(list);
    array_clear(list.array);
}

int strlist_count(const StrList& list) { return array_count(list.array); }

// Slots "a" and "bc" with the tail "d" take 2 + 3 + 2 = 7 bytes, the last for the NUL. A
// last_index past the end is cut to the last slot; a negative one leaves just the tail.
char* strlist_join(const StrList& list, int last_index, const char* tail) {
    int last = last_index < strlist_count(list) ? last_index : strlist_count(list) - 1;
    int size = lstrlenA(tail) + 1;
    for (int i = 0; i <= last; ++i) {
        if (const char* text = strlist_get(list, i)) size += lstrlenA(text) + 1;
    }
    char* result = static_cast<char*>(heap_alloc(size_t(size)));
    if (!result) return nullptr;
    char* end = result;
    for (int i = 0; i <= last; ++i) {
        const char* text = strlist_get(list, i);
        if (!text) continue;
        end = append_text(end, text);
        *end++ = '\\';
    }
    append_text(end, tail);
    return result;
}

void strlist_sort(StrList& list, int options) {
    if (list.array) array_sort(list.array, compare_for_sort, options);
}

// A negative start means slot 0. Of the options only kCompareCaseSensitive counts here, so 0
// ignores case.
int strlist_find(const StrList& list, const char* text, int start, int options) {
    if (!list.array || !text || start >= strlist_count(list)) return -1;
    return array_find(list.array, const_cast<char*>(text), start < 0 ? 0 : start, compare_for_find,
                      options);
}
