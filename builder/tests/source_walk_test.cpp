/*
 * Checks how the source walk selects, orders and refuses what lies under a file group's source
 * folder. The glob rules are tested alone through glob_matches; the other tests build a real tree
 * with TestFolder, point a FileGroup at it and run walk_sources. Refusals arrive as BuildError,
 * and the place they carry must be the one set on the group, since the offending name stands on
 * disk and not in the project file.
 */
#include "source_walk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "test_folder.h"

namespace {

TEST(SourceWalkTest, GlobsMatchNamesFoldersAndDepths) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    } const cases[] = {
        {"**", "a/b/c.txt", true},          {"*.py", "lib/x/y.py", true},     {"*.py", "lib/y.pyc", false},
        {"lib/*.py", "lib/y.py", true},     {"lib/*.py", "lib/x/y.py", false}, {"lib/**/*.py", "lib/x/y/z.py", true},
        {"lib/**/*.py", "lib/z.py", true},  {"**/test/**", "a/test/b.py", true}, {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},         {"tests", "a/tests", true},
    };
    for (const auto& c : cases) EXPECT_EQ(build::glob_matches(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
}

// Depth 0 lies directly under the source. The folder deep sorts before z.txt and is listed with
// its contents first, so y.txt precedes z.txt; cache is absent because its one file is excluded.
TEST(SourceWalkTest, WalksInNameOrderPreOrderAndDropsFoldersWithoutSelectedFiles) {
    TestFolder folder;
    folder.write("b.txt", "b");
    folder.write("a/z.txt", "z");
    folder.write("a/deep/y.txt", "y");
    folder.write("cache/x.pyc", "x");
    build::FileGroup group;
    group.source = folder.path();
    group.include = {"**"};
    group.exclude = {"*.pyc"};
    std::vector<std::string> seen;
    for (const build::SourceEntry& entry : build::walk_sources(group, build::kWesternCodePageForTests)) {
        seen.push_back(std::to_string(entry.depth) + (entry.is_file ? " file " : " folder ") + entry.name);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0 folder a", "1 folder deep", "2 file y.txt", "1 file z.txt",
                                              "0 file b.txt"}));
}

TEST(SourceWalkTest, RefusesNamesAWindowsFileCannotHold) {
    // Linux accepts these names, so the files can really be created. The last one holds U+2603,
    // which code page 1252 lacks.
    for (const char* name : {"back\\slash.txt", "colon:.txt", "snow\xe2\x98\x83.txt"}) {
        TestFolder folder;
        folder.write(name, "x");
        build::FileGroup group;
        group.source = folder.path();
        group.include = {"**"};
        group.place = build::SourcePlace{"project.toml", 7, 1};
        try {
            build::walk_sources(group, build::kWesternCodePageForTests);
            // ADD_FAILURE records the failure without throwing, so the loop still goes on to the
            // next name.
            ADD_FAILURE() << name << " was accepted";
        } catch (const build::BuildError& error) {
            EXPECT_EQ(error.place().line, 7u);
            EXPECT_NE(error.formatted().find("project.toml:7:1: error: the file name"), std::string::npos)
                << error.formatted();
        }
    }
}

TEST(SourceWalkTest, RefusesLinksAndWhatIsNoFileWhereTheWalkWouldTakeThem) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        // Creates source/odd, the name that the expected message and the exclusion below rely on.
        std::function<void(const fs::path& source, const fs::path& outside)> plant;
        const char* expected;
    } const cases[] = {
        {"file link out of the project", [](const fs::path& source, const fs::path& outside) {
             fs::create_symlink(outside / "secret.txt", source / "odd");
         }, "is a symbolic link"},
        {"folder link", [](const fs::path& source, const fs::path& outside) {
             fs::create_directory_symlink(outside, source / "odd");
         }, "is a symbolic link"},
        {"dangling link", [](const fs::path& source, const fs::path&) {
             fs::create_symlink(source / "gone", source / "odd");
         }, "is a symbolic link"},
        {"FIFO", [](const fs::path& source, const fs::path&) { mkfifo((source / "odd").c_str(), 0600); },
         "is a FIFO: only a regular file"},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        folder.write("outside/secret.txt", "secret");
        folder.write("source/plain.txt", "plain");
        c.plant(folder.path() / "source", folder.path() / "outside");
        build::FileGroup group;
        group.source = folder.path() / "source";
        group.include = {"**"};
        group.place = build::SourcePlace{"project.toml", 7, 1};
        try {
            build::walk_sources(group, build::kWesternCodePageForTests);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const build::BuildError& error) {
            const std::string expected = "project.toml:7:1: error: the file '" + (group.source / "odd").string() + "' ";
            EXPECT_NE(error.formatted().find(expected + c.expected), std::string::npos) << error.formatted();
        }
        // With odd excluded the same tree is accepted and plain.txt alone is left: the refusal
        // concerns what the group would select, not what merely lies in the folder.
        group.exclude = {"odd"};
        EXPECT_EQ(build::walk_sources(group, build::kWesternCodePageForTests).size(), 1u) << c.name;
    }
}

}  // namespace
