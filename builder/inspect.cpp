/*
 * Takes a package held in memory apart and builds a report tree, along with one verdict on whether
 * it is sound. The header and checksum come first, then the icon and version of the program in
 * front of the archive, then the script records and the entry area. The entry walk is driven by
 * callbacks that share an EntryWalk: begin_group must run before visit_entry, because it sets the
 * list and target folder the entries go to. A fault in the script or the entries is noted and
 * inspection goes on, while a missing header or archive ends it early.
 */
#include "inspect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "code_page.h"
#include "deflate_stream.h"
#include "inspect_records.h"
#include "pe_version.h"
#include "readers/archive_walk.h"
#include "readers/icon_file.h"
#include "readers/icon_resources.h"
#include "readers/package_layout.h"
#include "readers/script_records.h"

namespace build {

namespace {

// An icon directory keeps each side in one byte, so 256 does not fit and is written as 0.
constexpr unsigned kFullIconSize = 256;  // stored as 0
constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G'};
constexpr size_t kPngSignatureSize = sizeof kPngSignature;

// State carried between the walk's callbacks. The groups list and the options must outlive the
// walk; entries, target and components belong to the current group and are replaced by
// begin_group.
struct EntryWalk {
    const InspectOptions* options;
    Value* groups;
    Value* entries = nullptr;
    std::string target;                   // the group's target folder
    std::vector<std::string> components;  // by depth, the folder names
    bool sound = true;
    const uint8_t* package = nullptr;     // the whole package: positions count from here
};

bool begin_group(void* context, const ::FileGroup& group) {
    EntryWalk& walk = *static_cast<EntryWalk*>(context);
    Value& out = walk.groups->push(Value::object());
    out.add("target", Value::of(from_code_page(group.target_folder, kWesternCodePage)));
    out.add("overwrite-mode", int64_t(group.overwrite_mode));
    out.add("comparison-rule", int64_t(group.comparison_rule));
    out.add("shared", Value::of_flag(group.shared));
    walk.entries = &out.add("entries", Value::list());
    walk.target = group.target_folder;
    // Folder names of the previous group must not leak into the paths of this one.
    walk.components.clear();
    return true;
}

// Joins the names of the folders above the entry with its own: at depth 2, with components "docs"
// and "en", the file "a.txt" gives docs\en\a.txt. Levels without a name are skipped, and the
// second bound keeps a depth with no recorded parents from reading past the list.
std::string entry_path(EntryWalk& walk, const ArchiveEntry& entry) {
    std::string path;
    for (uint32_t d = 0; d < entry.depth && d < walk.components.size(); ++d) {
        if (!walk.components[d].empty()) path += walk.components[d] + "\\";
    }
    return path + entry.name;
}

void describe_file(EntryWalk& walk, const ArchiveEntry& entry, Value& out) {
    const format::FileRecord& record = entry.record;
    const std::string version = version_text(FileVersion{record.version_high, record.version_low});
    out.add("size", int64_t(record.size));
    out.add("stored-size", int64_t(record.stored_size));
    out.add("compressed", Value::of_flag(entry.is_compressed()));
    out.add("attributes", int64_t(record.attributes));
    // A file without version information has zero in both halves and is shown as an empty string,
    // not as a version of zeros.
    out.add("version", Value::of(std::string(record.version_high || record.version_low ? version : "")));
    out.add("creation-time", int64_t(record.creation_time));
    out.add("last-access-time", int64_t(record.last_access_time));
    out.add("last-write-time", int64_t(record.last_write_time));
    if (!walk.options->verify) return;
    // A file stored as it is has nothing to inflate, so its two sizes must agree; a compressed one
    // must inflate to exactly the recorded size. The inflated content itself is thrown away.
    bool good = record.stored_size == record.size;
    if (entry.is_compressed()) {
        Bytes content;
        good = inflate_sync_flushed(walk.package + entry.stored_position, record.stored_size, record.size, content);
    }
    out.add("verified", Value::of_flag(good));
    // One bad file marks the whole walk unsound, but the walk goes on so that the others are still
    // reported.
    walk.sound = walk.sound && good;
}

bool visit_entry(void* context, const ::FileGroup&, const ArchiveEntry& entry) {
    EntryWalk& walk = *static_cast<EntryWalk*>(context);
    Value& out = walk.entries->push(Value::object());
    const std::string path = entry_path(walk, entry);
    out.add("path", Value::of(from_code_page(path, kWesternCodePage)));
    out.add("target-path", Value::of(from_code_page(walk.target + "\\" + path, kWesternCodePage)));
    out.add("kind", Value::of(std::string(entry.is_file() ? "file" : "folder")));
    out.add("depth", int64_t(entry.depth));
    if (entry.is_file()) {
        describe_file(walk, entry, out);
    } else {
        // The folder's name is kept at its own depth for the entries below it. A new folder at
        // depth 1 replaces the old one there; names left at deeper levels do no harm, as
        // entry_path reads only levels above the entry. A skipped level becomes an empty name.
        if (walk.components.size() <= entry.depth) walk.components.resize(entry.depth + 1);
        walk.components[entry.depth] = entry.name;
    }
    return true;
}

// What Explorer shows of the package: the icon's images and the version.
Value describe_setup_program(const uint8_t* program, size_t size) {
    Value out = Value::object();
    Value& icon = out.add("icon", Value::list());
    FileSpan group{}, image{};
    PeImage pe;
    IconGroupImage entry;
    // A program that is no PE image, or has no such icon group, leaves the icon list empty; that
    // does not make the package unsound.
    if (open_pe_image(program, size, &pe) && find_pe_resource(pe, kIconGroupResourceType, kProgramIconGroup, &group)) {
        for (uint32_t i = 0; icon_group_image(program, group, i, &entry); ++i) {
            // The size is tested before the bytes are compared, so an image shorter than the
            // signature is never read past its end.
            const bool png = find_pe_resource(pe, kIconResourceType, entry.id, &image) &&
                             image.size >= kPngSignatureSize &&
                             std::memcmp(program + image.offset, kPngSignature, kPngSignatureSize) == 0;
            // Sides of 0 are shown as 256, so an entry may read "32x32" or "256x256 PNG".
            icon.push(Value::of(std::to_string(entry.width ? entry.width : kFullIconSize) + "x" +
                                std::to_string(entry.height ? entry.height : kFullIconSize) + (png ? " PNG" : "")));
        }
    }
    const std::optional<FileVersion> version = read_file_version(program, size);
    out.add("version", Value::of(version ? version_text(*version) : std::string()));
    return out;
}

Value describe_header(const PackageHeader& header, uint32_t computed, const Bytes& package, const ChecksumPlan& plan) {
    Value out = Value::object();
    out.add("archive-offset", int64_t(header.archive_offset()));
    out.add("script-size", int64_t(header.script_size()));
    out.add("checksum", int64_t(header.checksum()));
    out.add("checksum-computed", int64_t(computed));
    out.add("checksum-matches", Value::of_flag(computed == header.checksum()));
    out.add("file-size", int64_t(package.size()));
    // The certificates are the signer's business and their checker's.
    out.add("signed", Value::of_flag(plan.end < package.size()));
    // Everything from the plan's end on counts as signature: a file of 1000 bytes with an end of
    // 900 has 100, and an unsigned one has 0.
    out.add("signature-size", int64_t(package.size() - plan.end));
    return out;
}

// The package as the builder wrote it, without a signer's padding and
// certificate table: a sound package ends in its script's sync flush
// marker, never in a zero byte, so the zero bytes before the table are the
// padding.
size_t size_before_signing(const Bytes& package, const ChecksumPlan& plan) {
    // At most plan.padding bytes are taken off, and only zeros: with an end of 100 and a padding
    // of 8, size never drops below 92 and stops earlier at the first byte that is not zero.
    size_t size = plan.end;
    while (size + plan.padding > plan.end && size > 0 && package[size - 1] == 0) --size;
    return size;
}

// The script as the stub loads it: at most the header's script size of
// compressed bytes, inflated into the prefix size.
bool load_script(const uint8_t* package, size_t size, const PackageHeader& header, const format::ArchiveHeader& archive,
                 Bytes& script) {
    // The sum is made in 64 bits so that large offsets cannot wrap round and pass the test below.
    // That test also keeps the subtraction for the available bytes from going below zero.
    const uint64_t block = uint64_t(header.archive_offset()) + archive.script_offset;
    if (block + format::kScriptPrefixSize > size) return false;
    const uint32_t inflated = format::read_u32le(package + block);
    const size_t available = size - size_t(block) - format::kScriptPrefixSize;
    const size_t compressed = std::min<size_t>(available, header.script_size());
    return inflate_sync_flushed(package + block + format::kScriptPrefixSize, compressed, inflated, script);
}

Value describe_records(const Bytes& script, bool& sound) {
    Value records = Value::list();
    format::ByteCursor cursor = format::make_cursor(script.data(), script.size());
    ScriptRecord record{};
    ScriptStep step;
    while ((step = next_script_record(cursor, record)) == ScriptStep::record) records.push(describe_record(record));
    // Running out of bytes or meeting a malformed record also ends the loop, so only the end
    // marker counts as a proper finish. The records read until then stay in the report.
    if (step != ScriptStep::end_marker) sound = false;
    return records;
}

// The archive of the package's first size bytes, through the stub's readers.
void inspect_archive(const uint8_t* package, size_t size, const PackageHeader& header, const InspectOptions& options,
                     Inspection& result) {
    Value& report = result.report;
    const format::ArchiveHeader archive = parse_archive_header(package + header.archive_offset());
    Value& archive_out = report.add("archive", Value::object());
    archive_out.add("first-entry-offset", int64_t(archive.first_entry_offset));
    archive_out.add("script-offset", int64_t(archive.script_offset));
    archive_out.add("required-space", int64_t(archive.required_space));
    Bytes script;
    // The entry area does not depend on the script, so it is still walked after this failure and
    // one report can hold both problems.
    if (!load_script(package, size, header, archive, script)) {
        result.sound = false;
        report.add("problem", Value::of(std::string("the script does not inflate to its stated size")));
    }
    report.add("records", describe_records(script, result.sound));
    EntryWalk walk{&options, &report.add("groups", Value::list())};
    walk.package = package;
    ::EntryArea area{};
    if (!open_entry_area(package, size, header.archive_offset(), archive, area) ||
        walk_entry_area(area, EntryVisitor{&walk, begin_group, visit_entry, nullptr}) != WalkResult::complete) {
        result.sound = false;
        report.add("problem", Value::of(std::string("the entry area is malformed")));
    }
    result.sound = result.sound && walk.sound;
}

}  // namespace

// The order of the checks matters: the length is tested before the header is copied, and the
// archive's place before anything reads through it. The verdict is set once from the checksum and
// the archive offset, and later steps can only turn it to false.
Inspection inspect_package(const Bytes& package, const InspectOptions& options) {
    Inspection result;
    Value& report = result.report;
    if (package.size() < format::kPackageHeaderSize) {
        report.add("problem", Value::of(std::string("the file is shorter than a package header")));
        result.sound = false;
        return result;
    }
    PackageHeader header;
    std::memcpy(header.bytes, package.data(), sizeof header.bytes);
    const uint32_t file_size = uint32_t(package.size());
    uint32_t computed = 0;
    // The whole package is already in memory, so a view is just a pointer into it and letting it
    // go does nothing.
    checksum_file_views(
        file_size, kChecksumViewSize, [&](uint32_t offset, uint32_t) { return package.data() + offset; },
        [](const uint8_t*) {}, header.checksum(), computed);
    const ChecksumPlan plan =
        plan_package_checksum(package.data(), std::min(file_size, kSignatureHeadSize), file_size);
    report.add("header", describe_header(header, computed, package, plan));
    result.sound = computed == header.checksum() && header.archive_offset() != 0;
    const size_t size = size_before_signing(package, plan);
    // The archive header must lie wholly before any signing data, which is why the reduced size is
    // the limit here and not the file's length.
    if (header.archive_offset() == 0 || size_t(header.archive_offset()) + format::kArchiveHeaderSize > size) {
        report.add("problem", Value::of(std::string("the package has no archive")));
        result.sound = false;
        return result;
    }
    // Only the bytes before the archive are passed, so the resource lookup is bounded by the
    // program and not by the package.
    report.add("setup-program", describe_setup_program(package.data(), header.archive_offset()));
    inspect_archive(package.data(), size, header, options, result);
    return result;
}

}  // namespace build
