/*
 * Puts pictures together in a frame addressed in panel coordinates. compose_image cuts the
 * picture's destination box to the clip and the frame. It then either copies pixels straight, or
 * filters them through per-axis tap lists from taps_for and lays the weighted, premultiplied
 * result over the frame with over. Column taps go once into the caller's ComposeScratch, and row
 * taps are rebuilt for each row. scaled_image runs the same filter into a fresh frame at origin
 * (0, 0).
 */
#include "host/draw/compose.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Appends the taps of destination pixel d along one axis to `taps`: the source pixels that
// make it, for a picture whose pixel 0 starts at `origin` and whose pixels are `scale`
// destination pixels wide. Returns the first source index.
int taps_for(int d, double origin, double scale, int source_size, std::vector<float>& taps) {
    // A scale of 1 or more means enlarging or keeping the size, so at most two neighbouring source
    // pixels are needed.
    if (scale >= 1.0) {
        // Bilinear: the source point under the destination pixel's centre, between the centres
        // of its two neighbours.
        double u = (d + 0.5 - origin) / scale - 0.5;
        int i = int(std::floor(u));
        double f = u - i;
        // Past an edge both indices clamp to the same pixel. At d = 0 above, u = -0.25 gives i =
        // -1, so a = b = 0 and a single tap of weight 1.
        int a = std::clamp(i, 0, source_size - 1), b = std::clamp(i + 1, 0, source_size - 1);
        if (a == b) {
            taps.push_back(1.0f);
        } else {
            taps.push_back(float(1 - f));
            taps.push_back(float(f));
        }
        return std::min(a, b);
    }
    // Shrinking: the destination pixel's span in source pixels, each weighed by its overlap.
    double u0 = std::max((d - origin) / scale, 0.0);
    // Clamping to source_size means source pixels past the far edge get no tap.
    double u1 = std::min((d + 1 - origin) / scale, double(source_size));
    int i0 = int(std::floor(u0)), i1 = int(std::ceil(u1));
    const size_t start = taps.size();
    double total = 0;
    for (int i = i0; i < i1; ++i) {
        double w = std::max(std::min(u1, i + 1.0) - std::max(u0, double(i)), 0.0);
        taps.push_back(float(w));
        total += w;
    }
    // Weights are normalised to sum to 1; in the example, 1 and 1 become 0.5 each. A span with no
    // overlap keeps zero weights.
    for (size_t k = start; k < taps.size(); ++k) taps[k] = total > 0 ? float(taps[k] / total) : 0.0f;
    return i0;
}

// Premultiplied source-over: d = s + d * (1 - a / 255). The min with 255 keeps float rounding
// within a byte.
void over(Rgba& d, float r, float g, float b, float a) {  // r, g, b premultiplied, 0..255
    if (a <= 0.0f) return;
    const float keep = 1.0f - a / 255.0f;
    d.r = uint8_t(std::lround(std::min(255.0f, r + d.r * keep)));
    d.g = uint8_t(std::lround(std::min(255.0f, g + d.g * keep)));
    d.b = uint8_t(std::lround(std::min(255.0f, b + d.b * keep)));
    d.a = uint8_t(std::lround(std::min(255.0f, a + d.a * keep)));
}

// The destination box of the picture cut to the clip and the frame, in frame pixels.
bool target_box(const Frame& frame, double x, double y, double w, double h, const PixelRect& clip,
                int* x0, int* y0, int* x1, int* y1) {
    // Intersects the picture, the clip and the frame. Floor and ceil then widen the result to
    // every pixel that is partly touched.
    double left = std::max({x, double(clip.x), double(frame.origin_x)});
    double top = std::max({y, double(clip.y), double(frame.origin_y)});
    double right = std::min({x + w, double(clip.x) + clip.width, double(frame.origin_x) + frame.image.width});
    double bottom = std::min({y + h, double(clip.y) + clip.height, double(frame.origin_y) + frame.image.height});
    // The negated form also rejects NaN, which an infinite width times a zero-width edge could
    // produce.
    if (!(right > left && bottom > top)) return false;
    *x0 = int(std::floor(left)), *y0 = int(std::floor(top));
    *x1 = int(std::ceil(right)), *y1 = int(std::ceil(bottom));
    return true;
}

}  // namespace

void fill_rect(Frame& frame, const PixelRect& rect, Rgba colour) {
    int x0 = std::max(rect.x, frame.origin_x), y0 = std::max(rect.y, frame.origin_y);
    // 64-bit sums keep x + width from overflowing. An empty overlap leaves the loops with nothing
    // to fill.
    int x1 = int(std::min<int64_t>(int64_t(rect.x) + rect.width, frame.origin_x + frame.image.width));
    int y1 = int(std::min<int64_t>(int64_t(rect.y) + rect.height, frame.origin_y + frame.image.height));
    for (int y = y0; y < y1; ++y)
        std::fill_n(&frame.image.at(x0 - frame.origin_x, y - frame.origin_y), std::max(0, x1 - x0), colour);
}

