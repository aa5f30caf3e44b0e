// The records of entries with more to them than one list: shortcuts (10),
// launches (13) and registrations (14).
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/text_utils.h"
#include "frame/variables.h"
#include "package/record_handlers.h"
#include "package/shortcut_entries.h"
#include "readers/record_payloads.h"

namespace {

// A shortcut's mention bits are kept as one character in front of its text. Counting from '0'
// keeps an empty set from becoming a NUL, which would end the string at once; a set of 5 is stored
// as '5'.
constexpr char kMentionMarkBase = '0';
constexpr int kMentionMarkLength = 1;

struct Mention {
    const char* text;
    ShortcutKind kind;
};
// Two of the tokens stand for the same desktop kind, so either one, or both, set the same bit.
const Mention kMentions[] = {
    {kShortcutsGroupVariable, kGroupShortcut},
    {"<Desktop>", kDesktopShortcut},
    {"<CommonDesktop>", kDesktopShortcut},
    {"<QuickLaunch>", kQuickLaunchShortcut},
};

// The working folder of a launch defaults to the installation folder as it
// is when the entry runs, after the folder page; variables are replaced then.
constexpr const char* kDefaultLaunchFolder = kInstallPathVariable;
constexpr char kDefaultWait[] = "1";
constexpr char kDefaultOnce[] = "1";
constexpr char kDefaultWindowMode[] = "0";

constexpr int kLaunchEntryFieldCount = 6;
constexpr int kRegistrationEntryFieldCount = 5;

// One field to carry over from the split record into the stored entry, with the text that takes
// its place when it is absent or empty.
struct StoredField {
    int field;
    const char* default_text;  // none: stays empty
};
// The order of the rows is the field order of the stored entry, so whatever reads these entries
// depends on it. A record giving only the program a.exe is stored as "a.exe,,%InstallPath%,1,1,0".
// The page field has no row, because it only picks the list.
const StoredField kLaunchEntryFields[kLaunchEntryFieldCount] = {
    {format::kLaunchProgramField, nullptr},
    {format::kLaunchFileField, nullptr},
    {format::kLaunchFolderField, kDefaultLaunchFolder},
    {format::kLaunchWaitField, kDefaultWait},
    {format::kLaunchOnceField, kDefaultOnce},
    {format::kLaunchWindowModeField, kDefaultWindowMode},
};
// Here too the rows fix the stored order: library a.dll with function Run and nothing else becomes
// "a.dll,Run,,,1".
const StoredField kRegistrationEntryFields[kRegistrationEntryFieldCount] = {
    {format::kRegistrationLibraryField, nullptr},
    {format::kRegistrationFunctionField, nullptr},
    {format::kRegistrationFirstArgumentField, nullptr},
    {format::kRegistrationSecondArgumentField, nullptr},
    {format::kRegistrationOnceField, kDefaultOnce},
};

// Reads the shared field list of the last split, so it must run before another split replaces
// those fields. It answers an empty text rather than none, which lets the callers measure and
// append without a check.
const char* stored_field(const StoredField& stored) {
    const char* text = strlist_get(g_state.fields, stored.field);
    if (text && *text) return text;
    return stored.default_text ? stored.default_text : "";
}

// The chosen fields of the last split, joined with commas.
char* join_stored_fields(const StoredField* fields, int count) {
    // Six fields need five commas and one NUL, so the count covers both.
    int size = count;  // the commas and the NUL
    for (int i = 0; i < count; ++i) size += lstrlenA(stored_field(fields[i]));
    char* entry = static_cast<char*>(heap_alloc(size_t(size)));
    if (!entry) return nullptr;
    char* end = entry;
    for (int i = 0; i < count; ++i) {
        if (i > 0) *end++ = ',';
        end = append_text(end, stored_field(fields[i]));
    }
    return entry;
}

// Only an absent or empty field takes the default page. Any other text is parsed as it stands, and
// a number that names no list makes route_entry drop the entry.
int32_t entry_page_number(int page_field) {
    const char* text = strlist_get(g_state.fields, page_field);
    return text && *text ? parse_number(text) : format::kDefaultEntryPage;
}

// Both lists of one page, so that a single lookup of the page number serves launches and
// registrations alike.
struct PageLists {
    StrList* launches;
    StrList* registrations;
};

// The lists a page number names; none for a number that names none.
PageLists lists_of_page(int32_t page) {
    if (page >= format::kFirstEntryPage && page <= format::kLastEntryPage) {
        PageRecord& record = g_state.pages[page - format::kFirstEntryPage];
        return {&record.launches, &record.registrations};
    }
    if (page == format::kStartListPage) return {&g_state.start_launches, &g_state.start_registrations};
    if (page == format::kEndListPage) return {&g_state.end_launches, &g_state.end_registrations};
    return {nullptr, nullptr};
}

// What differs between launches and registrations; route_entry does the rest the same way for
// both. The member pointer picks one of the two lists that lists_of_page returns.
struct EntryKind {
    int page_field;
    const StoredField* fields;
    int field_count;
    StrList* PageLists::*list;
};
const EntryKind kLaunchEntry = {format::kLaunchPageField, kLaunchEntryFields, kLaunchEntryFieldCount,
                                &PageLists::launches};
const EntryKind kRegistrationEntry = {format::kRegistrationPageField, kRegistrationEntryFields,
                                      kRegistrationEntryFieldCount, &PageLists::registrations};

// Splits the expanded record text and appends the kind's stored fields to
// the list its page number names.
void route_entry(const uint8_t* payload, uint32_t size, const EntryKind& kind) {
    char* text = expand_span_text(decode_text_only_payload(payload, size));
    // The split fills the shared field list, from which both the page number and the stored fields
    // are read below.
    bool split = text && split_fields(g_state.fields, text, false);
    heap_free(text);
    if (!split) return;
    StrList* list = lists_of_page(entry_page_number(kind.page_field)).*kind.list;
    char* entry = list ? join_stored_fields(kind.fields, kind.field_count) : nullptr;
    if (entry) strlist_append(*list, entry);
    heap_free(entry);
}

// Flags are only set here, never cleared, so one record mentioning a kind is enough to offer it,
// already chosen, whatever the other records hold.
void note_shortcut_kinds(uint8_t mentions) {
    for (int kind = 0; kind < kShortcutKindCount; ++kind) {
        if (!(mentions & mention_bit(ShortcutKind(kind)))) continue;
        g_state.shortcut_choices[kind].exists = true;
        g_state.shortcut_choices[kind].chosen = true;
    }
}

}  // namespace

