// What the package checksum sums. An unsigned package: every byte from 40
// to the end of the file. A package signed after the build: the bytes as the
// builder wrote them, so that signing does not read as damage. The signer
// rewrote the image checksum and the certificate entry (the builder writes
// both as zero, so they are taken as zero), padded the file with fewer than
// 8 zero bytes and appended its certificate table named by the entry. The
// sum ends at the table and must be the package's checksum followed by 0 to
// 7 zero bytes. A changed byte of the signed content still fails: a zero
// byte leaves Adler-32's plain sum as it is, so a changed byte anywhere
// before the table, padding included, changes that half of the sum (fewer
// than 8 padding bytes cannot add up to its modulus).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "readers/pe_image.h"

// A signer pads the file to a multiple of this before its table.
constexpr uint32_t kSignerAlignment = 8;
// The PE headers of the stub lie in its first page; a file whose headers
// lie beyond it counts as unsigned.
constexpr uint32_t kSignatureHeadSize = 4096;

struct ChecksumPlan {
    uint32_t end;        // the summed bytes end here: at the certificate table, or at the end of the file
    uint32_t padding;    // the most zero bytes the signer may have put before the end
    uint32_t rewritten;  // what the signer's fields add to the sum, as an Adler-32 pair
};

// The plan for a file of the size whose first bytes are the head.
ChecksumPlan plan_package_checksum(const uint8_t* head, size_t head_size, uint32_t file_size);

// Folds the view, the file's bytes at the offset, into the Adler-32 sum.
void fold_checksum_view(uint32_t& sum, const ChecksumPlan& plan, const uint8_t* bytes, uint32_t offset,
                        uint32_t length);

// The expected checksum when the sum, with the signer's fields taken back
// out, is it followed by up to the plan's padding of zero bytes; otherwise
// the sum with the fields taken out.
uint32_t checksum_matching(uint32_t sum, const ChecksumPlan& plan, uint32_t expected);
