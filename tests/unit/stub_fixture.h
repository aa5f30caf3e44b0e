// Fixtures over the stub's process-wide state: a fresh state for each test,
// every message box recorded and answered instead of shown.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ShownMessage {
    HWND owner;
    std::string caption;
    std::string text;
    UINT style;
};

struct MessageRecorder {
    // Every message box shown since the test began, in order.
    static std::vector<ShownMessage> shown;
    // The button id the recorded message boxes answer with.
    static int answer;
};

class StubTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::vector<ShownMessage>& shown() const { return MessageRecorder::shown; }

private:
    int (*previous_answerer_)(HWND, const char*, const char*, UINT) = nullptr;
};

// A state that went through start-up stage 0.
class StartedStubTest : public StubTest {
protected:
    void SetUp() override;
};

// A key of its own under HKEY_CURRENT_USER for one test ("Software\\<name>-<process
// id>"), removed when it is made and when the test ends.
class ScratchRegistryKey {
public:
    explicit ScratchRegistryKey(const std::string& name);
    ~ScratchRegistryKey();
    const std::string& path() const { return path_; }

private:
    void remove() const;
    std::string path_;
};

// A fresh path in the temporary folder, removed when the test ends.
class TempFile {
public:
    explicit TempFile(const std::string& name);
    ~TempFile();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
