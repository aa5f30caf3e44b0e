#include "entry_area.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <optional>
#include <thread>

#include "deflate_stream.h"
#include "file_time.h"
#include "format/archive_format.h"
#include "ordered_work.h"
#include "pe_version.h"
#include "source_walk.h"

namespace build {

namespace {

// Files are read and compressed in pieces of this size, one per thread;
// smaller pieces would cost more in lost matches than they gain in speed.
constexpr size_t kPieceSize = size_t(1) << 20;
// Pieces read but not yet written. A piece that compresses slowly holds up
// the writer while the other threads go on, so each thread may run well
// ahead of it; the cap bounds the memory on machines with many cores: a
// waiting piece keeps at most its data or its compressed form, about 1 MiB.
constexpr size_t kPiecesInFlightPerThread = 8;
constexpr size_t kMaxPiecesInFlight = 128;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

struct Job {
    const FileGroup* group;
    const SourceEntry* entry;
    std::optional<uint64_t> newest_time;  // FILETIME
};

// What tells that a file changed: its size and its last write time.
struct FileStamp {
    std::optional<uint64_t> size, written;
    bool operator==(const FileStamp&) const = default;
};

// What is known of a file before its content is read.
struct FileFacts {
    format::FileRecord record{};
    size_t piece_count = 0;
    FileStamp stamp;
};

struct PieceSpan {
    size_t file;
    uint64_t offset;
    size_t size;
};

struct Piece {
    Bytes raw;  // the slice itself: kept for stored groups and for files of one piece
    Bytes compressed;
    std::optional<FileVersion> version;  // on a program's first piece
    size_t size = 0;
};

BuildError unreadable(const Job& job) {
    return BuildError(job.group->place, "cannot read the file '" + job.entry->path.string() + "'");
}

bool has_version_resource_name(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".exe" || extension == ".dll";
}

FileStamp stamp_file(const std::filesystem::path& path) {
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    return FileStamp{error ? std::nullopt : std::optional<uint64_t>(size), last_write_file_time(path)};
}

// Each piece reads its slice of the file, and the compressor's window before
// it, on its own: a file rewritten meanwhile would go into the package as a
// mix of both versions. So it must look the same after its last read as it
// did before its first.
void check_unchanged(const Job& job, const FileFacts& facts) {
    if (stamp_file(job.entry->path) == facts.stamp) return;
    throw BuildError(job.group->place, "the file '" + job.entry->path.string() +
                                           "' changed while it was read; build again once nothing writes to it");
}

FileFacts gather_facts(const Job& job) {
    std::error_code error;
    const auto status = std::filesystem::status(job.entry->path, error);
    const FileStamp stamp = stamp_file(job.entry->path);
    if (error || !stamp.size || !stamp.written) throw unreadable(job);
    const uint64_t size = *stamp.size;
    if (size > std::numeric_limits<uint32_t>::max()) {
        throw BuildError(job.group->place, "the file '" + job.entry->path.string() +
                                               "' is 4 GiB or larger, which a package cannot hold");
    }
    FileFacts facts;
    format::FileRecord& record = facts.record;
    record.attributes = (status.permissions() & std::filesystem::perms::owner_write) != std::filesystem::perms::none ? format::kNormalFileAttributes : format::kReadOnlyFileAttributes;
    // The access time changes with every read: storing the write time keeps
    // two builds of the same tree identical.
    record.last_write_time = std::min(*stamp.written, job.newest_time.value_or(*stamp.written));
    record.creation_time = record.last_write_time;
    record.last_access_time = record.last_write_time;
    record.size = uint32_t(size);
    record.stored_size = record.size;
    facts.piece_count = size_t((size + kPieceSize - 1) / kPieceSize);
    facts.stamp = stamp;
    return facts;
}

Bytes read_file_range(const Job& job, const FileFacts& facts, uint64_t offset, size_t size) {
    std::ifstream in(job.entry->path, std::ios::binary);
    Bytes bytes(size);
    in.seekg(std::streamoff(offset));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    if (in) return bytes;
    check_unchanged(job, facts);  // a file cut short meanwhile is told as such
    throw unreadable(job);
}

// A piece's data, preceded in compressed groups by the window of the data
// before it, which the piece's stream continues.
Piece read_piece(const Job& job, const FileFacts& facts, const PieceSpan& span) {
    const size_t window = job.group->compress ? size_t(std::min<uint64_t>(kDeflateWindow, span.offset)) : 0;
    Bytes input = read_file_range(job, facts, span.offset - window, window + span.size);
    Piece piece;
    piece.size = span.size;
    if (span.offset == 0 && has_version_resource_name(job.entry->path)) {
        const Bytes whole = facts.piece_count == 1 ? Bytes() : read_file_range(job, facts, 0, facts.record.size);
        const Bytes& content = facts.piece_count == 1 ? input : whole;
        piece.version = read_file_version(content.data(), content.size());
    }
    if (job.group->compress) {
        piece.compressed = compress_piece(input.data() + window, span.size, input.data(), window, span.offset == 0,
                                          job.group->level);
    }
    if (!job.group->compress || facts.piece_count == 1) piece.raw = std::move(input);
    return piece;
}

// Takes the pieces in order for the writer, and reports the progress now
// and then.
class PieceSource {
public:
    PieceSource(const std::vector<Job>& jobs, const std::vector<FileFacts>& facts, const std::vector<PieceSpan>& spans,
                unsigned threads, const ProgressReport& progress)
        : work_(spans.size(), threads,
                std::min(kMaxPiecesInFlight, threads * kPiecesInFlightPerThread),
                [&jobs, &facts, &spans](size_t p) {
                    return read_piece(jobs[spans[p].file], facts[spans[p].file], spans[p]);
                }),
          progress_(progress) {
        for (const PieceSpan& span : spans) bytes_total_ += span.size;
    }

