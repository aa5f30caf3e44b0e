// The preview's index.html: every picture with its page, language and
// resolution, and what the walks found, on one page.
#pragma once
#include <filesystem>
#include <string>

#include "walk_results.h"

namespace preview {

void write_contact_sheet(const std::filesystem::path& file, const std::string& package, const PreviewResult& result);

}  // namespace preview
