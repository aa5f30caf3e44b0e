// The package check and the script loading over any file: header fields,
// the checksum in views of the file, the archive header, the script block and
// the decoder's slice loop, in the order the stub runs them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "readers/package_layout.h"
#include "zlib.h"

namespace {

// The checksum in one piece: the bytes up to the plan's end with a signed
// file's fields zeroed, the expected sum when it is that followed by up to
// the padding's zero bytes.
uint32_t checksum_in_one_piece(const fuzz::PackageFile& file, uint32_t expected) {
    const uint32_t size = uint32_t(file.size);
    const uint32_t head_size = std::min(size, kSignatureHeadSize);
    const ChecksumPlan plan = plan_package_checksum(file.data, head_size, size);
    std::vector<uint8_t> tail(file.data + format::kChecksumStart, file.data + plan.end);
    SignatureFields fields;
    if (plan.end < size && find_signature_fields(file.data, head_size, &fields)) {
        std::fill_n(tail.begin() + (fields.image_checksum - format::kChecksumStart), kImageChecksumSize, 0);
        std::fill_n(tail.begin() + (fields.certificate_entry - format::kChecksumStart), kCertificateEntrySize, 0);
    }
    const uint32_t checksum = uint32_t(adler32(format::kAdler32Start, tail.data(), uInt(tail.size())));
    const std::vector<uint8_t> padding(plan.padding, 0);
    for (uint32_t zeros = 0; zeros <= plan.padding; ++zeros) {
        if (adler32(expected, padding.data(), zeros) == checksum) return expected;
    }
    return checksum;
}

// Views as small as the header's checksum byte makes them, so that a file
// of a few hundred bytes is summed in many views, as a large one is; each
// view is copied so that a read past it is caught.
void check_checksum(fuzz::PackageFile& file, const PackageHeader& header) {
    const uint32_t view_size = 1 + file.data[format::kChecksumField];
    const uint32_t head_size = std::min(uint32_t(file.size), kSignatureHeadSize);
    std::vector<uint8_t> copy;
    bool head_seen = false;
    uint32_t expected_offset = 0;
    auto view = [&](uint32_t offset, uint32_t length) -> const uint8_t* {
        if (!head_seen) {
            FUZZ_CHECK(offset == 0 && length == head_size);
            head_seen = true;
        } else {
            FUZZ_CHECK(offset == expected_offset && length > 0 && length <= view_size && offset + length <= file.size);
            expected_offset = offset + length;
        }
        copy.assign(file.data + offset, file.data + offset + length);
        return copy.data();
    };
    auto release = [&](const uint8_t* bytes) { FUZZ_CHECK(bytes == copy.data()); };
    uint32_t checksum = 0;
    FUZZ_CHECK(checksum_file_views(uint32_t(file.size), view_size, view, release, header.checksum(), checksum));
    // The sum over the views is the sum in one piece.
    FUZZ_CHECK(checksum == checksum_in_one_piece(file, header.checksum()));
}

// The reads are unchecked in the stub (the checksum covered the bytes), so
// whatever lies outside the file stays zero.
void load_script(fuzz::PackageFile& file, const PackageHeader& header) {
    uint8_t archive[format::kArchiveHeaderSize] = {};
    uint8_t prefix[format::kScriptPrefixSize] = {};
    file.seek(header.archive_offset());
    file.read(archive, sizeof(archive));
    format::ArchiveHeader archive_header = parse_archive_header(archive);
    file.seek(script_block_offset(header, archive_header));
    file.read(prefix, sizeof(prefix));
    const uint32_t inflated_size = format::read_u32le(prefix);
    const uint32_t compressed_size = header.script_size();
    if (inflated_size > fuzz::kMaxBlockSize || compressed_size > fuzz::kMaxBlockSize) return;
    std::vector<uint8_t> compressed(compressed_size);
    file.read(compressed.data(), compressed.size());
    fuzz::decode_checked(compressed.data(), compressed_size, inflated_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < format::kPackageHeaderSize || size > UINT32_MAX) return 0;  // the header read fails
    PackageHeader header;
    std::memcpy(header.bytes, data, sizeof(header.bytes));
    if (header.archive_offset() == 0) return 0;  // the uninstaller: no checksum, no script
    fuzz::PackageFile file{data, size, 0};
    check_checksum(file, header);
    // Damaged files stop at the checksum in the stub; the fuzzer rarely gets
    // one right, so the loading runs on every input.
    load_script(file, header);
    return 0;
}
