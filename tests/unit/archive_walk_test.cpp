/*
 * Checks the reading of the entry area: groups, their entries, the progress figures, and the
 * refusal of malformed data. Plans from the entry area writer become an ArchivePackage, whose area
 * goes to the walk; a WalkRecord collects what the callbacks are shown, and the tests compare that
 * with the plan. Some tests call read_file_group and read_archive_entry directly, or decode the
 * stored data of the entries. For malformed areas a GuardedArea puts the same bytes against an
 * inaccessible page, so that reading too far crashes the test.
 */
#include "readers/archive_walk.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive_test_package.h"
#include "entry_area_writer.h"
#include "package/stream_decoder.h"
#include "stub_fixture.h"

namespace {

using testpkg::Bytes;
using testpkg::EntryPlan;
using testpkg::GroupPlan;
using testpkg::file_entry;
using testpkg::folder_entry;

// Regular enough for deflate to shrink, while the shift changes the sequence every 32 bytes. From
// seed 1 the first bytes are 1, 8 and 15, and byte 32 is 1 + 224 + 1 = 226.
Bytes pattern(size_t size, uint8_t seed = 1) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7 + (i >> 5));
    return bytes;
}

// Bytes that deflate cannot shrink, so stored sizes follow content sizes.
Bytes noise(size_t size) {
    Bytes bytes(size);
    uint32_t state = uint32_t(size);
    // A linear congruential generator; the top byte is taken because its low bits repeat after
    // short periods. The size is the seed, so equal sizes give equal bytes.
    for (uint8_t& b : bytes) b = uint8_t((state = state * 1664525 + 1013904223) >> 24);
    return bytes;
}

// Everything a walk showed, in order; answers false at the entry numbered
// stop_at (or at the group's beginning with stop_at_group).
struct WalkRecord {
    std::vector<std::string> events;
    std::vector<FileGroup> groups;
    std::vector<ArchiveEntry> entries;
    // An index into entries, not into events; -1 matches no entry.
    int stop_at = -1;
    bool stop_at_group = false;

    // The callbacks reach the record through self, so it must outlive the walk. Each one records
    // before it answers, so the group or entry that stops the walk is listed as well.
    EntryVisitor visitor() {
        return EntryVisitor{
            this,
            [](void* self, const FileGroup& group) {
                auto* record = static_cast<WalkRecord*>(self);
                record->groups.push_back(group);
                record->events.push_back(std::string("group ") + group.target_folder);
                return !record->stop_at_group;
            },
            [](void* self, const FileGroup&, const ArchiveEntry& entry) {
                auto* record = static_cast<WalkRecord*>(self);
                record->entries.push_back(entry);
                record->events.push_back(std::string(entry.is_file() ? "file " : "folder ") + entry.name);
                return int(record->entries.size()) - 1 != record->stop_at;
            },
            [](void* self, const FileGroup&) { static_cast<WalkRecord*>(self)->events.push_back("end"); },
        };
    }
};

// The lists only grow, so each walk needs a fresh record.
WalkResult walk(const EntryArea& area, WalkRecord& record) { return walk_entry_area(area, record.visitor()); }

class ArchiveWalkTest : public StartedStubTest {};

