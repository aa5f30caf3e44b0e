#include "package/package_header.h"

#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "package/stream_decoder.h"

namespace {

bool read_exactly(HANDLE file, void* buffer, DWORD size) {
    DWORD read = 0;
    return ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

void seek(HANDLE file, DWORD offset) { SetFilePointer(file, LONG(offset), nullptr, FILE_BEGIN); }

constexpr char kDamagedPackage[] = "The installer file is damaged!";

// Whether the script block's length prefix lies inside the file; the archive
// offset and its header are not all covered by the checksum.
bool script_prefix_in_file(HANDLE file, uint32_t prefix_offset) {
    DWORD size = GetFileSize(file, nullptr);
    return prefix_offset < size && size - prefix_offset >= format::kScriptPrefixSize;
}

}  // namespace

bool read_package_header(HANDLE file, PackageHeader& header) {
    seek(file, 0);
    return read_exactly(file, header.bytes, sizeof(header.bytes));
}

bool verify_package(HANDLE file, const PackageHeader& header) {
    DWORD size = GetFileSize(file, nullptr);
    if (size == INVALID_FILE_SIZE) {
        show_startup_error("Error retrieving the module file size.");
        return false;
    }
    // Every view must be had: a file that cannot be mapped or read is not a
    // damaged file.
    uint32_t checksum = 0;
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    auto view = [mapping](uint32_t offset, uint32_t length) {
        return static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, offset, length));
    };
    auto release = [](const uint8_t* bytes) { UnmapViewOfFile(bytes); };
    bool summed = mapping && checksum_file_views(size, kChecksumViewSize, view, release, header.checksum(), checksum);
    if (mapping) CloseHandle(mapping);
    if (!summed) {
        show_startup_error("Error verifying the file CRC.");
        return false;
    }
    if (checksum != header.checksum()) {
        show_startup_error(kDamagedPackage);
        return false;
    }
    return true;
}

bool load_setup_script(HANDLE file, const PackageHeader& header) {
    uint8_t archive[format::kArchiveHeaderSize] = {};
    uint8_t prefix[format::kScriptPrefixSize] = {};
    DWORD read = 0;
    seek(file, header.archive_offset());
    ReadFile(file, archive, sizeof(archive), &read, nullptr);
    g_state.archive = parse_archive_header(archive);

    uint32_t prefix_offset = script_block_offset(header, g_state.archive);
    bool loaded = script_prefix_in_file(file, prefix_offset);
    seek(file, prefix_offset);
    if (loaded) loaded = read_exactly(file, prefix, sizeof(prefix));
    uint32_t inflated_size = format::read_u32le(prefix);

    // The compressed script is the last thing in the file, so it usually
    // arrives shorter than the header's size; the zero rest is harmless.
    uint32_t compressed_size = header.script_size();
    uint8_t* compressed = loaded ? static_cast<uint8_t*>(heap_alloc(compressed_size)) : nullptr;
    g_state.script = compressed ? static_cast<uint8_t*>(heap_alloc(inflated_size)) : nullptr;
    loaded = g_state.script != nullptr;
    if (loaded) {
        ReadFile(file, compressed, compressed_size, &read, nullptr);
        g_state.script_size = inflated_size;
        // A stream that yields nothing at all is not a script: every script
        // holds at least its end marker.
        loaded = decode_stream(compressed, int32_t(compressed_size), g_state.script, inflated_size, nullptr, 0) > 0;
    }
    heap_free(compressed);
    if (!loaded) show_startup_error(kDamagedPackage);
    return loaded;
}