void compose_image(Frame& frame, const Image& source, double x, double y, double sx, double sy,
                   const PixelRect& clip, ComposeScratch& scratch) {
    // !(sx > 0) also rejects NaN scales.
    if (source.width <= 0 || source.height <= 0 || !(sx > 0) || !(sy > 0) || !std::isfinite(x) ||
        !std::isfinite(y))
        return;
    int x0, y0, x1, y1;
    if (!target_box(frame, x, y, source.width * sx, source.height * sy, clip, &x0, &y0, &x1, &y1)) return;

    // Here each source pixel lands on exactly one frame pixel. Opaque pixels are copied, fully
    // clear ones are skipped, and the rest are premultiplied and blended.
    if (sx == 1.0 && sy == 1.0 && x == std::floor(x) && y == std::floor(y)) {
        const int ox = int(x), oy = int(y);
        for (int py = y0; py < y1; ++py) {
            const Rgba* s = &source.at(x0 - ox, py - oy);
            Rgba* d = &frame.image.at(x0 - frame.origin_x, py - frame.origin_y);
            for (int px = x0; px < x1; ++px, ++s, ++d) {
                if (s->a == 255) *d = *s;
                else if (s->a != 0)
                    over(*d, s->r * s->a / 255.0f, s->g * s->a / 255.0f, s->b * s->a / 255.0f, s->a);
            }
        }
        return;
    }
    // The columns' taps are worked out once for all rows, into buffers kept between calls.
    ComposeScratch& k = scratch;
    k.column_first.clear();
    k.column_start.clear();
    k.column_weights.clear();
    for (int px = x0; px < x1; ++px) {
        // column_start[c] is where column c's taps begin in column_weights. The extra entry pushed
        // after the loop lets column_start[c + 1] close the last column.
        k.column_start.push_back(int(k.column_weights.size()));
        k.column_first.push_back(taps_for(px, x, sx, source.width, k.column_weights));
    }
    k.column_start.push_back(int(k.column_weights.size()));
    for (int py = y0; py < y1; ++py) {
        k.row_weights.clear();
        // Row taps depend only on py, so each row computes them once and shares them across all
        // its columns.
        const int row_first = taps_for(py, y, sy, source.height, k.row_weights);
        Rgba* d = &frame.image.at(x0 - frame.origin_x, py - frame.origin_y);
        for (int px = x0; px < x1; ++px, ++d) {
            const size_t c = size_t(px - x0);
            float r = 0, g = 0, b = 0, a = 0;
            for (size_t j = 0; j < k.row_weights.size(); ++j) {
                int sy_index = row_first + int(j);
                if (sy_index < 0 || sy_index >= source.height) continue;
                for (int i = k.column_start[c]; i < k.column_start[c + 1]; ++i) {
                    int sx_index = k.column_first[c] + (i - k.column_start[c]);
                    if (sx_index < 0 || sx_index >= source.width) continue;
                    const Rgba& s = source.at(sx_index, sy_index);
                    // Multiplying by the source alpha premultiplies the colour, and a accumulates
                    // 255 per unit of weight times that alpha.
                    const float w = k.row_weights[j] * k.column_weights[size_t(i)] * (s.a / 255.0f);
                    r += s.r * w, g += s.g * w, b += s.b * w, a += 255.0f * w;
                }
            }
            // Outside the picture's edge the pixel is only partly covered.
            const double cover_x = std::clamp(std::min(px + 1 - x, x + source.width * sx - px), 0.0, 1.0);
            const double cover_y = std::clamp(std::min(py + 1 - y, y + source.height * sy - py), 0.0, 1.0);
            const float cover = float(cover_x * cover_y);
            // Colour and alpha are scaled together, so they stay premultiplied as over expects.
            over(*d, r * cover, g * cover, b * cover, a * cover);
        }
    }
}

Image scaled_image(const Image& source, int width, int height) {
    Frame frame{Image(width, height), 0, 0};
    // At the same size a copy of the source is returned and no filtering is done.
    if (source.width == width && source.height == height) return source;
    ComposeScratch scratch;
    // Each axis scales by target / source. For example, 100 to 50 gives 0.5 and takes the
    // shrinking path of taps_for.
    compose_image(frame, source, 0, 0, double(width) / source.width, double(height) / source.height,
                  PixelRect{0, 0, width, height}, scratch);
    return std::move(frame.image);
}
