// The version resource and the PE walk that finds it in a DLL: what a good record says, and that
// damaged bytes (cut short anywhere, lengths and offsets that point elsewhere) give a message,
// never a read outside the bytes or a loop without end. The records the build writes are
// checked against windres's own, byte for byte, by win32.module_versions.
#include "host/load/pe_file.h"
#include "host/load/version_resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

VersionInfo sample_info() {
    VersionInfo info;
    info.file_version = {0, 8, 0, 0};
    info.product_version = {1, 2, 3, 4};
    info.strings = {{"FileDescription", "Click_Pad: click pad"}, {"FileVersion", "0.8.0"}};
    return info;
}

void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    put16(v, at, x & 0xFFFF);
    put16(v, at + 2, x >> 16);
}

TEST(VersionResource, ReadsWhatWasWritten) {
    const std::vector<uint8_t> bytes = version_resource_write(sample_info());
    VersionInfo read;
    std::string error;
    ASSERT_TRUE(version_resource_read(bytes.data(), bytes.size(), &read, &error)) << error;
    EXPECT_EQ(version_numbers_text(read.file_version), "0.8.0.0");
    EXPECT_EQ(version_numbers_text(read.product_version), "1.2.3.4");
    EXPECT_EQ(read.strings, sample_info().strings);
    EXPECT_EQ(read.file_type, 2u);
}

TEST(VersionResource, CutShortAnywhereGivesAMessage) {
    const std::vector<uint8_t> bytes = version_resource_write(sample_info());
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + ptrdiff_t(keep));
        VersionInfo read;
        std::string error;
        EXPECT_FALSE(version_resource_read(part.data(), part.size(), &read, &error)) << keep;
        EXPECT_FALSE(error.empty()) << keep;
    }
}

TEST(VersionResource, DamagedLengthsAndNamesGiveAMessage) {
    const std::vector<uint8_t> good = version_resource_write(sample_info());
    // Offsets in the record as written: the root block at 0, its name from 6, its fixed part at
    // 40, the StringFileInfo block at 92.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"root longer than the bytes", [](auto& b) { put16(b, 0, 0xFFFF); }},
        {"root shorter than its header", [](auto& b) { put16(b, 0, 2); }},
        {"fixed part shorter than its record", [](auto& b) { put16(b, 2, 10); }},
        {"fixed part without its signature", [](auto& b) { put32(b, 40, 0); }},
        {"first child longer than the root", [](auto& b) { put16(b, 92, 0xFFF0); }},
        // A child of length 0 would never move the walk on.
        {"child of length 0", [](auto& b) { put16(b, 92, 0); }},
        {"name without its end",
         [](auto& b) {
             for (size_t p = 6; p + 1 < b.size(); p += 2) put16(b, p, 'X');
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        VersionInfo read;
        std::string error;
        EXPECT_FALSE(version_resource_read(bytes.data(), bytes.size(), &read, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// A minimal 32-bit PE file: headers, one section ".rsrc" holding the resource directory for
// type 16, number 1, language 0x409, and the data "hello".
struct TinyPe {
    static constexpr size_t kOptional = 0x58;        // optional header
    static constexpr size_t kSectionTable = 0x138;   // after 224 bytes of optional header
    static constexpr size_t kSection = 0x200;        // the section's bytes in the file
    static constexpr uint32_t kSectionAddress = 0x1000;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kSection + 0x5D, 0);

    TinyPe() {
        bytes[0] = 'M';
        bytes[1] = 'Z';
        put32(bytes, 0x3C, 0x40);
        std::memcpy(&bytes[0x40], "PE\0\0", 4);
        put16(bytes, 0x44, 0x14C);            // i386
        put16(bytes, 0x46, 1);                // one section
        put16(bytes, 0x54, 224);              // optional header size
        put16(bytes, kOptional, 0x10B);       // PE32
        put32(bytes, kOptional + 92, 16);     // data directories
        put32(bytes, kOptional + 112, kSectionAddress);  // resources: address, size
        put32(bytes, kOptional + 116, 0x5D);
        std::memcpy(&bytes[kSectionTable], ".rsrc", 5);
        put32(bytes, kSectionTable + 8, 0x5D);           // size in memory
        put32(bytes, kSectionTable + 12, kSectionAddress);
        put32(bytes, kSectionTable + 16, 0x5D);          // size in the file
        put32(bytes, kSectionTable + 20, kSection);
        // type directory -> name directory -> language directory -> data entry -> data
        directory(0x00, 16, 0x80000000u | 0x18);
        directory(0x18, 1, 0x80000000u | 0x30);
        directory(0x30, 0x409, 0x48);
        put32(bytes, kSection + 0x48, kSectionAddress + 0x58);
        put32(bytes, kSection + 0x4C, 5);
        std::memcpy(&bytes[kSection + 0x58], "hello", 5);
    }
    void directory(size_t at, uint32_t id, uint32_t target) {
        put16(bytes, kSection + at + 14, 1);  // one numbered entry
        put32(bytes, kSection + at + 16, id);
        put32(bytes, kSection + at + 20, target);
    }
};

PeLookup find(const std::vector<uint8_t>& bytes, uint32_t type, std::vector<uint8_t>* out,
              std::string* error) {
    return pe_file_resource(bytes.data(), bytes.size(), type, 1, out, error);
}

TEST(PeResources, FindsTheResourceAndKnowsWhenThereIsNone) {
    TinyPe pe;
    std::vector<uint8_t> found;
    std::string error;
    ASSERT_EQ(find(pe.bytes, 16, &found, &error), PeLookup::kFound) << error;
    EXPECT_EQ(std::string(found.begin(), found.end()), "hello");
    EXPECT_EQ(find(pe.bytes, 2, &found, &error), PeLookup::kAbsent);
}

TEST(PeResources, CutShortAnywhereGivesAMessage) {
    TinyPe pe;
    for (size_t keep = 0; keep < pe.bytes.size(); ++keep) {
        std::vector<uint8_t> part(pe.bytes.begin(), pe.bytes.begin() + ptrdiff_t(keep));
        std::vector<uint8_t> found;
        std::string error;
        EXPECT_EQ(find(part, 16, &found, &error), PeLookup::kMalformed) << keep;
        EXPECT_FALSE(error.empty()) << keep;
    }
}

TEST(PeResources, OffsetsAndCountsThatPointElsewhereGiveAMessage) {
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"PE header beyond the file", 0x3C, 0xFFFFFF00u},
        {"resources at an address no section holds", TinyPe::kOptional + 112, 0x9000},
        {"directory with more entries than bytes", TinyPe::kSection + 14, 0xFFFF},
        {"type entry pointing to data", TinyPe::kSection + 20, 0x18},
        {"language entry pointing to a directory", TinyPe::kSection + 0x30 + 20, 0x80000000u | 0x48},
        {"directory offset beyond the section", TinyPe::kSection + 20, 0x80000000u | 0x7FFFFFF0u},
        {"data larger than its section", TinyPe::kSection + 0x4C, 0x10000},
        {"section bytes beyond the file", TinyPe::kSectionTable + 20, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
        TinyPe pe;
        if (c.at == TinyPe::kSection + 14)
            put16(pe.bytes, c.at, c.value);
        else
            put32(pe.bytes, c.at, c.value);
        std::vector<uint8_t> found;
        std::string error;
        EXPECT_EQ(find(pe.bytes, 16, &found, &error), PeLookup::kMalformed) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
