#include "readers/signed_layout.h"

#include "format/byte_cursor.h"
#include "zlib.h"

namespace {

constexpr uint32_t kAdlerModulus = 65521;
constexpr uint32_t kAdlerHalfBits = 16;
constexpr uint32_t kAdlerHalfMask = 0xffff;

// What a zeroed field reads as.
const uint8_t kZeroField[kCertificateEntrySize] = {};

uint32_t clamp(uint32_t value, uint32_t low, uint32_t high) { return value < low ? low : value > high ? high : value; }

void fold_bytes(ChecksumRun& run, const uint8_t* bytes, uint32_t length, uint32_t padding) {
    run.sum = uint32_t(adler32(run.sum, bytes, length));
    uint32_t zeros = 0;
    while (zeros < length && zeros < padding && bytes[length - 1 - zeros] == 0) ++zeros;
    run.zeros = zeros < length ? zeros : clamp(run.zeros + zeros, 0, padding);
}

}  // namespace

ChecksumPlan plan_package_checksum(const uint8_t* head, size_t head_size, uint32_t file_size) {
    const ChecksumPlan unsigned_plan = {{{0, 0}, {0, 0}}, file_size, 0};
    SignatureFields fields;
    if (!find_signature_fields(head, head_size, &fields)) return unsigned_plan;
    format::ByteCursor entry = cursor_at(head, head_size, fields.certificate_entry);
    uint32_t table = entry.read_u32();
    uint32_t table_size = entry.read_u32();
    // Only a table that ends the file, behind the fields, is a signer's.
    bool signer_table = table_size != 0 && table_size <= file_size && table == file_size - table_size &&
                        table >= fields.certificate_entry + kCertificateEntrySize;
    if (!signer_table) return unsigned_plan;
    return ChecksumPlan{{{fields.image_checksum, kImageChecksumSize}, {fields.certificate_entry, kCertificateEntrySize}},
                        table, kSignerAlignment - 1};
}

void fold_checksum_view(ChecksumRun& run, const ChecksumPlan& plan, const uint8_t* bytes, uint32_t offset,
                        uint32_t length) {
    uint32_t from = clamp(offset, format::kChecksumStart, plan.end);
    uint32_t to = clamp(offset + length, from, plan.end);
    for (const FileSpan& zeroed : plan.zeroed) {
        uint32_t start = clamp(zeroed.offset, from, to);
        uint32_t stop = clamp(zeroed.offset + zeroed.size, start, to);
        fold_bytes(run, bytes + (from - offset), start - from, plan.padding);
        fold_bytes(run, kZeroField, stop - start, plan.padding);
        from = stop;
    }
    fold_bytes(run, bytes + (from - offset), to - from, plan.padding);
}

uint32_t checksum_matching(const ChecksumRun& run, uint32_t expected) {
    // A zero byte less at the end leaves the plain sum and takes it off the
    // running one once.
    uint32_t plain = run.sum & kAdlerHalfMask;
    uint32_t running = run.sum >> kAdlerHalfBits;
    for (uint32_t dropped = 0;; ++dropped) {
        uint32_t candidate = running << kAdlerHalfBits | plain;
        if (candidate == expected || dropped == run.zeros) return candidate;
        running = (running + kAdlerModulus - plain) % kAdlerModulus;
    }
}
