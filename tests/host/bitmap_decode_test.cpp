// Decoding bitmap resources: orientation, depths, and malformed data rejected with a reason.
#include "host/load/dib_image.h"
#include "host_fixture.h"

namespace {

// Appends x in little-endian order, lowest byte first, using `bytes` bytes; for example put(v,
// 0x0102, 2) appends 02 then 01.
void put(std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int i = 0; i < bytes; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// A DIB of 3 x 2 pixels at `depth` bits, rows as given (bottom row first unless top_down).
std::vector<uint8_t> dib(int depth, bool top_down, uint32_t palette_size = 4) {
    std::vector<uint8_t> v;
    // The 40-byte header begins here. The malformed cases below patch it by offset: width at byte
    // 4, height at 8, depth at 14, compression at 16 and palette count at 32.
    put(v, 40, 4);
    put(v, 3, 4);
    // A negative height marks top-down rows; uint32_t(-2) is written as FE FF FF FF.
    put(v, uint32_t(top_down ? -2 : 2), 4);
    put(v, 1, 2);
    put(v, uint32_t(depth), 2);
    put(v, 0, 4);
    put(v, 0, 4);
    put(v, 0, 4);
    put(v, 0, 4);
    // Only the 8-bit image carries a palette, so its count is written here and is 0 at other
    // depths.
    put(v, depth == 8 ? palette_size : 0, 4);
    put(v, 0, 4);
    if (depth == 8) {
        const uint8_t palette[4][4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
        // Entries are stored blue, green, red, reserved, and they cycle through four colours, so
        // index 0 is red, 1 green, 2 blue and 3 white. With palette_size 3, index 3 of the second
        // row lies past the palette.
        for (uint32_t i = 0; i < palette_size; ++i) v.insert(v.end(), palette[i % 4], palette[i % 4] + 4);
        // first stored row: red green blue; second: white red red (each padded to 4 bytes)
        v.insert(v.end(), {0, 1, 2, 0, 3, 0, 0, 0});
    } else {
        // This gives 3 bytes per pixel at 24 bits and 4 at 32. A 24-bit row of 9 bytes pads to 12.
        // The modulo-4 padding works on the whole vector only because the 40-byte header keeps
        // rows starting on a multiple of 4.
        int bpp = depth / 8;
        auto pixel = [&](uint8_t b, uint8_t g, uint8_t r) {
            v.insert(v.end(), {b, g, r});
            if (bpp == 4) v.push_back(0);
        };
        pixel(0, 0, 255), pixel(0, 255, 0), pixel(255, 0, 0);
        while (v.size() % 4 != 0) v.push_back(0);
        pixel(255, 255, 255), pixel(0, 0, 255), pixel(0, 0, 255);
        while (v.size() % 4 != 0) v.push_back(0);
    }
    return v;
}

TEST(BitmapDecode, RowsAreBottomUpUnlessTheHeightIsNegative) {
    for (int depth : {8, 24, 32}) {
        for (bool top_down : {false, true}) {
            std::vector<uint8_t> data = dib(depth, top_down);
            Image image;
            std::string error;
            ASSERT_TRUE(decode_dib(data.data(), data.size(), &image, &error)) << error;
            ASSERT_EQ(image.width, 3);
            ASSERT_EQ(image.height, 2);
            // In a bottom-up image the first stored row is the bottom one, y = 1; a negative
            // height puts it at y = 0.
            int first = top_down ? 0 : 1;  // where the first stored row lands
            EXPECT_EQ(image.at(0, first), kRed) << depth;
            EXPECT_EQ(image.at(1, first), kGreen) << depth;
            EXPECT_EQ(image.at(2, first), kBlue) << depth;
            EXPECT_EQ(image.at(0, 1 - first), kWhite) << depth;
        }
    }
}

TEST(BitmapDecode, MalformedDataIsRejectedWithAReason) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* reason;
    };
    std::vector<uint8_t> short_rows = dib(8, false);
    // Dropping the final padding byte leaves the second row one byte short of its 4-byte boundary.
    short_rows.pop_back();
    std::vector<uint8_t> depth4 = dib(8, false);
    depth4[14] = 4;
    std::vector<uint8_t> compressed = dib(8, false);
    compressed[16] = 1;
    std::vector<uint8_t> zero_width = dib(8, false);
    zero_width[4] = 0;
    std::vector<uint8_t> huge = dib(8, false);
    // Byte 7 is the top byte of the width, which turns 3 into 0x7F000003.
    huge[7] = 0x7F;
    std::vector<uint8_t> header_only = dib(8, false);
    header_only.resize(40);
    std::vector<uint8_t> big_palette = dib(8, false);
    // Byte 33 is the second byte of the palette count, so 4 + 2 * 256 = 516.
    big_palette[33] = 2;  // 516 colours
    const Case cases[] = {
        {"empty", {}, "shorter than its header"},
        {"header only", header_only, "ends early"},
        {"last row short", short_rows, "ends early"},
        {"4 bits", depth4, "4 bits per pixel"},
        {"compressed", compressed, "compression 1"},
        {"zero width", zero_width, "not valid"},
        {"huge", huge, "not valid"},
        {"palette over 256", big_palette, "too large"},
        {"index past palette", dib(8, false, 3), "colour 3 of a palette of 3"},
    };
    for (const Case& c : cases) {
        Image image;
        std::string error;
        EXPECT_FALSE(decode_dib(c.data.data(), c.data.size(), &image, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
