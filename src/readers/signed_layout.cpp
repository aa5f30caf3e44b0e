#include "readers/signed_layout.h"

#include "format/byte_cursor.h"
#include "zlib.h"

namespace {

constexpr uint32_t kAdlerModulus = 65521;
constexpr uint32_t kAdlerHalfBits = 16;
constexpr uint32_t kAdlerHalfMask = 0xffff;

uint32_t clamp(uint32_t value, uint32_t low, uint32_t high) { return value < low ? low : value > high ? high : value; }

// A byte x at the offset adds x to Adler-32's plain sum and x times its
// distance to the end to the running one.
void add_field(const uint8_t* head, FileSpan field, uint32_t end, uint32_t& plain, uint32_t& running) {
    for (uint32_t offset = field.offset; offset < field.offset + field.size; ++offset) {
        plain = (plain + head[offset]) % kAdlerModulus;
        running = (running + head[offset] * ((end - offset) % kAdlerModulus)) % kAdlerModulus;
    }
}

}  // namespace

ChecksumPlan plan_package_checksum(const uint8_t* head, size_t head_size, uint32_t file_size) {
    const ChecksumPlan unsigned_plan = {file_size, 0, 0};
    SignatureFields fields;
    if (!find_signature_fields(head, head_size, &fields)) return unsigned_plan;
    format::ByteCursor entry = cursor_at(head, head_size, fields.certificate_entry);
    uint32_t table = entry.read_u32();
    uint32_t table_size = entry.read_u32();
    // Only a table that ends the file, behind the fields, is a signer's.
    bool signer_table = table_size != 0 && table_size <= file_size && table == file_size - table_size &&
                        table >= fields.certificate_entry + kCertificateEntrySize;
    if (!signer_table) return unsigned_plan;
    uint32_t plain = 0, running = 0;
    add_field(head, FileSpan{fields.image_checksum, kImageChecksumSize}, table, plain, running);
    add_field(head, FileSpan{fields.certificate_entry, kCertificateEntrySize}, table, plain, running);
    return ChecksumPlan{table, kSignerAlignment - 1, running << kAdlerHalfBits | plain};
}

void fold_checksum_view(uint32_t& sum, const ChecksumPlan& plan, const uint8_t* bytes, uint32_t offset,
                        uint32_t length) {
    uint32_t from = clamp(offset, format::kChecksumStart, plan.end);
    uint32_t to = clamp(offset + length, from, plan.end);
    sum = uint32_t(adler32(sum, bytes + (from - offset), to - from));
}

uint32_t checksum_matching(uint32_t sum, const ChecksumPlan& plan, uint32_t expected) {
    // The sum with the fields as zero, as the builder summed them; a zero
    // byte less at the end leaves the plain sum and takes it off the running
    // one once.
    uint32_t plain = ((sum & kAdlerHalfMask) + kAdlerModulus - (plan.rewritten & kAdlerHalfMask)) % kAdlerModulus;
    uint32_t running = ((sum >> kAdlerHalfBits) + kAdlerModulus - (plan.rewritten >> kAdlerHalfBits)) % kAdlerModulus;
    const uint32_t builders = running << kAdlerHalfBits | plain;
    for (uint32_t padding = 0; padding <= plan.padding; ++padding) {
        if ((running << kAdlerHalfBits | plain) == expected) return expected;
        running = (running + kAdlerModulus - plain) % kAdlerModulus;
    }
    return builders;
}
