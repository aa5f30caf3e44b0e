/*
 * Builds a version resource as one byte buffer of nested blocks. Each block is opened with a zero
 * length, filled with its value and children, and closed, which writes its length back at its
 * start. So blocks must be closed innermost first, and a block closed before its sibling opens.
 * Padding is counted from the start of the buffer, which therefore has to begin with the root
 * block.
 */
#include "version_resource.h"

#include <algorithm>
#include <cctype>

#include "code_page.h"

namespace build {

namespace {

constexpr uint32_t kFixedSignature = 0xfeef04bd;
constexpr uint32_t kFixedStructureVersion = 0x00010000;
constexpr uint32_t kFixedFlagsMask = 0x3f;
constexpr uint32_t kWindowsNt32 = 0x00040004;  // VOS_NT_WINDOWS32
constexpr uint32_t kApplication = 1;           // VFT_APP
constexpr uint32_t kFixedInfoSize = 52;
constexpr uint16_t kTextValue = 1, kBinaryValue = 0;
// US English in the Unicode code page, as most programs carry it.
const char* const kStringTable = "040904b0";
// The same pair as kStringTable with its halves swapped: language 0x0409 in the low word, code
// page 0x04b0 in the high one. Change both together, or readers look for a string table that is
// not there.
constexpr uint32_t kTranslation = 0x04b00409;
constexpr size_t kVersionParts = 4;
constexpr unsigned kPartBits = 16;
constexpr uint32_t kPartLimit = 0xffff;
constexpr size_t kFieldAlignment = 4;
constexpr uint32_t kLengthField = 0;

constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char16_t kHighSurrogate = 0xd800, kLowSurrogate = 0xdc00;
constexpr unsigned kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = 0x3ff;

// UTF-8 (checked by the project reader) as UTF-16 code units, with the NUL.
std::u16string utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        // next_code_point moves i on. A sequence it cannot decode ends the text there, and what
        // came before is kept.
        const std::optional<char32_t> code = next_code_point(utf8, i);
        if (!code) break;
        if (*code < kFirstSupplementary) {
            out += char16_t(*code);
            continue;
        }
        // U+1F600 leaves 0xf600: the upper bits 0x3d give 0xd83d, the lower ten 0x200 give 0xde00.
        const char32_t rest = *code - kFirstSupplementary;
        out += char16_t(kHighSurrogate + (rest >> kSurrogateBits));
        out += char16_t(kLowSurrogate + (rest & kSurrogateMask));
    }
    return out + u'\0';
}

void pad(Bytes& out) { out.resize((out.size() + kFieldAlignment - 1) / kFieldAlignment * kFieldAlignment); }

void append_utf16(Bytes& out, const std::u16string& text) {
    for (char16_t unit : text) append_u16(out, uint16_t(unit));
}

// One block: length, value length, type, key, padding, value, children.
// The length is written once the children are in.
size_t open_block(Bytes& out, const std::string& key, uint16_t value_length, uint16_t type) {
    // Padding goes in before start is taken, so it counts towards the parent's length but not the
    // previous sibling's.
    pad(out);
    const size_t start = out.size();
    append_u16(out, 0);
    append_u16(out, value_length);
    append_u16(out, type);
    append_utf16(out, utf16(key));
    pad(out);
    return start;
}

void close_block(Bytes& out, size_t start) {
    format::write_u16le(out.data() + start + kLengthField, uint16_t(out.size() - start));
}

void append_fixed_info(Bytes& out, const std::string& version) {
    const auto [high, low] = version_numbers(version);
    // Thirteen values of four bytes make kFixedInfoSize. The version halves stand twice, as file
    // version and as product version.
    for (uint32_t value : {kFixedSignature, kFixedStructureVersion, high, low, high, low, kFixedFlagsMask, 0u,
                           kWindowsNt32, kApplication, 0u, 0u, 0u}) {
        append_u32(out, value);
    }
}

void append_string(Bytes& out, const std::string& key, const std::string& value) {
    const std::u16string text = utf16(value);
    // A text value's length counts UTF-16 units with the NUL, a binary one's counts bytes. Key "A"
    // with value "B" has value length 2 and block length 16: 6 header, 4 key, 2 padding, 4 value.
    const size_t start = open_block(out, key, uint16_t(text.size()), kTextValue);
    append_utf16(out, text);
    close_block(out, start);
}

}  // namespace

std::pair<uint32_t, uint32_t> version_numbers(const std::string& version) {
    uint32_t parts[kVersionParts] = {};
    size_t part = 0, i = 0;
    while (part < kVersionParts && i < version.size() && std::isdigit(static_cast<unsigned char>(version[i]))) {
        uint32_t value = 0;
        for (; i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])); ++i) {
            // Capped at each digit, so a long number cannot wrap round: 70000 becomes 65535.
            value = std::min<uint32_t>(kPartLimit, value * 10 + uint32_t(version[i] - '0'));
        }
        parts[part++] = value;
        if (i < version.size() && version[i] == '.') ++i;
    }
    // "1.2.3-beta" stops at the dash and gives 0x00010002 and 0x00030000.
    return {(parts[0] << kPartBits) | parts[1], (parts[2] << kPartBits) | parts[3]};
}

Bytes version_resource(const VersionStrings& version) {
    Bytes out;
    const size_t root = open_block(out, "VS_VERSION_INFO", kFixedInfoSize, kBinaryValue);
    append_fixed_info(out, version.version);
    const size_t file_info = open_block(out, "StringFileInfo", 0, kTextValue);
    const size_t table = open_block(out, kStringTable, 0, kTextValue);
    for (const auto& [key, value] : version.strings) {
        if (!value.empty()) append_string(out, key, value);
    }
    close_block(out, table);
    close_block(out, file_info);
    const size_t var_info = open_block(out, "VarFileInfo", 0, kTextValue);
    const size_t translation = open_block(out, "Translation", sizeof kTranslation, kBinaryValue);
    append_u32(out, kTranslation);
    close_block(out, translation);
    close_block(out, var_info);
    close_block(out, root);
    return out;
}

}  // namespace build
