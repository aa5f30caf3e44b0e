// The uninstaller image of a package made from the real stub: the program
// without its archive, starting in uninstall mode, whose icon group holds the
// uninstaller icon's images.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/uninstaller_image.h"
#include "format/package_format.h"
#include "package_writer.h"
#include "readers/icon_resources.h"
#include "readers/pe_image.h"
#include "stub_fixture.h"

namespace {

using testpkg::Bytes;

#pragma pack(push, 2)
// Packed to two bytes, an entry is 14 bytes long: four BYTEs, two WORDs, a DWORD and a WORD. With
// default alignment the compiler would pad it to 16, and the copies in icon_images, which step by
// sizeof, would read every entry after the first from the wrong place.
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bit_count;
    DWORD byte_count;
    WORD id;
};
#pragma pack(pop)

// The entry of an .ico file ends in a DWORD offset into the file where the group entry has a WORD
// id. That makes 16 bytes with each field on its natural boundary, so no packing is needed.
struct IconFileEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bit_count;
    DWORD byte_count;
    DWORD offset;
};

// Both directory forms start with three WORDs, the last being the image count at bytes 4 and 5;
// the entries follow at once.
constexpr size_t kIconHeaderSize = 6;

// The bytes are copied out, so the result stays valid after FreeLibrary. A missing resource gives
// an empty vector, which the callers' size checks catch. The type comes before the name here, the
// reverse of FindResourceA.
Bytes resource_bytes(HMODULE module, LPCSTR type, LPCSTR name) {
    HRSRC found = FindResourceA(module, name, type);
    if (!found) return {};
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return Bytes(data, data + SizeofResource(module, found));
}

// Each image of the module's icon group 100 and of its uninstaller icon, by width.
void icon_images(const std::string& path, std::vector<Bytes>* group, std::vector<Bytes>* uninstaller) {
    // Mapped as data, the program's resources can be read without running any of its code.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module) << path;
    Bytes directory = resource_bytes(module, RT_GROUP_ICON, MAKEINTRESOURCEA(kProgramIconGroup));
    Bytes icon_file = resource_bytes(module, RT_RCDATA, MAKEINTRESOURCEA(kUninstallerIconResource));
    ASSERT_GE(directory.size(), kIconHeaderSize);
    ASSERT_GE(icon_file.size(), kIconHeaderSize);
    WORD count = WORD(directory[4] | directory[5] << 8);
    // The group's count drives both reads, so the uninstaller icon must hold at least as many
    // images, in the same order. A group entry leads to its image through a resource id, a file
    // entry through an offset and a length.
    for (WORD i = 0; i < count; ++i) {
        GroupEntry entry;
        memcpy(&entry, directory.data() + kIconHeaderSize + i * sizeof entry, sizeof entry);
        group->push_back(resource_bytes(module, RT_ICON, MAKEINTRESOURCEA(entry.id)));
        IconFileEntry file_entry;
        memcpy(&file_entry, icon_file.data() + kIconHeaderSize + i * sizeof file_entry, sizeof file_entry);
        uninstaller->push_back(Bytes(icon_file.begin() + file_entry.offset,
                                     icon_file.begin() + file_entry.offset + file_entry.byte_count));
    }
    FreeLibrary(module);
}

Bytes stub_package() {
    testpkg::PackagePlan plan;
    plan.stub = testpkg::read_file(CARROW_STUB_PATH);
    return testpkg::build_package(plan);
}

class UninstallerImageTest : public StubTest {};

