/*
 * Texts, captions, styles and owners of message boxes are checked through MessageRecorder, which
 * records each box in shown() and gives back a preset answer. show_message formats a text with up
 * to three arguments, and show_startup_error is checked for its fixed caption and icon.
 * system_error_text is tested apart from the boxes, for its line break, for an unknown code and
 * for calls from two threads.
 */
#include <string>

#include "frame/message_box.h"
#include "stub_fixture.h"

namespace {

class MessageBoxTest : public StubTest {};

struct FormatCase {
    const char* format;
    const char* arg1;
    const char* arg2;
    const char* arg3;
    const char* expected;
};

TEST_F(MessageBoxTest, FormatsWithTheArgumentsGiven) {
    // The first argument decides whether the text is formatted at all: when it is null, %s and a
    // lone % stay as written, even if a later argument is given. Surplus arguments are ignored,
    // and a null format gives an empty text with or without an argument.
    const FormatCase cases[] = {
        {"Error loading %s library.", "shell32.dll", nullptr, nullptr, "Error loading shell32.dll library."},
        {"no argument keeps %s and 100%", nullptr, "ignored", nullptr, "no argument keeps %s and 100%"},
        {"%s, %s", "one", "two", nullptr, "one, two"},
        {"%s/%s/%s", "a", "b", "c", "a/b/c"},
        {"only %s", "a", "b", "c", "only a"},
        {nullptr, nullptr, nullptr, nullptr, ""},  // a text the script lacks
        {nullptr, "Demo", nullptr, nullptr, ""},
    };
    for (const FormatCase& c : cases) {
        // The recorder is shared by all rounds, so it is emptied to let each one expect exactly
        // one box.
        MessageRecorder::shown.clear();
        show_message(nullptr, "caption", c.format, c.arg1, c.arg2, c.arg3, MB_OK);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].text, c.expected) << (c.format ? c.format : "(no text)");
    }
}

TEST_F(MessageBoxTest, PassesOwnerCaptionStyleAndReturnsTheAnswer) {
    // The answer must be set before the call, because the recorder returns it in place of a user's
    // choice.
    MessageRecorder::answer = IDNO;
    HWND owner = GetDesktopWindow();
    EXPECT_EQ(show_message(owner, "My Setup", "Continue?", nullptr, MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].owner, owner);
    EXPECT_EQ(shown()[0].caption, "My Setup");
    EXPECT_EQ(shown()[0].style, UINT(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(MessageBoxTest, CutsLongTextsTo1023Characters) {
    // The long text comes once as the format itself and once through %s. The second check allows a
    // shorter result, but whatever is kept must be x characters only.
    std::string long_text(3000, 'x');
    show_message(nullptr, "c", long_text.c_str(), nullptr, MB_OK);
    show_message(nullptr, "c", "%s", long_text.c_str(), MB_OK);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].text.size(), 1023u);
    EXPECT_LE(shown()[1].text.size(), 1023u);
    EXPECT_EQ(shown()[1].text, std::string(shown()[1].text.size(), 'x'));
}

TEST_F(MessageBoxTest, StartupErrorsHaveNoOwnerTheProgramCaptionAndTheStopIcon) {
    show_startup_error("Error loading %s library.", "riched32.dll");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].owner, nullptr);
    EXPECT_EQ(shown()[0].caption, "Carrowsetup");
    EXPECT_EQ(shown()[0].text, "Error loading riched32.dll library.");
    EXPECT_EQ(shown()[0].style, UINT(MB_ICONHAND));
}

TEST_F(MessageBoxTest, SystemErrorTextKeepsItsLineBreak) {
    std::string text = system_error_text(ERROR_ACCESS_DENIED);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(MessageBoxTest, SystemErrorTextIsEmptyForAnUnknownCode) {
    // An unknown code gives an empty string and not a null pointer, so callers can pass the result
    // on without a check.
    EXPECT_STREQ(system_error_text(0x2badc0de), "");
}

}  // namespace

namespace {

DWORD WINAPI fetch_file_not_found_text(void* result) {
    *static_cast<std::string*>(result) = system_error_text(ERROR_FILE_NOT_FOUND);
    return 0;
}

TEST_F(MessageBoxTest, AWorkerThreadsErrorTextLeavesTheMainThreadsAlone) {
    const char* main_text = system_error_text(ERROR_ACCESS_DENIED);
    // A copy is taken before the worker starts. If both threads shared one buffer, main_text would
    // show the worker's message by the time of the comparison.
    const std::string expected = main_text;
    std::string worker_text;
    HANDLE worker = CreateThread(nullptr, 0, fetch_file_not_found_text, &worker_text, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    // The wait ensures that the worker has made its call and finished writing worker_text before
    // either is examined.
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    EXPECT_EQ(std::string(main_text), expected);
    EXPECT_NE(worker_text, expected);
    EXPECT_FALSE(worker_text.empty());
}

}  // namespace
