// carrow-build inspect: a package taken apart with the stub's own readers
// (header, checksum, script walk, record payloads, entry walk), so that what
// it shows is what the stub will see.
#pragma once
#include <filesystem>

#include "byte_buffer.h"
#include "report_value.h"

namespace build {

struct InspectOptions {
    bool verify = false;  // inflate every stream and check its size
};

struct Inspection {
    Value report;
    bool sound = true;  // checksum matches, walks complete, streams verified
};

Inspection inspect_package(const Bytes& package, const InspectOptions& options);

}  // namespace build
