/*
 * Walks the two lists by index and turns each stored entry into a Launch or a LibraryCall just
 * before it runs. Each call also gets a slot with the list and the address of the loop's own
 * index, through which remove_entry_run_once can take the entry out in the middle of the walk.
 */
#include "engine/run_lists.h"

#include "engine/launches.h"
#include "engine/registrations.h"
#include "frame/heap.h"
#include "frame/text_utils.h"
#include "frame/variables.h"

namespace {

// Fields of a stored entry: the record's fields without its page number.
constexpr int kProgramField = 0, kFileField = 1, kFolderField = 2, kWaitField = 3,
              kLaunchOnceField = 4, kWindowModeField = 5;
constexpr int kLibraryField = 0, kFunctionField = 1, kFirstArgumentField = 2,
              kSecondArgumentField = 3, kRegistrationOnceField = 4;

// The entry split into the fields, each expanded; false when memory ran out.
bool split_entry(const StrList& list, int position, StrList& fields) {
    return split_expanded_fields(fields, strlist_get(list, position));
}

void run_launch(StrList& list, int& position, StrList& fields) {
    // An entry that cannot be split is passed over and stays in its list; the walk goes on with
    // the next.
    if (!split_entry(list, position, fields)) return;
    Launch launch = {field_text(fields, kProgramField),
                     field_text(fields, kFileField),
                     field_text(fields, kFolderField),
                     number_field(fields, kWaitField, 1) != 0,
                     number_field(fields, kLaunchOnceField, 1) != 0,
                     number_field(fields, kWindowModeField, 0)};
    launch_entry(launch, {&list, &position});
}

void run_registration(StrList& list, int& position, StrList& fields) {
    if (!split_entry(list, position, fields)) return;
    LibraryCall call = {field_text(fields, kLibraryField), field_text(fields, kFunctionField),
                        field_text(fields, kFirstArgumentField), field_text(fields, kSecondArgumentField),
                        number_field(fields, kRegistrationOnceField, 1) != 0};
    // The entry is removed only after its function was called, so one whose library or function is
    // not found stays in the list.
    call_library_function(call, {&list, &position});
}

}  // namespace

void remove_entry_run_once(bool once, const ListSlot& slot) {
    if (!once || !slot.list || !slot.position) return;
    // With A, B and C, removing A at 0 sets the position to -1; the loop's increment makes it 0
    // again, where B now is.
    if (strlist_remove(*slot.list, *slot.position)) --*slot.position;
}

void run_entry_lists(StrList& launches, StrList& registrations, StrList& fields) {
    // The count is read anew on each turn because the list can shrink during the walk.
    for (int position = 0; position < strlist_count(launches); ++position) {
        run_launch(launches, position, fields);
    }
    for (int position = 0; position < strlist_count(registrations); ++position) {
        run_registration(registrations, position, fields);
    }
}