TEST_F(ArchiveWalkTest, TheDocumentedGroupIsReadFieldByField) {
    // One compressed file of 46 bytes stored in 54: the group ends 152 bytes
    // after it begins.
    EntryPlan readme = file_entry("readme.txt", 0, pattern(46), true);
    // The stored bytes are made up: 50 of a pattern and the 4 that end a sync flush, 54 in all.
    // They are compared but not decoded here, so they need not be a real stream.
    Bytes stored = pattern(50, 9);
    stored.insert(stored.end(), {0x00, 0x00, 0xff, 0xff});
    readme.stored = stored;
    readme.attributes = 0x21;
    readme.creation_time = 0x01d0000011111111;
    readme.last_access_time = 0x01d0000022222222;
    readme.last_write_time = 0x01d0000033333333;
    readme.version_high = 0x00020003;
    readme.version_low = 0x00040005;
    // The group head is 20 bytes and the 14 of "%InstallPath%" with its NUL. The entry has 11
    // bytes of name, 4 of depth, 1 more, a 48-byte record head and 54 stored bytes, together 118;
    // 34 + 118 = 152.
    GroupPlan group{"%InstallPath%", uint32_t(format::OverwriteMode::if_older),
                    uint32_t(format::ComparisonRule::version_and_last_write_time), 1, {readme}};
    ArchivePackage package({group});
    ASSERT_TRUE(package.opened);

    FileGroup read;
    ASSERT_EQ(read_file_group(package.area, package.area.begin, read), WalkStep::item);
    EXPECT_EQ(read.end, package.area.begin + 152);
    EXPECT_EQ(read.end, package.area.end);
    EXPECT_EQ(read.overwrite_mode, format::OverwriteMode::if_older);
    EXPECT_EQ(read.comparison_rule, format::ComparisonRule::version_and_last_write_time);
    EXPECT_TRUE(read.shared);
    EXPECT_STREQ(read.target_folder, "%InstallPath%");
    EXPECT_EQ(read.first_entry, package.area.begin + 20 + 14);

    ArchiveEntry entry;
    ASSERT_EQ(read_archive_entry(package.area, read, read.first_entry, entry), WalkStep::item);
    EXPECT_STREQ(entry.name, "readme.txt");
    EXPECT_EQ(entry.depth, 0u);
    EXPECT_TRUE(entry.is_file());
    EXPECT_TRUE(entry.is_compressed());
    EXPECT_EQ(entry.record.attributes, 0x21u);
    EXPECT_EQ(entry.record.creation_time, readme.creation_time);
    EXPECT_EQ(entry.record.last_access_time, readme.last_access_time);
    EXPECT_EQ(entry.record.last_write_time, readme.last_write_time);
    EXPECT_EQ(entry.record.size, 46u);
    EXPECT_EQ(entry.record.version_high, 0x00020003u);
    EXPECT_EQ(entry.record.version_low, 0x00040005u);
    EXPECT_EQ(entry.record.stored_size, 54u);
    // The stored data is a pointer into the view, not a copy, so it is valid only as long as the
    // package's bytes.
    EXPECT_EQ(entry.stored_data, package.bytes.data() + read.first_entry + 11 + 4 + 1 + 48);
    EXPECT_EQ(Bytes(entry.stored_data, entry.stored_data + 54), stored);
    EXPECT_EQ(entry.next, read.end);
    // The entry ends where its group does and the group where the area does, so both readers must
    // answer end, not malformed.
    EXPECT_EQ(read_archive_entry(package.area, read, entry.next, entry), WalkStep::end);
    EXPECT_EQ(read_file_group(package.area, read.end, read), WalkStep::end);
}

TEST_F(ArchiveWalkTest, AnEmptyAreaHoldsNoGroupAndStandsAtTheEnd) {
    ArchivePackage package(Bytes{});
    ASSERT_TRUE(package.opened);
    EXPECT_EQ(package.area.begin, package.area.end);
    WalkRecord record;
    EXPECT_EQ(walk(package.area, record), WalkResult::complete);
    EXPECT_TRUE(record.events.empty());
    EXPECT_EQ(progress_denominator(package.area), 0u);
    // The denominator is 0 here, so a plain division would fault; an empty area counts as done.
    EXPECT_EQ(progress_percent(package.area, package.area.end), 100u);
}

TEST_F(ArchiveWalkTest, GroupsAndTheirEntriesComeInFileOrder) {
    ArchivePackage package({{"first", 0, 0, 0, {}},
                            {"second", 0, 0, 0, {folder_entry("a", 0), file_entry("b", 1, pattern(3))}},
                            {"third", 0, 0, 0, {file_entry("c", 0, pattern(5), true)}}});
    WalkRecord record;
    EXPECT_EQ(walk(package.area, record), WalkResult::complete);
    EXPECT_EQ(record.events, (std::vector<std::string>{"group first", "end", "group second", "folder a",
                                                       "file b", "end", "group third", "file c", "end"}));
    ASSERT_EQ(record.groups.size(), 3u);
    // A group without entries still begins and ends, with its first entry position equal to its
    // end.
    EXPECT_EQ(record.groups[0].first_entry, record.groups[0].end);
    EXPECT_EQ(record.groups[1].position, record.groups[0].end);
    EXPECT_EQ(record.groups[2].end, package.area.end);
}

