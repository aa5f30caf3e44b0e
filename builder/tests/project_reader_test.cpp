/*
 * Feeds short TOML projects to parse_project as strings and checks what comes back: a Project
 * filled from defaults, overrides and defines, or a BuildError that points to a line and column.
 * The tests never write the project file itself; its path gives the errors their file name. Texts
 * in the Project are already in a code page, so expected values hold single bytes where the input
 * holds UTF-8.
 */
#include "project_reader.h"

#include <gtest/gtest.h>

#include "format/pages.h"
#include "test_folder.h"

namespace {

struct BadProject {
    const char* toml;
    const char* place;    // "line:column"
    const char* message;  // a part of the message
};

TEST(ProjectReaderTest, EveryBadProjectNamesItsPlace) {
    // Lines and columns count from 1. An unknown key is reported at the key, a wrong value at its
    // first character, the opening quote included: in 'name = 5' the 5 is at column 8. A missing
    // product name is reported at the table's header, 1:1. The row with the doubled equals sign
    // has an empty message, which matches any wording, so it checks the place alone.
    const BadProject cases[] = {
        {"[product]\nname = \"A\"\ntitel = \"B\"\n", "3:1", "unknown key 'product.titel'; did you mean 'title'?"},
        {"[product]\nname = 5\n", "2:8", "'product.name' must be a text, not an integer"},
        {"[product]\nname = \"A\"\n[[files]]\nsource = \"missing\"\n", "4:10", "'files[0].source' names no folder"},
        {"[product]\nname = \"A\"\n[look]\naccent = \"#12345\"\n", "4:10", "must be a colour \"#RRGGBB\""},
        {"[product]\nname = \"A\"\n[[registry]]\nroot = \"HKLN\"\nkey = \"K\"\n", "4:8", "did you mean \"HKLM\"?"},
        {"[product]\nname = \"Snow \xe2\x98\x83\"\n", "2:8", "U+2603"},
        {"[product]\nname = \"A\"\n[[shortcuts]]\nlink = \"a,b.lnk\"\n", "4:8", "must not hold a comma"},
        {"[product]\nname = \"A\"\n[[files]]\nsource = \".\"\noverwrite = \"if-newr\"\n", "5:13", "did you mean \"if-newer\"?"},
        {"[product]\nname = \"A\"\n[texts.english.pages.welcom]\n1 = \"x\"\n", "3:1", "did you mean 'welcome'?"},
        {"[product]\nname = \"A\"\n[wizard]\nlanguages = [\"klingon\"]\n", "4:13", "names a language without texts"},
        {"[product]\nname = = \"A\"\n", "2:8", ""},
        {"[product]\ntitle = \"A\"\n", "1:1", "'product.name' is required"},
        {"[product]\nname = \"A\"\n[look.background]\ntexts = [\"say \\\"hi\\\"\"]\n", "4:10", "must not hold a double quote"},
        {"[product]\nname = \"A\"\n[look.background]\ntexts = [{ text = \"T\", weight = 750 }]\n", "4:33", "multiple of 100"},
        // What lands in the install log, which the uninstaller reads line by line and splits at commas.
        {"[product]\nname = \"FE Co, Inc\"\n", "2:8", "'product.name' must not hold a comma"},
        {"[product]\nname = \",1\"\n", "2:8", "'product.name' must not hold a comma"},
        {"[product]\nname = \"A\\nB\"\n", "2:8", "'product.name' must not hold a line feed"},
        {"[product]\nname = \"\"\n", "2:8", "'product.name' must not be empty"},
        {"[product]\nname = \"A\\\\B\"\n", "2:8", "'product.name' must not hold a backslash"},
        {"[product]\nname = \"A\"\ntitle = \"A\\nB\"\n", "3:9", "'product.title' must not hold a line feed"},
        {"[product]\nname = \"A\"\nuninstaller = \"u\\n.exe\"\n", "3:15", "must not hold a line feed"},
        {"[product]\nname = \"A\"\n[variables]\nV = \"a\\nb\"\n", "4:5", "'variables.V' must not hold a line feed"},
        {"[product]\nname = \"A\"\n[look]\ntitle-font = \"A\\nB\"\n", "4:14", "must not hold a line feed"},
        {"[product]\nname = \"A\"\n[[files]]\nsource = \".\"\ntarget = \"a\\nb\"\n", "5:10", "line feed"},
        {"[product]\nname = \"A\"\n[[registry]]\nroot = \"HKCU\"\nkey = \"K\\nL\"\n", "5:7", "line feed"},
        {"[product]\nname = \"A\"\n[[launches]]\nfile = \"a\\nb\"\nwhen = \"removal\"\n", "4:8", "line feed"},
    };
    TestFolder folder;
    for (const BadProject& c : cases) {
        try {
            build::parse_project(c.toml, folder.path() / "bad.toml");
            // Reached only if parse_project returned, so a project that slips through fails the
            // test and the remaining rows still run.
            ADD_FAILURE() << "accepted:\n" << c.toml;
        } catch (const build::BuildError& error) {
            const std::string text = error.formatted();
            // The place is searched with the file name before it and ": error: " behind it, so 2:8
            // cannot match inside 12:8 or 2:80.
            EXPECT_NE(text.find(std::string("bad.toml:") + c.place + ": error: "), std::string::npos) << text;
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        }
    }
}

TEST(ProjectReaderTest, DefaultsFillWhatAProjectLeavesOut) {
    TestFolder folder;
    build::Project project = build::parse_project("[product]\nname = \"Demo\"\n", folder.path() / "p.toml");
    EXPECT_EQ(project.product.title, "Demo");
    EXPECT_EQ(project.product.install_folder, "<ProgramFiles>\\Demo");
    EXPECT_EQ(project.languages, std::vector<uint16_t>{9});
    EXPECT_TRUE(project.pages[1]);   // welcome
    EXPECT_FALSE(project.pages[0]);  // one language: no language page
    EXPECT_TRUE(project.pages[11]);  // finish
    EXPECT_TRUE(project.product.setup_options & format::kSetupUninstaller);
    // The English texts the program shows are all there.
    const auto has = [&](uint8_t group, uint8_t index) {
        for (const build::LocalText& text : project.texts) {
            if (text.id.language == 9 && text.id.group == group && text.id.index == index) return true;
        }
        return false;
    };
    for (uint8_t index : {0, 1, 2, 5, 6, 8, 9, 10}) EXPECT_TRUE(has(uint8_t(format::TextGroup::message), index));
    for (uint8_t index : {2, 5, 8, 11, 13, 14, 15, 21, 24, 25, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}) {
        EXPECT_TRUE(has(uint8_t(format::TextGroup::error), index)) << int(index);
    }
}

// The caption titles the background window too, and the compact welcome
// title is drawn as stored: the program expands no variable there.
TEST(ProjectReaderTest, TextsShownUnexpandedHoldTheProductsNames) {
    // The override writes %productname% in lower case, and the row for the ready page expects
    // "Demo ready", so the spelling of a variable must not matter.
    const build::Project project = build::parse_project(
        "[product]\nname = \"Demo\"\ntitle = \"Demo 1.2\"\n[texts.english.pages.ready]\n0 = \"%productname% ready\"\n",
        "p.toml");
    // A missing text comes back as "(none)", so the comparison below fails with its group and
    // index shown.
    const auto text = [&](uint8_t group, uint8_t index) {
        for (const build::LocalText& local : project.texts) {
            if (local.id.language == 9 && local.id.group == group && local.id.index == index) return local.text;
        }
        return std::string("(none)");
    };
    const uint8_t error = uint8_t(format::TextGroup::error);
    const struct {
        uint8_t group, index;
        const char* expected;
    } rows[] = {
        {kWelcomePage, 0, "Demo 1.2 Setup"},
        {kWelcomePage, 7, "Welcome to Demo setup program"},
        {kFinishPage, 0, "Demo 1.2 Setup"},
        {kReadyPage, 0, "Demo ready"},
        {kWelcomePage, 1, "Welcome to %ProductName% setup program"},  // expanded when shown
        {error, 29, "An error occurred while trying to reboot the system. Please restart your machine."},
    };
    for (const auto& row : rows) EXPECT_EQ(text(row.group, row.index), row.expected) << int(row.group) << "/" << int(row.index);
}

TEST(ProjectReaderTest, OverridesReplaceOneTextOfOneLanguage) {
    TestFolder folder;
    // The literal is split after \x9f because a hex escape takes in all hex digits that follow,
    // and the e of "en" is one.
    build::Project project = build::parse_project(
        "[product]\nname = \"Demo\"\n[wizard]\nlanguages = [\"english\", \"german\"]\n"
        "[texts.german.buttons]\n2 = \"Schlie\xc3\x9f" "en\"\n",
        folder.path() / "p.toml");
    EXPECT_EQ(project.languages, (std::vector<uint16_t>{9, 7}));
    EXPECT_TRUE(project.pages[0]);
    int found = 0;
    for (const build::LocalText& text : project.texts) {
        if (text.id.group != uint8_t(format::TextGroup::button) || text.id.index != 2) continue;
        // The override arrives as the two UTF-8 bytes c3 9f and is stored as the single byte df.
        // English keeps its own text, since the override names german only.
        EXPECT_EQ(text.text, text.id.language == 7 ? "Schlie\xdf" "en" : "Cancel");
        ++found;
    }
    // One text for each language: an override has to replace the stock text, for a second entry
    // beside it would make this 3.
    EXPECT_EQ(found, 2);
}

TEST(ProjectReaderTest, BackgroundTextsBecomeTheQuotedFieldForm) {
    TestFolder folder;
    build::Project project = build::parse_project(
        "[product]\nname = \"Demo\"\n[look.background]\ntexts = [\"Plain\", { text = \"Styled\", "
        "horizontal = \"right\", vertical = \"bottom\", x = 20, y = 10, font = \"Arial\", size = 24, width = 0, "
        "weight = 700, italic = true, underline = false, colour = \"#FFCC00\", shadow = 2, "
        "shadow-colour = \"#000000\" }]\n",
        folder.path() / "p.toml");
    // A left-out field keeps its place as an empty one, so a zero that was given, like width = 0,
    // stays apart from nothing. The weight is stored in hundreds, 700 as 7, and the flags as 1 and
    // 0.
    EXPECT_EQ(project.look.background_texts,
              (std::vector<std::string>{"\"Plain\",left,top,,,,,,,,,,,",
                                        "\"Styled\",right,bottom,20,10,Arial,24,0,7,1,0,0xFFCC00,2,0x000000"}));
}

// A CI job passes what only it knows on the command line: a value fills
// its placeholder as the text it is, quotes and backslashes included, or
// sets the variable of that name whatever the table's spelling.
TEST(ProjectReaderTest, DefinesFillPlaceholdersAndSetVariables) {
    const std::string text = "[product]\nname = \"Demo\"\nversion = \"${VERSION}\"\n"
                             "[variables]\n\"%built%\" = \"no\"\n";
    // Pasted into the TOML text as it stands, the quote before beta would end the string early;
    // the version must come out with its quotes and backslash intact.
    const build::Defines defines = {{"VERSION", "1.2 \"beta\" \\x"}, {"Built", "yes"}, {"Channel", "nightly"}};
    const build::Project project = build::parse_project(text, "demo.toml", defines);
    EXPECT_EQ(project.product.version, "1.2 \"beta\" \\x");
    std::vector<std::pair<std::string, std::string>> variables;
    for (const build::Variable& variable : project.variables) variables.emplace_back(variable.name, variable.value);
    // Only the last two are compared, since the variables made from the product table come first.
    // Built meets the table's %built% without regard to case, replaces "no" and keeps the table's
    // spelling; Channel meets nothing and is added with percent signs around it.
    EXPECT_EQ(std::vector(variables.end() - 2, variables.end()),
              (std::vector<std::pair<std::string, std::string>>{{"%built%", "yes"}, {"%Channel%", "nightly"}}));

    try {
        build::parse_project(text, "demo.toml", {});
        ADD_FAILURE() << "accepted";
    } catch (const build::BuildError& error) {
        // Column 12 is the dollar sign, one past the opening quote at column 11: a placeholder is
        // reported where it stands within the value.
        EXPECT_EQ(error.formatted(), "demo.toml:3:12: error: '${VERSION}' has no value: pass it as -D VERSION=VALUE");
    }
}

}  // namespace
