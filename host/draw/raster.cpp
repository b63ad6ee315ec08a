// Bitmaps, needles and sprites into the frame.
//
// Pixel model. Pixel (i, j) of a bitmap or of the panel is the unit square [i, i+1) x [j, j+1);
// its centre is (i + 0.5, j + 0.5). A needle's pivot (px, py) names a bitmap pixel: the bitmap
// turns about that pixel's centre, and that centre is put on the centre of panel pixel (x, y).
// Fractional pivots and positions are allowed and keep the same meaning.
//
// Sampling. Turned bitmaps are drawn by inverse mapping with area sampling: each frame pixel
// takes 16 samples spread over its square (a rank-1 lattice: every row and every column of a
// 16 x 16 grid holds one sample), maps each back into the bitmap and looks up the bitmap pixel
// under it. Samples that fall outside the bitmap or on see-through black count as coverage 0,
// the others add their colour; the frame pixel becomes
//     (frame * (16 - n) + sum of the n colours + 8) / 16
// in integers. Edges therefore blend over what lies beneath, with no dark fringe from the
// see-through black, and a thin line keeps its full brightness where it covers a pixel.
//
// Bit-exact paths. Drawing is an exact pixel copy (no blending at all) whenever the turn is a
// whole multiple of 90 degrees after reduction (0, 360, -360, 90, 450, -270, ...) and every
// bitmap pixel centre lands on a frame pixel centre, that is for whole-number pivots and
// positions (and, for sprites, whole-number shifts and scale numbers of exactly 1 or -1).
// Angle 0 then shows the bitmap as stored, pixel for pixel. These cases take a separate copy
// loop; everything else goes through the sampler above (turned_sampler.cpp). The arithmetic
// uses IEEE double operations, 64-bit integers and the rasteriser's own sine and cosine, so
// both builds give the same pixels.
//
// Work done once. A PreparedImage carries what every draw of a bitmap would otherwise find
// again: the box of pixels that can show, the sampler's cells, a window's runs of pixels.
// Drawing a plain Image prepares it on the spot.
//
// Drawn pixels are opaque: a frame pixel covered by n samples gets alpha
// (alpha * (16 - n) + 255 * n + 8) / 16; the alpha of bitmaps is not read.
#include "host/draw/raster.h"

#include "host/draw/pixel_rows.h"
#include "host/draw/raster_trig.h"
#include "host/draw/turned_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

using raster_detail::PixelBox;

