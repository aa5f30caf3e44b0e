// The package read through a window that moves over the file, as the
// install worker reads a package too large to map whole.
#include "package/package_window.h"

#include <windows.h>

#include <random>
#include <string>

#include "archive_test_package.h"
#include "engine/file_placement.h"
#include "engine_test_support.h"
#include "entry_area_writer.h"
#include "frame/installer_state.h"
#include "program/startup.h"
#include "package/archive_entries.h"
#include "stub_fixture.h"

namespace {

using testpkg::Bytes;

// Two granules: every file of the tests below spans several windows.
constexpr uint32_t kSmallWindow = 2 * kViewGranularity;

Bytes noise(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(generator());
    return bytes;
}

// Compressible, yet not a run of one byte: lines of counted text.
Bytes text(size_t size) {
    std::string out;
    for (unsigned line = 0; out.size() < size; ++line) out += "line " + std::to_string(line * 7919 % 1000) + "\n";
    return Bytes(out.begin(), out.begin() + size);
}

// The bytes in a file of their own, open for reading.
class PackageFile {
public:
    explicit PackageFile(const Bytes& bytes) : file_("window.pkg") {
        HANDLE out = CreateFileA(file_.path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(out, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(out);
        handle = CreateFileA(file_.path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    ~PackageFile() { CloseHandle(handle); }
    HANDLE handle;

private:
    TempFile file_;
};

TEST(PackageWindowTest, HandsOutTheBytesOfAnyPlaceThroughABoundedView) {
    const Bytes bytes = noise(5 * kViewGranularity + 123, 3);
    PackageFile file(bytes);
    PackageWindow window;
    ASSERT_TRUE(open_package_window(file.handle, window, kSmallWindow));
    EXPECT_EQ(window.file_size, bytes.size());
    const uint32_t end = uint32_t(bytes.size());
    const struct {
        uint32_t position, length;
    } cases[] = {
        {0, 64},
        {100, kSmallWindow - 100},                    // inside the first view
        {kViewGranularity - 10, 20},                  // across a granule's edge
        {3 * kViewGranularity + 5, kSmallWindow + 1},  // longer than a window
        {1, 10},                                      // back to the start
        {end - 7, 7},                                 // the file's last bytes
        {end, 0},
    };
    for (const auto& c : cases) {
        const uint8_t* got = package_window_bytes(window, c.position, c.length);
        ASSERT_NE(got, nullptr) << c.position;
        EXPECT_EQ(Bytes(got, got + c.length), Bytes(bytes.begin() + c.position, bytes.begin() + c.position + c.length))
            << c.position;
        EXPECT_LE(window.view_size, c.length + kViewGranularity > kSmallWindow ? c.length + kViewGranularity
                                                                              : kSmallWindow);
    }
    EXPECT_EQ(package_window_bytes(window, end - 6, 7), nullptr);
    EXPECT_EQ(package_window_bytes(window, end + 1, 0), nullptr);
    close_package_window(window);
}

class PackageWindowPlacementTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        ASSERT_TRUE(run_startup_stage(5));  // the temporary folder
        g_state.install_ok = true;
        base = std::string(g_state.temp_folder) + "\\carrow-window-" + std::to_string(GetCurrentProcessId());
        remove_folder_tree(base);
        ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
    }
    void TearDown() override {
        remove_folder_tree(base);
        StartedStubTest::TearDown();
    }
    std::string base;
};

// Raw and compressed files larger than the window, a compressed one larger
// than the inflate buffer too, land byte for byte.
TEST_F(PackageWindowPlacementTest, FilesLargerThanTheWindowLandWhole) {
    const struct {
        const char* name;
        Bytes content;
        bool compressed;
    } files[] = {
        {"raw.bin", noise(3 * kSmallWindow + 17, 1), false},
        {"text.txt", text(2500000), true},
        {"noise.bin", noise(kSmallWindow + 5, 2), true},
        {"empty.txt", {}, true},
    };
    std::vector<testpkg::EntryPlan> entries;
    for (const auto& f : files) entries.push_back(testpkg::file_entry(f.name, 0, f.content, f.compressed));
    ArchivePackage package({testpkg::GroupPlan{base, 0, 0, 0, entries}});
    ASSERT_TRUE(package.opened);
    PackageFile file(package.bytes);
    PackageWindow window;
    ASSERT_TRUE(open_package_window(file.handle, window, kSmallWindow));
    EntryArea area;
    ASSERT_TRUE(open_entry_area(nullptr, window.file_size, ArchivePackage::kStubSize, package.header, area));
    area.fetch = fetch_package_bytes;
    area.window = &window;

    PlacementContext context{nullptr, nullptr, nullptr, progress_denominator(area), &area};
    EntryPlacer placer{&context, nullptr,
                       [](void* self, const FileGroup& group, const ArchiveEntry& entry, const char* path) {
                           return place_entry(*static_cast<PlacementContext*>(self), group, entry, path) ==
                                  Placement::go_on;
                       }};
    EXPECT_EQ(walk_archive_entries(area, placer), WalkResult::complete);
    close_package_window(window);
    for (const auto& f : files) {
        EXPECT_EQ(read_file(base + "\\" + f.name), std::string(f.content.begin(), f.content.end())) << f.name;
    }
    EXPECT_TRUE(shown().empty());
}

}  // namespace
