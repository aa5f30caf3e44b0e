// The reader of a project's icon file over any bytes: every image it
// gives lies inside the file, and a count it refuses has no images.
#include <cstdint>

#include "fuzz_support.h"
#include "readers/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int count = icon_file_image_count(data, size);
    IconFileImage image;
    for (int i = -1; i <= (count < 0 ? 0 : count); ++i) {
        const bool found = icon_file_image(data, size, i, &image);
        FUZZ_CHECK(!found || (i >= 0 && i < count));
        if (!found) continue;
        FUZZ_CHECK(uint64_t(image.data.offset) + image.data.size <= size);
        FUZZ_CHECK(image.measures >= data && image.measures + kIconMeasuresSize <= data + size);
    }
    return 0;
}
