// The resource walk of the uninstaller image over any program file: every
// resource it finds and every icon copy it plans must lie inside the bytes
// it was given, and a copy never has more than the planned capacity. The
// builder's walk of the whole tree and its header layout, likewise.
#include <cstdint>

#include "fuzz_support.h"
#include "readers/icon_resources.h"

namespace {

bool inside(uint64_t offset, uint64_t count, size_t size) { return offset + count <= size; }

bool check_leaf(void* context, const PeResource& resource) {
    FUZZ_CHECK(inside(resource.data.offset, resource.data.size, *static_cast<size_t*>(context)));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint16_t lookups[][2] = {{kIconGroupResourceType, kProgramIconGroup},
                                   {kRawDataResourceType, kUninstallerIconResource},
                                   {kIconResourceType, 1}};
    for (const auto& lookup : lookups) {
        FileSpan span{};
        if (find_resource_data(data, size, lookup[0], lookup[1], &span)) {
            FUZZ_CHECK(inside(span.offset, span.size, size));
        }
    }
    IconCopy copies[kMaxIconCopies];
    int count = plan_icon_copies(data, size, copies, kMaxIconCopies);
    FUZZ_CHECK(count >= 0 && count <= kMaxIconCopies);
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(inside(copies[i].target, copies[i].size, size));
        FUZZ_CHECK(inside(copies[i].source, copies[i].size, size));
    }
    PeImage pe;
    if (open_pe_image(data, size, &pe)) walk_pe_resources(pe, check_leaf, &size);
    PeLayout layout;
    if (read_pe_layout(data, size, &layout)) {
        FUZZ_CHECK(inside(layout.resource_entry, 8, size));
        FUZZ_CHECK(inside(layout.section_count_field, 2, size));
    }
    return 0;
}