    Piece take() {
        Piece piece = work_.take();
        bytes_done_ += piece.size;
        const auto now = std::chrono::steady_clock::now();
        if (progress_ && now - last_report_ >= kProgressInterval) {
            last_report_ = now;
            progress_(bytes_done_, bytes_total_);
        }
        return piece;
    }

private:
    OrderedWork<Piece> work_;
    const ProgressReport& progress_;
    uint64_t bytes_done_ = 0, bytes_total_ = 0;
    std::chrono::steady_clock::time_point last_report_{};
};

void append_entry_head(PackageSink& out, const SourceEntry& entry, uint8_t flags, const format::FileRecord* record) {
    Bytes head;
    append_text(head, entry.name);
    append_u32(head, entry.depth);
    append_u8(head, flags);
    if (record) {
        const uint8_t* fields = reinterpret_cast<const uint8_t*>(record);
        head.insert(head.end(), fields, fields + sizeof *record);
    }
    out.append(head);
}

void append_file_head(PackageSink& out, const SourceEntry& entry, format::FileRecord& record, bool compressed) {
    append_entry_head(out, entry, uint8_t(format::kEntryIsFile | (compressed ? format::kEntryCompressed : 0)), &record);
}

// The file's content once more, slice by slice: its compressed stream came
// out no smaller than the file.
void append_file_content(PackageSink& out, const Job& job, const FileFacts& facts) {
    const uint32_t size = facts.record.size;
    for (uint64_t offset = 0; offset < size; offset += kPieceSize) {
        out.append(read_file_range(job, facts, offset, size_t(std::min<uint64_t>(kPieceSize, size - offset))));
    }
}

// A file is stored compressed only when its stream is smaller than the file.
void write_file_entry(PackageSink& out, PieceSource& pieces, const Job& job, FileFacts& facts) {
    format::FileRecord& record = facts.record;
    const bool compress = job.group->compress;
    Piece piece = facts.piece_count ? pieces.take() : Piece{};
    if (piece.version) {
        record.version_high = piece.version->high;
        record.version_low = piece.version->low;
    }
    if (facts.piece_count <= 1) {
        const bool compressed = compress && piece.compressed.size() < piece.raw.size();
        const Bytes& stored = compressed ? piece.compressed : piece.raw;
        record.stored_size = uint32_t(stored.size());
        append_file_head(out, *job.entry, record, compressed);
        out.append(stored);
        return;
    }
    const uint64_t head = out.size();
    append_file_head(out, *job.entry, record, compress);
    const uint64_t data = out.size();
    for (size_t p = 0;;) {
        out.append(compress ? piece.compressed : piece.raw);
        if (++p == facts.piece_count) break;
        piece = pieces.take();
    }
    if (!compress) return;
    const uint64_t stream_size = out.size() - data;
    if (stream_size < record.size) {
        record.stored_size = uint32_t(stream_size);
        out.overwrite(data - sizeof record, reinterpret_cast<const uint8_t*>(&record), sizeof record);
        return;
    }
    out.cut_back(head);
    append_file_head(out, *job.entry, record, false);
    append_file_content(out, job, facts);
}

void append_group_header(PackageSink& out, const FileGroup& group) {
    Bytes header;
    append_u32(header, 0);  // group end, known once the group is written
    append_u32(header, uint32_t(group.overwrite));
    append_u32(header, uint32_t(group.comparison));
    append_u32(header, group.shared ? 1 : 0);
    append_u32(header, 0);
    append_text(header, group.target_folder);
    out.append(header);
}

std::vector<PieceSpan> cut_into_pieces(const std::vector<FileFacts>& facts) {
    std::vector<PieceSpan> spans;
    for (size_t i = 0; i < facts.size(); ++i) {
        const uint32_t size = facts[i].record.size;
        for (uint64_t offset = 0; offset < size; offset += kPieceSize) {
            spans.push_back(PieceSpan{i, offset, size_t(std::min<uint64_t>(kPieceSize, size - offset))});
        }
    }
    return spans;
}

// A package written into a source folder would pack its own half-written
// file, or the package an earlier build left there.
void refuse_own_files(const Project& project, const std::vector<std::vector<SourceEntry>>& walks,
                      const std::vector<std::filesystem::path>& own_files) {
    for (size_t g = 0; g < walks.size(); ++g) {
        for (const SourceEntry& entry : walks[g]) {
            for (const std::filesystem::path& own : own_files) {
                std::error_code ignored;
                if (!entry.is_file || !std::filesystem::equivalent(entry.path, own, ignored)) continue;
                const std::string name = own_files.front().filename().string();
                throw BuildError(project.file_groups[g].place,
                                 "the package '" + own_files.front().string() + "' is written into this source "
                                 "folder and would be packed into itself: write it elsewhere, or exclude '" +
                                 name + "*'");
            }
        }
    }
}

}  // namespace

EntryArea write_entry_area(const Project& project, PackageSink& out, uint64_t archive_start,
                           const ProgressReport& progress, unsigned threads) {
    std::vector<std::vector<SourceEntry>> walks;
    std::vector<Job> jobs;
    for (const FileGroup& group : project.file_groups) walks.push_back(walk_sources(group, project.code_page));
    refuse_own_files(project, walks, out.own_files());
    for (size_t g = 0; g < walks.size(); ++g) {
        for (const SourceEntry& entry : walks[g]) {
            if (entry.is_file) jobs.push_back({&project.file_groups[g], &entry, project.newest_file_time});
        }
    }
    std::vector<FileFacts> facts;
    uint64_t required = 0;
    for (const Job& job : jobs) {
        facts.push_back(gather_facts(job));
        required += facts.back().record.size;
    }
    // Told before the work of compressing, not after it.
    if (required > std::numeric_limits<uint32_t>::max()) {
        throw BuildError(SourcePlace{project.file.string()}, "the files need 4 GiB or more, which a package cannot state");
    }
    const std::vector<PieceSpan> spans = cut_into_pieces(facts);
    if (!threads) threads = std::max(1u, std::thread::hardware_concurrency());
    PieceSource pieces(jobs, facts, spans, threads, progress);

    EntryArea area;
    area.required_space = uint32_t(required);
    size_t next_file = 0;
    for (size_t g = 0; g < walks.size(); ++g) {
        const FileGroup& group = project.file_groups[g];
        const uint64_t header = out.size();
        append_group_header(out, group);
        for (const SourceEntry& entry : walks[g]) {
            if (!entry.is_file) {
                append_entry_head(out, entry, 0, nullptr);
                continue;
            }
            write_file_entry(out, pieces, jobs[next_file], facts[next_file]);
            check_unchanged(jobs[next_file], facts[next_file]);
            ++next_file;
            ++area.file_count;
        }
        // The setup program reads its file by 32-bit positions from the file's start.
        if (out.size() > std::numeric_limits<uint32_t>::max()) {
            throw BuildError(group.place, "the files do not fit a package: it would pass 4 GiB");
        }
        out.overwrite_u32(header + format::kGroupEndField, uint32_t(out.size() - archive_start));
    }
    return area;
}

}  // namespace build
