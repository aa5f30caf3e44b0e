// The stub's resources as a list, and the stub with a new resource tree:
// the tree is written as a section of its own at the image's end, and the
// old section keeps its addresses but gives up its bytes in the file.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "byte_buffer.h"

namespace build {

struct Resource {
    uint32_t type;
    uint32_t id;
    uint32_t language;
    Bytes data;
};

// Every resource of the stub, or none when its tree cannot be read (a
// named entry, a place outside the file).
std::optional<std::vector<Resource>> read_resources(const Bytes& stub);

// The stub with these resources in place of its own, or none when the
// image has no room for another section header.
std::optional<Bytes> with_resources(const Bytes& stub, std::vector<Resource> resources);

}  // namespace build