namespace {

using raster_detail::is_black;

bool well_formed(const Image& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() == size_t(image.width) * size_t(image.height);
}

PixelBox whole(const Image& image) { return {0, 0, image.width, image.height}; }

// A rectangle given in wide integers, cut down to `limit`.
PixelBox clip_wide(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const PixelBox& limit) {
    auto clamp = [](int64_t v, int lo, int hi) { return int(std::clamp<int64_t>(v, lo, hi)); };
    return {clamp(x0, limit.x0, limit.x1), clamp(y0, limit.y0, limit.y1),
            clamp(x1, limit.x0, limit.x1), clamp(y1, limit.y0, limit.y1)};
}

// Frame pixels touched by a continuous rectangle in frame coordinates, limited to `limit` (and
// so always safe to convert to int).
PixelBox touched_pixels(double min_x, double min_y, double max_x, double max_y,
                        const PixelBox& limit) {
    auto clamp = [](double v, int lo, int hi) {
        if (!(v >= lo)) return lo;  // also catches not-a-number
        if (v > hi) return hi;
        return int(v);
    };
    // One pixel of margin against rounding in the corner transform.
    return {clamp(std::floor(min_x) - 1, limit.x0, limit.x1),
            clamp(std::floor(min_y) - 1, limit.y0, limit.y1),
            clamp(std::ceil(max_x) + 1, limit.x0, limit.x1),
            clamp(std::ceil(max_y) + 1, limit.y0, limit.y1)};
}

// Maps between panel points and bitmap points work in panel coordinates, so a needle lands on
// the same pixels whatever frame it is drawn into.
using Affine = AffineMap;

// Where frame pixels may be visible: everywhere (no window), or where a window bitmap, placed
// unturned with its top-left corner at frame pixel (x, y), is not black.
struct WindowMask {
    const PreparedImage* window = nullptr;
    int64_t x = 0, y = 0;
    // Only asked about pixels inside the window.
    bool shows(int frame_x, int frame_y) const {
        return !window || !is_black(window->image().at(int(frame_x - x), int(frame_y - y)));
    }
    // Calls draw(x0, x1) for each run of frame columns [x0, x1) of frame row y, within
    // [from, to), where the window shows.
    template <typename Draw>
    void for_each_run(int y, int from, int to, Draw&& draw) const {
        if (!window) {
            draw(from, to);
            return;
        }
        const raster_detail::RowRuns& r = window->runs();
        const int64_t row = y - this->y;
        if (row < 0 || row >= window->image().height) return;
        for (int k = r.first[size_t(row)]; k < r.first[size_t(row) + 1]; ++k) {
            const int64_t x0 = std::max<int64_t>(from, x + r.runs[size_t(k)].x0);
            const int64_t x1 = std::min<int64_t>(to, x + r.runs[size_t(k)].x1);
            if (x0 < x1) draw(int(x0), int(x1));
        }
    }
};

// The drawn bitmap box as it lies in the frame: a parallelogram, corners in order.
struct Quad {
    double x[4], y[4];
};

// Frame columns [x0, x1) of row y that the quad can reach, with a pixel of margin all round.
void row_span(const Quad& q, int row, int* x0, int* x1) {
    const double lo = row - 1.0, hi = row + 2.0;
    double min_x = INFINITY, max_x = -INFINITY;
    for (int k = 0; k < 4; ++k) {
        const double ax = q.x[k], ay = q.y[k], bx = q.x[(k + 1) % 4], by = q.y[(k + 1) % 4];
        if ((ay < lo && by < lo) || (ay > hi && by > hi)) continue;
        double t0 = 0.0, t1 = 1.0;  // the part of the edge inside the band
        if (ay != by) {
            double ta = (lo - ay) / (by - ay), tb = (hi - ay) / (by - ay);
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) continue;
        }
        for (double t : {t0, t1}) {
            const double x = ax + (bx - ax) * t;
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
        }
    }
    if (!(min_x <= max_x)) {
        *x0 = *x1 = 0;
        return;
    }
    *x0 = int(std::clamp(std::floor(min_x) - 1.0, double(*x0), double(*x1)));
    *x1 = int(std::clamp(std::ceil(max_x) + 1.0, double(*x0), double(*x1)));
}

// The frame columns [*from, *to) where step * X + base lies in [lo, hi), for a step of -1, 0
// or 1; within the columns given.
void clip_axis(int step, int64_t base, int lo, int hi, int64_t* from, int64_t* to) {
    if (step == 0) {
        if (base < lo || base >= hi) *to = *from;
        return;
    }
    const int64_t first = step > 0 ? lo - base : base - hi + 1;
    *from = std::max(*from, first);
    *to = std::min(*to, first + (hi - lo));
}

