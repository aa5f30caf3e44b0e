#include "package_file.h"

#include <zlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "deflate_stream.h"
#include "format/package_format.h"
#include "script_writer.h"

namespace build {

namespace {

constexpr uint8_t kDosSignature[2] = {'M', 'Z'};

}  // namespace

void check_stub(const Bytes& stub, const std::filesystem::path& path) {
    const SourcePlace place{path.string()};
    if (stub.size() < format::kPackageHeaderSize || stub[0] != kDosSignature[0] || stub[1] != kDosSignature[1]) {
        throw BuildError(place, "the stub is not a Windows program");
    }
    if (stub.size() > format::kMaxArchiveOffset) {
        throw BuildError(place, "the stub is " + std::to_string(stub.size()) + " bytes; the archive offset has 16 bits, "
                                "so the stub must end before byte " + std::to_string(format::kMaxArchiveOffset + 1));
    }
}

Bytes assemble_package(const Bytes& stub, const EntryArea& area, const Bytes& script, int script_level) {
    const Bytes compressed = compress_sync_flushed(script, script_level);
    Bytes package = stub;
    package.reserve(stub.size() + format::kArchiveHeaderSize + area.bytes.size() + compressed.size() + 8);
    const uint32_t archive_offset = uint32_t(package.size());
    append_u32(package, format::kArchiveHeaderSize);
    append_u32(package, format::kArchiveHeaderSize + uint32_t(area.bytes.size()));
    append_u32(package, area.required_space);
    append_bytes(package, area.bytes);
    append_u32(package, uint32_t(script.size()));
    append_bytes(package, compressed);

    // The stub reads at most the header's script size of compressed bytes:
    // a tiny script can compress to more than its own size.
    const uint32_t script_size = uint32_t(std::max(script.size(), compressed.size()));
    format::write_u16le(&package[format::kArchiveOffsetField], uint16_t(archive_offset));
    format::write_u32le(&package[format::kScriptSizeField], script_size);
    std::fill_n(&package[format::kUnusedField], format::kChecksumField - format::kUnusedField, 0);
    const uLong checksum = adler32_z(format::kAdler32Start, package.data() + format::kChecksumStart,
                                     package.size() - format::kChecksumStart);
    format::write_u32le(&package[format::kChecksumField], uint32_t(checksum));
    return package;
}

Bytes read_binary_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BuildError(SourcePlace{path.string()}, "cannot read the file");
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file_atomically(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::path temporary = path;
    temporary += ".part-" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw BuildError(SourcePlace{path.string()}, "cannot write the package");
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw BuildError(SourcePlace{path.string()}, "cannot write the package");
    }
}

BuildSummary build_package(const Project& project, const std::filesystem::path& stub_path,
                           const std::filesystem::path& output, const ProgressReport& progress) {
    const Bytes stub = read_binary_file(stub_path);
    check_stub(stub, stub_path);
    constexpr int kScriptLevel = 9;
    const EntryArea area = write_entry_area(project, format::kArchiveHeaderSize, progress);
    const Bytes package = assemble_package(stub, area, write_script(project), kScriptLevel);
    write_file_atomically(output, package);
    return BuildSummary{package.size(), area.file_count, area.required_space};
}

}  // namespace build
