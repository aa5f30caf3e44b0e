/*
 * Builds packages from small temporary folders and takes them apart again with the inspector,
 * comparing what comes back with what the project asked for. A folder gets its sources, a stub and
 * demo.toml; the project is read and built, and the package is read back from disk, or from a
 * memory sink where no folder is needed. The report is then walked with field(), which records a
 * failure when a name is missing. Other tests compare whole packages byte for byte, or provoke a
 * refusal and check its message and what it left behind.
 */
#include <gtest/gtest.h>

#include <random>

#include "file_time.h"
#include "inspect.h"
#include "package_writer.h"
#include "readers/pe_image.h"
#include "package_file.h"
#include "project_reader.h"
#include "report_lookup.h"
#include "test_folder.h"

namespace {

const char* const kProject = R"(
[product]
name = "Demo"
title = "Demo 1.0"
finish = ["%InstallPath%\\demo.exe"]

[[files]]
source = "payload"
exclude = ["*.tmp"]
overwrite = "if-newer"
compare = "version"

[[shortcuts]]
link = "<Programs>\\%ShortcutsGroup%\\Demo.lnk"
target = "%InstallPath%\\demo.exe"

[[registry]]
root = "HKCU"
key = "Software\\Demo"
name = "Path"
data = "%InstallPath%"

[[ini]]
file = "%InstallPath%\\demo.ini"
section = "Main"
key = "Greeting"
value = "Hello"

[[associations]]
extension = ".demo"
type-name = "Demo.File"
command = "\"%InstallPath%\\demo.exe\" \"%1\""

[[launches]]
file = "%InstallPath%\\readme.txt"
when = "after-wizard"
)";

struct Built {
    TestFolder folder;
    std::filesystem::path stub, package;
    build::Bytes bytes;
};

// The sizes are counted on by the tests: 4000 + 3 + 0 bytes are packed, while skip.tmp falls to
// the project's "*.tmp" exclusion. The stub is 1024 bytes, "MZ" and zeros. It and demo.toml lie
// beside payload, not in it, so they are not packed.
void make_tree(const TestFolder& folder) {
    folder.write("payload/readme.txt", std::string(4000, 'r'));
    folder.write("payload/data/table.bin", std::string("\x01\x02\x03", 3));
    folder.write("payload/data/skip.tmp", "skip");
    folder.write("payload/empty.txt", "");
    folder.write("stub.exe", "MZ" + std::string(1022, '\0'));
    folder.write("demo.toml", kProject);
}

// Reads the project anew on each call and returns the package as it stands on disk. The output
// goes next to payload, so a second build in the same folder does not pack the first one's result.
// A BuildError passes through to the caller, which the refusal tests rely on.
build::Bytes build_once(const TestFolder& folder, const std::string& name) {
    const build::Project project = build::read_project(folder.path() / "demo.toml");
    build::build_package(project, folder.path() / "stub.exe", folder.path() / name, nullptr);
    return build::read_binary_file(folder.path() / name);
}

