/*
 * Installer packages are built in memory, written to a temporary file and opened again, then put
 * through the three steps of the package code. read_package_header comes first, because its result
 * tells verify_package and load_setup_script where the archive lies. verify_package checks the
 * checksum, and load_setup_script fills g_state.archive and the inflated script. Failures of these
 * last two steps show up as one recorded message box. The fixture holds the single open handle,
 * which has to be closed before the same file is written anew.
 */
#include <algorithm>
#include <string>

#include "format/package_format.h"
#include "frame/installer_state.h"
#include "package/package_header.h"
#include "package_writer.h"
#include "stub_fixture.h"

namespace {

using testpkg::Bytes;

Bytes sample_script() {
    // The first record holds a name and a value, each ended by its own zero byte.
    Bytes text = {'%', 'A', '%', 0, 'v', 'a', 'l', 'u', 'e', 0};
    return testpkg::concat({testpkg::raw_record(1, text), testpkg::raw_record(3, Bytes(3000, 'L')),
                            testpkg::end_marker()});
}

testpkg::PackagePlan sample_plan() {
    testpkg::PackagePlan plan;
    // The stub's size places the archive at offset 2048. After the 12-byte archive header come the
    // 700 entry bytes, so the script block starts at 712 within the archive, or 2760 in the file.
    plan.stub = testpkg::stand_in_stub(2048);
    plan.entries = Bytes(700, 0x5a);
    plan.script = sample_script();
    plan.required_space = 123456;
    return plan;
}

class PackageHeaderTest : public StartedStubTest {
protected:
    // Writes the package and opens it as the program would open itself.
    HANDLE open_package(const Bytes& package) {
        testpkg::write_file(file.path(), package);
        handle = CreateFileA(file.path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        return handle;
    }
    void TearDown() override {
        // Tests that close the handle themselves set it back to INVALID_HANDLE_VALUE, which keeps
        // it from being closed a second time here.
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        StartedStubTest::TearDown();
    }
    bool verify(const Bytes& package) {
        // The earlier handle shares the file for reading only, so while it is open the next
        // package could not be written to the same path.
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        PackageHeader header;
        HANDLE h = open_package(package);
        // verify_package runs only when the header was read, so it does not see an unfilled one.
        return read_package_header(h, header) && verify_package(h, header);
    }

    TempFile file{"package.exe"};
    HANDLE handle = INVALID_HANDLE_VALUE;
};

TEST_F(PackageHeaderTest, ReadsTheHeaderFields) {
    Bytes package = testpkg::build_package(sample_plan());
    PackageHeader header;
    ASSERT_TRUE(read_package_header(open_package(package), header));
    EXPECT_EQ(header.archive_offset(), 2048);
    EXPECT_EQ(header.script_size(), sample_script().size());
}

TEST_F(PackageHeaderTest, AShortHeaderReadFails) {
    PackageHeader header;
    // 63 bytes are one short of the 64-byte DOS header, the smallest possible shortfall.
    EXPECT_FALSE(read_package_header(open_package(Bytes(63, 'M')), header));
}

TEST_F(PackageHeaderTest, AnIntactPackagePassesTheCheck) {
    EXPECT_TRUE(verify(testpkg::build_package(sample_plan())));
    EXPECT_TRUE(shown().empty());
}

TEST_F(PackageHeaderTest, AnyChangedByteFromOffset40IsDamage) {
    const Bytes intact = testpkg::build_package(sample_plan());
    // The offsets sit at the borders: 40 is the first byte that counts, 64 follows the DOS header,
    // 2047 ends the stub, 2048 starts the archive and 2060 the entries, and the last two lie near
    // the end of the file.
    const size_t offsets[] = {40, 64, 2047, 2048, 2060, 2100, intact.size() - 10, intact.size() - 1};
    for (size_t offset : offsets) {
        Bytes package = intact;
        testpkg::damage_byte(package, offset);
        // Emptied in each round so that the check below can demand exactly one message for this
        // offset.
        MessageRecorder::shown.clear();
        EXPECT_FALSE(verify(package)) << offset;
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        ASSERT_EQ(shown().size(), 1u) << offset;
        EXPECT_EQ(shown()[0].text, "The installer file is damaged!");
        EXPECT_EQ(shown()[0].caption, "Carrowsetup");
        EXPECT_EQ(shown()[0].style, UINT(MB_ICONHAND));
        EXPECT_EQ(shown()[0].owner, nullptr);
    }
}

TEST_F(PackageHeaderTest, DosHeaderFieldsOutsideTheChecksumMayChange) {
    const Bytes intact = testpkg::build_package(sample_plan());
    // The loop starts at 2 to leave the MZ mark in bytes 0 and 1 intact.
    for (size_t offset = 2; offset <= 17; ++offset) {
        Bytes package = intact;
        testpkg::damage_byte(package, offset);
        EXPECT_TRUE(verify(package)) << offset;
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
    EXPECT_TRUE(shown().empty());
}

TEST_F(PackageHeaderTest, AnUnreadableFileFailsTheChecksumRead) {
    Bytes package = testpkg::build_package(sample_plan());
    testpkg::write_file(file.path(), package);
    // A handle with write access alone still lets the file size be queried, but reading fails.
    // That leads past the size check to the message about the checksum.
    handle = CreateFileA(file.path().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    PackageHeader header{};
    EXPECT_FALSE(verify_package(handle, header));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "Error verifying the file CRC.");
}

TEST_F(PackageHeaderTest, AFileWithoutSizeFailsWithItsMessage) {
    PackageHeader header{};
    // Without a valid handle the size query itself fails, which has a message of its own, distinct
    // from that of a failed read.
    EXPECT_FALSE(verify_package(INVALID_HANDLE_VALUE, header));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "Error retrieving the module file size.");
}

TEST_F(PackageHeaderTest, TheScriptInflatesToExactlyItsPrefixSize) {
    Bytes package = testpkg::build_package(sample_plan());
    PackageHeader header;
    ASSERT_TRUE(read_package_header(open_package(package), header));
    load_setup_script(handle, header);
    // Offsets in g_state.archive count from the start of the archive and not of the file, so the
    // 2048 bytes of the stub do not appear in them.
    EXPECT_EQ(g_state.archive.first_entry_offset, 12u);
    EXPECT_EQ(g_state.archive.script_offset, 12u + 700u);
    EXPECT_EQ(g_state.archive.required_space, 123456u);
    ASSERT_EQ(g_state.script_size, sample_script().size());
    EXPECT_EQ(Bytes(g_state.script, g_state.script + g_state.script_size), sample_script());
}

TEST_F(PackageHeaderTest, AScriptSizeBeyondTheFileStillLoadsTheScript) {
    testpkg::PackagePlan plan = sample_plan();
    // The field claims 1 MiB, far more than the file holds. The script still comes out whole and
    // script_size is unaffected, because the length in front of the stream sets it.
    plan.script_size_field = 1 << 20;
    PackageHeader header;
    ASSERT_TRUE(read_package_header(open_package(testpkg::build_package(plan)), header));
    load_setup_script(handle, header);
    ASSERT_EQ(g_state.script_size, sample_script().size());
    EXPECT_EQ(Bytes(g_state.script, g_state.script + g_state.script_size), sample_script());
}

TEST_F(PackageHeaderTest, AScriptSizeTooSmallLeavesTheRestOfTheScriptZero) {
    testpkg::PackagePlan plan = sample_plan();
    // The buffer keeps its full size from the length prefix, while a field of 8 leaves too little
    // input to fill it. The last byte must then read as zero instead of leftover heap contents.
    plan.script_size_field = 8;
    PackageHeader header;
    ASSERT_TRUE(read_package_header(open_package(testpkg::build_package(plan)), header));
    load_setup_script(handle, header);
    ASSERT_EQ(g_state.script_size, sample_script().size());
    EXPECT_EQ(g_state.script[g_state.script_size - 1], 0);
}

// The archive offset and the archive header lie partly outside the checksum,
// and a build may write them wrong: a script that cannot be had ends the run
// with the damage message instead of a wizard without pages.
TEST_F(PackageHeaderTest, AScriptThatCannotBeHadIsReportedAsDamage) {
    constexpr uint32_t kArchiveAt = 2048;  // the stand-in stub's size
    constexpr uint32_t kScriptAt = kArchiveAt + format::kArchiveHeaderSize + 700;  // after the entries
    // plan_change alters the plan before the package is built, and package_change alters the
    // finished bytes; a null pointer skips that step. Cutting the file at kScriptPrefixSize - 1
    // leaves the prefix one byte short, while the zero fill keeps the prefix and ruins only the
    // stream behind it. 0xfffffff0 asks for nearly 4 GiB, so the allocation fails.
    struct Case {
        const char* name;
        void (*plan_change)(testpkg::PackagePlan& plan);
        void (*package_change)(Bytes& package);
    } cases[] = {
        {"script block past the file", nullptr,
         [](Bytes& p) { format::write_u32le(p.data() + kArchiveAt + format::kScriptOffsetField, 0x7fff0000); }},
        {"length prefix cut off", nullptr, [](Bytes& p) { p.resize(kScriptAt + format::kScriptPrefixSize - 1); }},
        {"stream that yields nothing", nullptr,
         [](Bytes& p) { std::fill(p.begin() + kScriptAt + format::kScriptPrefixSize, p.end(), uint8_t(0)); }},
        {"length prefix beyond any heap", [](testpkg::PackagePlan& plan) { plan.script_prefix = 0xfffffff0; },
         nullptr},
        {"script size beyond any heap", [](testpkg::PackagePlan& plan) { plan.script_size_field = 0xfffffff0; },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testpkg::PackagePlan plan = sample_plan();
        if (c.plan_change) c.plan_change(plan);
        Bytes package = testpkg::build_package(plan);
        if (c.package_change) c.package_change(package);
        PackageHeader header;
        ASSERT_TRUE(read_package_header(open_package(package), header));
        // Messages are not cleared between these rounds, so each one is measured by the count
        // growing by one.
        size_t before = shown().size();
        EXPECT_FALSE(load_setup_script(handle, header));
        ASSERT_EQ(shown().size(), before + 1);
        EXPECT_EQ(shown().back().text, "The installer file is damaged!");
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
}

TEST_F(PackageHeaderTest, AnIntactScriptLoadsWithoutAWord) {
    PackageHeader header;
    ASSERT_TRUE(read_package_header(open_package(testpkg::build_package(sample_plan())), header));
    // The other loading tests look at the loaded bytes; this one fixes the return value and the
    // silence that go with success.
    EXPECT_TRUE(load_setup_script(handle, header));
    EXPECT_TRUE(shown().empty());
}

// A package of the stand-in program whose entry area makes its size the
// given number of bytes past a multiple of 8: the signer pads the rest.
Bytes program_package(size_t unaligned) {
    testpkg::PackagePlan plan = sample_plan();
    plan.stub = testpkg::stand_in_program(2048);
    // The package is rebuilt after each added entry byte, so its offsets and checksum fit the new
    // size, which bytes appended to a finished package would not achieve. From a remainder of 5, a
    // wanted remainder of 3 takes six more bytes.
    for (Bytes package = testpkg::build_package(plan);; package = testpkg::build_package(plan)) {
        if (package.size() % 8 == unaligned) return package;
        plan.entries.push_back(0x5a);
    }
}

TEST_F(PackageHeaderTest, ASignedPackagePassesTheCheckWithAnyPaddingAndSignedAgain) {
    const uint32_t table_sizes[] = {8, 1432};
    // The eight remainders cover every padding from 0 to 7 bytes: a remainder of 5, for instance,
    // needs 3 bytes to reach the next multiple of 8.
    for (size_t unaligned = 0; unaligned < 8; ++unaligned) {
        const Bytes package = program_package(unaligned);
        for (uint32_t table_size : table_sizes) {
            const Bytes signed_package = testpkg::sign_package(package, table_size);
            EXPECT_TRUE(verify(signed_package)) << unaligned << " " << table_size;
            // The second signing starts from the signed package and uses a table 16 bytes larger,
            // so the check cannot rely on the first table's size.
            EXPECT_TRUE(verify(testpkg::sign_package(signed_package, table_size + 16))) << unaligned;
        }
    }
    EXPECT_TRUE(shown().empty());
}

TEST_F(PackageHeaderTest, AChangedByteOfASignedPackageIsDamageOutsideTheSignersFields) {
    // A remainder of 3 gives 5 bytes of padding, at end to end + 4, so the certificate table
    // starts at end + 5. The cases below depend on this.
    const Bytes unsigned_package = program_package(3);
    const Bytes signed_package = testpkg::sign_package(unsigned_package, 64);
    const size_t end = unsigned_package.size();
    // The stand-in program's fields, in its PE header at 0x80.
    const size_t image_checksum = 0x80 + 24 + 64;
    // Past the 4-byte PE signature and the 20-byte file header, the optional header starts at 0x80
    // + 24. Its checksum field is at 64, and its certificate directory entry at 128: 96 bytes of
    // fields, then four entries of 8 bytes. An entry holds an offset and, 4 bytes on, a size.
    const size_t entry = 0x80 + 24 + 128;
    struct Case {
        const char* name;
        const Bytes& package;
        size_t offset;
        bool passes;
    };
    // The exemption depends on the package being signed: the same image checksum byte may change
    // in the signed package but not in the unsigned one. The padding and the certificate entry
    // stay protected even after signing.
    const Case cases[] = {
        {"first summed byte", signed_package, 40, false},
        {"PE signature", signed_package, 0x80, false},
        {"archive header", signed_package, 2048, false},
        {"last byte of the package", signed_package, end - 1, false},
        {"first padding byte", signed_package, end, false},
        {"last padding byte", signed_package, end + 4, false},
        {"certificate entry's offset", signed_package, entry, false},
        {"certificate entry's size", signed_package, entry + 4, false},
        {"image checksum, the signer's", signed_package, image_checksum, true},
        {"certificate table, the signer's", signed_package, end + 5, true},
        {"image checksum of an unsigned package", unsigned_package, image_checksum, false},
        {"certificate entry of an unsigned package", unsigned_package, entry + 4, false},
    };
    for (const Case& c : cases) {
        // The case refers to a package shared with other cases, so the damage is done to a copy.
        Bytes package = c.package;
        testpkg::damage_byte(package, c.offset);
        EXPECT_EQ(verify(package), c.passes) << c.name;
    }
}

}  // namespace
