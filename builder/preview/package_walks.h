// The walks of one package under the private Wine: for each resolution and
// language, the wizard from its first page to Finish, then the removal with
// a file of the user's left in the product's folder, so that the leftover
// view shows too.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "package_facts.h"
#include "walk_results.h"
#include "wine_session.h"

namespace preview {

struct WalkSetup {
    std::filesystem::path driver, package, pictures, work;
    std::vector<int> dpis;
};

using ProgressNote = std::function<void(const std::string&)>;

PreviewResult walk_package(WineSession& wine, const WalkSetup& setup, const PackageFacts& facts,
                           const ProgressNote& note);

}  // namespace preview
