// What the builder refuses because it cannot work: files that have no end
// known in advance, a package written into its own sources, a source file
// rewritten while it is read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "package_file.h"
#include "project_reader.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;

const char* const kProject = "[product]\nname = \"Demo\"\n[[files]]\nsource = \"payload\"\n";

void make_project(const TestFolder& folder, const std::string& extra = "") {
    folder.write("payload/a.txt", "first");
    folder.write("payload/b.txt", std::string(3000, 'b'));
    folder.write("stub.exe", "MZ" + std::string(1022, '\0'));
    folder.write("demo.toml", kProject + extra);
}

// The message of the refusal, or a failure when there was none.
std::string refusal(const std::function<void()>& run) {
    try {
        run();
    } catch (const build::BuildError& error) {
        return error.formatted();
    }
    ADD_FAILURE() << "accepted";
    return "";
}

void build(const TestFolder& folder, const fs::path& output, const build::ProgressReport& progress = nullptr) {
    build::build_package(build::read_project(folder.path() / "demo.toml"), folder.path() / "stub.exe", output,
                         progress, 1);
}

TEST(RefusalTest, WholeFilesMustBeRegularFiles) {
    struct Case {
        const char* name;
        const char* extra;     // project lines
        const char* stub;      // the stub to build with
        const char* expected;  // a part of the message
    } const cases[] = {
        {"FIFO licence", "[wizard]\nlicense = \"fifo\"\n", "stub.exe", "demo.toml:6:11: error: 'wizard.license' names"},
        {"zero licence", "[wizard]\nlicense = \"/dev/zero\"\n", "stub.exe", "which is a device"},
        {"zero readme", "[wizard]\nreadme = \"/dev/zero\"\n", "stub.exe", "'wizard.readme' names /dev/zero, which is a device"},
        {"folder readme", "[wizard]\nreadme = \"payload\"\n", "stub.exe", "which is a folder"},
        {"zero stub", "", "/dev/zero", "/dev/zero: error: the file is a device"},
        {"FIFO stub", "", "fifo", "fifo: error: the file is a FIFO"},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        make_project(folder, c.extra);
        ASSERT_EQ(mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
        const std::string message = refusal([&] {
            const fs::path stub = fs::path(c.stub).is_absolute() ? fs::path(c.stub) : folder.path() / c.stub;
            build::build_package(build::read_project(folder.path() / "demo.toml"), stub, folder.path() / "out.exe",
                                 nullptr);
        });
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find("only a regular file"), std::string::npos) << c.name << ": " << message;
        EXPECT_FALSE(fs::exists(folder.path() / "out.exe")) << c.name;
    }
    EXPECT_NE(refusal([] { build::read_binary_file("/dev/zero"); }).find("is a device"), std::string::npos);
}

TEST(RefusalTest, APackageWrittenIntoItsSourcesIsRefusedUnlessExcluded) {
    TestFolder folder;
    make_project(folder);
    const fs::path output = folder.path() / "payload" / "setup.exe";
    const std::string message = refusal([&] { build(folder, output); });
    EXPECT_NE(message.find("demo.toml:4:10: error: the package '" + output.string() + "' is written into this"),
              std::string::npos) << message;
    EXPECT_NE(message.find("exclude 'setup.exe*'"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(output));

    // An earlier package left there is no less its own.
    folder.write("payload/setup.exe", "MZ old package");
    EXPECT_NE(refusal([&] { build(folder, output); }).find("packed into itself"), std::string::npos);

    folder.write("demo.toml", std::string(kProject) + "exclude = [\"setup.exe*\"]\n");
    build(folder, output);
    EXPECT_TRUE(fs::exists(output));
}

// The file is rewritten once the first file's piece reaches the writer: by
// then the second file's size and time are taken, and maybe some of its
// pieces read.
TEST(RefusalTest, ASourceFileRewrittenWhileReadIsRefused) {
    const struct Case {
        const char* name;
        size_t size;
    } cases[] = {{"same size", 3000}, {"grown", 5000}, {"cut short", 10}};
    for (const Case& c : cases) {
        TestFolder folder;
        make_project(folder);
        const fs::path rewritten = folder.path() / "payload" / "b.txt";
        fs::last_write_time(rewritten, fs::last_write_time(rewritten) - std::chrono::hours(1));
        bool done = false;
        const build::ProgressReport rewrite = [&](uint64_t, uint64_t) {
            if (!std::exchange(done, true)) folder.write("payload/b.txt", std::string(c.size, 'n'));
        };
        const std::string message = refusal([&] { build(folder, folder.path() / "out.exe", rewrite); });
        EXPECT_TRUE(done) << c.name;
        EXPECT_NE(message.find("demo.toml:4:10: error: the file '" + rewritten.string() + "' changed while it was read"),
                  std::string::npos) << c.name << ": " << message;
        EXPECT_FALSE(fs::exists(folder.path() / "out.exe")) << c.name;
    }
}

}  // namespace
