// Pictures in memory: RGBA pixels, and a frame placed at a point of the panel. Part of the host's
// public API, with the PNG encoder that turns them into files or bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
static_assert(sizeof(Rgba) == 4, "pixels are copied as rows of four bytes");

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // rows top to bottom

    Image() = default;
    Image(int w, int h, Rgba fill = {0, 0, 0, 0}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    Rgba& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

struct Frame {
    Image image;
    int origin_x = 0;  // panel coordinates of the frame's top-left pixel
    int origin_y = 0;
};

// A PNG of the image (8-bit RGBA, deflated by zlib) in *out; false (and *error set) for an empty
// or oversized image.
bool encode_png(const Image& image, std::vector<uint8_t>* out, std::string* error);

// Writes the image as a PNG file, whole or not at all; false (and *error set) when it cannot.
bool write_png(const std::string& path, const Image& image, std::string* error);

// The largest picture read, on either side.
constexpr int kMaxPictureSide = 8192;
// Reads a PNG picture (any colour type, 8 or 16 bits) into RGBA; false with *error set for
// anything that is not a whole PNG of at most kMaxPictureSide on a side.
bool decode_png(const uint8_t* data, size_t size, Image* out, std::string* error);
