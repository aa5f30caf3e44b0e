// The install worker on its own thread, hosted by a stand-in for the wizard:
// a frame that records what the worker posts to it and an installing page
// with the three controls the worker drives. The test's thread keeps serving
// the worker's sent messages while it waits, as the wizard's must.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/install_worker.h"
#include "entry_area_writer.h"
#include "frame/installer_state.h"
#include "stub_fixture.h"

// The position call that moves the bar to 100 after the files.
constexpr int kQuitAtCompleteFiles = -1;

struct Posted {
    UINT message;
    WPARAM wparam;
    bool operator==(const Posted& other) const { return message == other.message && wparam == other.wparam; }
};

// What the stand-in windows saw, and when they play the user who cancels;
// they live on the test's thread.
struct HostRecord {
    static std::vector<Posted> posted;
    static std::vector<WPARAM> positions;
    static int quit_at_position_call;  // 1-based; kQuitAtCompleteFiles: at 100; 0: never
    static std::string quit_at_action;  // the action text whose showing cancels; empty: none
    // Cancel as the frame does: the gate closed while the user is asked,
    // the quit posted and the gate opened once the worker waits at it.
    static bool cancel_through_gate;
    static std::function<void()> at_cancel;  // run while the worker waits in the cancelling call
    static DWORD worker_id;
    static std::vector<std::string> actions;
    static std::string pending_at_quit;  // the first temporary name when the quit was posted
};

bool exists(const char* path);

// The installing page and its frame, a package file for the worker to map,
// and the worker run to its end.
class WorkerHost : public StartedStubTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void use_package(const std::vector<testpkg::GroupPlan>& groups);
    std::vector<testpkg::GroupPlan> small_package() const;
    static testpkg::Bytes bytes_of(const std::string& text) { return testpkg::Bytes(text.begin(), text.end()); }
    // Runs the worker to its end and takes what it posted to the frame.
    void run_worker();
    bool install_done() const { return WaitForSingleObject(g_state.install_done, 0) == WAIT_OBJECT_0; }
    std::vector<std::string> body_lines() const;
    std::vector<std::string> names_in(const std::string& folder) const;
    // Closes the package file and empties what one run leaves in the state
    // for the next case of a table.
    void reset_between_runs();

    std::string base;
    std::string app;
    HWND frame = nullptr;
    HWND page = nullptr;

private:
    void make_host_windows();
    // The frame's answer to a Cancel through the gate: once the worker has
    // been seen standing still at the closed gate, the quit and the gate.
    void answer_cancel(HANDLE thread);
};