TEST(RoundTripTest, InspectGivesBackEveryRecordAndEntryTheProjectAskedFor) {
    TestFolder folder;
    make_tree(folder);
    const build::Bytes package = build_once(folder, "demo-setup.exe");
    const build::Inspection inspection = build::inspect_package(package, build::InspectOptions{true});
    EXPECT_TRUE(inspection.sound) << build::to_text(inspection.report);
    EXPECT_TRUE(field(field(inspection.report, "header"), "checksum-matches").boolean);
    // 4000 bytes of readme.txt, 3 of table.bin and none of empty.txt. With skip.tmp packed by
    // mistake it would be 4007.
    EXPECT_EQ(field(field(inspection.report, "archive"), "required-space").number, 4003);

    // Records of other types are passed over, so the comparison covers just the five kinds that
    // the project's sections ask for.
    std::vector<std::string> lists;
    for (const auto& [ignored, record] : field(inspection.report, "records").items) {
        const std::string type = field(record, "type").text;
        if (type == "shortcut" || type == "registry" || type == "ini" || type == "association" || type == "launch") {
            lists.push_back(type + " " + field(record, "text").text);
        }
    }
    // The order is that of the package, not of the project: the launch comes before the
    // association, although demo.toml lists them the other way round. Fields the project left out
    // still show as empty places between commas.
    EXPECT_EQ(lists, (std::vector<std::string>{
                         "shortcut <Programs>\\%ShortcutsGroup%\\Demo.lnk,%InstallPath%\\demo.exe,,,,,,",
                         "registry 1,Software\\Demo,Path,1,%InstallPath%",
                         "ini %InstallPath%\\demo.ini,Main,Greeting,Hello",
                         "launch open,%InstallPath%\\readme.txt,,12,,,",
                         "association .demo,Demo.File,,,,\"%InstallPath%\\demo.exe\" \"%1\",,",
                     }));

    const build::Value& groups = field(inspection.report, "groups");
    // Stops the test here on an empty list, since items[0] below would then read out of bounds.
    ASSERT_EQ(groups.items.size(), 1u);
    const build::Value& group = groups.items[0].second;
    EXPECT_EQ(field(group, "target").text, "%InstallPath%");
    EXPECT_EQ(field(group, "overwrite-mode").number, int64_t(format::OverwriteMode::if_newer));
    EXPECT_EQ(field(group, "comparison-rule").number, int64_t(format::ComparisonRule::version));
    std::vector<std::string> entries;
    for (const auto& [ignored, entry] : field(group, "entries").items) {
        std::string line = field(entry, "kind").text + " " + field(entry, "path").text;
        // Size, compression and verification are looked up for files alone, so a folder's line is
        // just its kind and path.
        if (field(entry, "kind").text == "file") {
            line += " " + std::to_string(field(entry, "size").number) +
                    (field(entry, "compressed").boolean ? " z" : " raw");
            EXPECT_TRUE(field(entry, "verified").boolean) << line;
        }
        entries.push_back(line);
    }
    // A folder comes before the file in it, and paths use backslashes although the sources were
    // written with slashes. The 4000 equal letters are stored compressed, the three bytes and the
    // empty file raw.
    EXPECT_EQ(entries, (std::vector<std::string>{"folder data", "file data\\table.bin 3 raw", "file empty.txt 0 raw",
                                                 "file readme.txt 4000 z"}));
}

// Both builds see the same files with the same times, and only the output name differs. Equal
// bytes therefore also mean that this name leaves no trace in a package with this stub.
TEST(RoundTripTest, TwoBuildsOfTheSameProjectAreByteIdentical) {
    TestFolder folder;
    make_tree(folder);
    EXPECT_EQ(build_once(folder, "one.exe"), build_once(folder, "two.exe"));
}

