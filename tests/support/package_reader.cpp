/*
 * Takes a finished package apart into a plan it can be built from again, and renames the product
 * inside an inflated script. read_package_plan() finds the parts through offsets counted from the
 * archive start; rename_product() can then edit the script of that plan in place. The checks here
 * report failure by throwing std::runtime_error.
 */
#include "package_reader.h"

#include <zlib.h>

#include <algorithm>

#include <stdexcept>

#include "format/package_format.h"
#include "format/script_format.h"

namespace testpkg {

namespace {

uint32_t u32_at(const Bytes& bytes, size_t offset) {
    if (offset + 4 > bytes.size()) throw std::runtime_error("package cut short");
    return format::read_u32le(bytes.data() + offset);
}

Bytes inflate_script(const Bytes& package, size_t start, uint32_t size) {
    Bytes script(size);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit failed");
    stream.next_in = const_cast<Bytef*>(package.data() + start);
    stream.avail_in = uInt(package.size() - start);
    stream.next_out = script.data();
    stream.avail_out = uInt(script.size());
    // Z_SYNC_FLUSH lets a stream that was flushed but never finished pass with Z_OK, so the filled
    // output buffer is what shows the script is complete. inflateEnd comes before the check so
    // that zlib's state is freed even when it throws.
    int result = inflate(&stream, Z_SYNC_FLUSH);
    inflateEnd(&stream);
    if ((result != Z_OK && result != Z_STREAM_END) || stream.avail_out != 0) {
        throw std::runtime_error("the script does not inflate");
    }
    return script;
}

}  // namespace

PackagePlan read_package_plan(const Bytes& package) {
    if (package.size() < format::kPackageHeaderSize) throw std::runtime_error("no package header");
    const size_t archive = format::read_u16le(package.data() + format::kArchiveOffsetField);
    const size_t first_entry = archive + u32_at(package, archive + format::kFirstEntryOffsetField);
    const size_t script_block = archive + u32_at(package, archive + format::kScriptOffsetField);
    // Equal offsets pass and give an empty entry area; a larger first_entry would make the range
    // copied below run backwards.
    if (archive == 0 || first_entry > script_block) throw std::runtime_error("no archive");
    PackagePlan plan;
    plan.stub = Bytes(package.begin(), package.begin() + archive);
    plan.entries = Bytes(package.begin() + first_entry, package.begin() + script_block);
    plan.required_space = u32_at(package, archive + format::kRequiredSpaceField);
    plan.script = inflate_script(package, script_block + format::kScriptPrefixSize, u32_at(package, script_block));
    return plan;
}

void rename_product(Bytes& script, const std::string& name) {
    size_t at = 0;
    while (at + format::kRecordHeadSize <= script.size()) {
        const int32_t type = int32_t(format::read_u32le(script.data() + at));
        const uint32_t size = format::read_u32le(script.data() + at + 4);
        if (type == int32_t(format::RecordType::product)) {
            auto payload = script.begin() + long(at + format::kRecordHeadSize);
            auto old_end = std::find(payload, payload + size, 0);
            // Signed, as a shorter name gives a negative difference: "Widget" to "Pad" is -3. It
            // must be taken before the erase, which invalidates payload and old_end.
            const long difference = long(name.size()) - long(old_end - payload);
            auto after = script.erase(payload, old_end);
            script.insert(after, name.begin(), name.end());
            // The erase stopped before the old name's NUL, which now ends the new name, so the
            // payload size changes by the difference alone.
            format::write_u32le(script.data() + at + 4, uint32_t(long(size) + difference));
            return;
        }
        at += format::kRecordHeadSize + size;
    }
    throw std::runtime_error("no product record");
}

}  // namespace testpkg