TEST_F(UninstallerImageTest, CarriesTheUninstallerIconAndNoArchive) {
    Bytes stub = testpkg::read_file(CARROW_STUB_PATH);
    Bytes package = stub_package();
    TempFile image("uninstaller-image.exe");
    ASSERT_TRUE(write_uninstaller_image(package.data(), package.size(), image.path().c_str()));

    Bytes written = testpkg::read_file(image.path());
    // Equal length shows both that the archive is gone and that the icon was exchanged without
    // moving anything in the program.
    ASSERT_EQ(written.size(), stub.size());
    EXPECT_EQ(format::read_u16le(written.data() + format::kArchiveOffsetField), 0);

    std::vector<Bytes> program_icon, uninstaller_icon, image_icon, unused;
    icon_images(CARROW_STUB_PATH, &program_icon, &uninstaller_icon);
    icon_images(image.path(), &image_icon, &unused);
    const size_t kImageSizes[] = {744, 296};
    // Asserted before the loop, which uses the same index for the sizes and all the icon lists.
    ASSERT_EQ(image_icon.size(), std::size(kImageSizes));
    for (size_t i = 0; i < image_icon.size(); ++i) {
        EXPECT_EQ(image_icon[i].size(), kImageSizes[i]);
        EXPECT_EQ(image_icon[i], uninstaller_icon[i]) << "image " << i;
        // Without this check the test would also pass if the program's own icon were the same as
        // the uninstaller's and nothing had been exchanged.
        EXPECT_NE(image_icon[i], program_icon[i]) << "image " << i;
    }
}

TEST_F(UninstallerImageTest, RefusesAnArchiveOffsetOutsideThePackage) {
    Bytes package = stub_package();
    struct Case {
        const char* name;
        uint16_t archive_offset;
        size_t size;
    };
    const Case cases[] = {
        {"offset inside the header", 10, package.size()},
        {"offset past the end", 0xffff, package.size()},
        {"shorter than the header", 0x400, 20},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy. The copy keeps its full length and only the size handed
        // over shrinks, so writing the offset field stays in bounds even for the case of 20 bytes.
        Bytes damaged = package;
        format::write_u16le(damaged.data() + format::kArchiveOffsetField, c.archive_offset);
        TempFile image("refused-image.exe");
        EXPECT_FALSE(write_uninstaller_image(damaged.data(), c.size, image.path().c_str())) << c.name;
    }
}

TEST_F(UninstallerImageTest, KeepsAProgramWithoutResourcesAsItIs) {
    testpkg::PackagePlan plan;
    plan.stub = testpkg::stand_in_stub();
    Bytes package = testpkg::build_package(plan);
    TempFile image("plain-image.exe");
    ASSERT_TRUE(write_uninstaller_image(package.data(), package.size(), image.path().c_str()));
    // With no icon to exchange the call still succeeds, and the image is the package's first
    // plan.stub.size() bytes with the archive offset set to 0.
    Bytes expected(package.begin(), package.begin() + plan.stub.size());
    format::write_u16le(expected.data() + format::kArchiveOffsetField, 0);
    EXPECT_EQ(testpkg::read_file(image.path()), expected);
}

TEST_F(UninstallerImageTest, LeavesTheSignatureOfASignedPackageBehind) {
    Bytes stub = testpkg::read_file(CARROW_STUB_PATH);
    Bytes package = testpkg::sign_package(stub_package(), 1432);
    TempFile image("signed-image.exe");
    ASSERT_TRUE(write_uninstaller_image(package.data(), package.size(), image.path().c_str()));
    Bytes written = testpkg::read_file(image.path());
    // The stub's exact size leaves no room for the archive or for the signature that sign_package
    // added.
    ASSERT_EQ(written.size(), stub.size());
    SignatureFields fields;
    ASSERT_TRUE(find_signature_fields(written.data(), written.size(), &fields));
    EXPECT_EQ(format::read_u32le(written.data() + fields.image_checksum), 0u);
    // The header's certificate entry must be all zeros along with the checksum; otherwise it would
    // point at signature data that the image no longer has.
    EXPECT_EQ(Bytes(written.begin() + fields.certificate_entry,
                    written.begin() + fields.certificate_entry + kCertificateEntrySize),
              Bytes(kCertificateEntrySize, 0));
}

}  // namespace
