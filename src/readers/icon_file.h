// The images of an icon file (.ico), as a publisher's project names it: a
// 6-byte header with the image count, then a 16-byte entry for each image
// with its measures and where its bytes lie (a bitmap or a PNG stream, kept
// as they are). Plain, bounds-checked code over the file's bytes.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "readers/pe_image.h"

// The first 12 bytes of an image's entry, the same in an icon file and in
// an icon group resource: width, height, colour count, reserved, planes
// (u16), bits a pixel (u16), byte count (u32).
constexpr uint32_t kIconMeasuresSize = 12;
constexpr uint32_t kIconFileHeaderSize = 6;

struct IconFileImage {
    const uint8_t* measures;  // kIconMeasuresSize bytes
    FileSpan data;            // inside the file
};

// The number of images, or -1 when the bytes are no icon file.
int icon_file_image_count(const uint8_t* file, size_t size);

// Image i; false when its entry or its bytes lie outside the file.
bool icon_file_image(const uint8_t* file, size_t size, int i, IconFileImage* image);
