/*
 * Decompresses streams made by the test package writer and checks the bytes, the returned count
 * and the movement of the progress bar. CountedBar puts its own window procedure on a real bar to
 * count the positions sent to it. The decode helper writes into one fixed buffer, while the window
 * test takes the output in pieces through a callback. Sizes are chosen around the 4096-byte slices
 * in which the source is read and around the deflate window, where the edge cases lie. A count of
 * -1 means that decoding could not begin.
 */
#include <windows.h>
#include <commctrl.h>

#include <random>

#include "package/stream_decoder.h"
#include "package_writer.h"
#include "stub_fixture.h"

namespace {

using testpkg::Bytes;

// A fixed seed gives the same bytes in each run. Random bytes hardly compress, so the stream stays
// about as long as the data and its number of slices can be foreseen.
Bytes random_bytes(size_t size, unsigned seed = 7) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(generator());
    return bytes;
}

// A real progress bar whose position changes are counted, and the decoder's
// record of it.
class CountedBar {
public:
    CountedBar() {
        static HMODULE common_controls = LoadLibraryA("comctl32.dll");  // registers the bar's class
        (void)common_controls;
        bar_ = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr,
                               nullptr, nullptr);
        // The object pointer is stored before the window procedure is replaced, because
        // count_positions uses it for each message it gets.
        SetWindowLongPtrA(bar_, GWLP_USERDATA, LONG_PTR(this));
        original_ = WNDPROC(SetWindowLongPtrA(bar_, GWLP_WNDPROC, LONG_PTR(&count_positions)));
        record = ProgressBar{bar_, 0};
    }
    // Destroying the window still sends messages through count_positions, which works because the
    // members exist until the destructor's body has ended.
    ~CountedBar() { DestroyWindow(bar_); }
    bool created() const { return bar_ != nullptr; }
    int position() const { return int(SendMessageA(bar_, PBM_GETPOS, 0, 0)); }
    // As a worker sets it: the record keeps the position sent.
    void set(uint32_t position) { move_progress_bar(record, position); }
    // Passed to the decoder as its view of the bar: the window and the last position sent, which
    // starts at 0.
    ProgressBar record;
    int set_count = 0;

private:
    static LRESULT CALLBACK count_positions(HWND window, UINT message, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<CountedBar*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == PBM_SETPOS) ++self->set_count;
        // Each message goes on to the original procedure, so the bar works as usual and its
        // position can be read back.
        return CallWindowProcA(self->original_, window, message, w, l);
    }
    HWND bar_;
    WNDPROC original_;
};

class StreamDecoderTest : public StartedStubTest {};

// The whole destination is offered as capacity. Without a bar and with a denominator of 0 no
// progress is shown.
int decode(const Bytes& source, Bytes& destination, ProgressBar* bar = nullptr, uint32_t denominator = 0) {
    return decode_stream(source.data(), int32_t(source.size()), destination.data(),
                         uint32_t(destination.size()), bar, denominator);
}

TEST_F(StreamDecoderTest, InflatesASyncFlushedStream) {
    Bytes data = random_bytes(20000);
    // The run of equal letters compresses well while the random part does not, so both literal
    // bytes and back-references are decoded.
    data.insert(data.end(), 30000, 'a');
    Bytes out(data.size());
    EXPECT_EQ(decode(testpkg::compress_sync_flushed(data), out), int(data.size()));
    EXPECT_EQ(out, data);
}

TEST_F(StreamDecoderTest, EmptySourceWritesNothingAndSetsNoPosition) {
    CountedBar bar;
    Bytes out(16);
    EXPECT_EQ(decode(Bytes{}, out, &bar.record, 100), 0);
    EXPECT_EQ(bar.set_count, 0);
}

TEST_F(StreamDecoderTest, ASourceOfExactly4096BytesMovesTheBarOnce) {
    // Stored blocks make the compressed size predictable; find the data size
    // whose stream is exactly one slice long.
    Bytes data, stream;
    // Each further byte lengthens an uncompressed stream by one, so trying the sizes in turn
    // reaches 4096 exactly. The assertion after the loop catches a search without success.
    for (size_t size = 4000; size < 4096 && stream.size() != 4096; ++size) {
        data = random_bytes(size);
        stream = testpkg::compress_sync_flushed(data, 0);
    }
    ASSERT_EQ(stream.size(), 4096u);
    CountedBar bar;
    Bytes out(data.size());
    // The denominator equals the stream's length, so the single slice is worth 4096 of 4096, or
    // 100 percent.
    EXPECT_EQ(decode(stream, out, &bar.record, 4096), int(data.size()));
    EXPECT_EQ(out, data);
    EXPECT_EQ(bar.set_count, 1);
    EXPECT_EQ(bar.position(), 100);
}

TEST_F(StreamDecoderTest, OutputExactlyFullAndOutputTooSmallStopAtTheCapacity) {
    Bytes data = random_bytes(10000);
    Bytes stream = testpkg::compress_sync_flushed(data);
    for (size_t capacity : {data.size(), size_t(5000), size_t(1)}) {
        // 64 zero bytes follow the permitted capacity, and any write beyond it would change them.
        Bytes out(capacity + 64, 0);
        int written = decode_stream(stream.data(), int32_t(stream.size()), out.data(), uint32_t(capacity),
                                    nullptr, 0);
        EXPECT_EQ(written, int(capacity));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + capacity, data.begin()));
        EXPECT_EQ(Bytes(out.begin() + capacity, out.end()), Bytes(64, 0)) << "wrote past " << capacity;
    }
}

