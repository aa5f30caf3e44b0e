// Helpers of the uninstaller's tests: a scratch folder of their own, files
// and folders in it, a log body replayed by the worker on the test's thread,
// and answers given in turn to the message boxes and the shared-file question.
#pragma once
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "stub_fixture.h"
#include "uninstall/file_removal.h"
#include "uninstall/uninstall_worker.h"

struct UninstallAnswers {
    static std::deque<int> message_boxes;  // then IDNO
    static std::deque<int> shared_files;   // then kSharedFileNo
    static std::vector<std::string> shared_questions;
};

inline int answer_message_box(HWND owner, const char* text, const char* caption, UINT style) {
    MessageRecorder::shown.push_back({owner, caption, text, style});
    if (UninstallAnswers::message_boxes.empty()) return IDNO;
    int answer = UninstallAnswers::message_boxes.front();
    UninstallAnswers::message_boxes.pop_front();
    return answer;
}

inline int answer_shared_file(HWND, const char*, const char* text) {
    UninstallAnswers::shared_questions.push_back(text);
    if (UninstallAnswers::shared_files.empty()) return kSharedFileNo;
    int answer = UninstallAnswers::shared_files.front();
    UninstallAnswers::shared_files.pop_front();
    return answer;
}

inline bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline void write_text_file(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

// An owner for the worker's questions; windows need the test display.
inline HWND make_owner_window() {
    return CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

inline std::vector<std::string> list_texts(const StrList& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < strlist_count(list); ++i) texts.push_back(strlist_get(list, i) ? strlist_get(list, i) : "");
    return texts;
}

// A host command through Wine, which starts host programs given by path.
inline void run_host_command(const std::string& program, const std::string& arguments) {
    std::string line = program + " " + arguments;
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION process;
    if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

inline std::string host_name(const std::string& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    auto unix_name = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* name = unix_name ? unix_name(wide) : nullptr;
    std::string result = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return result;
}

inline bool is_link(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A directory link: the system's own symbolic link where it makes one; Wine
// only pretends to, but shows a host symbolic link as a directory link.
struct DirectoryLink {
    DirectoryLink(const std::string& link, const std::string& target) : path(link) {
        CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
        if (!is_link(link) && !host_name(target).empty()) {
            run_host_command("Z:\\bin\\ln", "-s \"" + host_name(target) + "\" \"" + host_name(link) + "\"");
            for (int wait = 0; wait < 50 && !is_link(link); ++wait) Sleep(100);
        }
    }
    ~DirectoryLink() {
        RemoveDirectoryA(path.c_str());
        if (is_link(path)) run_host_command("Z:\\bin\\rm", "\"" + host_name(path) + "\"");
    }
    std::string path;
};

class UninstallTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        g_message_box_answerer = answer_message_box;
        previous_question_ = g_shared_file_question;
        g_shared_file_question = answer_shared_file;
        UninstallAnswers::message_boxes.clear();
        UninstallAnswers::shared_files.clear();
        UninstallAnswers::shared_questions.clear();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        std::string temp_folder(temp);
        temp_folder.pop_back();  // the state keeps it without its backslash
        g_state.temp_folder = heap_copy_text(temp_folder.c_str());
        root = temp_folder + "\\carrow-uninstall-" + std::to_string(GetCurrentProcessId());
        remove_folder_tree(root);
        CreateDirectoryA(root.c_str(), nullptr);
    }
    void TearDown() override {
        remove_folder_tree(root);
        g_shared_file_question = previous_question_;
        StartedStubTest::TearDown();
    }

    std::string path(const std::string& relative) const { return root + "\\" + relative; }
    void make_folder(const std::string& relative) const { CreateDirectoryA(path(relative).c_str(), nullptr); }
    void make_file(const std::string& relative) const { write_text_file(path(relative), "content"); }

    // The body as the worker meets it: consumed in place.
    void use_body(const std::string& body) {
        body_.assign(body.begin(), body.end());
        body_.push_back(0);
        g_state.log_body = body_.data();
        g_state.log_body_size = uint32_t(body.size());
    }
    DWORD replay(const std::string& body, HWND window = nullptr) {
        use_body(body);
        return uninstall_worker(window);
    }

    std::string root;

private:
    std::vector<char> body_;
    SharedFileQuestion previous_question_ = nullptr;
};
