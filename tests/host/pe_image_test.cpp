// The walk of a PE resource directory, on an image made in memory: what is in order is found,
// what points out of the directory or the image is named and left out.
#include "host/load/pe_image.h"
#include "host_fixture.h"

#include <cstring>

namespace {

class Directory {
public:
    // A directory at `offset` with `ids` id entries (each pair: id, target).
    void directory(size_t offset, std::vector<std::pair<uint32_t, uint32_t>> entries,
                   uint16_t claimed = 0) {
        put16(offset + 14, claimed != 0 ? claimed : uint16_t(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            put32(offset + 16 + i * 8, entries[i].first);
            put32(offset + 20 + i * 8, entries[i].second);
        }
    }
    void data_entry(size_t offset, uint32_t rva, uint32_t size) {
        put32(offset, rva);
        put32(offset + 4, size);
    }
    uint8_t* bytes() { return bytes_; }

private:
    void put16(size_t at, uint16_t v) { std::memcpy(bytes_ + at, &v, 2); }
    void put32(size_t at, uint32_t v) { std::memcpy(bytes_ + at, &v, 4); }
    alignas(8) uint8_t bytes_[1024] = {};
};

constexpr uint32_t kSub = 0x80000000;

TEST(PeResources, WhatIsInOrderIsFoundAndWhatPointsOutIsNamed) {
    Directory d;
    // The directory fills the first 512 bytes of a 1024-byte image; resource bytes at 600.
    d.directory(0, {{2, kSub | 64}, {10, kSub | 0x7FFFFFF0}, {11, kSub | 256}});
    d.directory(64, {{0x1000, kSub | 128}, {0x2000, kSub | 160}});
    d.directory(128, {{0x409, 192}});
    d.directory(160, {{0x409, 208}});
    d.data_entry(192, 600, 16);
    d.data_entry(208, 1000, 100);  // runs past the image
    d.directory(256, {}, 0xFFFF);
    const uintptr_t base = reinterpret_cast<uintptr_t>(d.bytes());
    ModuleMemory memory({{base, base + 1024, kMemoryRead}});

    PeResources found = read_pe_resources(d.bytes(), 0, 512, memory);
    ASSERT_EQ(found.resources.size(), 1u);
    EXPECT_EQ(found.resources[0].type, 2u);
    EXPECT_EQ(found.resources[0].id, 0x1000u);
    EXPECT_EQ(found.resources[0].data, d.bytes() + 600);
    EXPECT_EQ(found.resources[0].size, 16u);
    EXPECT_EQ(found.problems,
              (std::vector<std::string>{
                  "resource type 2, id 0x2000: its 100 bytes lie outside the module's memory",
                  "resource type 10: its directory lies outside the resource directory",
                  "resource type 11: its 65535 entries run past the end of the resource directory"}));

    // A directory that does not lie in the module's memory is not read at all.
    found = read_pe_resources(d.bytes(), 512, 1024, memory);
    EXPECT_TRUE(found.resources.empty());
    EXPECT_EQ(found.problems,
              std::vector<std::string>{"the resource directory lies outside the module's memory"});
}

}  // namespace
