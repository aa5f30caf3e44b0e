#include "entry_area.h"

#include <atomic>
#include <exception>
#include <fstream>
#include <limits>

#include "deflate_stream.h"
#include "file_time.h"
#include "parallel_for.h"
#include "format/archive_format.h"
#include "pe_version.h"
#include "source_walk.h"

namespace build {

namespace {

// Large files are compressed in pieces of this size, one per core; smaller
// pieces would cost more in lost matches than they gain in speed.
constexpr size_t kPieceSize = size_t(1) << 20;

struct Job {
    const FileGroup* group;
    const SourceEntry* entry;
};

struct PreparedFile {
    format::FileRecord record{};
    bool compressed = false;
    Bytes stored;
    std::exception_ptr error;
};

bool has_version_resource_name(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".exe" || extension == ".dll";
}

Bytes read_whole_file(const Job& job) {
    std::ifstream in(job.entry->path, std::ios::binary);
    Bytes bytes;
    if (in) {
        in.seekg(0, std::ios::end);
        bytes.resize(size_t(in.tellg()));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    if (!in) throw BuildError(job.group->place, "cannot read the file '" + job.entry->path.string() + "'");
    return bytes;
}

PreparedFile prepare_file(const Job& job) {
    std::error_code error;
    const auto status = std::filesystem::status(job.entry->path, error);
    const uint64_t size = error ? 0 : std::filesystem::file_size(job.entry->path, error);
    const std::optional<uint64_t> written = error ? std::nullopt : last_write_file_time(job.entry->path);
    if (error || !written) throw BuildError(job.group->place, "cannot read the file '" + job.entry->path.string() + "'");
    if (size > std::numeric_limits<uint32_t>::max()) {
        throw BuildError(job.group->place, "the file '" + job.entry->path.string() +
                                               "' is 4 GiB or larger, which a package cannot hold");
    }
    PreparedFile file;
    Bytes content = read_whole_file(job);
    format::FileRecord& record = file.record;
    record.attributes = (status.permissions() & std::filesystem::perms::owner_write) != std::filesystem::perms::none ? format::kNormalFileAttributes : format::kReadOnlyFileAttributes;
    // The access time changes with every read: storing the write time keeps
    // two builds of the same tree identical.
    record.last_write_time = *written;
    record.creation_time = record.last_write_time;
    record.last_access_time = record.last_write_time;
    record.size = uint32_t(content.size());
    if (has_version_resource_name(job.entry->path)) {
        if (std::optional<FileVersion> version = read_file_version(content.data(), content.size())) {
            record.version_high = version->high;
            record.version_low = version->low;
        }
    }
    record.stored_size = record.size;
    file.stored = std::move(content);
    return file;
}

// A slice of one file's content, compressed on its own core.
struct Piece {
    size_t file;
    size_t offset;
    size_t size;
    Bytes compressed;
    std::exception_ptr error;
};

std::vector<Piece> cut_into_pieces(const std::vector<Job>& jobs, const std::vector<PreparedFile>& files) {
    std::vector<Piece> pieces;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!jobs[i].group->compress) continue;
        const size_t size = files[i].stored.size();
        for (size_t offset = 0; offset < size; offset += kPieceSize) {
            pieces.push_back(Piece{i, offset, std::min(kPieceSize, size - offset), {}, {}});
        }
    }
    return pieces;
}

// Each file's pieces end to end, kept only when smaller than the file.
void keep_smaller_streams(std::vector<PreparedFile>& files, std::vector<Piece>& pieces) {
    for (size_t p = 0; p < pieces.size();) {
        PreparedFile& file = files[pieces[p].file];
        Bytes stream;
        for (const size_t owner = pieces[p].file; p < pieces.size() && pieces[p].file == owner; ++p) {
            append_bytes(stream, pieces[p].compressed);
            Bytes().swap(pieces[p].compressed);
        }
        if (stream.size() < file.stored.size()) {
            file.compressed = true;
            file.stored = std::move(stream);
            file.record.stored_size = uint32_t(file.stored.size());
        }
    }
}

std::vector<PreparedFile> prepare_files(const std::vector<Job>& jobs, const ProgressReport& progress) {
    std::vector<PreparedFile> files(jobs.size());
    parallel_for(jobs.size(), [&](size_t i) {
        try {
            files[i] = prepare_file(jobs[i]);
        } catch (...) {
            files[i].error = std::current_exception();
        }
    }, [] {});
    for (PreparedFile& file : files) {
        if (file.error) std::rethrow_exception(file.error);
    }
    std::vector<Piece> pieces = cut_into_pieces(jobs, files);
    uint64_t bytes_total = 0;
    for (const Piece& piece : pieces) bytes_total += piece.size;
    std::atomic<uint64_t> bytes_done{0};
    parallel_for(pieces.size(), [&](size_t p) {
        Piece& piece = pieces[p];
        const uint8_t* content = files[piece.file].stored.data();
        const size_t window = std::min(kDeflateWindow, piece.offset);
        try {
            piece.compressed = compress_piece(content + piece.offset, piece.size, content + piece.offset - window,
                                              window, piece.offset == 0, jobs[piece.file].group->level);
        } catch (...) {
            piece.error = std::current_exception();
        }
        bytes_done += piece.size;
    }, [&] {
        if (progress) progress(bytes_done, bytes_total);
    });
    for (const Piece& piece : pieces) {
        if (piece.error) std::rethrow_exception(piece.error);
    }
    keep_smaller_streams(files, pieces);
    return files;
}

void append_entry_head(Bytes& out, const SourceEntry& entry, uint8_t flags) {
    append_text(out, entry.name);
    append_u32(out, entry.depth);
    append_u8(out, flags);
}

}  // namespace

