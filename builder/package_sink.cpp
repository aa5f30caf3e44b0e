/*
 * Two sinks take the package's bytes, one in a vector and one in a temporary file. In both, size_
 * is the logical end, where the next append goes. The file sink keeps its stream position there
 * between calls, so each call that seeks away must come back. Its constructor registers the
 * temporary path for the stop signals, commit() trims and renames the file, and the destructor
 * unregisters the path and deletes whatever was not committed.
 */
#include "package_sink.h"

#include <zlib.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "diagnostic.h"

namespace build {

namespace {

// Reading back for the checksum, a slice at a time.
constexpr size_t kReadBackSlice = size_t(1) << 20;
constexpr int kStopSignals[] = {SIGINT, SIGTERM};

// The temporary file of the package being written, for the signal handler:
// a build stopped with Ctrl+C or by its CI job leaves no part behind.
// A fixed buffer, because the handler may call nothing but unlink.
char g_part_path[4096];

extern "C" void remove_part_and_stop(int signal_number) {
    if (g_part_path[0]) unlink(g_part_path);
    // With the default action back in place, the raised signal ends the process, so the parent
    // sees a death by signal and not a normal exit.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void watch_part(const std::filesystem::path& part) {
    const std::string path = part.string();
    // A path that does not fit goes unwatched: a stop signal then leaves the file behind, though
    // the destructor still removes it.
    if (path.size() >= sizeof g_part_path) return;
    // Copied with its terminating null before the handlers are installed, so they find a complete
    // path.
    std::memcpy(g_part_path, path.c_str(), path.size() + 1);
    for (int signal_number : kStopSignals) std::signal(signal_number, remove_part_and_stop);
}

void forget_part() {
    for (int signal_number : kStopSignals) std::signal(signal_number, SIG_DFL);
    g_part_path[0] = '\0';
}

}  // namespace

void PackageSink::append_u32(uint32_t value) {
    uint8_t field[4];
    format::write_u32le(field, value);
    append(field, sizeof field);
}

void PackageSink::overwrite_u32(uint64_t offset, uint32_t value) {
    uint8_t field[4];
    format::write_u32le(field, value);
    overwrite(offset, field, sizeof field);
}

void MemorySink::append(const uint8_t* data, size_t size) {
    bytes_.insert(bytes_.end(), data, data + size);
    size_ = bytes_.size();
}

void MemorySink::overwrite(uint64_t offset, const uint8_t* data, size_t size) {
    std::memcpy(bytes_.data() + offset, data, size);
}

void MemorySink::cut_back(uint64_t offset) {
    bytes_.resize(offset);
    size_ = offset;
}

uint32_t MemorySink::checksum_from(uint64_t offset) {
    return uint32_t(adler32_z(format::kAdler32Start, bytes_.data() + offset, bytes_.size() - offset));
}

FileSink::FileSink(std::filesystem::path output) : output_(std::move(output)), temporary_(output_) {
    temporary_ += ".part-" + std::to_string(getpid());
    // Registered before the file is opened, so the file is not left unwatched once it exists.
    watch_part(temporary_);
    file_.open(temporary_, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    check_stream();
}

FileSink::~FileSink() {
    forget_part();
    if (committed_) return;
    file_.close();
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

void FileSink::check_stream() {
    if (!file_) throw BuildError(SourcePlace{output_.string()}, "cannot write the package");
}

void FileSink::append(const uint8_t* data, size_t size) {
    file_.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    size_ += size;
    // After appending 100 bytes, cutting back to 60 and appending 10, size_ is 70 and written_
    // stays 100.
    written_ = std::max(written_, size_);
    check_stream();
}

void FileSink::overwrite(uint64_t offset, const uint8_t* data, size_t size) {
    file_.seekp(std::streamoff(offset));
    file_.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    file_.seekp(std::streamoff(size_));
    check_stream();
}

void FileSink::cut_back(uint64_t offset) {
    size_ = offset;
    file_.seekp(std::streamoff(offset));
    check_stream();
}

uint32_t FileSink::checksum_from(uint64_t offset) {
    file_.flush();
    file_.seekg(std::streamoff(offset));
    Bytes slice(kReadBackSlice);
    uLong checksum = format::kAdler32Start;
    // Counts down from size_, so stale bytes behind a cut stay out of the sum. A failed read ends
    // the loop and check_stream() throws below.
    for (uint64_t left = size_ - offset; left && file_;) {
        const size_t part = size_t(std::min<uint64_t>(left, slice.size()));
        file_.read(reinterpret_cast<char*>(slice.data()), std::streamsize(part));
        checksum = adler32_z(checksum, slice.data(), part);
        left -= part;
    }
    file_.seekp(std::streamoff(size_));
    check_stream();
    return uint32_t(checksum);
}

void FileSink::commit() {
    // Closing writes out what is still buffered, so the check must follow it to catch a late write
    // error.
    file_.close();
    check_stream();
    std::error_code error;
    if (written_ > size_) std::filesystem::resize_file(temporary_, size_, error);
    if (!error) std::filesystem::rename(temporary_, output_, error);
    if (error) throw BuildError(SourcePlace{output_.string()}, "cannot write the package");
    // Set only after the rename succeeded; a throw before this leaves the temporary file to the
    // destructor.
    committed_ = true;
}

}  // namespace build