TEST_F(StreamDecoderTest, ADenominatorOfZeroNeverMovesTheBar) {
    CountedBar bar;
    bar.set(30);
    // Setting the starting position goes through the bar as well, so the counter is cleared to
    // leave only what the decoder sends.
    bar.set_count = 0;
    Bytes data = random_bytes(20000);
    Bytes out(data.size());
    decode(testpkg::compress_sync_flushed(data), out, &bar.record, 0);
    EXPECT_EQ(bar.set_count, 0);
    EXPECT_EQ(bar.position(), 30);
}

TEST_F(StreamDecoderTest, TheBarMovesByTheStreamsShareFromItsPosition) {
    CountedBar bar;
    bar.set(10);
    Bytes data = random_bytes(40000);
    Bytes stream = testpkg::compress_sync_flushed(data);
    Bytes out(data.size());
    // The denominator is twice the stream's length, so this stream accounts for half of the
    // progress: 50 is added to the 10 already there.
    decode(stream, out, &bar.record, uint32_t(stream.size() * 2));
    EXPECT_EQ(bar.position(), 10 + 50);
}

TEST_F(StreamDecoderTest, ACorruptSecondSliceKeepsWhatCameBefore) {
    Bytes first = random_bytes(6000);
    // Level 0 stores the bytes as they are, so the 6000 bytes fill more than one slice and the
    // damage added at the end falls into the second.
    Bytes stream = testpkg::compress_sync_flushed(first, 0);
    ASSERT_GT(stream.size(), 4096u);
    // A block header with the reserved block type: inflate reports a data
    // error as soon as it reaches it, inside the second slice.
    stream.push_back(0x07);
    Bytes tail = testpkg::compress_sync_flushed(random_bytes(3000, 9), 0);
    // The first two bytes are the zlib header, which may stand only at the start of a stream.
    // Without them the tail is valid blocks, so it is the bad header alone that stops decoding.
    stream.insert(stream.end(), tail.begin() + 2, tail.end());
    Bytes out(first.size() + 3000);
    EXPECT_EQ(decode(stream, out), int(first.size()));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), out.begin()));
    // The tail would have filled the last 3000 bytes; a zero at the end shows that it was not
    // decoded.
    EXPECT_EQ(out.back(), 0);
}

// Through a buffer of exactly a window's size, handed over whenever full:
// back-references reach across its start into bytes already handed over.
TEST_F(StreamDecoderTest, AWindowSizedBufferHandsOverEveryByteInOrder) {
    // The block is 100 bytes shorter than the window, so the previous repetition always lies just
    // within reach of a back-reference.
    Bytes block = random_bytes(kDeflateWindowSize - 100, 3);
    Bytes data = block;
    for (int copy = 0; copy < 4; ++copy) {
        // The changed offsets are 0, 997, 1994 and 2991. The block is altered in place, so each
        // repetition keeps the earlier changes.
        block[size_t(copy) * 997] ^= 0x5a;  // a change in each repetition keeps the matches short of whole
        data.insert(data.end(), block.begin(), block.end());
    }
    Bytes stream = testpkg::compress_sync_flushed(data);
    Bytes buffer(kDeflateWindowSize);
    Bytes collected;
    // Captures nothing and gets the vector through the context pointer. The bytes must be copied
    // here, since the buffer is used again for the next piece.
    auto collect = [](void* context, const uint8_t* bytes, uint32_t count) {
        static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + count);
        return true;
    };
    InflateOutput output{buffer.data(), uint32_t(buffer.size()), collect, &collected};
    InflateInput input = block_input(stream.data(), uint32_t(stream.size()));
    EXPECT_EQ(decode_stream_to(input, output, uint32_t(data.size()), nullptr, 0), int(data.size()));
    EXPECT_EQ(collected, data);

    // A smaller buffer could not hold the window: nothing is decoded.
    output.buffer_size = kDeflateWindowSize - 1;
    EXPECT_EQ(decode_stream_to(input, output, uint32_t(data.size()), nullptr, 0), -1);
}

// Without the start-up there is no installer heap, so the decoder cannot get the memory it needs
// to work.
class StreamDecoderWithoutHeapTest : public StubTest {};

TEST_F(StreamDecoderWithoutHeapTest, AStreamThatCannotBeSetUpGivesMinusOne) {
    CountedBar bar;
    ASSERT_TRUE(bar.created());
    Bytes out(16);
    // The stream is valid and its 16 bytes would fit the output, so the -1 can come only from the
    // set-up. The bar must not have moved either.
    Bytes stream = testpkg::compress_sync_flushed(Bytes(16, 'x'));
    EXPECT_EQ(decode(stream, out, &bar.record, 10), -1);
    EXPECT_EQ(bar.set_count, 0);
}

}  // namespace
