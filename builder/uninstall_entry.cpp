/*
 * Completes the product's entry in the Windows list of installed programs by appending registry
 * records to a copy of the project. Nothing is added unless the setup has an uninstaller and the
 * project sets a descriptive key or unattended. The records use the same comma-separated form as
 * the project's own, and the size among them is found by walking the file groups on disk, so the
 * source files must exist at this point.
 */
#include "uninstall_entry.h"

#include <filesystem>

#include "source_walk.h"

namespace build {

namespace {

constexpr int kMachineRoot = 2;  // HKEY_LOCAL_MACHINE, where the installer registers the uninstaller
constexpr int kStringType = 1;   // REG_SZ
constexpr int kDwordType = 4;    // REG_DWORD
constexpr uint64_t kKibibyte = 1024;
const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kUninstallerPath = "%InstallPath%\\%UninstallerFileName%";

// One non-empty key is enough to ask for the whole entry, and so is unattended without keys.
bool wants_complete_entry(const Product& product) {
    const std::string* keys[] = {&product.version, &product.publisher, &product.url,
                                 &product.support_url, &product.contact, &product.icon};
    for (const std::string* key : keys) {
        if (!key->empty()) return true;
    }
    return product.unattended;
}

// What the files take once installed, rounded up to whole KiB.
uint32_t installed_kib(const Project& project) {
    uint64_t bytes = 0;
    for (const FileGroup& group : project.file_groups) {
        // Uses the same walk as the tests of file selection, so excluded files do not count, and
        // an error from the walk passes on to the caller.
        for (const SourceEntry& entry : walk_sources(group, project.code_page)) {
            if (entry.is_file) bytes += std::filesystem::file_size(entry.path);
        }
    }
    // Adding 1023 before the division rounds up: 2100 bytes give 3123 / 1024 = 3, while no bytes
    // give 0.
    return uint32_t((bytes + kKibibyte - 1) / kKibibyte);
}

}  // namespace

Project with_uninstall_entry(const Project& project) {
    const Product& product = project.product;
    Project complete = project;
    const bool registered = product.setup_options & format::kSetupUninstaller;
    if (!registered || !wants_complete_entry(product)) return complete;
    // A comma would end the key field of the record early, and a backslash would open a further
    // key level. The check comes after the early return, so a project that asks for no entry may
    // keep such a name.
    if (product.name.find_first_of(",\\") != std::string::npos) {
        throw BuildError(SourcePlace{project.file.string()},
                         "the product name must hold no comma or backslash for its entry in the list of installed "
                         "programs: it names a registry key");
    }
    const std::string prefix = std::to_string(kMachineRoot) + "," + kUninstallKey + product.name + ",";
    auto add = [&](const std::string& name, int type, const std::string& data) {
        // Empty data means the project left the key out, so no record is written instead of an
        // empty value. For NoModify with the product Quiet, the record ends in
        // "Quiet,NoModify,4,1".
        if (!data.empty()) complete.registry.push_back(prefix + name + "," + std::to_string(type) + "," + data);
    };
    add("DisplayVersion", kStringType, product.version);
    add("Publisher", kStringType, product.publisher);
    add("URLInfoAbout", kStringType, product.url);
    add("HelpLink", kStringType, product.support_url);
    add("Contact", kStringType, product.contact);
    // The icon is tested before the folder is put in front, since the joined text would never be
    // empty and add() could not skip it.
    add("DisplayIcon", kStringType, product.icon.empty() ? "" : "%InstallPath%\\" + product.icon);
    add("InstallLocation", kStringType, "%InstallPath%");
    add("InstallDate", kStringType, "%InstallDate%");
    add("EstimatedSize", kDwordType, std::to_string(installed_kib(project)));
    add("NoModify", kDwordType, "1");
    add("NoRepair", kDwordType, "1");
    // The quotes keep an install path with spaces together as one program name, with /S outside
    // them as its argument.
    if (product.unattended) add("QuietUninstallString", kStringType, "\"" + kUninstallerPath + "\" /S");
    return complete;
}

}  // namespace build
