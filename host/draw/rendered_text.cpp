// A rendered string box drawn into the frame: copied when it is opaque, else blended by its
// coverage exactly as the text drawer blends glyphs (full coverage replaces, none keeps).
#include "host/draw/raster.h"

#include <algorithm>
#include <cstdint>

namespace {

bool well_formed(const Image& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() == size_t(image.width) * size_t(image.height);
}

// (under * (255 - c) + over * c + 127) / 255 without a division: exact for every byte pair.
uint8_t blend(unsigned under, unsigned over, unsigned c) {
    const unsigned v = under * (255 - c) + over * c + 128;
    return uint8_t(((v >> 8) + v) >> 8);
}

}  // namespace

void draw_rendered_text(Frame& frame, const RenderedText& text, int x, int y) {
    const Image& src = text.image;
    if (!well_formed(src) || !well_formed(frame.image)) return;
    // The visible part in box pixels, computed wide: positions and origins may be anything.
    const int64_t left = int64_t(x) - frame.origin_x, top = int64_t(y) - frame.origin_y;
    const int64_t i0 = std::max<int64_t>(0, -left), j0 = std::max<int64_t>(0, -top);
    const int64_t i1 = std::min<int64_t>(src.width, frame.image.width - left);
    const int64_t j1 = std::min<int64_t>(src.height, frame.image.height - top);
    if (i0 >= i1 || j0 >= j1) return;
    const int n = int(i1 - i0);
    for (int64_t j = j0; j < j1; ++j) {
        const Rgba* in = &src.at(int(i0), int(j));
        Rgba* out = &frame.image.at(int(left + i0), int(top + j));
        if (text.opaque) {
            std::copy(in, in + n, out);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const unsigned c = in[i].a;
            out[i].r = blend(out[i].r, in[i].r, c);
            out[i].g = blend(out[i].g, in[i].g, c);
            out[i].b = blend(out[i].b, in[i].b, c);
            out[i].a = c != 0 ? 255 : out[i].a;
        }
    }
}