TEST_F(ArchiveWalkTest, ARawFileOfSizeZeroEndsRightAfterItsRecordHead) {
    ArchivePackage package({{"T", 0, 0, 0, {file_entry("empty", 0, {}), folder_entry("next", 0)}}});
    WalkRecord record;
    ASSERT_EQ(walk(package.area, record), WalkResult::complete);
    ASSERT_EQ(record.entries.size(), 2u);
    const ArchiveEntry& empty = record.entries[0];
    EXPECT_EQ(empty.record.size, 0u);
    EXPECT_EQ(empty.record.stored_size, 0u);
    // The 6 is "empty" with its NUL, then come 4 bytes of depth and 1 more. With no stored bytes,
    // the next entry follows the record head directly.
    EXPECT_EQ(empty.next, empty.position + 6 + 4 + 1 + format::kFileRecordHeadSize);
    EXPECT_EQ(record.entries[1].position, empty.next);
    EXPECT_FALSE(record.entries[1].is_file());
    EXPECT_EQ(record.entries[1].next, package.area.end);
}

TEST_F(ArchiveWalkTest, RawAndCompressedEntriesAlternateFreely) {
    std::vector<EntryPlan> entries;
    for (int i = 0; i < 6; ++i) {
        // Odd entries are compressed and even ones raw, with sizes from 3000 to 10500. The seed
        // differs too, so content taken from the wrong entry would not match.
        entries.push_back(file_entry("f" + std::to_string(i), 0, pattern(3000 + 1500 * i, uint8_t(i)), i % 2 == 1));
    }
    ArchivePackage package({{"T", 0, 0, 0, entries}});
    WalkRecord record;
    ASSERT_EQ(walk(package.area, record), WalkResult::complete);
    ASSERT_EQ(record.entries.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntry& entry = record.entries[i];
        ASSERT_EQ(entry.is_compressed(), entries[i].compressed) << i;
        Bytes content(entry.record.size);
        if (entry.is_compressed()) {
            // The null progress bar makes this a plain decode; the return value must be the whole
            // inflated size.
            EXPECT_EQ(decode_stream(entry.stored_data, int32_t(entry.record.stored_size), content.data(),
                                    entry.record.size, nullptr, 0),
                      int(content.size()));
            EXPECT_LT(entry.record.stored_size, entry.record.size) << i;
        } else {
            // For a raw entry the stored size equals the content size, so the copy fills the
            // buffer exactly.
            std::memcpy(content.data(), entry.stored_data, entry.record.stored_size);
        }
        EXPECT_EQ(content, entries[i].content) << i;
    }
}

TEST_F(ArchiveWalkTest, ProgressStandsAtTheShareOfStoredBytesBeforeEachEntry) {
    // A 22-byte group head and four raw files of 200 bytes each (55 of entry
    // head and record, 145 of content): 822 bytes in all.
    std::vector<EntryPlan> files(4, file_entry("f", 0, pattern(145)));
    ArchivePackage package({{"T", 0, 0, 0, files}});
    ASSERT_EQ(progress_denominator(package.area), 822u);
    WalkRecord record;
    ASSERT_EQ(walk(package.area, record), WalkResult::complete);
    // Integer division rounds down, so the shares are 2, 27, 51 and 75 percent. The group head
    // counts as well, which is why the first entry does not stand at 0.
    const uint32_t expected[] = {22 * 100 / 822, 222 * 100 / 822, 422 * 100 / 822, 622 * 100 / 822};
    ASSERT_EQ(record.entries.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(progress_percent(package.area, record.entries[i].position), expected[i]) << i;
    }
    EXPECT_EQ(progress_percent(package.area, package.area.begin), 0u);
    EXPECT_EQ(progress_percent(package.area, package.area.end), 100u);
}

