// The builder's version reader over any program file: it stays inside the
// bytes it was given (the sanitizers watch every read) and gives the same
// answer twice.
#include <cstdint>

#include "fuzz_support.h"
#include "pe_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<build::FileVersion> first = build::read_file_version(data, size);
    const std::optional<build::FileVersion> second = build::read_file_version(data, size);
    FUZZ_CHECK(first.has_value() == second.has_value());
    if (first) FUZZ_CHECK(first->high == second->high && first->low == second->low);
    return 0;
}
