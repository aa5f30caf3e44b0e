/*
 * Puts a recorder in place of the program's message box hook for the length of a test, and builds
 * the installer state before the test and shuts it down after. The recorder's storage is static,
 * so SetUp() empties it and resets the answer to IDOK. The scratch key and file classes put the
 * process id in their names and delete what they name on construction and destruction.
 */
#include "stub_fixture.h"

#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/shutdown.h"
#include "program/startup.h"

std::vector<ShownMessage> MessageRecorder::shown;
int MessageRecorder::answer = IDOK;

namespace {

int record_message(HWND owner, const char* text, const char* caption, UINT style) {
    MessageRecorder::shown.push_back({owner, caption ? caption : "", text ? text : "", style});
    return MessageRecorder::answer;
}

}  // namespace

void StubTest::SetUp() {
    MessageRecorder::shown.clear();
    MessageRecorder::answer = IDOK;
    previous_answerer_ = g_message_box_answerer;
    g_message_box_answerer = record_message;
    init_installer_state();
}

void StubTest::TearDown() {
    // Shutdown runs with the recorder still installed; the previous hook returns only afterwards.
    shutdown_installer();
    g_message_box_answerer = previous_answerer_;
}

void StartedStubTest::SetUp() {
    StubTest::SetUp();
    ASSERT_TRUE(run_startup_stage(0));
    ASSERT_TRUE(load_rich_edit_library());  // as the wizard does before its pages
}

ScratchRegistryKey::ScratchRegistryKey(const std::string& name)
    : path_("Software\\" + name + "-" + std::to_string(GetCurrentProcessId())) {
    remove();
}

ScratchRegistryKey::~ScratchRegistryKey() { remove(); }

void ScratchRegistryKey::remove() const {
    // A missing key only yields error codes, ignored here, so the constructor can call this first.
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
}

TempFile::TempFile(const std::string& name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // GetTempPathA returns the folder with its trailing backslash, so the name follows directly.
    path_ = std::string(folder) + "carrow-test-" + std::to_string(GetCurrentProcessId()) + "-" + name;
    DeleteFileA(path_.c_str());
}

TempFile::~TempFile() { DeleteFileA(path_.c_str()); }
