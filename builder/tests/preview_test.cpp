// The preview's host side: the driver's lines read into pictures and
// findings, the pages that never appeared, and the pictures packed without
// changing a pixel.
#include <zlib.h>

#include <gtest/gtest.h>

#include "preview/child_process.h"
#include "preview/png_squeeze.h"
#include "preview/walk_results.h"
#include "test_folder.h"

namespace {

using preview::PreviewResult;

// Tabs part the fields of a line, and the first field says what the line is. The last line starts
// with no such word and must leave no trace in the result. The first finding holds the single byte
// \xe4, which is not UTF-8 here and has to pass through unchanged.
constexpr const char* kWalkOutput =
    "language\tGerman\n"
    "page\tlanguage\t96dpi-2-01-language.png\n"
    "page\twelcome\t96dpi-2-02-welcome.png\n"
    "finding\twelcome\tdoes not fit\t1005\tUnerlaubte Vervielf\xe4ltigung\n"
    "finding\twelcome\traw variable\tframe 1011\t%Weiter%\n"
    "page\tmessage box\t96dpi-2-03-message-box.png\n"
    "message\tmessage box\tSetup\tThe folder cannot be made.\n"
    "finding\tmessage box\tmessage box\t0\tThe folder cannot be made.\n"
    "step 4 walk-wizard: not a line of the walk\n";

TEST(PreviewWalk, ReadsPicturesAndFindingsUnderTheLanguageShown) {
    PreviewResult result;
    // The 'language' line wins over the name passed in, so German is returned and stored in place
    // of "language 2". The dpi, by contrast, comes from the argument: 144, although the file names
    // say 96dpi.
    EXPECT_EQ(preview::take_walk_output(kWalkOutput, 144, "language 2", result), "German");
    ASSERT_EQ(result.pictures.size(), 3u);
    EXPECT_EQ(result.pictures[1].page, "welcome");
    EXPECT_EQ(result.pictures[1].file, "96dpi-2-02-welcome.png");
    EXPECT_EQ(result.pictures[1].language, "German");
    EXPECT_EQ(result.pictures[1].dpi, 144);
    // The 'message' line adds no picture of its own; its title and text are joined with a colon
    // into the note of the message box's picture.
    EXPECT_EQ(result.pictures[2].note, "Setup: The folder cannot be made.");
    ASSERT_EQ(result.findings.size(), 3u);
    EXPECT_EQ(result.findings[0].text, "Unerlaubte Vervielf\xe4ltigung");
    EXPECT_EQ(result.findings[1].control, "frame 1011");
    EXPECT_EQ(result.findings[1].kind, "raw variable");
    EXPECT_EQ(result.findings[2].language, "German");
}

TEST(PreviewWalk, NamesEveryExpectedPageThatNoPictureOfTheWalkShows) {
    PreviewResult result;
    preview::take_walk_output("page\tready\tearlier.png\n", 96, "English", result);
    // An earlier walk already showed "ready". The count taken here marks where the next walk's
    // pictures start, so that page still counts as missing for German, while "language" and
    // "welcome" are found from this index on.
    const std::size_t first = result.pictures.size();
    preview::take_walk_output(kWalkOutput, 96, "language 2", result);
    preview::note_missing_pages({"language", "welcome", "ready", "finish"}, first, result, "German", 96);
    std::vector<std::string> missing;
    for (const preview::Finding& finding : result.findings)
        if (finding.kind == "never appears") missing.push_back(finding.page);
    EXPECT_EQ(missing, (std::vector<std::string>{"ready", "finish"}));
}

// A PNG as the driver writes it: the pixels in stored deflate blocks.
std::string stored_png(const std::string& pixels) {
    auto big_endian = [](uint32_t value) {
        return std::string{char(value >> 24), char(value >> 16 & 0xFF), char(value >> 8 & 0xFF), char(value & 0xFF)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        // The length counts the data alone, while the checksum covers type and data, as PNG
        // demands.
        return big_endian(uint32_t(data.size())) + body +
               big_endian(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    uLongf size = compressBound(uLong(pixels.size()));
    std::string stored(size, '\0');
    compress2(reinterpret_cast<Bytef*>(stored.data()), &size, reinterpret_cast<const Bytef*>(pixels.data()),
              uLong(pixels.size()), Z_NO_COMPRESSION);
    stored.resize(size);
    // Width 4, height 4, 8 bits a sample and colour type 2 (RGB), so a row is one filter byte and
    // 4 * 3 = 12 sample bytes, which is what the packing test feeds in.
    const std::string header = big_endian(4) + big_endian(4) + std::string{8, 2, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", stored) + chunk("IEND", "");
}

std::string inflated_image_data(const std::string& png) {
    const std::size_t idat = png.find("IDAT");
    // A chunk's length stands in the four bytes before its type. Each goes through uint8_t first,
    // since a negative char would spread its sign over the higher bits.
    const uint32_t length = uint32_t(uint8_t(png[idat - 4])) << 24 | uint32_t(uint8_t(png[idat - 3])) << 16 |
                            uint32_t(uint8_t(png[idat - 2])) << 8 | uint8_t(png[idat - 1]);
    std::string pixels(1 << 16, '\0');
    uLongf size = uLongf(pixels.size());
    uncompress(reinterpret_cast<Bytef*>(pixels.data()), &size, reinterpret_cast<const Bytef*>(png.data() + idat + 4),
               length);
    pixels.resize(size);
    return pixels;
}

TEST(PreviewPng, PacksThePixelsWithoutChangingOne) {
    TestFolder folder;
    std::string pixels;
    for (int row = 0; row < 4; ++row) pixels += std::string(1, '\0') + std::string(12, char(0x40 + row));
    const std::string original = stored_png(pixels);
    const auto file = folder.write("page.png", original);
    ASSERT_TRUE(preview::squeeze_png(file));
    const std::string packed = preview::read_text_file(file);
    EXPECT_LT(packed.size(), original.size());
    // 8 bytes of signature plus the IHDR chunk: 4 length, 4 type, 13 data and 4 checksum make 33.
    EXPECT_EQ(packed.substr(0, 33), original.substr(0, 33));  // signature and header
    EXPECT_EQ(inflated_image_data(packed), pixels);
}

TEST(PreviewPng, LeavesAFileThatIsNoPictureAsItIs) {
    TestFolder folder;
    const auto file = folder.write("notes.png", "not a picture");
    EXPECT_FALSE(preview::squeeze_png(file));
    EXPECT_EQ(preview::read_text_file(file), "not a picture");
}

}  // namespace
