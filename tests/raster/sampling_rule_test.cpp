// Turned bitmaps against the sampling rule written out plainly: every frame pixel takes sixteen
// samples at ((k + 0.5) / 16, ((5 k mod 16) + 0.5) / 16) of its square, maps each into the
// bitmap in doubles, and blends the colours of those that land on a pixel that shows. The
// rasteriser steps in fixed point, skips empty and one-coloured blocks and draws quarter turns
// by copying; none of that may change a pixel.
#include "tests/raster/raster_support.h"

#include <cmath>

using namespace raster_test;

namespace {

// The rule, for the placement's map, over the whole frame; `window` (placed unturned at
// (wx, wy) on the panel) limits where anything shows.
Frame sampled_plainly(Frame frame, const Image& bitmap, const AffineMap& to_bitmap,
                      bool see_through, const Image* window = nullptr, int wx = 0, int wy = 0) {
    for (int Y = 0; Y < frame.image.height; ++Y)
        for (int X = 0; X < frame.image.width; ++X) {
            const double px = X + frame.origin_x, py = Y + frame.origin_y;
            if (window) {
                const int i = int(px) - wx, j = int(py) - wy;
                if (i < 0 || j < 0 || i >= window->width || j >= window->height) continue;
                if (window->at(i, j) == kBlack) continue;
            }
            unsigned n = 0, r = 0, g = 0, b = 0;
            for (int k = 0; k < 16; ++k) {
                const double sx = px + (k + 0.5) / 16, sy = py + ((5 * k) % 16 + 0.5) / 16;
                const double u = to_bitmap.map_x(sx, sy), v = to_bitmap.map_y(sx, sy);
                if (!(u >= 0 && v >= 0 && u < bitmap.width && v < bitmap.height)) continue;
                const Rgba& p = bitmap.at(int(u), int(v));
                if (see_through && p.r == 0 && p.g == 0 && p.b == 0) continue;
                ++n;
                r += p.r;
                g += p.g;
                b += p.b;
            }
            Rgba& out = frame.image.at(X, Y);
            const unsigned keep = 16 - n;
            out = {uint8_t((out.r * keep + r + 8) / 16), uint8_t((out.g * keep + g + 8) / 16),
                   uint8_t((out.b * keep + b + 8) / 16), uint8_t((out.a * keep + 255 * n + 8) / 16)};
        }
    return frame;
}

// A bitmap with blocks of one colour, thin lines and see-through holes: every kind of block the
// rasteriser tells apart.
Image patchwork(Seeded& rng, int w, int h) {
    Image img(w, h, kBlack);
    for (int n = rng.between(1, 6); n > 0; --n) {
        const Rgba colour{uint8_t(rng.between(1, 255)), uint8_t(rng.next()), uint8_t(rng.next()), 255};
        const int x0 = rng.between(0, w - 1), y0 = rng.between(0, h - 1);
        const int x1 = std::min(w, x0 + rng.between(1, 12)), y1 = std::min(h, y0 + rng.between(1, 12));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) img.at(x, y) = colour;
    }
    for (int n = rng.between(0, 20); n > 0; --n)
        img.at(rng.between(0, w - 1), rng.between(0, h - 1)) = {uint8_t(rng.next()), 255, 0, 255};
    return img;
}

}  // namespace

TEST(SamplingRule, NeedlesAtAnyAngle) {
    Seeded rng(20250114);
    for (int n = 0; n < 150; ++n) {
        const Image img = patchwork(rng, rng.between(1, 40), rng.between(1, 40));
        const double px = rng.between(-10, 40) + (rng.between(0, 1) ? 0.5 : 0.0);
        const double py = rng.between(-10, 40);
        const double x = rng.uniform(-10, 60), y = rng.between(-10, 60);
        double angle = rng.uniform(-400, 400);
        if (n % 5 == 0) angle = 90.0 * rng.between(-5, 5);       // quarter turns
        if (n % 7 == 0) angle = 90.0 * rng.between(-5, 5) + 1e-7; // just off one
        const bool see_through = rng.between(0, 3) != 0;
        Placement place;
        ASSERT_TRUE(needle_placement(px, py, x, y, angle, &place));
        Frame frame = make_frame(90, 80, -15, -12, kGrey);
        const Frame expected = sampled_plainly(frame, img, place.to_bitmap, see_through);
        draw_needle(frame, img, px, py, x, y, angle, see_through);
        ASSERT_TRUE(same_image("sampling_needle_" + std::to_string(n), frame.image, expected.image))
            << "case " << n << ": angle " << angle << " pivot (" << px << "," << py << ") at (" << x
            << "," << y << ")";
    }
}

TEST(SamplingRule, SpritesShrunkGrownAndWindowed) {
    // Scale numbers other than 1 spread a pixel's samples over more than three bitmap pixels
    // (or fewer): the sampler's general path.
    Seeded rng(20250115);
    Image window(50, 44, kBlack);
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 50; ++x)
            if ((x - 25) * (x - 25) + (y - 22) * (y - 22) < 20 * 20 && (x + y) % 9 != 0)
                window.at(x, y) = {1, 1, 1, 255};
    for (int n = 0; n < 120; ++n) {
        const Image texture = patchwork(rng, rng.between(4, 48), rng.between(4, 48));
        const float scales[] = {1.0f, -1.0f, 0.3f, 0.7f, 1.6f, 3.0f, -0.45f};
        SpriteGeometry g{rng.between(-5, 30), rng.between(-5, 30), 0, 0,
                         rng.between(0, texture.width - 1), rng.between(0, texture.height - 1),
                         scales[rng.between(0, 6)], scales[rng.between(0, 6)],
                         rng.uniform(-12, 12), rng.uniform(-12, 12), rng.uniform(-360, 360)};
        const bool windowed = rng.between(0, 1) == 1;
        const bool see_through = rng.between(0, 3) != 0;
        Placement place;
        ASSERT_TRUE(sprite_placement(g, windowed ? &window : nullptr, &place));
        Frame frame = make_frame(90, 80, -10, -10, kGrey);
        const Frame expected = sampled_plainly(frame, texture, place.to_bitmap, see_through,
                                               windowed ? &window : nullptr, g.position_x,
                                               g.position_y);
        draw_sprite(frame, texture, windowed ? &window : nullptr, g, see_through);
        ASSERT_TRUE(same_image("sampling_sprite_" + std::to_string(n), frame.image, expected.image))
            << "case " << n << ": scale " << g.scale_x << " x " << g.scale_y << ", rotation "
            << g.rotation_ccw_degrees << (windowed ? ", windowed" : "");
    }
}
