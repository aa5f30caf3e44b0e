#include "frame/variables.h"

#include "frame/folder_tokens.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/text_utils.h"

namespace {

constexpr int kNamesIgnoringCase = 0;
constexpr int kDateTextSize = 16;  // "YYYYMMDD" with room for any year

using EntryText = const char* (*)(int index);

int find_variable(const char* name) {
    return name ? strlist_find(g_state.variable_names, name, 0, kNamesIgnoringCase) : -1;
}

// Later entries of a name whose value holds that name, or a chain of values
// each naming the next twice, double the text with every entry: expansion
// stops with the text as it stands before the entry that would take it past
// the growth limit.
char* replace_every_entry(const char* text, int count, EntryText pattern_of,
                          EntryText replacement_of) {
    char* result = copy_text(text, 0);
    int limit = result ? lstrlenA(result) + kExpansionGrowthLimit : 0;
    for (int i = 0; result && i < count; ++i) {
        // Most texts name few variables or none: looking costs no copy.
        const char* pattern = pattern_of(i);
        if (!pattern || find_text(result, pattern, kWholeText, Case::insensitive) < 0) continue;
        char* next = replace_all(result, pattern, replacement_of(i), Case::insensitive);
        if (next && lstrlenA(next) > limit) {
            heap_free(next);
            break;
        }
        heap_free(result);
        result = next;
    }
    return result;
}

const char* variable_name(int index) { return strlist_get(g_state.variable_names, index); }
const char* variable_value(int index) { return strlist_get(g_state.variable_values, index); }
const char* folder_path(int index) { return strlist_get(g_state.folder_paths, index); }

}  // namespace

// A value that cannot be stored takes its name back out, so that entry i of
// the names always belongs to entry i of the values.
bool add_variable(const char* name, const char* value) {
    int index = strlist_append(g_state.variable_names, name);
    if (index < 0) return false;
    if (strlist_append(g_state.variable_values, value) >= 0) return true;
    strlist_remove(g_state.variable_names, index);
    return false;
}

bool set_variable(const char* name, const char* value) {
    if (!name) return false;
    int index = find_variable(name);
    if (index < 0) return add_variable(name, value);
    return strlist_set(g_state.variable_values, index, value);
}

const char* get_variable(const char* name) {
    int index = find_variable(name);
    return index < 0 ? nullptr : variable_value(index);
}

char* expand_variables(const char* text) {
    int count = strlist_count(g_state.variable_names);
    return replace_every_entry(text, count, variable_name, variable_value);
}

bool split_expanded_fields(StrList& fields, const char* text) {
    if (!split_fields(fields, text, false)) return false;
    for (int i = 0; i < kFieldCount; ++i) {
        char* expanded = expand_variables(field_text(fields, i));
        bool stored = expanded && strlist_set(fields, i, expanded);
        heap_free(expanded);
        if (!stored) {
            strlist_clear(fields);
            return false;
        }
    }
    return true;
}

char* expand_folder_tokens(const char* text) {
    return replace_every_entry(text, kFolderTokenCount, folder_token, folder_path);
}

void set_install_date_variable() {
    SYSTEMTIME today;
    GetLocalTime(&today);
    char date[kDateTextSize];
    wsprintfA(date, "%04u%02u%02u", today.wYear, today.wMonth, today.wDay);
    set_variable(kInstallDateVariable, date);
}
