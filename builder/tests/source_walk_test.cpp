#include "source_walk.h"

#include <gtest/gtest.h>

#include <fstream>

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
    for (const char* name : {"back\\slash.txt", "colon:.txt", "snow\xe2\x98\x83.txt"}) {
        TestFolder folder;
        folder.write(name, "x");
        build::FileGroup group;
        group.source = folder.path();
        group.include = {"**"};
        group.place = build::SourcePlace{"project.toml", 7, 1};
        try {
            build::walk_sources(group, build::kWesternCodePageForTests);
            ADD_FAILURE() << name << " was accepted";
        } catch (const build::BuildError& error) {
            EXPECT_EQ(error.place().line, 7u);
            EXPECT_NE(error.formatted().find("project.toml:7:1: error: the file name"), std::string::npos)
                << error.formatted();
        }
    }
}

}  // namespace
