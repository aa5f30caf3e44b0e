/*
 * Gives the stub a new icon and version resource by editing its resources as a plain list.
 * with_setup_resources reads the list once, the helpers change it in place, and it is written back
 * into an image only at the end. The new images must be compared with the uninstaller's icon
 * before they are numbered and moved into the list. Refusals point at the icon's place in the
 * project, or at the project file when no icon is named.
 */
#include "setup_resources.h"

#include <algorithm>

#include "code_page.h"
#include "format/package_format.h"
#include "package_file.h"
#include "readers/icon_file.h"
#include "readers/icon_resources.h"
#include "resource_section.h"
#include "version_resource.h"

namespace build {

namespace {

constexpr uint32_t kVersionResourceId = 1;
constexpr uint16_t kIconGroupType = 1;
constexpr uint32_t kMeasuresByteCountField = 8;
constexpr uint32_t kWidthField = 0, kHeightField = 1;
// Added to an image whose measures equal an uninstaller image's (see below).
constexpr size_t kMeasuresPadding = 4;

struct IconImage {
    Bytes measures;  // kIconMeasuresSize bytes, the byte count last
    Bytes data;
};

std::vector<IconImage> read_icon_file(const std::filesystem::path& path, const SourcePlace& place) {
    const Bytes file = read_binary_file(path);
    const int count = icon_file_image_count(file.data(), file.size());
    if (count < 0) throw BuildError(place, "'product.setup-icon' names " + path.string() + ", which is no icon file");
    std::vector<IconImage> images;
    for (int i = 0; i < count; ++i) {
        IconFileImage image;
        if (!icon_file_image(file.data(), file.size(), i, &image)) {
            throw BuildError(place, "'product.setup-icon' names " + path.string() + ", whose image " +
                                        std::to_string(i) + " lies outside the file");
        }
        // The offset is used only after icon_file_image has accepted it against the file's size.
        // Both parts are copied, since the file's bytes are gone when this returns.
        const uint8_t* data = file.data() + image.data.offset;
        images.push_back({Bytes(image.measures, image.measures + kIconMeasuresSize), Bytes(data, data + image.data.size)});
    }
    return images;
}

// The first match wins, whatever its language. The pointer leads into the vector, so it must not
// be used once an element is added or erased.
const Resource* find(const std::vector<Resource>& resources, uint32_t type, uint32_t id) {
    for (const Resource& resource : resources) {
        if (resource.type == type && resource.id == id) return &resource;
    }
    return nullptr;
}

// The uninstaller's icon patch copies each uninstaller image over the
// program image of the same width, height and byte count. Over the
// product's icon that would give a mix of both, so no product image keeps
// such measures: a few bytes behind an image's end change nothing of it,
// and the uninstaller shows the product's icon whole.
void avoid_uninstaller_measures(std::vector<IconImage>& images, const std::vector<Resource>& resources) {
    const Resource* uninstaller = find(resources, kRawDataResourceType, kUninstallerIconResource);
    if (!uninstaller) return;
    const Bytes& file = uninstaller->data;
    for (IconImage& image : images) {
        for (int i = 0, n = icon_file_image_count(file.data(), file.size()); i < n; ++i) {
            IconFileImage other;
            if (!icon_file_image(file.data(), file.size(), i, &other)) continue;
            const bool same = other.measures[kWidthField] == image.measures[kWidthField] &&
                              other.measures[kHeightField] == image.measures[kHeightField] &&
                              other.data.size == image.data.size();
            if (!same) continue;
            // The byte count in the measures must follow the data's new size. With uninstaller
            // images of 744 and 748 bytes at the same width and height, a 744-byte image grows to
            // 748, meets the second one after the restart and ends at 752. It only ever grows and
            // the other images are finite in number, so the loop ends.
            image.data.resize(image.data.size() + kMeasuresPadding);
            format::write_u32le(image.measures.data() + kMeasuresByteCountField, uint32_t(image.data.size()));
            i = -1;  // the new size may meet another image
        }
    }
}

// Group 100 and its images give way to the project's icon.
void replace_program_icon(std::vector<Resource>& resources, std::vector<IconImage> images) {
    uint32_t language = 0;
    std::vector<uint32_t> old_images;
    // Language and image ids are copied out here because the erasing below invalidates the pointer
    // to the group. Without an old group the new one gets language 0.
    if (const Resource* group = find(resources, kIconGroupResourceType, kProgramIconGroup)) {
        language = group->language;
        IconGroupImage image;
        const FileSpan whole{0, uint32_t(group->data.size())};
        for (uint32_t i = 0; icon_group_image(group->data.data(), whole, i, &image); ++i) old_images.push_back(image.id);
    }
    // Icons that the old group does not list stay, as other groups may use them.
    std::erase_if(resources, [&](const Resource& r) {
        return (r.type == kIconGroupResourceType && r.id == kProgramIconGroup) ||
               (r.type == kIconResourceType && std::count(old_images.begin(), old_images.end(), r.id));
    });
    // Numbering starts one past the largest icon id that is left: with 3 and 7 still there the
    // first new image is 8, with none it is 1.
    uint32_t next_id = 1;
    for (const Resource& r : resources) {
        if (r.type == kIconResourceType) next_id = std::max(next_id, r.id + 1);
    }
    // A group starts with a reserved zero, the type and the image count. Each entry is the image's
    // measures as the .ico file has them, with a 16-bit resource id where that file holds a 32-bit
    // offset.
    Bytes group;
    append_u16(group, 0);
    append_u16(group, kIconGroupType);
    append_u16(group, uint16_t(images.size()));
    for (IconImage& image : images) {
        append_bytes(group, image.measures);
        append_u16(group, uint16_t(next_id));
        resources.push_back({kIconResourceType, next_id++, language, std::move(image.data)});
    }
    resources.push_back({kIconGroupResourceType, kProgramIconGroup, language, std::move(group)});
}

std::string utf8(const std::string& text, unsigned code_page) { return from_code_page(text, code_page); }

// The project's texts are in its own code page and are converted for the version strings; the
// version goes in as it stands, and the file name comes as UTF-8 already.
void replace_version(std::vector<Resource>& resources, const Project& project, const std::filesystem::path& output) {
    const Product& product = project.product;
    const unsigned cp = project.code_page;
    const std::u8string file_name = output.filename().u8string();
    const VersionStrings version{product.version, {
        {"CompanyName", utf8(product.publisher, cp)},
        {"FileDescription", utf8(product.title, cp) + " Setup"},
        {"FileVersion", product.version},
        {"LegalCopyright", utf8(product.copyright, cp)},
        {"OriginalFilename", std::string(file_name.begin(), file_name.end())},
        {"ProductName", utf8(product.name, cp)},
        {"ProductVersion", product.version},
    }};
    // Version resources of any id or language go, so that exactly one is left.
    std::erase_if(resources, [](const Resource& r) { return r.type == kVersionResourceType; });
    resources.push_back({kVersionResourceType, kVersionResourceId, 0, version_resource(version)});
}

}  // namespace

// A publisher or title alone does not count, though with_setup_resources writes both into the
// version resource whenever it gets that far.
bool wants_setup_resources(const Product& product) {
    return !product.setup_icon.empty() || !product.version.empty() || !product.copyright.empty();
}

Bytes with_setup_resources(const Bytes& stub, const Project& project, const std::filesystem::path& output) {
    const SourcePlace place = project.product.setup_icon.empty() ? SourcePlace{project.file.string()}
                                                                  : project.product.setup_icon_place;
    std::optional<std::vector<Resource>> resources = read_resources(stub);
    // A version resource is a courtesy; an icon the project names is not.
    if (!resources && project.product.setup_icon.empty()) return stub;
    if (!resources) throw BuildError(place, "the stub's resources cannot be read, so it cannot take the icon");
    size_t icon_bytes = 0;
    if (!project.product.setup_icon.empty()) {
        std::vector<IconImage> images = read_icon_file(project.product.setup_icon, place);
        // This needs the uninstaller's icon in the list and must come before the images are moved
        // away below; the byte total is taken after it so that it includes the padding.
        avoid_uninstaller_measures(images, *resources);
        for (const IconImage& image : images) icon_bytes += image.data.size();
        replace_program_icon(*resources, std::move(images));
    }
    replace_version(*resources, project, output);
    std::optional<Bytes> program = with_resources(stub, std::move(*resources));
    if (!program) throw BuildError(place, "the stub has no room for another section, so it cannot take the icon");
    // The final size is known only once the image has been rebuilt. A program of exactly
    // kMaxArchiveOffset bytes still passes.
    if (program->size() > format::kMaxArchiveOffset) {
        throw BuildError(place, "the setup program with this icon and version would be " +
                                    std::to_string(program->size()) + " bytes, and the package's 16-bit archive "
                                    "offset must point before byte " + std::to_string(format::kMaxArchiveOffset + 1) +
                                    ": the icon's images take " + std::to_string(icon_bytes) +
                                    " bytes; leave out its largest ones");
    }
    return *program;
}

}  // namespace build
