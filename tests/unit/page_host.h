// Wizard pages hosted for tests: the page procedure creates a page from the
// program's own template, under a stand-in frame.
#pragma once
#include <windows.h>

#include <string>

#include "stub_fixture.h"

// The state and windows a page needs: start-up stage 0's libraries, a
// stand-in frame (an invisible popup window), the layout of the test.
class PageHost : public StartedStubTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The page index's template in the current layout; null when it failed.
    HWND create_page(int page_index);
    void set_page_text(int page_index, int item, const char* text);
    std::string control_text(int control) const;
    bool control_shown(int control) const;
    bool control_checked(int control) const;
    // The control's top left corner in page coordinates.
    POINT control_place(int control) const;

    HWND frame = nullptr;
    HWND page = nullptr;
};

// Both layouts, for the tables of the page tests.
constexpr uint32_t kLayoutOffsets[] = {0, 20};
