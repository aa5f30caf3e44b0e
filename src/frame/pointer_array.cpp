#include "frame/pointer_array.h"

#include "frame/heap.h"

namespace {

constexpr size_t kSlot = sizeof(void*);

// Each growth adds at least the array's size again, so that filling an
// array of n items copies it about twice, however large it grows.
bool reserve(PointerArray& array, int count) {
    if (count <= array.capacity) return true;
    const int capacity = count + array.capacity;
    void* items = heap_resize(array.items, size_t(capacity) * kSlot);
    if (!items) return false;
    array.items = static_cast<void**>(items);
    array.capacity = capacity;
    return true;
}

// Moves the items from first to last (excluded) one slot up.
void shift_up(void** items, int first, int last) {
    for (int i = last; i > first; --i) items[i] = items[i - 1];
}

}  // namespace

PointerArray* array_create() { return static_cast<PointerArray*>(heap_alloc(sizeof(PointerArray))); }

void array_destroy(PointerArray* array) {
    if (!array) return;
    heap_free(array->items);
    heap_free(array);
}

int array_count(const PointerArray* array) { return array ? array->count : 0; }

void* array_get(const PointerArray* array, int index) {
    return unsigned(index) < unsigned(array->count) ? array->items[index] : nullptr;
}

int array_insert(PointerArray* array, int index, void* item) {
    if (index < 0 || !reserve(*array, array->count + 1)) return -1;
    if (index > array->count) index = array->count;
    shift_up(array->items, index, array->count);
    array->items[index] = item;
    ++array->count;
    return index;
}

bool array_set(PointerArray* array, int index, void* item) {
    if (index < 0 || !reserve(*array, index + 1)) return false;
    array->items[index] = item;
    if (index >= array->count) array->count = index + 1;
    return true;
}

void* array_remove(PointerArray* array, int index) {
    if (unsigned(index) >= unsigned(array->count)) return nullptr;
    void** items = array->items;
    void* item = items[index];
    const int count = --array->count;
    for (int i = index; i < count; ++i) items[i] = items[i + 1];
    items[count] = nullptr;
    return item;
}

void array_clear(PointerArray* array) {
    ZeroMemory(array->items, size_t(array->count) * kSlot);
    array->count = 0;
}

// Each item goes after every earlier one that does not sort after it, found
// by halving: few comparisons (the costly part, texts compared), and the
// moves are of pointers.
void array_sort(PointerArray* array, ArrayCompare compare, LPARAM option) {
    void** items = array->items;
    for (int next = 1; next < array->count; ++next) {
        void* item = items[next];
        int low = 0, high = next;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (compare(items[middle], item, option) > 0) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        shift_up(items, low, next);
        items[low] = item;
    }
}

int array_find(const PointerArray* array, void* sought, int start, ArrayCompare compare, LPARAM option) {
    for (int i = start; i < array->count; ++i) {
        if (compare(sought, array->items[i], option) == 0) return i;
    }
    return -1;
}
