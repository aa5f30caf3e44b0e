#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rgb_image.h"

namespace carrow_driver {

std::vector<std::uint8_t> encode_png(const RgbImage& image);

// Returns false when the file cannot be created or written completely.
bool write_png_file(const std::string& path, const RgbImage& image);

}  // namespace carrow_driver
