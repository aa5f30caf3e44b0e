#include "package_file.h"

#include <algorithm>
#include <fstream>
#include <limits>

#include "deflate_stream.h"
#include "file_kind.h"
#include "format/package_format.h"
#include "project_checks.h"
#include "readers/pe_image.h"
#include "script_writer.h"
#include "setup_resources.h"
#include "uninstall_entry.h"

namespace build {

namespace {

constexpr uint8_t kDosSignature[2] = {'M', 'Z'};

// A signer rewrites the image checksum and the certificate entry after the
// build; the package carries both as zero, which is what the check of a
// signed package takes them as.
Bytes without_signature_fields(const Bytes& stub) {
    Bytes program = stub;
    SignatureFields fields;
    if (find_signature_fields(program.data(), program.size(), &fields)) {
        std::fill_n(program.begin() + fields.image_checksum, kImageChecksumSize, 0);
        std::fill_n(program.begin() + fields.certificate_entry, kCertificateEntrySize, 0);
    }
    return program;
}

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

EntryArea assemble_package(const Bytes& stub, const AreaWriter& write_area, const Bytes& script, int script_level,
                           PackageSink& out) {
    const Bytes compressed = compress_sync_flushed(script, script_level);
    out.append(without_signature_fields(stub));
    const uint32_t archive_offset = uint32_t(stub.size());
    out.append_u32(format::kArchiveHeaderSize);
    out.append_u32(0);  // the script offset and the required space, known once the area is written
    out.append_u32(0);
    const EntryArea area = write_area(out, archive_offset);
    out.overwrite_u32(archive_offset + format::kScriptOffsetField, uint32_t(out.size() - archive_offset));
    out.overwrite_u32(archive_offset + format::kRequiredSpaceField, area.required_space);
    out.append_u32(uint32_t(script.size()));
    out.append(compressed);

    // The stub reads at most the header's script size of compressed bytes:
    // a tiny script can compress to more than its own size.
    const uint32_t script_size = uint32_t(std::max(script.size(), compressed.size()));
    uint8_t archive_offset_field[2];
    format::write_u16le(archive_offset_field, uint16_t(archive_offset));
    out.overwrite(format::kArchiveOffsetField, archive_offset_field, sizeof archive_offset_field);
    uint8_t size_and_unused[format::kChecksumField - format::kScriptSizeField] = {};
    format::write_u32le(size_and_unused, script_size);
    out.overwrite(format::kScriptSizeField, size_and_unused, sizeof size_and_unused);
    out.overwrite_u32(format::kChecksumField, out.checksum_from(format::kChecksumStart));
    return area;
}

Bytes read_binary_file(const std::filesystem::path& path) {
    const std::string kind = irregular_kind(path);
    if (!kind.empty()) throw BuildError(SourcePlace{path.string()}, "the file is " + kind + ": " + kOnlyRegularFiles);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BuildError(SourcePlace{path.string()}, "cannot read the file");
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

BuildSummary build_package(const Project& project, const std::filesystem::path& stub_path,
                           const std::filesystem::path& output, const ProgressReport& progress, unsigned threads) {
    const Bytes plain_stub = read_binary_file(stub_path);
    const Bytes stub = wants_setup_resources(project.product) ? with_setup_resources(plain_stub, project, output)
                                                              : plain_stub;
    check_stub(stub, stub_path);
    std::vector<std::string> warnings = check_installed_files(project);
    constexpr int kScriptLevel = 9;
    const Bytes script = write_script(with_uninstall_entry(project));
    FileSink out(output);
    const EntryArea area = assemble_package(stub, [&](PackageSink& sink, uint64_t archive_start) {
        return write_entry_area(project, sink, archive_start, progress, threads);
    }, script, kScriptLevel, out);
    // The setup program checks its file over the low 32 bits of its size.
    if (out.size() > std::numeric_limits<uint32_t>::max()) {
        throw BuildError(SourcePlace{project.file.string()}, "the package would pass 4 GiB with its script");
    }
    // Outside the checksum, and copied into the uninstaller with the header.
    if (project.product.unattended) out.overwrite(format::kUnattendedMarkField, &format::kUnattendedMark, 1);
    const size_t package_size = size_t(out.size());
    out.commit();
    return BuildSummary{std::move(warnings), package_size, area.file_count, area.required_space};
}

}  // namespace build