TEST_F(ArchiveWalkTest, TheBarMovesOnByAnEntrysStoredShareWhileItInflates) {
    // Static, so the library is loaded once and stays loaded, as nothing frees it.
    static HMODULE common_controls = LoadLibraryA("comctl32.dll");  // registers the bar's class
    (void)common_controls;
    // Created without WS_VISIBLE, so the bar is not shown. A new progress bar runs from 0 to 100,
    // so its position reads as a percentage.
    HWND bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    // Noise keeps the stored sizes near 30000, 5000 and 20000, so the entries take about 54, 9 and
    // 36 percent of the area. Both compressed ones thus move the bar by well over the 20 points
    // asked for below.
    ArchivePackage package({{"T", 0, 0, 0, {file_entry("a", 0, noise(30000), true), file_entry("b", 0, noise(5000)),
                                            file_entry("c", 0, noise(20000), true)}}});
    WalkRecord record;
    ASSERT_EQ(walk(package.area, record), WalkResult::complete);
    ProgressBar progress = {bar, 0};
    for (const ArchiveEntry& entry : record.entries) {
        // Sets the bar to the entry's start. This also makes up for the raw entry, which is not
        // decoded here and so does not move the bar.
        move_progress_bar(progress, progress_percent(package.area, entry.position));
        if (!entry.is_compressed()) continue;
        Bytes content(entry.record.size);
        decode_stream(entry.stored_data, int32_t(entry.record.stored_size), content.data(), entry.record.size,
                      &progress, progress_denominator(package.area));
        int reached = int(SendMessageA(bar, PBM_GETPOS, 0, 0));
        // One point either way allows for rounding between the decoder's steps and the percentage.
        EXPECT_NEAR(reached, int(progress_percent(package.area, entry.next)), 1) << entry.name;
        EXPECT_GT(reached, int(progress_percent(package.area, entry.position)) + 20) << entry.name;
    }
    DestroyWindow(bar);
}

TEST_F(ArchiveWalkTest, AFalseAnswerStopsTheWalkAndStillEndsTheGroup) {
    ArchivePackage package({{"T", 0, 0, 0, {folder_entry("a", 0), folder_entry("b", 0), folder_entry("c", 0)}},
                            {"U", 0, 0, 0, {folder_entry("d", 0)}}});
    WalkRecord at_entry;
    // Entry 1 is b: it is still listed, while c and the whole group U are not reached.
    at_entry.stop_at = 1;
    EXPECT_EQ(walk(package.area, at_entry), WalkResult::stopped);
    EXPECT_EQ(at_entry.events, (std::vector<std::string>{"group T", "folder a", "folder b", "end"}));

    WalkRecord at_group;
    // A group refused at its beginning shows no entries, but its end callback still runs, so begin
    // and end stay paired.
    at_group.stop_at_group = true;
    EXPECT_EQ(walk(package.area, at_group), WalkResult::stopped);
    EXPECT_EQ(at_group.events, (std::vector<std::string>{"group T", "end"}));
}

// The entry area alone, flush against an inaccessible page: a read past its
// end is an access violation, not a silent read of the next bytes.
class GuardedArea {
public:
    explicit GuardedArea(const ArchivePackage& package) {
        const uint32_t size = package.area.end - package.area.begin;
        // The size rounded up to whole pages, and one more page as the guard. An area of 5000
        // bytes takes 2 + 1 pages and starts at 8192 - 5000 = 3192, so its last byte lies right
        // before the guard.
        const SIZE_T pages = (size + kPage - 1) / kPage + 1;
        block_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, pages * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD previous;
        VirtualProtect(block_ + (pages - 1) * kPage, kPage, PAGE_NOACCESS, &previous);
        uint8_t* start = block_ + (pages - 1) * kPage - size;
        std::memcpy(start, package.bytes.data() + package.area.begin, size);
        area = package.area;
        // The view is set back by the area's begin, so the package's offsets hold unchanged. Only
        // offsets from begin up to end may be read through it.
        area.view = start - package.area.begin;
    }
    // What a walk returned as pointers into this area must not be used after this.
    ~GuardedArea() { VirtualFree(block_, 0, MEM_RELEASE); }
    EntryArea area;

private:
    // Protection works on whole pages, and 4096 bytes is the page size on x86.
    static constexpr SIZE_T kPage = 4096;
    uint8_t* block_;
};