TEST(RoundTripTest, AFailedBuildLeavesNothingAtTheOutput) {
    TestFolder folder;
    make_tree(folder);
    // Replaces the stub from make_tree with one two bytes longer than the largest archive offset,
    // "MZ" plus kMaxArchiveOffset zeros.
    folder.write("stub.exe", "MZ" + std::string(format::kMaxArchiveOffset, '\0'));
    const std::filesystem::path output = folder.path() / "out.exe";
    try {
        build_once(folder, "out.exe");
        ADD_FAILURE() << "a stub past the 16-bit archive offset was accepted";
    } catch (const build::BuildError& error) {
        EXPECT_NE(std::string(error.what()).find("archive offset has 16 bits"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(output));
    // A name with ".part-" would be an unfinished output left in the folder. The iterator does not
    // descend, which is enough because the output's own folder is the one searched.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
    }
}

// The stub's image checksum and certificate entry go into the package as
// zero (a linker fills in the one, a signed stub carries the other); the
// package signed afterwards is sound to inspect, which reports the table.
TEST(RoundTripTest, ThePackageSignedAfterTheBuildIsSoundWithItsSignatureReported) {
    build::Bytes stub = testpkg::stand_in_program();
    SignatureFields fields;
    ASSERT_TRUE(find_signature_fields(stub.data(), stub.size(), &fields));
    // All three values must differ from zero, or the checks for zeros below would pass even if the
    // builder copied the stub unchanged.
    format::write_u32le(&stub[fields.image_checksum], 0x1d45d);
    format::write_u32le(&stub[fields.certificate_entry], 0x4000);
    format::write_u32le(&stub[fields.certificate_entry + 4], 0x598);
    build::MemorySink sink;
    // The callback writes nothing and returns an empty entry area, so the package is just the stub
    // and a script holding the end marker.
    build::assemble_package(stub, [](build::PackageSink&, uint64_t) { return build::EntryArea{}; },
                            {0xff, 0xff, 0xff, 0xff}, 9, sink);
    const build::Bytes& package = sink.bytes();
    // Offsets found in the stub are used on the package as they are, because the stub stands at
    // its very start.
    EXPECT_EQ(build::Bytes(package.begin() + fields.image_checksum, package.begin() + fields.image_checksum + 4),
              build::Bytes(4, 0));
    EXPECT_EQ(build::Bytes(package.begin() + fields.certificate_entry,
                           package.begin() + fields.certificate_entry + kCertificateEntrySize),
              build::Bytes(kCertificateEntrySize, 0));

    // Each round signs the same unsigned package, so the tables do not pile up, and the reported
    // size must follow the table's.
    for (uint32_t table_size : {8u, 1432u}) {
        const build::Bytes signed_package = testpkg::sign_package(package, table_size);
        const build::Inspection inspection = build::inspect_package(signed_package, build::InspectOptions{true});
        EXPECT_TRUE(inspection.sound) << build::to_text(inspection.report);
        const build::Value& header = field(inspection.report, "header");
        EXPECT_TRUE(field(header, "signed").boolean);
        EXPECT_EQ(field(header, "signature-size").number, table_size);
    }
    // The counterpart: the package before signing must not be reported as signed. The temporary
    // inspection lives until the end of the full expression, so the references that field()
    // returns into it are still valid here.
    EXPECT_FALSE(field(field(build::inspect_package(package, {}).report, "header"), "signed").boolean);
}

TEST(RoundTripTest, TheHeaderScriptSizeCoversATinyScriptsCompressedForm) {
    const build::Bytes script = {0xff, 0xff, 0xff, 0xff};  // just the end marker
    build::Bytes stub(format::kPackageHeaderSize, 0);
    stub[0] = 'M';
    stub[1] = 'Z';
    build::MemorySink sink;
    build::assemble_package(stub, [](build::PackageSink&, uint64_t) { return build::EntryArea{}; }, script, 9, sink);
    const build::Bytes& package = sink.bytes();
    const uint32_t header_size = format::read_u32le(package.data() + format::kScriptSizeField);
    // With no entries the package is the stub, the archive header, the script prefix and the
    // compressed script, so taking off the three known sizes leaves the last one.
    const size_t compressed = package.size() - format::kPackageHeaderSize - format::kArchiveHeaderSize -
                              format::kScriptPrefixSize;
    // Four bytes grow when compressed. This keeps the next check meaningful: a header holding the
    // plain size, 4, could not pass it.
    EXPECT_GT(compressed, script.size());
    EXPECT_EQ(header_size, compressed);
    EXPECT_TRUE(build::inspect_package(package, {}).sound);
}

}  // namespace

