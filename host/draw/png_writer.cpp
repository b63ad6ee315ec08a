// A small PNG encoder: 8-bit RGBA, no interlace, filter type 0 on every row, the image data
// deflated by zlib (both forms of the host link it). The file is written whole or reported as
// failed.
#include "host/draw/image.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include <zlib.h>

namespace {

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t size) {
    static const struct Table {
        uint32_t v[256];
        Table() {
            for (uint32_t n = 0; n < 256; ++n) {
                uint32_t c = n;
                for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                v[n] = c;
            }
        }
    } table;
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table.v[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Appends one chunk: length, type, data, CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put_u32(out, uint32_t(size));
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put_u32(out, crc32_update(0, &out[type_at], size + 4));
}

bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

bool encode_png(const Image& image, std::vector<uint8_t>* out, std::string* error) {
    if (image.width <= 0 || image.height <= 0) return fail(error, "the image is empty");
    if (image.pixels.size() != size_t(image.width) * size_t(image.height))
        return fail(error, "the image's pixel count does not match its size");
    // Rows of a filter byte and the pixels; PNG chunks hold at most 2^31 - 1 bytes, and one
    // IDAT chunk is used.
    const uint64_t row_bytes = uint64_t(image.width) * 4 + 1;
    const uint64_t raw_size = row_bytes * uint64_t(image.height);
    if (raw_size > (uint64_t(1) << 30)) return fail(error, "the image is too large");

    std::vector<uint8_t> raw(static_cast<size_t>(raw_size));
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = &raw[size_t(y) * size_t(row_bytes)];
        row[0] = 0;  // filter: none
        std::memcpy(row + 1, &image.pixels[size_t(y) * size_t(image.width)], size_t(image.width) * 4);
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return fail(error, "compression failed");
    packed.resize(packed_size);

    std::vector<uint8_t>& file = *out;
    file.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    std::vector<uint8_t> header;
    put_u32(header, uint32_t(image.width));
    put_u32(header, uint32_t(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filter 0, no interlace
    put_chunk(file, "IHDR", header.data(), header.size());
    put_chunk(file, "IDAT", packed.data(), packed.size());
    put_chunk(file, "IEND", nullptr, 0);
    return true;
}

bool write_png(const std::string& path, const Image& image, std::string* error) {
    std::vector<uint8_t> file;
    std::string reason;
    if (!encode_png(image, &file, &reason)) return fail(error, "cannot write " + path + ": " + reason);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail(error, "cannot write " + path + ": " + std::strerror(errno));
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    const int saved_errno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());  // no half-written picture left behind
        return fail(error, "cannot write " + path + ": " +
                               std::strerror(written ? errno : saved_errno));
    }
    return true;
}
