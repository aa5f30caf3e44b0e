// The setup program's own icon and version, read back from the package the
// builder wrote around the real stub.
#include <gtest/gtest.h>

#include <cstring>

#include "format/byte_cursor.h"
#include "inspect.h"
#include "package_file.h"
#include "pe_version.h"
#include "project_reader.h"
#include "readers/icon_resources.h"
#include "readers/pe_image.h"
#include "report_lookup.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;

// One width serves for both sides, as the test images are square. The data is taken as it is, so
// filler bytes do where the content does not matter.
struct Image {
    uint8_t width;
    uint16_t bits;
    std::string data;
};

// An icon file of the images; a 0 width stands for 256, as in the format.
std::string icon_file(const std::vector<Image>& images) {
    // The length is given because the literal holds zero bytes, at which the string would
    // otherwise end. The count follows as a low byte and a zero, so the helper is good for up to
    // 255 images.
    std::string out("\0\0\1\0", 4);
    out += char(images.size());
    out += '\0';
    // Image data begins after the 6-byte header and one 16-byte entry per image. For three images
    // of 1128, 308 and 744 bytes the offsets are 54, 1182 and 1490.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const Image& image : images) {
        uint8_t entry[16] = {image.width, image.width, 0, 0, 1, 0, uint8_t(image.bits)};
        format::write_u32le(entry + 8, uint32_t(image.data.size()));
        format::write_u32le(entry + 12, offset);
        out.append(reinterpret_cast<const char*>(entry), sizeof entry);
        offset += uint32_t(image.data.size());
    }
    for (const Image& image : images) out += image.data;
    return out;
}

// Little-endian UTF-16 for ASCII input only: each character is followed by a zero byte. No
// terminator is added, so the result can be searched for inside a longer text.
std::string utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

const fs::path kStub = CARROW_TEST_STUB;
const std::string kProject =
    "[product]\nname = \"Demo\"\ntitle = \"Demo Deluxe\"\nversion = \"1.2.3.4\"\npublisher = \"Carrow Works\"\n"
    "copyright = \"(c) Carrow Works\"\nsetup-icon = \"demo.ico\"\n[[files]]\nsource = \"payload\"\n";

struct Built {
    build::Bytes package, program;  // the whole file, and the setup program before its archive
};

// The icon bytes are written unchecked, so a test can pass a broken file. A BuildError from the
// build reaches the caller.
Built build_with_icon(const TestFolder& folder, const std::string& icon) {
    folder.write("payload/a.txt", "first");
    folder.write("demo.ico", icon);
    folder.write("demo.toml", kProject);
    build::build_package(build::read_project(folder.path() / "demo.toml"), kStub, folder.path() / "demo-setup.exe",
                         nullptr, 1);
    Built built{build::read_binary_file(folder.path() / "demo-setup.exe"), {}};
    // The two bytes at 0x12 hold the archive offset, which is also the length of the setup program
    // in front of the archive.
    built.program.assign(built.package.begin(), built.package.begin() + format::read_u16le(built.package.data() + 0x12));
    return built;
}

// A missing resource gives "(none)" instead of a failure, and the caller's check of size or
// content then fails with that text.
std::string resource(const build::Bytes& program, uint16_t type, int id) {
    FileSpan span{};
    if (!find_resource_data(program.data(), program.size(), type, id, &span)) return "(none)";
    return std::string(reinterpret_cast<const char*>(program.data()) + span.offset, span.size);
}

