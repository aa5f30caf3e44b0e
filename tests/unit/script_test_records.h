// Setup script records for tests, on top of the test package writer's raw
// records, and a guarded place for bytes that must not be read past.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/script_format.h"
#include "package_writer.h"

namespace scripttest {

using testpkg::Bytes;
using format::RecordType;

// The terminator is always written, so an empty text still takes one byte and keeps its place in a
// payload.
inline Bytes text(const std::string& value) {
    Bytes out(value.begin(), value.end());
    out.push_back(0);
    return out;
}

inline Bytes u16(uint16_t value) { return {uint8_t(value), uint8_t(value >> 8)}; }

// Lowest byte first, whatever the host's order: 0x00102030 becomes 30 20 10 00.
inline Bytes u32(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

inline Bytes record(RecordType type, const Bytes& payload) {
    return testpkg::raw_record(int32_t(type), payload);
}

inline Bytes text_record(RecordType type, const std::string& value) { return record(type, text(value)); }

// Two terminated texts back to back; the zero after the name is all that separates it from the
// value.
inline Bytes variable_record(const std::string& name, const std::string& value) {
    return record(RecordType::variable, testpkg::concat({text(name), text(value)}));
}

inline Bytes localized_text_record(uint16_t language, uint8_t group, uint8_t index, const std::string& value) {
    return record(RecordType::text, testpkg::concat({u16(language), {group, index}, text(value)}));
}

// One byte for the automatic flag, then two per language in the given order, so two ids make a
// payload of five bytes.
inline Bytes language_record(bool automatic, const std::vector<uint16_t>& ids) {
    Bytes payload = {uint8_t(automatic ? 1 : 0)};
    for (uint16_t id : ids) payload = testpkg::concat({payload, u16(id)});
    return record(RecordType::language, payload);
}

// The payload's length is the number of pages given, which lets a test write a record that is too
// short.
inline Bytes page_enable_record(const std::vector<uint8_t>& pages) {
    return record(RecordType::page_enable, pages);
}

// The product record's twelve items, each a plausible default.
struct Product {
    std::string name = "Widget";
    std::string title = "Widget 2";
    std::string text_font = "Verdana,0x102030";
    uint32_t page_colour = 1u << 24;
    uint32_t button_band_colour = 0x00112233;
    std::string title_font = "Arial,0xA0B0C0";
    uint32_t header_band_colour = 0x00445566;
    uint8_t look_options = 0;
    std::string previous_location;
    std::string finish_item_1;
    std::string finish_item_2;
    uint8_t setup_options = 0;

    // The items carry no tags or offsets, so their order and widths here must match what the
    // interpreter reads; one item moved or resized shifts all that follow.
    Bytes payload() const {
        return testpkg::concat({text(name), text(title), text(text_font), u32(page_colour),
                                u32(button_band_colour), text(title_font), u32(header_band_colour),
                                {look_options}, text(previous_location), text(finish_item_1),
                                text(finish_item_2), {setup_options}});
    }
    // The qualification is needed because the member's own name hides the free function.
    Bytes record() const { return scripttest::record(RecordType::product, payload()); }
};

inline Bytes script(std::initializer_list<Bytes> records) {
    return testpkg::concat({testpkg::concat(records), testpkg::end_marker()});
}

// Bytes placed so that they end where a page without access begins: a read
// of one byte past them faults.
class GuardedBytes {
public:
    // The bytes must fit in one page. With pages of 4096 bytes, ten bytes start at offset 4086 and
    // the last sits at 4095, right before the barrier.
    explicit GuardedBytes(const Bytes& bytes) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        EXPECT_LE(bytes.size(), page_);
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
        data_ = base_ + page_ - bytes.size();
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
        size_ = uint32_t(bytes.size());
    }
    // MEM_RELEASE needs the address that was reserved, not data_, and a size of zero.
    ~GuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
    // A copy would release the same pages a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // For empty input this points at the barrier itself, so not even one byte may be read.
    const uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }

private:
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    DWORD page_ = 0;
};

}  // namespace scripttest
