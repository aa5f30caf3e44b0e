#include "frame/strlist.h"

#include "frame/heap.h"

namespace {

// The library keeps the item count in the array's first member.
int array_count(DpaHandle array) { return array ? *static_cast<const int*>(array) : 0; }

void free_all_texts(StrList& list) {
    for (int i = array_count(list.array) - 1; i >= 0; --i) {
        heap_free(g_list_functions.get(list.array, i));
    }
}

}  // namespace

bool strlist_create(StrList& list, int growth_step) {
    if (!g_list_functions.create) return false;
    list.array = g_list_functions.create(growth_step);
    return list.array != nullptr;
}

void strlist_destroy(StrList& list) {
    if (!list.array) return;
    free_all_texts(list);
    g_list_functions.destroy(list.array);
    list.array = nullptr;
}

int strlist_append(StrList& list, const char* text) {
    if (!list.array) return -1;
    char* copy = heap_copy_text(text);
    if (text && !copy) return -1;
    int index = g_list_functions.insert(list.array, kAppendAtEnd, copy);
    if (index < 0) heap_free(copy);
    return index;
}

bool strlist_set(StrList& list, int index, const char* text) {
    if (!list.array || index < 0) return false;
    if (index < array_count(list.array)) heap_free(g_list_functions.get(list.array, index));
    char* copy = heap_copy_text(text);
    if (!g_list_functions.set(list.array, index, copy)) {
        heap_free(copy);
        return false;
    }
    return copy || !text;
}

const char* strlist_get(const StrList& list, int index) {
    if (!list.array || index < 0 || index >= array_count(list.array)) return nullptr;
    return static_cast<const char*>(g_list_functions.get(list.array, index));
}

bool strlist_remove(StrList& list, int index) {
    if (!list.array || index < 0 || index >= array_count(list.array)) return false;
    char* text = static_cast<char*>(g_list_functions.remove(list.array, index));
    heap_free(text);
    return text != nullptr;
}

void strlist_clear(StrList& list) {
    if (!list.array) return;
    free_all_texts(list);
    g_list_functions.remove_all(list.array);
}

int strlist_count(const StrList& list) { return array_count(list.array); }