TEST_F(ArchiveWalkTest, AMalformedAreaStopsTheWalkWithoutReadingOutsideIt) {
    // Group ends count from the archive start, so the first group of an area begins at this
    // offset.
    const uint32_t base = format::kArchiveHeaderSize;
    const Bytes two_files = testpkg::entry_area({{"T", 0, 0, 0, {file_entry("a", 0, pattern(10)),
                                                                  file_entry("b", 0, pattern(20), true)}}});
    const uint32_t two_files_end = base + uint32_t(two_files.size());
    // Builds the same group as two_files but with a false end field, so the end is the only thing
    // wrong.
    auto with_group_end = [&](uint32_t end) {
        GroupPlan group{"T", 0, 0, 0, {file_entry("a", 0, pattern(10)), file_entry("b", 0, pattern(20), true)}};
        group.group_end_field = end;
        return testpkg::entry_area({group});
    };
    // A good folder comes first, so one visited entry shows that the walk got as far as the bad
    // file.
    auto with_file = [](EntryPlan file) { return testpkg::entry_area({{"T", 0, 0, 0, {folder_entry("d", 0), file}}}); };
    EntryPlan long_stored = file_entry("f", 0, pattern(10));
    // One more than the 10 bytes that are stored, so the data would run past the group end.
    long_stored.stored_size_field = 11;
    EntryPlan short_raw = file_entry("f", 0, pattern(10));
    // The stored size stays 10, and a raw file must have both sizes equal.
    short_raw.size_field = 11;
    // Puts the named folder after d and the file one level inside it. A bad file name is thus met
    // after two good entries, a bad folder name after one.
    auto named = [](const char* folder, const char* file) {
        return testpkg::entry_area({{"T", 0, 0, 0, {folder_entry("d", 0), folder_entry(folder, 0),
                                                    file_entry(file, 1, pattern(10))}}});
    };
    EntryPlan too_deep = file_entry("f", format::kMaxEntryDepth + 1, pattern(10));
    Bytes unterminated_folder = testpkg::group_bytes({"T", 0, 0, 0, {}}, base);
    // Takes away the NUL of "T", the last byte of a group without entries. The end field, first in
    // the group, is then written again to fit the shorter length, so that the missing NUL is the
    // only fault.
    unterminated_folder.pop_back();
    format::write_u32le(unterminated_folder.data(), base + uint32_t(unterminated_folder.size()));
    // This makes 87. An end 1 byte further lies inside the name of b, 3 further inside its depth,
    // and 2 + 5 + 20 further 20 bytes into its 48-byte record head.
    const uint32_t second_entry = 22 + 2 + 4 + 1 + 48 + 10;  // from the group's start

    struct Case {
        const char* what;
        Bytes entries;
        // The malformed entry or group is not shown to the visitor, so both counts cover only what
        // came before it.
        size_t entries_visited;
        size_t groups_begun;
    } cases[] = {
        {"group end beyond the script offset", with_group_end(two_files_end + 1), 0, 0},
        {"group end inside its own header", with_group_end(base + 10), 0, 0},
        {"group end before its folder's NUL", with_group_end(base + 21), 0, 0},
        {"target folder without NUL", unterminated_folder, 0, 0},
        {"second entry past its group end", with_group_end(two_files_end - 1), 1, 1},
        {"group ending inside an entry's name", with_group_end(base + second_entry + 1), 1, 1},
        {"group ending inside the depth", with_group_end(base + second_entry + 3), 1, 1},
        {"group ending inside a record head", with_group_end(base + second_entry + 2 + 5 + 20), 1, 1},
        {"stored data past the group end", with_file(long_stored), 1, 1},
        {"raw size other than the stored size", with_file(short_raw), 1, 1},
        {"depth beyond any real path", with_file(too_deep), 1, 1},
        {"file name climbing with backslashes", named("e", "..\\x"), 2, 1},
        {"file name climbing with slashes", named("e", "../x"), 2, 1},
        {"file name with a drive", named("e", "C:x"), 2, 1},
        {"folder named for the parent", named("..", "x"), 1, 1},
        {"folder climbing two levels", named("..\\..", "x"), 1, 1},
        {"folder named for the parent with a trailing space", named(".. ", "x"), 1, 1},
        {"folder named for itself", named(".", "x"), 1, 1},
        {"a next group header cut by the script", testpkg::concat({two_files, Bytes(10, 0)}), 2, 1},
    };
    for (const Case& c : cases) {
        ArchivePackage package(c.entries);
        ASSERT_TRUE(package.opened) << c.what;
        GuardedArea guarded(package);
        WalkRecord record;
        EXPECT_EQ(walk(guarded.area, record), WalkResult::malformed) << c.what;
        EXPECT_EQ(record.entries.size(), c.entries_visited) << c.what;
        EXPECT_EQ(record.groups.size(), c.groups_begun) << c.what;
        // A group that has begun gets its end callback even when the walk breaks off within it.
        EXPECT_TRUE(record.events.empty() || record.events.back() == "end") << c.what;
        // In the whole package readable bytes follow the area, so the walk must stop because of
        // its limits and not because of what it would find there.
        WalkRecord unguarded;
        EXPECT_EQ(walk(package.area, unguarded), WalkResult::malformed) << c.what;
    }
    ArchivePackage intact(two_files);
    WalkRecord record;
    // The temporary lives until the walk returns. The events compared elsewhere are copies, but
    // the group and entry pointers in this record are stale afterwards.
    EXPECT_EQ(walk(GuardedArea(intact).area, record), WalkResult::complete);
    // Dots within a name are the name's own.
    ArchivePackage dotted(named("..more", ".x."));
    // Only a name that amounts to dots, or has such a part, is refused; "..more" and ".x." merely
    // contain them.
    WalkRecord dotted_record;
    EXPECT_EQ(walk(dotted.area, dotted_record), WalkResult::complete);
}

