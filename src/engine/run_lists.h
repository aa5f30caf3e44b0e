// Running a launch list and a registration list: the programs, documents and
// library functions that a setup script asks for at fixed moments.
#pragma once
#include "frame/strlist.h"

// Where an entry came from. An entry that runs once is removed from its list
// and the walk's position moved back, so that the entry that took its place
// is not skipped. No list: the entry stays wherever it is (removal time).
struct ListSlot {
    StrList* list;
    int* position;
};

void remove_entry_run_once(bool once, const ListSlot& slot);

// Every launch entry in list order, then every registration entry. Variables
// are replaced just before each entry runs. fields is the calling thread's
// field list.
void run_entry_lists(StrList& launches, StrList& registrations, StrList& fields);