// Looks for the names anywhere in the text, so it needs the text before its folder tokens are
// replaced.
uint8_t shortcut_mentions(const char* text) {
    uint8_t mentions = 0;
    for (const Mention& mention : kMentions) {
        if (find_text(text, mention.text, kWholeText, Case::insensitive) >= 0) {
            mentions |= mention_bit(mention.kind);
        }
    }
    return mentions;
}

// The answer points into the slot, just past its mark, and is not a text of its own to free.
const char* shortcut_entry_text(int index) {
    const char* slot = strlist_get(g_state.shortcuts, index);
    return slot ? slot + kMentionMarkLength : nullptr;
}

// Reverses the mark: '5' less '0' gives 5. A missing slot reads as an entry without mentions.
uint8_t shortcut_entry_mentions(int index) {
    const char* slot = strlist_get(g_state.shortcuts, index);
    return slot ? uint8_t(slot[0] - kMentionMarkBase) : 0;
}

void apply_shortcut_record(const uint8_t* payload, uint32_t size) {
    char* text = copy_span_text(decode_text_only_payload(payload, size));
    if (!text) return;
    // This must come before the expansion below, after which "<Desktop>" would be a plain path and
    // its kind could no longer be told. Variables such as "%ShortcutsGroup%" are not replaced at
    // this point.
    uint8_t mentions = shortcut_mentions(text);
    note_shortcut_kinds(mentions);
    char* expanded = expand_folder_tokens(text);
    heap_free(text);
    // The second character ends the mark as a string, which the join needs.
    const char mark[] = {char(kMentionMarkBase + mentions), '\0'};
    char* slot = expanded ? join_texts(mark, expanded) : nullptr;
    if (slot) strlist_append(g_state.shortcuts, slot);
    heap_free(slot);
    heap_free(expanded);
}

void apply_launch_record(const uint8_t* payload, uint32_t size) {
    route_entry(payload, size, kLaunchEntry);
}

void apply_registration_record(const uint8_t* payload, uint32_t size) {
    route_entry(payload, size, kRegistrationEntry);
}