TEST_F(ArchiveWalkTest, OnlyAnAreaInsideTheViewAfterTheArchiveHeaderOpens) {
    const Bytes view(1000, 0);
    // With the archive at 100 in a view of 1000 bytes, 900 bytes remain. A script offset of 900
    // therefore ends exactly at the view's end and opens, while 901 does not.
    const uint32_t start = 100;
    struct Case {
        uint32_t archive_start;
        format::ArchiveHeader header;
        // An area may be empty, as with 12 and 12 or 900 and 900, but it may not begin inside the
        // 12-byte header or after its own end. Offset 0xffffffff added to 100 wraps to 99 in 32
        // bits, so a bare sum would look like a place inside the view. The start of 1001 lies past
        // the view, where subtracting it from the size would wrap as well.
        bool opens;
    } cases[] = {
        {start, {12, 900, 0}, true},
        {start, {900, 900, 0}, true},
        {start, {12, 12, 0}, true},
        {start, {12, 901, 0}, false},
        {start, {11, 500, 0}, false},
        {start, {0, 0, 0}, false},
        {start, {600, 500, 0}, false},
        {start, {12, 0xffffffff, 0}, false},
        {1001, {12, 12, 0}, false},
    };
    for (const Case& c : cases) {
        EntryArea area;
        EXPECT_EQ(open_entry_area(view.data(), view.size(), c.archive_start, c.header, area), c.opens)
            << c.header.first_entry_offset << " " << c.header.script_offset;
        // The header's offsets count from the archive start, those of the opened area from the
        // start of the view. For a refused header the area's contents are not checked.
        if (c.opens) {
            EXPECT_EQ(area.begin, c.archive_start + c.header.first_entry_offset);
            EXPECT_EQ(area.end, c.archive_start + c.header.script_offset);
        }
    }
}

}  // namespace
