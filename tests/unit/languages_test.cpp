/*
 * Feeds setup script records with texts and offered languages to the interpreter, then checks the
 * text tables and the current language in the shared state. Texts are stored by language, group
 * and id, and lookups read only the current language's table. A language record fills the offered
 * list and picks the current language, either the first id or the user's own. Some tests call the
 * storing function or the record interpreter directly to reach table growth and cut-off payloads.
 */
#include "package/languages.h"

#include <string>
#include <vector>

#include "engine/special_folders.h"
#include "frame/installer_state.h"
#include "package/record_interpreter.h"
#include "script_test_records.h"
#include "stub_fixture.h"

namespace {

using namespace scripttest;
using format::TextGroup;

constexpr uint8_t kMessages = uint8_t(TextGroup::message);
constexpr uint8_t kErrors = uint8_t(TextGroup::error);
constexpr uint8_t kButtons = uint8_t(TextGroup::button);

class LanguagesTest : public StartedStubTest {
protected:
    void run(const Bytes& script) { interpret_setup_script(script.data(), uint32_t(script.size())); }
    // Unpacks the ids from the pointer values they are stored as.
    std::vector<uint16_t> offered() const {
        std::vector<uint16_t> ids;
        for (int i = 0; i < array_count(g_state.offered_languages); ++i) {
            ids.push_back(uint16_t(uintptr_t(array_get(g_state.offered_languages, i))));
        }
        return ids;
    }
    void forget_offered() { array_clear(g_state.offered_languages); }
    // Keeps the low byte of the language id, dropping the regional part: 0x0407 becomes 7.
    static uint16_t user_language() { return GetUserDefaultLangID() & 0xff; }
};

TEST_F(LanguagesTest, TheSameTextIdTwiceKeepsTheSecondText) {
    run(script({localized_text_record(9, kErrors, 3, "first"), localized_text_record(9, kErrors, 5, "other"),
                localized_text_record(9, kErrors, 3, "second")}));
    EXPECT_STREQ(get_text(TextGroup::error, 3), "second");
    EXPECT_STREQ(get_text(TextGroup::error, 5), "other");
    EXPECT_EQ(get_text(TextGroup::error, 4), nullptr);
    // The table reaches up to the highest id stored: id 5 gives 6 entries, 0 to 5, and the unused
    // id 4 reads as null.
    EXPECT_EQ(strlist_count(g_state.error_texts[9]), 6);
}

// Only page texts carry folder paths; the other groups are kept as written.
TEST_F(LanguagesTest, EachGroupFillsItsOwnTable) {
    // The expected page text is built from the folder path in the state, as the real temporary
    // folder differs between machines.
    const std::string temp = strlist_get(g_state.folder_paths, kTempToken);
    const struct {
        uint8_t group;
        StrList* table;
        std::string stored;
    } cases[] = {
        {0, &g_state.pages[0].texts[25], temp + " x"},
        {12, &g_state.pages[12].texts[25], temp + " x"},
        {kMessages, &g_state.message_texts[25], "<Temp> x"},
        {kErrors, &g_state.error_texts[25], "<Temp> x"},
        {kButtons, &g_state.button_texts[25], "<Temp> x"},
    };
    for (const auto& c : cases) {
        run(script({localized_text_record(25, c.group, 7, "<Temp> x")}));
        ASSERT_NE(strlist_get(*c.table, 7), nullptr) << int(c.group);
        EXPECT_EQ(strlist_get(*c.table, 7), c.stored) << int(c.group);
    }
}

TEST_F(LanguagesTest, TextsOfUnknownLanguagesOrGroupsAreSkipped) {
    const struct {
        uint16_t language;
        uint8_t group;
    } cases[] = {{98, 0}, {0xffff, kMessages}, {9, 13}, {9, 0x5f}, {9, 0x61}, {9, 0xff}};
    // Each pair has one bad half: languages 98 and 0xffff with a known group, then language 9 with
    // groups that have no table.
    for (const auto& c : cases) {
        run(script({localized_text_record(c.language, c.group, 0, "x")}));
        EXPECT_EQ(text_table(c.language, c.group), nullptr) << c.language << "/" << int(c.group);
    }
    // Looks through the message and page tables of every language, so a skipped text that landed
    // in another language's table would show.
    for (int language = 0; language < kLanguageCount; ++language) {
        EXPECT_EQ(strlist_count(g_state.message_texts[language]), 0);
        for (const PageRecord& page : g_state.pages) EXPECT_EQ(strlist_count(page.texts[language]), 0);
    }
}

TEST_F(LanguagesTest, NoFallbackToAnotherLanguage) {
    run(script({localized_text_record(7, kButtons, 1, "Weiter"), localized_text_record(7, 6, 2, "Ordner")}));
    EXPECT_EQ(g_state.current_language, 9);
    EXPECT_EQ(get_text(TextGroup::button, 1), nullptr);
    EXPECT_EQ(get_page_text(6, 2), nullptr);
    set_current_language(7);
    EXPECT_STREQ(get_text(TextGroup::button, 1), "Weiter");
    EXPECT_STREQ(get_page_text(6, 2), "Ordner");
    // Pages end at 12, so page 13 gives null and not a read past the tables.
    EXPECT_EQ(get_page_text(13, 2), nullptr);
    set_current_language(200);
    EXPECT_EQ(get_text(TextGroup::button, 1), nullptr);
}

TEST_F(LanguagesTest, AutomaticChoiceTakesTheUsersLanguageWhereverItIsOffered) {
    const uint16_t user = user_language();
    const uint16_t other = user == 7 ? 12 : 7;
    const uint16_t third = user == 25 ? 26 : 25;
    const struct {
        bool automatic;
        std::vector<uint16_t> ids;
        uint16_t chosen;
    } cases[] = {
        {true, {other, user}, user},
        {false, {other, user}, other},
        {true, {other, third}, other},
        {true, {user}, user},
        {true, {other, third, user}, user},
    };
    for (const auto& c : cases) {
        // The list must equal this case's ids alone, so the earlier case's ids are removed, and
        // the language goes back to 9.
        forget_offered();
        set_current_language(9);
        run(script({language_record(c.automatic, c.ids)}));
        EXPECT_EQ(g_state.current_language, c.chosen) << c.automatic << " user " << user;
        EXPECT_EQ(offered(), c.ids);
    }
}

TEST_F(LanguagesTest, RecordWithoutIdsKeepsTheLanguage) {
    // No bytes at all, the automatic flag alone, and the flag with half an id: none holds a whole
    // two-byte id.
    const Bytes payloads[] = {{}, {1}, {1, 7}};
    for (const Bytes& payload : payloads) {
        run(script({record(RecordType::language, payload)}));
        EXPECT_EQ(g_state.current_language, 9) << payload.size();
        EXPECT_TRUE(offered().empty()) << payload.size();
    }
}

// An even size leaves the last id a single byte inside the payload; placed
// against a page without access, reading its second byte would fault.
TEST_F(LanguagesTest, EvenSizeRecordReadsOnlyWholeIds) {
    // Six bytes: a flag of 0, the ids 7 and 25, and a lone last byte. That byte equals the user's
    // language, so taking it as an id would add a third entry.
    GuardedBytes payload({0, 7, 0, 25, 0, uint8_t(user_language())});
    interpret_script_record(int32_t(RecordType::language), payload.data(), payload.size());
    EXPECT_EQ(offered(), (std::vector<uint16_t>{7, 25}));
    EXPECT_EQ(g_state.current_language, 7);
}

TEST_F(LanguagesTest, StoreTextGrowsTheTableAndReplaces) {
    // Id 97 in an empty table makes 98 entries; the second store replaces the text without adding
    // one.
    EXPECT_TRUE(store_text(3, kMessages, 97, "late"));
    EXPECT_EQ(strlist_count(g_state.message_texts[3]), 98);
    EXPECT_TRUE(store_text(3, kMessages, 97, "later"));
    EXPECT_STREQ(strlist_get(g_state.message_texts[3], 97), "later");
    // An unknown language or group is reported as false.
    EXPECT_FALSE(store_text(98, kMessages, 0, "x"));
    EXPECT_FALSE(store_text(3, 0x90, 0, "x"));
}

}  // namespace
