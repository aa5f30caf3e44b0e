#include "engine/uninstaller_image.h"

#include <windows.h>

#include "format/package_format.h"
#include "readers/icon_resources.h"
#include "readers/pe_image.h"

namespace {

bool write_at(HANDLE file, uint32_t offset, const void* data, uint32_t size) {
    DWORD written = 0;
    return SetFilePointer(file, LONG(offset), nullptr, FILE_BEGIN) == offset &&
           WriteFile(file, data, size, &written, nullptr) && written == size;
}

// The program icon's images become the uninstaller icon's; the bytes come
// from the program part itself, so the copies stay inside the image.
bool write_uninstaller_icon(HANDLE file, const uint8_t* program, uint32_t program_size) {
    IconCopy copies[kMaxIconCopies];
    int count = plan_icon_copies(program, program_size, copies, kMaxIconCopies);
    for (int i = 0; i < count; ++i) {
        if (!write_at(file, copies[i].target, program + copies[i].source, copies[i].size)) return false;
    }
    return true;
}

// The signature, if any, is the package's and does not fit its program
// part: the image is unsigned, with a zero image checksum and certificate
// entry.
bool clear_signature_fields(HANDLE file, const uint8_t* program, uint32_t program_size) {
    static const uint8_t zeros[kCertificateEntrySize] = {};
    SignatureFields fields;
    return !find_signature_fields(program, program_size, &fields) ||
           (write_at(file, fields.image_checksum, zeros, kImageChecksumSize) &&
            write_at(file, fields.certificate_entry, zeros, kCertificateEntrySize));
}

}  // namespace

bool write_uninstaller_image(const uint8_t* package, size_t package_size, const char* image_path) {
    if (!package || package_size < format::kPackageHeaderSize) return false;
    uint8_t header[format::kPackageHeaderSize];
    for (uint32_t i = 0; i < format::kPackageHeaderSize; ++i) header[i] = package[i];
    uint32_t program_size = format::read_u16le(header + format::kArchiveOffsetField);
    if (program_size < format::kPackageHeaderSize || program_size > package_size) return false;

    HANDLE file = CreateFileA(image_path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    format::write_u16le(header + format::kArchiveOffsetField, 0);
    bool written = write_at(file, 0, package, program_size) && write_at(file, 0, header, sizeof header) &&
                   clear_signature_fields(file, package, program_size) &&
                   write_uninstaller_icon(file, package, program_size);
    CloseHandle(file);
    return written;
}
