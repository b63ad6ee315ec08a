// The host's rasteriser: draws installed element images into an RGBA frame.
//
// Coordinates are panel pixels, measured from the top-left corner of the gauge's root bitmap;
// a frame covers the panel rectangle starting at its origin and may extend to negative
// coordinates. Everything is clipped to the frame. Pure black source pixels (0,0,0) are skipped
// when `see_through` is set.
#pragma once

#include "host/draw/image.h"
#include "host/draw/prepared_image.h"

#include <cstdint>
#include <string>

// Each drawing function comes in two forms: with a PreparedImage, which carries its see-through
// choice and what drawing needs worked out once (the form for bitmaps drawn every frame), and
// with a plain Image, prepared on the spot. Both draw the same pixels.

// A bitmap placed with its top-left corner at a panel point.
void draw_image(Frame& frame, const PreparedImage& image, int x, int y);
void draw_image(Frame& frame, const Image& image, int x, int y, bool see_through);

// A needle: the bitmap turned about its pivot (a point of the bitmap, which may lie outside it)
// by `angle_degrees` clockwise, the pivot placed at the panel point (x, y).
void draw_needle(Frame& frame, const PreparedImage& image, double pivot_x, double pivot_y,
                 double x, double y, double angle_degrees);
void draw_needle(Frame& frame, const Image& image, double pivot_x, double pivot_y, double x,
                 double y, double angle_degrees, bool see_through);

// An affine map of points: (a x + b y + c, d x + e y + f).
struct AffineMap {
    double a, b, c, d, e, f;
    double map_x(double x, double y) const { return a * x + b * y + c; }
    double map_y(double x, double y) const { return d * x + e * y + f; }
};

// Where a turned bitmap lies: panel points to bitmap points and back. A bitmap point is measured
// in pixels from the bitmap's top-left corner, a panel point from the root bitmap's.
struct Placement {
    AffineMap to_panel;
    AffineMap to_bitmap;
};

// The placement draw_needle uses; false when an argument is not a finite number.
bool needle_placement(double pivot_x, double pivot_y, double x, double y, double angle_degrees,
                      Placement* out);

struct SpriteGeometry {
    int position_x, position_y;      // panel point of the texture window's top-left corner
    int offset_x, offset_y;          // element offset
    int texture_x, texture_y;        // texture point the sprite turns about
    float scale_x, scale_y;
    double shift_x, shift_y;         // channel values times their factors: pixels
    double rotation_ccw_degrees;     // channel value times its factor
};

// The placement draw_sprite uses for the texture, with or without a window (only its size
// counts); false when the geometry cannot be drawn (a zero scale, a value that is not a number).
bool sprite_placement(const SpriteGeometry& geometry, const Image* window, Placement* out);

// A sprite texture shifted and turned, seen only through `window` (the bitmap at the sprite's
// id + 3; null = no window) placed at the sprite's position. Where the window is not black the
// sprite shows, whatever the window's see-through choice.
void draw_sprite(Frame& frame, const PreparedImage& texture, const PreparedImage* window,
                 const SpriteGeometry& geometry);
void draw_sprite(Frame& frame, const Image& texture, const Image* window,
                 const SpriteGeometry& geometry, bool see_through);

struct TextStyle {
    std::string font_face;   // "Arial", "Small Fonts", ...
    int weight = 400;
    int char_set = 1;
    uint32_t foreground = 0; // 0x00BBGGRR
    uint32_t background = 0;
    uint32_t format = 0;     // Windows text-drawing flags (0x25: one line, centred both ways)
};

// Pure black is see-through in text boxes too: a string with background 0 shows what lies beneath.
inline bool text_background_is_see_through(const TextStyle& style) {
    return (style.background & 0xFFFFFF) == 0;
}

// A string's text (bytes of the Windows Western code page) drawn in its box.
void draw_text(Frame& frame, const TextStyle& style, int x, int y, int width, int height,
               const char* text);

// A string rendered once into the pixels of its box, for a caller that keeps it and draws it
// each frame while its text, style and box stay the same. Each pixel holds the colour it shows
// and, as alpha, how much it covers: 255 everywhere for an opaque background; over the
// see-through black background the text's coverage, 0 where what lies beneath shows.
struct RenderedText {
    Image image;          // the box, width x height; empty for an empty box
    bool opaque = false;  // every pixel covers: drawn as a plain copy
};

// Renders into *out, reusing its pixels when the box keeps its size. The picture is the one
// draw_text makes into the box. False, with *out emptied, for an empty box or one larger than
// kMaxRenderedTextPixels: draw such a box with draw_text.
constexpr int64_t kMaxRenderedTextPixels = int64_t(1) << 22;
bool render_text(const TextStyle& style, int width, int height, const char* text,
                 RenderedText* out);

// The rendered box drawn with its top-left corner at a panel point, clipped to the frame.
void draw_rendered_text(Frame& frame, const RenderedText& text, int x, int y);
