// The pages before the destination folder: the language list, its choice
// switching every text at once, the compact welcome title as stored, and the
// license text in its rich edit control.
#include <gtest/gtest.h>

#include "format/control_ids.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/look_objects.h"
#include "frame/variables.h"
#include "package/languages.h"
#include "page_host.h"
#include "program/startup.h"

namespace {

constexpr int kLanguagePage = 0;
constexpr int kWelcomePage = 1;
constexpr int kLicensePage = 2;
constexpr uint16_t kGerman = 7;
constexpr uint16_t kRussian = 25;  // offered by no script below
// Goes into layout_offset; the standard layout in the cases below is 0.
constexpr int kCompactLayout = 20;

class IntroPagesTest : public PageHost {
protected:
    // Tests that loop over cases call this again after TearDown, so each case starts from fresh
    // state and needs the names and look objects anew.
    void SetUp() override {
        PageHost::SetUp();
        run_startup_stage(2);  // the system's language names
        create_look_objects();
    }
    // The id itself is stored as the pointer value, so nothing is allocated for an entry; the
    // order given is the order offered.
    void offer(std::initializer_list<uint16_t> languages) {
        for (uint16_t language : languages) {
            array_insert(g_state.offered_languages, kAppendAtEnd, reinterpret_cast<void*>(uintptr_t(language)));
        }
    }
    HWND languages() const { return GetDlgItem(page, kControlLanguages); }
    // CB_GETLBTEXT takes no buffer size, so the names must stay under 64 characters. The zeroed
    // buffer gives an empty string when there is no such item.
    std::string item_text(int item) const {
        char text[64] = {};
        SendMessageA(languages(), CB_GETLBTEXT, WPARAM(item), LPARAM(text));
        return text;
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification a user's choice would
    // cause is sent by hand afterwards.
    void choose(int item) {
        SendMessageA(languages(), CB_SETCURSEL, WPARAM(item), 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(kControlLanguages, CBN_SELCHANGE), LPARAM(languages()));
    }
};

// Each case: the current language and the selection kept from an earlier
// visit, then the selected item.
struct SelectionCase {
    const char* name;
    uint16_t current;
    // Goes into language_selection before the page is made; -1 stands for no earlier choice.
    int kept;
    int selected;
};

const SelectionCase kSelectionCases[] = {
    {"the current language's item", kDefaultLanguage, -1, 0},
    {"its place among the sorted names", kGerman, -1, 1},
    {"no item of a language not offered", kRussian, -1, -1},
    {"the earlier visit's choice when none matches", kRussian, 1, 1},
};

TEST_F(IntroPagesTest, ListsTheOfferedLanguagesByNameAndSelectsTheCurrentOne) {
    for (const SelectionCase& c : kSelectionCases) {
        SCOPED_TRACE(c.name);
        // The first pass undoes the SetUp that the test framework ran, and the framework's own
        // TearDown pairs with the last pass.
        TearDown();
        SetUp();
        // German is offered first but expected as item 1, which shows that the list is sorted by
        // name and not by order of offer.
        offer({kGerman, kDefaultLanguage});
        set_current_language(c.current);
        g_state.language_selection = c.kept;
        ASSERT_NE(create_page(kLanguagePage), nullptr);
        ASSERT_EQ(SendMessageA(languages(), CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(item_text(0), "English");
        EXPECT_EQ(item_text(1), "German");
        // The item data ties a sorted place back to its language: item 1 carries 7.
        EXPECT_EQ(SendMessageA(languages(), CB_GETITEMDATA, 1, 0), kGerman);
        EXPECT_EQ(SendMessageA(languages(), CB_GETCURSEL, 0, 0), c.selected);
        // The page writes its selection back into the state, including -1 when nothing matches.
        EXPECT_EQ(g_state.language_selection, c.selected);
    }
}

TEST_F(IntroPagesTest, ChoosingALanguageSwitchesTheTextsAndTheSameOneDoesNothing) {
    offer({kDefaultLanguage, kGerman});
    set_page_text(kLanguagePage, 1, "Select language");
    store_text(kGerman, kLanguagePage, 1, "Sprache");
    ASSERT_NE(create_page(kLanguagePage), nullptr);
    EXPECT_EQ(control_text(kControlTitle), "Select language");
    choose(1);
    EXPECT_EQ(g_state.current_language, kGerman);
    EXPECT_EQ(g_state.language_selection, 1);
    EXPECT_EQ(control_text(kControlTitle), "Sprache");
    // A text set by hand marks the title: if choosing item 1 again rewrote the texts, "Sprache"
    // would come back.
    SetDlgItemTextA(page, kControlTitle, "untouched");
    choose(1);
    EXPECT_EQ(control_text(kControlTitle), "untouched");
}

// Each case: the layout and the compact title's text, then the title shown.
struct WelcomeTitleCase {
    const char* name;
    uint32_t layout;
    const char* compact_title;
    const char* shown;
};

const WelcomeTitleCase kWelcomeTitleCases[] = {
    {"the standard title, expanded", 0, "Hello %Product%", "Welcome to Demo"},
    {"the compact title as stored", kCompactLayout, "Hello %Product%", "Hello %Product%"},
    {"no compact title empties it", kCompactLayout, nullptr, ""},
};

TEST_F(IntroPagesTest, TheCompactWelcomePageShowsItsOwnTitleAsStored) {
    for (const WelcomeTitleCase& c : kWelcomeTitleCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        g_state.layout_offset = c.layout;
        add_variable("%Product%", "Demo");
        set_page_text(kWelcomePage, 1, "Welcome to %Product%");
        // The compact title is text 7 of the page, beside the standard title's text 1; a null case
        // leaves text 7 unstored.
        if (c.compact_title) set_page_text(kWelcomePage, 7, c.compact_title);
        ASSERT_NE(create_page(kWelcomePage), nullptr);
        EXPECT_EQ(control_text(kControlTitle), c.shown);
    }
}

TEST_F(IntroPagesTest, TheLicenseTextIsShownAsRichText) {
    // The control gives back plain text, so the expected string has lost the RTF header and the
    // bold group's braces.
    g_state.license_text = heap_copy_text("{\\rtf1\\ansi {\\b Terms} of use.}");
    ASSERT_NE(create_page(kLicensePage), nullptr);
    EXPECT_EQ(control_text(kControlRichText), "Terms of use.");
}

}  // namespace