// Quarter turns with centres on centres: an exact copy; false when the map is not one. For such
// maps the bitmap pixel under the centre of panel pixel (X, Y) is (a X + b Y + ci, d X + e Y +
// fi) with whole numbers, so along a frame row the bitmap pixel moves by (a, d): a row of the
// bitmap forwards or backwards, or a column down or up.
bool copy_quarter_turn(Frame& frame, const PreparedImage& source, const Affine& m,
                       const PixelBox& area, const WindowMask& window) {
    auto unit = [](double v) { return v == 0.0 || v == 1.0 || v == -1.0; };
    if (!(unit(m.a) && unit(m.b) && unit(m.d) && unit(m.e))) return false;
    const double ci = m.c + 0.5 * (m.a + m.b) - 0.5;
    const double fi = m.f + 0.5 * (m.d + m.e) - 0.5;
    if (!(ci == std::floor(ci) && fi == std::floor(fi) && std::fabs(ci) < 1e9 && std::fabs(fi) < 1e9))
        return false;
    const Image& image = source.image();
    const PixelBox& visible = source.visible();
    const bool see_through = source.see_through();
    const int a = int(m.a), b = int(m.b), d = int(m.d), e = int(m.e);
    const int64_t ox = frame.origin_x, oy = frame.origin_y;
    const uint32_t colour = raster_detail::colour_bits();
    for (int Y = area.y0; Y < area.y1; ++Y) {
        // Bitmap pixel (i, j) = (a X + bi, d X + bj) for frame column X of this row.
        const int64_t bi = a * ox + b * (Y + oy) + int64_t(ci);
        const int64_t bj = d * ox + e * (Y + oy) + int64_t(fi);
        window.for_each_run(Y, area.x0, area.x1, [&](int run_from, int run_to) {
            int64_t from = run_from, to = run_to;
            clip_axis(a, bi, visible.x0, visible.x1, &from, &to);
            clip_axis(d, bj, visible.y0, visible.y1, &from, &to);
            if (from >= to) return;
            Rgba* out = &frame.image.at(int(from), Y);
            const Rgba* in = &image.at(int(a * from + bi), int(d * from + bj));
            const int n = int(to - from);
            if (a == 1) {  // along a bitmap row, forwards
                raster_detail::copy_row(out, in, n, see_through);
                return;
            }
            const std::ptrdiff_t step = a + std::ptrdiff_t(d) * image.width;
            for (int k = 0; k < n; ++k, in += step) {
                uint32_t p, beneath;
                std::memcpy(&p, in, 4);
                std::memcpy(&beneath, &out[k], 4);
                const uint32_t shows = see_through && (p & colour) == 0 ? 0 : ~uint32_t(0);
                const uint32_t drawn = ((p | ~colour) & shows) | (beneath & ~shows);
                std::memcpy(&out[k], &drawn, 4);
            }
        });
    }
    return true;
}

// Draws `source` through `to_source` (panel point -> bitmap point) into the frame pixels of
// `area` (frame coordinates, already inside the frame and the window) that `quad` reaches.
void draw_mapped(Frame& frame, const PreparedImage& source, const Affine& to_source,
                 const PixelBox& area, const Quad& quad, const WindowMask& window) {
    if (area.empty()) return;
    if (copy_quarter_turn(frame, source, to_source, area, window)) return;
    raster_detail::TurnedSampler sampler;
    if (!sampler.start(source.cells(), to_source, frame, area)) return;
    for (int Y = area.y0; Y < area.y1; ++Y) {
        int x0 = area.x0, x1 = area.x1;
        row_span(quad, Y, &x0, &x1);
        window.for_each_run(Y, x0, x1, [&](int from, int to) { sampler.sample_row(frame, Y, from, to); });
    }
}

// The frame pixels that the bitmap box `visible` can reach through `to_panel`, inside `limit`,
// and the box's outline in frame coordinates.
PixelBox reach(const Affine& to_panel, const Frame& frame, const PixelBox& visible,
               const PixelBox& limit, Quad* quad) {
    const double us[4] = {double(visible.x0), double(visible.x1), double(visible.x1),
                          double(visible.x0)};
    const double vs[4] = {double(visible.y0), double(visible.y0), double(visible.y1),
                          double(visible.y1)};
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (int k = 0; k < 4; ++k) {
        const double x = to_panel.map_x(us[k], vs[k]) - frame.origin_x;
        const double y = to_panel.map_y(us[k], vs[k]) - frame.origin_y;
        quad->x[k] = x;
        quad->y[k] = y;
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    }
    return touched_pixels(min_x, min_y, max_x, max_y, limit);
}

