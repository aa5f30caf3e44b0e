// What the package checksum sums. An unsigned package: every byte from 40
// to the end of the file. A package signed after the build: the bytes as the
// builder wrote them, so that signing does not read as damage. The signer
// rewrote the image checksum and the certificate entry (the builder writes
// both as zero, so they are taken as zero), padded the file with fewer than
// 8 zero bytes and appended its certificate table; the sum ends at the table,
// and a match at an end up to 7 zero bytes before it counts. A changed byte
// of the signed content still fails: inside the package it changes the sum
// of the same length; in the padding it is non-zero, so every accepted end
// lies after it and the plain sum of those bytes (Adler-32's first half)
// differs from the package's.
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
    FileSpan zeroed[2];  // taken as zero, in file order: the image checksum, the certificate entry
    uint32_t end;        // the summed bytes end here: at the certificate table, or at the end of the file
    uint32_t padding;    // the most zero bytes before the end that may be the signer's padding
};

// The plan for a file of the size whose first bytes are the head.
ChecksumPlan plan_package_checksum(const uint8_t* head, size_t head_size, uint32_t file_size);

struct ChecksumRun {
    uint32_t sum;    // Adler-32 so far
    uint32_t zeros;  // zero bytes at the end of what was summed, at most the plan's padding
};

// Folds the view, the file's bytes at the offset, into the run.
void fold_checksum_view(ChecksumRun& run, const ChecksumPlan& plan, const uint8_t* bytes, uint32_t offset,
                        uint32_t length);

// The expected checksum when the run matches it at one of the accepted
// ends; otherwise the sum at the earliest of them.
uint32_t checksum_matching(const ChecksumRun& run, uint32_t expected);
