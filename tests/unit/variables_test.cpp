/*
 * Checks the table of named values that g_state keeps in two parallel lists, and the texts built
 * from it. The tests fill the table through define, then look names up, expand placeholders in a
 * text or split a comma-separated entry into expanded fields. A second fixture fills the list of
 * folder paths instead and checks the tokens that stand for folders. Names and values must stay at
 * equal indexes, and the order of the entries decides what an expansion gives.
 */
#include "frame/variables.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/special_folders.h"
#include "frame/installer_state.h"
#include "frame/text_utils.h"
#include "heap_text.h"
#include "stub_fixture.h"

namespace {

using Entries = std::vector<std::pair<const char*, const char*>>;

class VariablesTest : public StartedStubTest {
protected:
    // Clears both lists, so the table holds just these entries in this order. add_variable keeps a
    // repeated name as an entry of its own, which the tests of duplicates rely on.
    void define(const Entries& entries) {
        strlist_clear(g_state.variable_names);
        strlist_clear(g_state.variable_values);
        for (const auto& [name, value] : entries) ASSERT_TRUE(add_variable(name, value));
    }
};

TEST_F(VariablesTest, SetAndGetFindTheFirstEntryOfANameInAnyCase) {
    define({{"%A%", "1"}, {"%a%", "2"}});
    EXPECT_STREQ(get_variable("%a%"), "1");
    EXPECT_TRUE(set_variable("%A%", "3"));
    EXPECT_STREQ(get_variable("%a%"), "3");
    // The second entry keeps its value: set_variable changed only the first match, the one
    // get_variable finds.
    EXPECT_STREQ(strlist_get(g_state.variable_values, 1), "2");

    // An unknown name is added at the end, so both lists grow from 2 to 3 together.
    EXPECT_TRUE(set_variable("%InstallPath%", "C:\\P"));
    EXPECT_EQ(strlist_count(g_state.variable_names), 3);
    EXPECT_EQ(strlist_count(g_state.variable_values), 3);
    EXPECT_STREQ(get_variable("%INSTALLPATH%"), "C:\\P");
    EXPECT_EQ(get_variable("%Missing%"), nullptr);
    EXPECT_EQ(get_variable(nullptr), nullptr);
}

// One pass goes through the table from first to last. With %A% before %B%, "%A%" becomes "x%B%y"
// and then "x1y"; with %B% first, its turn is over before "%B%" appears, so "x%B%y" stays.
TEST_F(VariablesTest, ExpansionAppliesEachEntryOnceInTableOrder) {
    struct Row {
        Entries entries;
        const char* text;
        const char* expanded;
    } cases[] = {
        {{{"%A%", "x%B%y"}, {"%B%", "1"}}, "%A%", "x1y"},
        {{{"%B%", "1"}, {"%A%", "x%B%y"}}, "%A%", "x%B%y"},
        {{{"%InstallPath%", "C:\\P"}}, "%installpath%\\a and %INSTALLPATH%", "C:\\P\\a and C:\\P"},
        {{{"%A%", "1"}}, "%Unknown% %A% 100%", "%Unknown% 1 100%"},
        {{{"%A%", nullptr}}, "[%A%]", "[]"},
        {{}, "plain", "plain"},
        // The inserted "%" forms the name again with the text after it.
        {{{"%A%", "%"}}, "%A%A%", "%"},
        // Values that hold their own name end after one round each.
        {{{"%A%", "x%a%y"}}, "%A%-%A%", "x%a%y-x%a%y"},
        {{{"%A%", "A%%A"}}, "%A%%", "A%A%%A"},
    };
    for (const Row& c : cases) {
        define(c.entries);
        EXPECT_EQ(take_text(expand_variables(c.text)), c.expanded) << c.text;
    }
}

// Entries of one name whose value holds the name twice, or a chain of
// values each naming the next twice, would make a text of millions of
// copies; expansion ends quickly at a bounded text instead.
TEST_F(VariablesTest, ExpansionThatWouldGrowWithoutBoundStopsWithTheTextAsItStands) {
    std::vector<std::string> names, values;
    for (int i = 0; i <= 26; ++i) names.push_back("%V" + std::to_string(i) + "%");
    for (int i = 0; i < 26; ++i) values.push_back(names[i + 1] + names[i + 1]);
    // Both tables would give 2^26, about 67 million, copies: one doubles %V0% in each of 26
    // entries, the other makes each name two of the next.
    Entries chain, doubling(26, {"%V0%", "%V0%%V0%"});
    // The entries borrow pointers into names and values, so both vectors must be complete before
    // this loop; a later push_back could move the strings.
    for (int i = 0; i < 26; ++i) chain.push_back({names[i].c_str(), values[i].c_str()});
    for (const Entries& entries : {doubling, chain}) {
        define(entries);
        std::string expanded = take_text(expand_variables("[%V0%]")).value_or("");
        // The lower bound shows that expansion did take place, the upper one that it stopped. The
        // brackets show that the text around the placeholder was not cut off.
        EXPECT_GT(expanded.size(), 16384u);
        EXPECT_LT(expanded.size(), 70000u);
        EXPECT_EQ(expanded.front(), '[');
        EXPECT_EQ(expanded.back(), ']');
    }
}

// A folder the user typed may hold commas; they must not cut the entry
// (the shortcut's link, a registry value's data) into other fields.
TEST_F(VariablesTest, SplitExpandedFieldsKeepsAValueWithCommasInItsField) {
    define({{"%InstallPath%", "C:\\A, B & C\\Sub, Folder"}});
    StrList fields;
    ASSERT_TRUE(strlist_create(fields));
    // The entry has to be split before its fields are expanded. The other way round, the first
    // field would end at "C:\\A" and the number 7 would no longer be field 3.
    ASSERT_TRUE(split_expanded_fields(fields, "%InstallPath%\\a.lnk,%InstallPath%\\a.exe,,7"));
    EXPECT_STREQ(field_text(fields, 0), "C:\\A, B & C\\Sub, Folder\\a.lnk");
    EXPECT_STREQ(field_text(fields, 1), "C:\\A, B & C\\Sub, Folder\\a.exe");
    EXPECT_STREQ(field_text(fields, 2), "");
    EXPECT_EQ(number_field(fields, 3, 0), 7);
    strlist_destroy(fields);
}

TEST_F(VariablesTest, ATextWithoutPlaceholdersComesBackAsAnEqualCopy) {
    define({{"%A%", "1"}});
    const char text[] = "no placeholder here";
    char* expanded = expand_variables(text);
    // Even when nothing is replaced the result is a new text and not the argument itself, so a
    // caller can treat both outcomes alike. Null gives null.
    EXPECT_NE(expanded, text);
    EXPECT_EQ(take_text(expanded), text);
    EXPECT_EQ(expand_variables(nullptr), nullptr);
}

class VariablesFolderTokensTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        strlist_clear(g_state.folder_paths);
        // Path i belongs to token i, so the digits in an expanded text tell which entry was used.
        for (int i = 0; i < kFolderTokenCount; ++i) {
            strlist_append(g_state.folder_paths, ("F:\\Folder" + std::to_string(i)).c_str());
        }
    }
};

TEST_F(VariablesFolderTokensTest, EveryTokenInAnyCaseBecomesItsFolderPath) {
    for (int i = 0; i < kFolderTokenCount; ++i) {
        const char* token = folder_token(i);
        if (!token) continue;
        std::string lower = token;
        CharLowerA(lower.data());
        std::string text = std::string(token) + "\\a;" + lower + "\\b";
        std::string path = "F:\\Folder" + std::to_string(i);
        EXPECT_EQ(take_text(expand_folder_tokens(text.c_str())), path + "\\a;" + path + "\\b")
            << token;
    }
}

TEST_F(VariablesFolderTokensTest, AnUnresolvedFolderPutsNothingInPlaceOfItsToken) {
    const char* token = folder_token(0);
    if (!token) GTEST_SKIP() << "no folder tokens yet";
    // A null path removes its token from the text, while a token that is not known at all stays as
    // written.
    strlist_set(g_state.folder_paths, 0, nullptr);
    EXPECT_EQ(take_text(expand_folder_tokens((std::string(token) + "\\x").c_str())), "\\x");
    EXPECT_EQ(take_text(expand_folder_tokens("<NoSuchToken>")), "<NoSuchToken>");
}

}  // namespace
