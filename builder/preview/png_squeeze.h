// The driver writes its pictures' pixels deflated as stored blocks (it
// carries no compressor); the preview packs them, a tenth of the size or
// less, before they are kept.
#pragma once
#include <filesystem>

namespace preview {

// Rewrites the PNG file with its image data compressed at zlib's best level;
// leaves a file it cannot read as it is. Returns whether it rewrote it.
bool squeeze_png(const std::filesystem::path& file);

}  // namespace preview
