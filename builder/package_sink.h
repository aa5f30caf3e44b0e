// Where a package's bytes go while it is built: appended in order, with
// fields behind the end filled in later and the last bytes given back when
// a file is stored again raw. A file sink writes a temporary file beside the
// output and renames it over the output only once it is whole, so a failed
// build leaves nothing there.
#pragma once
#include <filesystem>
#include <fstream>
#include <vector>

#include "byte_buffer.h"

namespace build {

class PackageSink {
public:
    virtual ~PackageSink() = default;
    virtual void append(const uint8_t* data, size_t size) = 0;
    virtual void overwrite(uint64_t offset, const uint8_t* data, size_t size) = 0;
    // Drops the bytes from `offset` on; appending continues there.
    virtual void cut_back(uint64_t offset) = 0;
    // Adler-32 of the bytes from `offset` to the end.
    virtual uint32_t checksum_from(uint64_t offset) = 0;
    uint64_t size() const { return size_; }
    // The files the package is written to, which no group may pack.
    virtual std::vector<std::filesystem::path> own_files() const { return {}; }

    void append(const Bytes& bytes) { append(bytes.data(), bytes.size()); }
    void append_u32(uint32_t value);
    void overwrite_u32(uint64_t offset, uint32_t value);

protected:
    uint64_t size_ = 0;
};

class MemorySink : public PackageSink {
public:
    using PackageSink::append;
    void append(const uint8_t* data, size_t size) override;
    void overwrite(uint64_t offset, const uint8_t* data, size_t size) override;
    void cut_back(uint64_t offset) override;
    uint32_t checksum_from(uint64_t offset) override;
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

class FileSink : public PackageSink {
public:
    explicit FileSink(std::filesystem::path output);
    ~FileSink() override;  // removes the temporary file unless committed
    using PackageSink::append;
    void append(const uint8_t* data, size_t size) override;
    void overwrite(uint64_t offset, const uint8_t* data, size_t size) override;
    void cut_back(uint64_t offset) override;
    uint32_t checksum_from(uint64_t offset) override;
    std::vector<std::filesystem::path> own_files() const override { return {output_, temporary_}; }
    // Puts the whole package in the output's place.
    void commit();

private:
    void check_stream();

    std::filesystem::path output_, temporary_;
    std::fstream file_;
    uint64_t written_ = 0;  // the file's length: bytes cut back stay until commit
    bool committed_ = false;
};

}  // namespace build
