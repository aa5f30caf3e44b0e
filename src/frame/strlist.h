// String lists: ordered, growable lists of owned 8-bit texts with empty slots,
// kept in the system's dynamic pointer arrays. Reads hand out borrowed texts.
#pragma once
#include "frame/entry_points.h"

struct StrList {
    DpaHandle array;  // none before creation and after destruction
};

constexpr int kDefaultGrowthStep = 5;
constexpr int kAppendAtEnd = 0x7fffffff;

bool strlist_create(StrList& list, int growth_step = kDefaultGrowthStep);
void strlist_destroy(StrList& list);
int strlist_append(StrList& list, const char* text);  // new index or -1
bool strlist_set(StrList& list, int index, const char* text);
const char* strlist_get(const StrList& list, int index);
bool strlist_remove(StrList& list, int index);
void strlist_clear(StrList& list);
int strlist_count(const StrList& list);
