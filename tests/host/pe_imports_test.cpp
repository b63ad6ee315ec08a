// The walk of a loaded module's imports (the Win32 host points a module's DirectSound imports to
// its own device with it): what it finds in a well-formed image, and that an image cut short or
// with addresses that point elsewhere gives a message, never a read outside the image.
#include "host/load/pe_imports.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    put16(v, at, x & 0xFFFF);
    put16(v, at + 2, x >> 16);
}
void put_text(std::vector<uint8_t>& v, size_t at, const char* text) {
    std::memcpy(&v[at], text, std::strlen(text) + 1);
}

// A 32-bit image as the loader lays it out (addresses are offsets), 0x400 bytes: imports from
// KERNEL32.dll (Sleep) and DSOUND.DLL (DirectSoundCreate by name, ordinal 2 by number).
struct TinyImage {
    static constexpr size_t kSize = 0x400;
    static constexpr size_t kOptional = 0x58;
    static constexpr size_t kDescriptors = 0x200;
    static constexpr size_t kLastByteRead = 0x343;  // the end of "DirectSoundCreate"
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kSize, 0);

    TinyImage() {
        bytes[0] = 'M';
        bytes[1] = 'Z';
        put32(bytes, 0x3C, 0x40);
        std::memcpy(&bytes[0x40], "PE\0\0", 4);
        put16(bytes, 0x44, 0x14C);
        put16(bytes, 0x54, 224);
        put16(bytes, kOptional, 0x10B);
        put32(bytes, kOptional + 56, kSize);     // size of the image
        put32(bytes, kOptional + 92, 16);        // data directories
        put32(bytes, kOptional + 104, kDescriptors);  // imports
        put32(bytes, kOptional + 108, 60);
        descriptor(0, 0x280, 0x300, 0x2A0);
        descriptor(1, 0x2C0, 0x310, 0x2E0);
        put32(bytes, 0x280, 0x320);
        put32(bytes, 0x2C0, 0x330);
        put32(bytes, 0x2C4, 0x80000002u);
        put_text(bytes, 0x300, "KERNEL32.dll");
        put_text(bytes, 0x310, "DSOUND.DLL");
        put_text(bytes, 0x322, "Sleep");
        put_text(bytes, 0x332, "DirectSoundCreate");
    }
    void descriptor(size_t index, uint32_t names, uint32_t name, uint32_t slots) {
        const size_t at = kDescriptors + index * 20;
        put32(bytes, at, names);
        put32(bytes, at + 12, name);
        put32(bytes, at + 16, slots);
    }
};

TEST(PeImports, ListsTheImportsOfOneDllWithTheirSlots) {
    TinyImage image;
    EXPECT_EQ(pe_image_size(image.bytes.data(), image.bytes.size()), TinyImage::kSize);
    std::vector<PeImport> imports;
    std::string error;
    ASSERT_TRUE(pe_image_imports(image.bytes.data(), image.bytes.size(), "dsound.dll", &imports,
                                 &error))
        << error;
    ASSERT_EQ(imports.size(), 2u);
    EXPECT_EQ(imports[0].function, "DirectSoundCreate");
    EXPECT_EQ(imports[0].slot, 0x2E0u);
    EXPECT_EQ(imports[1].function, "");
    EXPECT_EQ(imports[1].ordinal, 2);
    EXPECT_EQ(imports[1].slot, 0x2E4u);
    ASSERT_TRUE(pe_image_imports(image.bytes.data(), image.bytes.size(), "user32.dll", &imports,
                                 &error));
    EXPECT_TRUE(imports.empty());
}

TEST(PeImports, ImageCutShortGivesAMessage) {
    TinyImage image;
    for (size_t keep = 0; keep <= TinyImage::kLastByteRead; ++keep) {
        std::vector<PeImport> imports;
        std::string error;
        EXPECT_FALSE(pe_image_imports(image.bytes.data(), keep, "dsound.dll", &imports, &error))
            << keep;
        EXPECT_FALSE(error.empty()) << keep;
    }
}

TEST(PeImports, AddressesThatPointElsewhereGiveAMessage) {
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"import directory beyond the image", TinyImage::kOptional + 104, 0x7FFFFFF0u},
        {"DLL name beyond the image", TinyImage::kDescriptors + 20 + 12, 0xFFFFFFF0u},
        {"function name beyond the image", 0x2C0, 0x7FFFFFF0u},
        {"slots beyond the image", TinyImage::kDescriptors + 20 + 16, 0xFFFFFFF0u},
        {"no name table", TinyImage::kDescriptors + 20, 0},
    };
    for (const Case& c : cases) {
        TinyImage image;
        put32(image.bytes, c.at, c.value);
        std::vector<PeImport> imports;
        std::string error;
        EXPECT_FALSE(pe_image_imports(image.bytes.data(), image.bytes.size(), "dsound.dll",
                                      &imports, &error))
            << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
