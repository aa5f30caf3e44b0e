#include "pe_version.h"

#include "format/byte_cursor.h"
#include "readers/pe_image.h"

namespace build {

namespace {

// VS_VERSIONINFO: the fixed file info follows the key "VS_VERSION_INFO" on a
// 4-byte boundary; its signature is found rather than the key parsed.
constexpr uint32_t kFixedInfoSignature = 0xfeef04bd;
constexpr size_t kFixedInfoAlignment = 4;
constexpr size_t kVersionFieldsEnd = 16;  // signature, structure version, then the two halves
constexpr size_t kHighVersionField = 8;
constexpr size_t kLowVersionField = 12;

}  // namespace

std::optional<FileVersion> read_file_version(const uint8_t* data, size_t size) {
    FileSpan resource{};
    if (!find_resource_data(data, size, kVersionResourceType, kAnyResourceId, &resource)) return std::nullopt;
    const uint8_t* info = data + resource.offset;
    for (size_t at = 0; at + kVersionFieldsEnd <= resource.size; at += kFixedInfoAlignment) {
        if (format::read_u32le(info + at) == kFixedInfoSignature) {
            return FileVersion{format::read_u32le(info + at + kHighVersionField),
                               format::read_u32le(info + at + kLowVersionField)};
        }
    }
    return std::nullopt;
}

std::string version_text(const FileVersion& version) {
    constexpr unsigned kHalfBits = 16;
    constexpr uint32_t kHalfMask = 0xffff;
    return std::to_string(version.high >> kHalfBits) + "." + std::to_string(version.high & kHalfMask) + "." +
           std::to_string(version.low >> kHalfBits) + "." + std::to_string(version.low & kHalfMask);
}

}  // namespace build