namespace {

TEST(RoundTripTest, AFileOf4GiBIsRefusedWithItsGroupsPlace) {
    TestFolder folder;
    make_tree(folder);
    // Written empty and then stretched to 2^32 bytes, one more than the largest size that 32 bits
    // can hold.
    const std::filesystem::path big = folder.write("payload/huge.bin", "");
    std::filesystem::resize_file(big, uint64_t(1) << 32);  // sparse: no disk space taken
    try {
        build_once(folder, "out.exe");
        ADD_FAILURE() << "a 4 GiB file was accepted";
    } catch (const build::BuildError& error) {
        EXPECT_NE(error.formatted().find("demo.toml:8:10: error: the file"), std::string::npos) << error.formatted();
        EXPECT_NE(error.formatted().find("4 GiB or larger"), std::string::npos) << error.formatted();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.exe"));
}

}  // namespace

namespace {

// Random bytes do not compress: such a file is stored raw although its group
// asks for compression.
std::string noise(size_t size, unsigned seed) {
    // The standard fixes this generator's sequence for a given seed, so every run gets the same
    // bytes. The cast keeps the low eight bits of each number.
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out) c = char(random());
    return out;
}

// Repetitive lines with changing numbers, 0, 919, 838 and so on, which compress well without being
// uniform. The last line is cut so that the result has exactly the wanted size.
std::string text(size_t size) {
    std::string out;
    for (unsigned line = 0; out.size() < size; ++line) out += "line " + std::to_string(line * 7919 % 1000) + " of the log\n";
    out.resize(size);
    return out;
}

TEST(RoundTripTest, TheThreadCountChangesNoByteOfFilesOfManyPieces) {
    TestFolder folder;
    constexpr size_t kMebibyte = size_t(1) << 20;
    folder.write("big/log.txt", text(3 * kMebibyte + 123));      // compressed, in four pieces
    folder.write("big/noise.bin", noise(2 * kMebibyte + 5, 1));  // no smaller compressed: stored raw
    folder.write("big/small-noise.bin", noise(1000, 2));
    folder.write("big/empty.txt", "");
    folder.write("raw/log.txt", text(kMebibyte + 1));  // a stored group's file of two pieces
    folder.write("stub.exe", "MZ" + std::string(1022, '\0'));
    folder.write("demo.toml", "[product]\nname = \"Demo\"\n[[files]]\nsource = \"big\"\n"
                              "[[files]]\nsource = \"raw\"\ntarget = \"%InstallPath%\\\\raw\"\ncompress = false\n");
    const build::Project project = build::read_project(folder.path() / "demo.toml");
    std::vector<build::Bytes> packages;
    // At one mebibyte a piece, the files make about ten pieces, so the builds cover one thread,
    // fewer threads than pieces and more threads than pieces.
    for (unsigned threads : {1u, 3u, 16u}) {
        const std::filesystem::path output = folder.path() / ("out-" + std::to_string(threads) + ".exe");
        build::build_package(project, folder.path() / "stub.exe", output, nullptr, threads);
        packages.push_back(build::read_binary_file(output));
    }
    // Both comparisons are with the first package, so all three are equal and inspecting that one
    // is enough.
    EXPECT_EQ(packages[0], packages[1]);
    EXPECT_EQ(packages[0], packages[2]);

    const build::Inspection inspection = build::inspect_package(packages[0], build::InspectOptions{true});
    EXPECT_TRUE(inspection.sound) << build::to_text(inspection.report);
    std::vector<std::string> files;
    for (const auto& [ignored, group] : field(inspection.report, "groups").items) {
        for (const auto& [unused, entry] : field(group, "entries").items) {
            if (field(entry, "kind").text != "file") continue;
            EXPECT_TRUE(field(entry, "verified").boolean) << field(entry, "path").text;
            files.push_back(field(entry, "path").text + (field(entry, "compressed").boolean ? " z" : " raw"));
        }
    }
    EXPECT_EQ(files, (std::vector<std::string>{"empty.txt raw", "log.txt z", "noise.bin raw", "small-noise.bin raw",
                                               "log.txt raw"}));
    // The bound allows for the noise and the stored log in full, plus 768 KiB for all the rest.
    // The log of 3 MiB must therefore shrink to under a quarter of its size.
    EXPECT_LT(packages[0].size(), 2 * kMebibyte + 1000 + kMebibyte + 1 + 3 * kMebibyte / 4);
}

// Two checkouts of one tree differ in their files' times; with
// SOURCE_DATE_EPOCH before both, they build the same bytes.
TEST(RoundTripTest, TwoCheckoutsBuildTheSameBytesUnderSourceDateEpoch) {
    constexpr uint64_t kEpoch = 1700000000;  // 2023-11-14, before either checkout
    std::vector<build::Bytes> packages;
    // The folder is made inside the loop, so each round is a fresh checkout. In the second, b.txt
    // is dated 30 hours back, which makes the times differ for certain.
    for (const auto age : {std::chrono::hours(0), std::chrono::hours(30)}) {
        TestFolder checkout;
        checkout.write("payload/a.txt", "first");
        const std::filesystem::path inner = checkout.write("payload/sub/b.txt", "second");
        std::filesystem::last_write_time(inner, std::filesystem::last_write_time(inner) - age);
        checkout.write("stub.exe", "MZ" + std::string(1022, '\0'));
        checkout.write("demo.toml", "[product]\nname = \"Demo\"\n[[files]]\nsource = \"payload\"\n");
        build::Project project = build::read_project(checkout.path() / "demo.toml");
        // Must be set before the build. Both checkouts' files are newer than this time, and the
        // package records it in place of theirs.
        project.newest_file_time = build::file_time_of_unix_seconds(kEpoch);
        build::build_package(project, checkout.path() / "stub.exe", checkout.path() / "out.exe", nullptr, 1);
        packages.push_back(build::read_binary_file(checkout.path() / "out.exe"));
    }
    EXPECT_EQ(packages[0], packages[1]);
    const build::Inspection inspection = build::inspect_package(packages[0], build::InspectOptions{false});
    const auto& entries = field(field(inspection.report, "groups").items.at(0).second, "entries").items;
    // Equal packages alone would not tell which time was written, so the first entry is checked
    // against the epoch itself.
    EXPECT_EQ(uint64_t(field(entries.at(0).second, "last-write-time").number), build::file_time_of_unix_seconds(kEpoch));
}

}  // namespace