TEST(SetupResourcesTest, TheIconGroupHoldsEveryImageOfTheProjectsIcon) {
    // The eight signature bytes are what makes this a PNG to the inspector's report below; the
    // rest is filler.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, 'p');
    const std::vector<Image> images = {
        {16, 32, std::string(16 * 16 * 4 + 40 + 64, 'a')},
        {0, 32, png},                  // 256x256, PNG-compressed
        {32, 4, std::string(744, 'c')},  // the measures of an uninstaller image
    };
    TestFolder folder;
    const Built built = build_with_icon(folder, icon_file(images));
    const std::string group = resource(built.program, kIconGroupResourceType, kProgramIconGroup);
    // A group entry takes 14 bytes, not the file's 16, because it ends in a two-byte resource id
    // instead of a four-byte offset. Three images give 6 + 42 = 48. The assertion also keeps the
    // loop from reading past the end.
    ASSERT_EQ(group.size(), 6u + 14 * images.size());
    EXPECT_EQ(format::read_u16le(reinterpret_cast<const uint8_t*>(group.data()) + 4), images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const uint8_t* entry = reinterpret_cast<const uint8_t*>(group.data()) + 6 + 14 * i;
        EXPECT_EQ(entry[0], images[i].width) << i;
        // Follows the id in the group entry to the image itself. The size in the entry must be
        // that of the stored data, with the added bytes counted.
        const std::string data = resource(built.program, kIconResourceType, format::read_u16le(entry + 12));
        EXPECT_EQ(format::read_u32le(entry + 8), data.size()) << i;
        // The image that met an uninstaller image's measures carries a few
        // bytes more, so that the uninstaller's patch leaves the icon whole.
        EXPECT_EQ(data.substr(0, images[i].data.size()), images[i].data) << i;
        EXPECT_EQ(data.size() > images[i].data.size(), i == 2) << i;
    }
    IconCopy copies[kMaxIconCopies];
    // No planned copy means that no image in the finished program still has the measures that the
    // uninstaller's patch looks for.
    EXPECT_EQ(plan_icon_copies(built.program.data(), built.program.size(), copies, kMaxIconCopies), 0);
    EXPECT_LE(built.program.size(), format::kMaxArchiveOffset);

    const build::Inspection inspection = build::inspect_package(built.package, build::InspectOptions{true});
    EXPECT_TRUE(inspection.sound);
    const build::Value& program = field(inspection.report, "setup-program");
    std::vector<std::string> shown;
    for (const auto& [unused, item] : field(program, "icon").items) shown.push_back(item.text);
    // The icon file's order is kept, and the width stored as 0 is shown as 256.
    EXPECT_EQ(shown, (std::vector<std::string>{"16x16", "256x256 PNG", "32x32"}));
    EXPECT_EQ(field(program, "version").text, "1.2.3.4");
}

TEST(SetupResourcesTest, TheVersionResourceNamesTheProductAndThePackage) {
    TestFolder folder;
    const Built built = build_with_icon(folder, icon_file({{16, 32, std::string(1128, 'a')}}));
    const std::optional<build::FileVersion> version = build::read_file_version(built.program.data(), built.program.size());
    ASSERT_TRUE(version);
    EXPECT_EQ(build::version_text(*version), "1.2.3.4");
    const std::string info = resource(built.program, kVersionResourceType, kAnyResourceId);
    // The first pair is spelled out so that the list's type can be deduced; the others follow it.
    // The description is the title with "Setup" added, and the original file name is that of the
    // output.
    for (const auto& [key, value] : {std::pair{"FileDescription", "Demo Deluxe Setup"}, {"ProductName", "Demo"},
                                     {"ProductVersion", "1.2.3.4"}, {"FileVersion", "1.2.3.4"},
                                     {"CompanyName", "Carrow Works"}, {"LegalCopyright", "(c) Carrow Works"},
                                     {"OriginalFilename", "demo-setup.exe"}}) {
        const size_t at = info.find(utf16(key));
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_NE(info.find(utf16(value), at), std::string::npos) << key;
    }
}

TEST(SetupResourcesTest, AnIconThatWouldPushTheArchiveOffsetPast16BitsIsRefused) {
    TestFolder folder;
    try {
        // 40000 bytes alone would fit a 16-bit offset; together with the stub in front of the
        // archive they do not.
        build_with_icon(folder, icon_file({{0, 32, std::string(40000, 'x')}}));
        ADD_FAILURE() << "accepted";
    } catch (const build::BuildError& error) {
        EXPECT_NE(error.formatted().find("the icon's images take 40000 bytes; leave out its largest ones"),
                  std::string::npos) << error.formatted();
    }
    EXPECT_FALSE(fs::exists(folder.path() / "demo-setup.exe"));
}

TEST(SetupResourcesTest, ABrokenIconFileIsNamedAsSuch) {
    const struct {
        const char* name;
        // In the second row the cut at 22 keeps the header and the one entry, 6 + 16 bytes. The
        // entry promises 3 bytes at offset 22, but only one follows.
        std::string icon;
        const char* expected;
    } rows[] = {
        {"no icon file", "not an icon", "which is no icon file"},
        {"an image beyond the end", icon_file({{16, 32, "abc"}}).substr(0, 22) + "a", "whose image 0 lies outside the file"},
    };
    for (const auto& row : rows) {
        TestFolder folder;
        try {
            build_with_icon(folder, row.icon);
            ADD_FAILURE() << row.name << ": accepted";
        } catch (const build::BuildError& error) {
            EXPECT_NE(error.formatted().find(row.expected), std::string::npos) << row.name << ": " << error.formatted();
            EXPECT_NE(error.formatted().find("demo.toml:7:14: error: 'product.setup-icon' names "), std::string::npos)
                << row.name << ": " << error.formatted();
        }
    }
}

}  // namespace
