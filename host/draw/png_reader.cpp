// PNG pictures read for panel backgrounds, decoded by stb_image (PNG only, from memory).
#include "host/draw/image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstring>

bool decode_png(const uint8_t* data, size_t size, Image* out, std::string* error) {
    // stb_image takes an int length, so larger inputs are refused before the narrowing casts
    // below.
    if (size > size_t(INT32_MAX)) {
        *error = "too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // Only the header is read here, so the size limit is checked before any pixel buffer is
    // allocated.
    if (!stbi_info_from_memory(data, int(size), &w, &h, &channels)) {
        *error = std::string("not a PNG picture (") + stbi_failure_reason() + ")";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
        *error = "a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                 " pixels is larger than " + std::to_string(kMaxPictureSide) + " on a side";
        return false;
    }
    // Asking for 4 components makes stb_image expand every colour type to 8-bit RGBA.
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        *error = std::string("broken PNG picture (") + stbi_failure_reason() + ")";
        return false;
    }
    *out = Image(w, h);
    // stb_image's buffer holds w * h * 4 bytes in the same byte order as Rgba, which is four bytes
    // wide.
    std::memcpy(out->pixels.data(), pixels, size_t(w) * size_t(h) * 4);
    // The stb_image buffer is freed once copied, so the Image owns its pixels alone.
    stbi_image_free(pixels);
    return true;
}