bool finite_all(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

namespace {

// The bitmap pixels `box` of `image` copied with its top-left corner at a panel point.
void copy_box(Frame& frame, const Image& image, const PixelBox& box, int x, int y,
              bool see_through) {
    // Visible part in bitmap pixels, computed wide: positions and origins may be anything.
    const int64_t left = int64_t(x) - frame.origin_x, top = int64_t(y) - frame.origin_y;
    const int64_t i0 = std::max<int64_t>(box.x0, -left), j0 = std::max<int64_t>(box.y0, -top);
    const int64_t i1 = std::min<int64_t>(box.x1, frame.image.width - left);
    const int64_t j1 = std::min<int64_t>(box.y1, frame.image.height - top);
    if (i0 >= i1) return;
    for (int64_t j = j0; j < j1; ++j)
        raster_detail::copy_row(&frame.image.at(int(left + i0), int(top + j)),
                                &image.at(int(i0), int(j)), int(i1 - i0), see_through);
}

}  // namespace

void draw_image(Frame& frame, const PreparedImage& image, int x, int y) {
    if (!image.well_formed() || !well_formed(frame.image)) return;
    if (!image.see_through()) {
        copy_box(frame, image.image(), image.visible(), x, y, false);
        return;
    }
    // Only the runs of pixels that show are copied, as they are (their alpha is 255 already).
    const int64_t left = int64_t(x) - frame.origin_x, top = int64_t(y) - frame.origin_y;
    const PixelBox& visible = image.visible();
    const int64_t j0 = std::max<int64_t>(visible.y0, -top);
    const int64_t j1 = std::min<int64_t>(visible.y1, frame.image.height - top);
    const int64_t i_low = -left, i_high = frame.image.width - left;  // bitmap columns in the frame
    const raster_detail::RowRuns& r = image.runs();
    for (int64_t j = j0; j < j1; ++j) {
        for (int k = r.first[size_t(j)]; k < r.first[size_t(j) + 1]; ++k) {
            const int64_t i0 = std::max<int64_t>(r.runs[size_t(k)].x0, i_low);
            const int64_t i1 = std::min<int64_t>(r.runs[size_t(k)].x1, i_high);
            if (i0 < i1)
                std::memcpy(&frame.image.at(int(left + i0), int(top + j)),
                            &image.image().at(int(i0), int(j)), size_t(i1 - i0) * sizeof(Rgba));
        }
    }
}

void draw_image(Frame& frame, const Image& image, int x, int y, bool see_through) {
    if (!well_formed(image) || !well_formed(frame.image)) return;
    copy_box(frame, image, whole(image), x, y, see_through);
}

bool needle_placement(double pivot_x, double pivot_y, double x, double y, double angle_degrees,
                      Placement* out) {
    if (!finite_all({pivot_x, pivot_y, x, y, angle_degrees})) return false;
    // Clockwise on the screen (y down): a bitmap vector (dx, dy) shows as
    // (dx cos - dy sin, dx sin + dy cos).
    const SinCos t = sin_cos_degrees(angle_degrees);
    const double qx = pivot_x + 0.5, qy = pivot_y + 0.5;  // pivot centre in the bitmap
    const double px = x + 0.5, py = y + 0.5;              // where it goes on the panel
    out->to_panel = {t.cos, -t.sin, px - (t.cos * qx - t.sin * qy),
                     t.sin, t.cos,  py - (t.sin * qx + t.cos * qy)};
    out->to_bitmap = {t.cos,  t.sin, qx - (t.cos * px + t.sin * py),
                      -t.sin, t.cos, qy - (-t.sin * px + t.cos * py)};
    return true;
}

void draw_needle(Frame& frame, const PreparedImage& image, double pivot_x, double pivot_y,
                 double x, double y, double angle_degrees) {
    if (!image.well_formed() || !well_formed(frame.image)) return;
    Placement place;
    if (!needle_placement(pivot_x, pivot_y, x, y, angle_degrees, &place)) return;
    if (image.visible().empty()) return;
    Quad quad;
    const PixelBox area = reach(place.to_panel, frame, image.visible(), whole(frame.image), &quad);
    draw_mapped(frame, image, place.to_bitmap, area, quad, WindowMask{});
}

void draw_needle(Frame& frame, const Image& image, double pivot_x, double pivot_y, double x,
                 double y, double angle_degrees, bool see_through) {
    if (!well_formed(image) || !well_formed(frame.image)) return;
    draw_needle(frame, PreparedImage(image, see_through), pivot_x, pivot_y, x, y, angle_degrees);
}

// Sprite geometry. The texture point (tx, ty) names a texture pixel, like a needle's pivot; its
// centre is the anchor the texture turns about. With a window, the anchor goes on the window's
// centre: position + (width / 2, height / 2), for the display's 123 x 123 window at (31,38) the
// point (92.5, 99.5), the centre of panel pixel (92,99), the rose centre. Without a window the
// texture at rest lies with its top-left corner at the position. A texture vector v shows as
//     R(rotation) (S v + shift)
// where S scales by the scale numbers and R turns counter-clockwise on the screen: the shift is
// made in the texture's own frame, so a horizontal shift moves the bar across its course line,
// whichever way that line is turned. The element offset is not used. Nothing is drawn outside
// the window's non-black pixels.
bool sprite_placement(const SpriteGeometry& g, const Image* window, Placement* out) {
    const double sx = g.scale_x, sy = g.scale_y;
    if (!finite_all({sx, sy, g.shift_x, g.shift_y, g.rotation_ccw_degrees})) return false;
    if (sx == 0.0 || sy == 0.0) return false;
    const double left = g.position_x, top = g.position_y;
    const double tx = g.texture_x + 0.5, ty = g.texture_y + 0.5;
    const double ax = window ? left + window->width / 2.0 : left + tx;
    const double ay = window ? top + window->height / 2.0 : top + ty;

    // Counter-clockwise on the screen is clockwise by the negated angle.
    const SinCos t = sin_cos_degrees(-g.rotation_ccw_degrees);
    // Panel point p = A + R (S (u - T) + shift) = R S u + (A + R (shift - S T)).
    const double kx = g.shift_x - sx * tx, ky = g.shift_y - sy * ty;
    out->to_panel = {t.cos * sx, -t.sin * sy, ax + t.cos * kx - t.sin * ky,
                     t.sin * sx, t.cos * sy,  ay + t.sin * kx + t.cos * ky};
    // Texture point u = T + S^-1 (R^-1 (p - A) - shift).
    const double rx = -(t.cos * ax + t.sin * ay) - g.shift_x;
    const double ry = -(-t.sin * ax + t.cos * ay) - g.shift_y;
    out->to_bitmap = {t.cos / sx,  t.sin / sx, tx + rx / sx,
                      -t.sin / sy, t.cos / sy, ty + ry / sy};
    return true;
}

void draw_sprite(Frame& frame, const PreparedImage& texture, const PreparedImage* window,
                 const SpriteGeometry& g) {
    if (!texture.well_formed() || !well_formed(frame.image)) return;
    if (window && !window->well_formed()) return;  // a broken window hides the sprite
    Placement place;
    if (!sprite_placement(g, window ? &window->image() : nullptr, &place)) return;
    if (texture.visible().empty()) return;

    PixelBox limit = whole(frame.image);
    WindowMask mask;
    if (window) {
        mask.window = window;
        mask.x = int64_t(g.position_x) - frame.origin_x;
        mask.y = int64_t(g.position_y) - frame.origin_y;
        limit = clip_wide(mask.x, mask.y, mask.x + window->image().width,
                          mask.y + window->image().height, limit);
    }
    Quad quad;
    const PixelBox area = reach(place.to_panel, frame, texture.visible(), limit, &quad);
    draw_mapped(frame, texture, place.to_bitmap, area, quad, mask);
}

void draw_sprite(Frame& frame, const Image& texture, const Image* window,
                 const SpriteGeometry& g, bool see_through) {
    if (!well_formed(texture) || !well_formed(frame.image)) return;
    if (window && !well_formed(*window)) return;
    if (window) {
        const PreparedImage prepared_window(*window, false);
        draw_sprite(frame, PreparedImage(texture, see_through), &prepared_window, g);
    } else {
        draw_sprite(frame, PreparedImage(texture, see_through), nullptr, g);
    }
}