EntryArea write_entry_area(const Project& project, uint32_t first_entry_offset, const ProgressReport& progress) {
    std::vector<std::vector<SourceEntry>> walks;
    std::vector<Job> jobs;
    for (const FileGroup& group : project.file_groups) walks.push_back(walk_sources(group, project.code_page));
    for (size_t g = 0; g < walks.size(); ++g) {
        for (const SourceEntry& entry : walks[g]) {
            if (entry.is_file) jobs.push_back({&project.file_groups[g], &entry});
        }
    }
    std::vector<PreparedFile> files = prepare_files(jobs, progress);
    EntryArea area;
    uint64_t required = 0;
    size_t next_file = 0;
    for (size_t g = 0; g < walks.size(); ++g) {
        const FileGroup& group = project.file_groups[g];
        const size_t header = area.bytes.size();
        append_u32(area.bytes, 0);  // group end, known once the group is written
        append_u32(area.bytes, uint32_t(group.overwrite));
        append_u32(area.bytes, uint32_t(group.comparison));
        append_u32(area.bytes, group.shared ? 1 : 0);
        append_u32(area.bytes, 0);
        append_text(area.bytes, group.target_folder);
        for (const SourceEntry& entry : walks[g]) {
            if (!entry.is_file) {
                append_entry_head(area.bytes, entry, 0);
                continue;
            }
            PreparedFile& file = files[next_file++];
            append_entry_head(area.bytes, entry, uint8_t(format::kEntryIsFile | (file.compressed ? format::kEntryCompressed : 0)));
            const uint8_t* record = reinterpret_cast<const uint8_t*>(&file.record);
            area.bytes.insert(area.bytes.end(), record, record + sizeof file.record);
            append_bytes(area.bytes, file.stored);
            Bytes().swap(file.stored);
            required += file.record.size;
            ++area.file_count;
        }
        const uint64_t end = uint64_t(first_entry_offset) + area.bytes.size();
        if (end > std::numeric_limits<uint32_t>::max()) {
            throw BuildError(group.place, "the files do not fit a package: the archive would pass 4 GiB");
        }
        format::write_u32le(area.bytes.data() + header + format::kGroupEndField, uint32_t(end));
    }
    if (required > std::numeric_limits<uint32_t>::max()) {
        throw BuildError(SourcePlace{project.file.string()}, "the files need 4 GiB or more, which a package cannot state");
    }
    area.required_space = uint32_t(required);
    return area;
}

}  // namespace build
