// What the install worker's phases share: the page's controls, the worker's
// own field list and the stop request, and the steps every item goes through.
#pragma once
#include <windows.h>

#include "engine/current_item.h"
#include "format/pages.h"
#include "frame/progress_bar.h"
#include "frame/strlist.h"

struct WorkerRun {
    HWND page;
    HWND action_line;
    ProgressBar progress_bar;
    CurrentItemLine current_item;
    StrList fields;  // never the main thread's: it may be splitting at the same time
    bool stop;       // once set, the worker goes straight to its end
    bool committed;
};

// The installing page's texts that the worker puts on the action line.
constexpr int kTextCreatingShortcuts = 5;
constexpr int kTextCreatingRegistryEntries = 6;
constexpr int kTextModifyingIniFiles = 7;
constexpr int kTextCreatingAssociations = 8;
constexpr int kTextFinishingSetup = 13;

// The worker's check point (engine/work_gate.h); false (and the stop
// request set) once a stop was ordered.
bool pass_check_point(WorkerRun& run);
void show_action(const WorkerRun& run, int page_text);
// Splits the item with its variables expanded into the run's fields.
bool split_item(WorkerRun& run, const char* item);
// An error question (Yes/No, stop icon) about an item; No sets the stop
// request. The format of a missing text is shown empty.
void ask_to_go_on(WorkerRun& run, int error_index, const char* arg1, const char* arg2 = nullptr,
                  const char* arg3 = nullptr);
// Creates the folder path; false (install-OK cleared, stop request set) when
// the user chose to stop.
bool create_item_folder(WorkerRun& run, const char* folder);

// Every item of the list, a check point before each, its fields split for
// the handler; the action text is shown when there are items, or always
// with announce_empty.
void run_item_phase(WorkerRun& run, const StrList& list, int page_text, bool announce_empty,
                    void (*handle_item)(WorkerRun& run));

void run_shortcut_phase(WorkerRun& run);
void run_registry_phase(WorkerRun& run);
void run_ini_phase(WorkerRun& run);
void run_association_phase(WorkerRun& run);
