/*
 * Checks that the outputs of compress_piece, joined in order, form one stream that
 * inflate_sync_flushed reads back whole, and that a wrong expected size is refused. Each piece is
 * given the plain bytes before it as a window, so it can refer backwards without the earlier
 * pieces' compressed form.
 */
#include "deflate_stream.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Text-like data with long-range repeats, so that pieces lean on the window
// of the piece before them.
build::Bytes sample(size_t size) {
    std::mt19937 random(7);
    const std::string words[] = {"setup ", "package ", "archive ", "entry ", "stub ", "\n"};
    build::Bytes out;
    while (out.size() < size) {
        const std::string& word = words[random() % std::size(words)];
        out.insert(out.end(), word.begin(), word.end());
    }
    out.resize(size);
    return out;
}

TEST(DeflateStreamTest, PiecesLaidEndToEndAreOneSyncFlushedStream) {
    for (size_t piece_size : {size_t(1000), size_t(40000), size_t(1) << 20}) {
        // The 17 extra bytes leave a short last piece: 3017 bytes are cut into 1000, 1000, 1000
        // and 17.
        const build::Bytes data = sample(3 * piece_size + 17);
        build::Bytes stream;
        for (size_t offset = 0; offset < data.size(); offset += piece_size) {
            const size_t size = std::min(piece_size, data.size() - offset);
            // Zero for the first piece. Later the pointer passed below steps back by this same
            // amount, so the window ends exactly where the piece starts.
            const size_t window = std::min(build::kDeflateWindow, offset);
            build::append_bytes(stream, build::compress_piece(data.data() + offset, size, data.data() + offset - window,
                                                              window, offset == 0, 9));
        }
        ASSERT_GE(stream.size(), 4u);
        // A sync flush ends in an empty stored block, whose length 0000 and complement ffff are
        // these four bytes.
        EXPECT_EQ(build::Bytes(stream.end() - 4, stream.end()), (build::Bytes{0x00, 0x00, 0xff, 0xff}));
        build::Bytes inflated;
        EXPECT_TRUE(build::inflate_sync_flushed(stream.data(), stream.size(), data.size(), inflated)) << piece_size;
        EXPECT_EQ(inflated, data) << piece_size;
        // One piece more or less costs little: the window carries over.
        EXPECT_LT(stream.size(), build::compress_sync_flushed(data, 9).size() * 102 / 100 + 64) << piece_size;
    }
}

}  // namespace

namespace {

TEST(DeflateStreamTest, ADamagedSizeFieldIsRefusedBeforeAnythingIsAllocated) {
    const build::Bytes stream = build::compress_sync_flushed(sample(100), 9);
    build::Bytes out;
    EXPECT_FALSE(build::inflate_sync_flushed(stream.data(), stream.size(), 0xffffffffu, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(build::inflate_sync_flushed(stream.data(), stream.size(), 101, out));  // one byte more than it holds
}

}  // namespace
