// libFuzzer target: the bitmap decoder over any bytes either refuses them with a reason or makes
// an image of the size the header gives, reading only the bytes it was given.
#include "host/load/dib_image.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    Image image;
    std::string error;
    if (decode_dib(bytes, size, &image, &error)) {
        if (image.width <= 0 || image.height <= 0 || image.width > kMaxBitmapSide ||
            image.height > kMaxBitmapSide)
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
