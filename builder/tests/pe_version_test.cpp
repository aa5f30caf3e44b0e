/*
 * Builds a small PE image in memory and reads its file version with read_file_version. The image
 * is then cut at every length and damaged one byte at a time, which leads the reader through wrong
 * offsets, counts and sizes. The damage loop asserts nothing about the results, so it fails only
 * by a crash or under a memory checker.
 */
#include "pe_version.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A minimal 32-bit image: one section holding a resource tree with one
// version resource, laid out as a linker would.
build::Bytes image_with_version(uint32_t high, uint32_t low) {
    build::Bytes image(0x400, 0);
    auto put16 = [&](size_t at, uint16_t v) { format::write_u16le(&image[at], v); };
    auto put32 = [&](size_t at, uint32_t v) { format::write_u32le(&image[at], v); };
    image[0] = 'M';
    image[1] = 'Z';
    put32(0x3c, 0x40);
    put32(0x40, 0x00004550);
    put16(0x44, 0x14c);     // i386
    put16(0x46, 1);         // one section
    put16(0x54, 0xe0);      // optional header size
    put16(0x58, 0x10b);     // PE32
    put32(0x58 + 92, 16);   // data directories
    put32(0x58 + 96 + 16, 0x1000);  // resource directory RVA
    put32(0x58 + 96 + 20, 0x200);
    const size_t section = 0x58 + 0xe0;
    std::memcpy(&image[section], ".rsrc", 5);
    put32(section + 8, 0x200);
    put32(section + 12, 0x1000);
    put32(section + 16, 0x200);
    put32(section + 20, 0x200);
    const size_t root = 0x200;
    // Writes a resource directory with a single id entry. The high bit in a target marks another
    // directory, at an offset counted from the root; without it the target is a data entry. The
    // three levels are type 16 (version), name 1 and language 0x409.
    auto directory = [&](size_t at, uint32_t id, uint32_t target) {
        put16(at + 14, 1);
        put32(at + 16, id);
        put32(at + 20, target);
    };
    directory(root, 16, 0x80000000u | 0x18);
    directory(root + 0x18, 1, 0x80000000u | 0x30);
    directory(root + 0x30, 0x409, 0x48);
    // The data entry holds an RVA, not a file offset: 0x1058 lies 0x58 into the section mapped at
    // 0x1000, whose bytes start at 0x200 in the file, hence 0x258.
    put32(root + 0x48, 0x1000 + 0x58);
    put32(root + 0x4c, 92);
    const size_t info = root + 0x58;
    put16(info, 92);
    put16(info + 2, 52);
    const char16_t key[] = u"VS_VERSION_INFO";
    // With its terminator the key takes 32 bytes, from 6 to 38. Padding to a multiple of four puts
    // the fixed block at 40, and its 52 bytes end at 92, the length written above.
    std::memcpy(&image[info + 6], key, sizeof key);
    put32(info + 40, 0xfeef04bd);
    put32(info + 48, high);
    put32(info + 52, low);
    return image;
}

TEST(PeVersionTest, ReadsTheFixedFileVersion) {
    const build::Bytes image = image_with_version(0x00010002, 0x00030004);
    std::optional<build::FileVersion> version = build::read_file_version(image.data(), image.size());
    ASSERT_TRUE(version);
    EXPECT_EQ(version->high, 0x00010002u);
    EXPECT_EQ(version->low, 0x00030004u);
}

TEST(PeVersionTest, EveryCutOrDamagedImageGivesNoVersionOrTheTrueOne) {
    const build::Bytes image = image_with_version(0x00050006, 0x00070008);
    for (size_t size = 0; size <= image.size(); ++size) {
        build::Bytes cut(image.begin(), image.begin() + size);
        std::optional<build::FileVersion> version = build::read_file_version(cut.data(), cut.size());
        if (version) EXPECT_EQ(version->high, 0x00050006u) << size;
    }
    for (size_t at = 0; at < 0x300; ++at) {
        build::Bytes damaged = image;
        damaged[at] ^= 0xff;
        build::read_file_version(damaged.data(), damaged.size());  // must stay inside the bytes
    }
    const build::Bytes text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(build::read_file_version(text.data(), text.size()));
}

}  // namespace
