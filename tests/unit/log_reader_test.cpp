// Reading an install log: the header restores the product and its look; a
// file that is not a whole log is refused without a word.
#include <gtest/gtest.h>

#include "engine/log_reader.h"
#include "uninstall_test_support.h"

namespace {

// Log texts are written to a scratch file, parsed by read_install_log, and judged by what then
// stands in the shared g_state. A whole log is the signature line, a title line, a name line and
// the look line; whatever follows them becomes the log body. The fixture's read() writes and
// parses in one step, and body() returns the remainder. The parameterised suite feeds malformed
// texts through the same read() and demands false, no log body, an unchanged title and no message.
const std::string kSignature = "=== Carrowsetup log file ===\n";
// Fields in order: layout flag, accent, header band, page and button band colours, title face and
// colour, text face and colour. The closing line feed belongs to the form: the same kind of line
// without it is refused below.
const std::string kLook = "1,0x10,0x2000000,0x1000000,0x30,Title Face,0x40,Text Face,0x50\n";

class LogReaderTest : public UninstallTest {
protected:
    bool read(const std::string& text) {
        write_text_file(path("uninstall.log"), text);
        return read_install_log(path("uninstall.log").c_str());
    }
    // Built from pointer and size, so the comparison does not depend on a terminating zero.
    std::string body() const { return std::string(g_state.log_body, g_state.log_body_size); }
};

TEST_F(LogReaderTest, HeaderRestoresProductAndLook) {
    ASSERT_TRUE(read(kSignature + "Demo Product\nDemoProduct\n" + kLook + "b,C:\\x\n"));
    EXPECT_STREQ(g_state.product_title, "Demo Product");
    EXPECT_STREQ(g_state.product_name, "DemoProduct");
    // The leading 1 of the look line is a switch, not the offset itself: 1 gives 20 here, and 0
    // gives 0 in the decimal test.
    EXPECT_EQ(g_state.layout_offset, 20u);
    EXPECT_EQ(g_state.accent_colour, 0x10u);
    EXPECT_EQ(g_state.header_band_colour, 0x2000000u);
    EXPECT_EQ(g_state.page_colour, 0x1000000u);
    EXPECT_EQ(g_state.button_band_colour, 0x30u);
    EXPECT_STREQ(g_state.title_face, "Title Face");
    EXPECT_EQ(g_state.title_colour, 0x40u);
    EXPECT_STREQ(g_state.text_face, "Text Face");
    EXPECT_EQ(g_state.text_colour, 0x50u);
    EXPECT_EQ(body(), "b,C:\\x\n");
}

// Decimal numbers are read too; a face name too long for its buffer is cut.
TEST_F(LogReaderTest, DecimalLookAndLongFaceName) {
    const std::string face(40, 'F');
    ASSERT_TRUE(read(kSignature + "T\nN\n0,16,1,2,3," + face + ",4,Arial,5\n"));
    EXPECT_EQ(g_state.layout_offset, 0u);
    EXPECT_EQ(g_state.accent_colour, 16u);
    // One place of the buffer is kept for the terminating zero, hence kFaceNameSize - 1 of the 40
    // letters.
    EXPECT_EQ(std::string(g_state.title_face), face.substr(0, kFaceNameSize - 1));
    EXPECT_EQ(body(), "");
}

struct RefusedLogCase {
    const char* name;
    std::string text;
};

class LogReaderRefusedTest : public LogReaderTest, public ::testing::WithParamInterface<RefusedLogCase> {};

TEST_P(LogReaderRefusedTest, NotALogIsRefused) {
    // A title set beforehand shows that a refused log does not overwrite state that was already
    // there.
    g_state.product_title = heap_copy_text("Before");
    EXPECT_FALSE(read(GetParam().text));
    EXPECT_EQ(g_state.log_body, nullptr);
    EXPECT_STREQ(g_state.product_title, "Before");
    EXPECT_TRUE(shown().empty());
}

// The zero-byte case passes an explicit length, because a std::string made from the bare literal
// would end at the zero byte and lose what follows it.
INSTANTIATE_TEST_SUITE_P(
    LogReaderRefused, LogReaderRefusedTest,
    ::testing::Values(RefusedLogCase{"empty", ""},
                      RefusedLogCase{"wrong_first_line", "=== Other log file ===\nT\nN\n" + kLook},
                      RefusedLogCase{"signature_in_other_case", "=== carrowsetup log file ===\nT\nN\n" + kLook},
                      RefusedLogCase{"carriage_return", "=== Carrowsetup log file ===\r\nT\nN\n" + kLook},
                      RefusedLogCase{"signature_with_more", "=== Carrowsetup log file ===x\nT\nN\n" + kLook},
                      RefusedLogCase{"zero_byte_in_signature",
                                     std::string("=== Carrowsetup log file ===\0\nT\nN\n", 33) + kLook},
                      RefusedLogCase{"three_lines", kSignature + "T\nN\n"},
                      RefusedLogCase{"look_without_line_feed", kSignature + "T\nN\n0,1,2,3,4,A,5,B,6"},
                      RefusedLogCase{"one_long_line", std::string(200000, '=')}),
    [](const auto& info) { return std::string(info.param.name); });

// A path that cannot be opened and a null path both return false and leave log_text null.
TEST_F(LogReaderTest, MissingFileIsRefused) {
    EXPECT_FALSE(read_install_log(path("missing.log").c_str()));
    EXPECT_FALSE(read_install_log(nullptr));
    EXPECT_EQ(g_state.log_text, nullptr);
}

}  // namespace
