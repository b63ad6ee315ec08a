// Fixed point. Bitmap coordinates are 64-bit integers with F fraction bits (40, or 16 for a
// geometry so large that 40 do not fit), so that a sample's bitmap pixel is a shift, floor
// included, and a step to the next frame pixel an addition. Each row starts from the double map
// at its first pixel and drifts by at most 2^-41 pixel a step (under 1e-9 pixel across 2,000
// pixels): a sample moves to a neighbouring bitmap pixel only when it lies that close to the
// pixel's edge.
//
// Samples read cells, not pixels: the cells around the visible box are empty, and a sample
// beyond them is moved onto the nearest one (always empty), so no sample tests where it
// falls. When a pixel's samples all fall in one 3 x 3 block of cells (turned, not shrunk), the
// block's class decides first: an empty block leaves the pixel as it is and a block of one
// colour gives that colour; both are what the sixteen samples would give. From an empty block
// far from every cell that shows, the pixels after it that cannot reach one are passed over.
#include "host/draw/turned_sampler.h"

#include <algorithm>
#include <cmath>

namespace raster_detail {

namespace {

// Sample offsets within a pixel: (k + 0.5) / 16 across and ((5 k mod 16) + 0.5) / 16 down.
struct SampleOffsets {
    double x[TurnedSampler::kSamples];
    double y[TurnedSampler::kSamples];
    constexpr SampleOffsets() : x(), y() {
        for (int k = 0; k < TurnedSampler::kSamples; ++k) {
            x[k] = (k + 0.5) / TurnedSampler::kSamples;
            y[k] = ((5 * k) % TurnedSampler::kSamples + 0.5) / TurnedSampler::kSamples;
        }
    }
};
constexpr SampleOffsets kOffsets;

// Coordinates below 2^21 leave 40 fraction bits in a 64-bit integer with room to add, those
// below 2^45 16 bits.
constexpr int kMostFractionBits = 40;
constexpr int kLeastFractionBits = 16;
constexpr double kLargestForMostBits = 2097152.0;          // 2^21
constexpr double kLargestCoordinate = 35184372088832.0;    // 2^45

// v rounded to the nearest multiple of 2^-fraction_bits, in fixed point; |v| below 2^45.
// Scaling by a power of two is exact, and so is this floor.
int64_t to_fixed(double v, int fraction_bits) {
    const double x = v * double(int64_t(1) << fraction_bits) + 0.5;
    const int64_t t = int64_t(x);  // toward zero
    return double(t) > x ? t - 1 : t;
}

}  // namespace

bool TurnedSampler::start(const SampleCells& cells, const AffineMap& m, const Frame& frame,
                          const PixelBox& area) {
    if (cells.cells.empty() || area.empty()) return false;
    cells_ = &cells;
    map_ = m;
    origin_x_ = frame.origin_x;
    origin_y_ = frame.origin_y;

    double offset_u[kSamples], offset_v[kSamples];
    for (int k = 0; k < kSamples; ++k) {
        offset_u[k] = m.a * kOffsets.x[k] + m.b * kOffsets.y[k];
        offset_v[k] = m.d * kOffsets.x[k] + m.e * kOffsets.y[k];
    }
    // The largest coordinate met: the map is largest at a corner of the area; then a pixel's
    // samples, and the cells' origin.
    double largest = 0;
    for (int64_t x : {area.x0 + origin_x_, area.x1 + origin_x_})
        for (int64_t y : {area.y0 + origin_y_, area.y1 + origin_y_})
            largest = std::max({largest, std::fabs(m.map_x(double(x), double(y))),
                                std::fabs(m.map_y(double(x), double(y)))});
    largest += std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.d) + std::fabs(m.e) +
               std::fabs(double(cells.origin_x)) + std::fabs(double(cells.origin_y)) +
               cells.width + cells.height + 2;
    if (!(largest < kLargestCoordinate)) return false;
    fraction_bits_ = largest < kLargestForMostBits ? kMostFractionBits : kLeastFractionBits;

    const int f = fraction_bits_;
    step_u_ = to_fixed(m.a, f);
    step_v_ = to_fixed(m.d, f);
    cell_origin_u_ = int64_t(cells.origin_x) * (int64_t(1) << f);
    cell_origin_v_ = int64_t(cells.origin_y) * (int64_t(1) << f);
    int64_t greatest_u = INT64_MIN, greatest_v = INT64_MIN;
    least_u_ = least_v_ = INT64_MAX;
    for (int k = 0; k < kSamples; ++k) {
        sample_u_[k] = to_fixed(offset_u[k], f);
        sample_v_[k] = to_fixed(offset_v[k], f);
        least_u_ = std::min(least_u_, sample_u_[k]);
        least_v_ = std::min(least_v_, sample_v_[k]);
        greatest_u = std::max(greatest_u, sample_u_[k]);
        greatest_v = std::max(greatest_v, sample_v_[k]);
    }
    // Samples less than two cells apart fall in at most three cells each way.
    const int64_t two = int64_t(2) << f;
    small_footprint_ = greatest_u - least_u_ < two && greatest_v - least_v_ < two;
    const int64_t one = int64_t(1) << f;
    skips_ = step_u_ >= -one && step_u_ <= one && step_v_ >= -one && step_v_ <= one;
    return true;
}

void TurnedSampler::sample_row(Frame& frame, int y, int x0, int x1) const {
    if (x0 >= x1) return;
    // The bitmap point under the top-left corner of the row's first pixel, in cells.
    const double panel_x = double(x0 + origin_x_), panel_y = double(y + origin_y_);
    const int64_t u = to_fixed(map_.map_x(panel_x, panel_y), fraction_bits_) - cell_origin_u_;
    const int64_t v = to_fixed(map_.map_y(panel_x, panel_y), fraction_bits_) - cell_origin_v_;
    Rgba* out = &frame.image.at(x0, y);
    const int n = x1 - x0;
    if (fraction_bits_ == kMostFractionBits) {
        if (small_footprint_)
            sample_span<kMostFractionBits, true>(out, n, u, v);
        else
            sample_span<kMostFractionBits, false>(out, n, u, v);
    } else {
        sample_span<kLeastFractionBits, false>(out, n, u, v);
    }
}

template <int f, bool kSmallFootprint>
void TurnedSampler::sample_span(Rgba* out, int n, int64_t u, int64_t v) const {
    const uint32_t* cells = cells_->cells.data();
    const uint8_t* blocks = cells_->blocks.data();
    const uint8_t* clearance = cells_->clearance.data();
    const int64_t w = cells_->width, h = cells_->height;
    for (int x = 0; x < n; ++x, ++out, u += step_u_, v += step_v_) {
        if (kSmallFootprint) {
            const int64_t ci = (u + least_u_) >> f, cj = (v + least_v_) >> f;
            // A block that starts in the last two cells or before the first holds empty cells
            // only (the margin), and so does any block beyond.
            if (ci < 0 || cj < 0 || ci > w - 3 || cj > h - 3) continue;
            const size_t at = size_t(cj * w + ci);
            if (blocks[at] == kBlockEmpty) {
                // The block lies within one cell of its middle cell, and moves at most a cell
                // a pixel: the next (clearance - 2) pixels' blocks are empty too.
                const int pass = skips_ ? clearance[at + size_t(w) + 1] - 2 : 0;
                if (pass > 0) {
                    const int by = std::min(pass, n - 1 - x);
                    x += by;
                    out += by;
                    u += by * step_u_;
                    v += by * step_v_;
                }
                continue;
            }
            if (blocks[at] == kBlockUniform) {
                const uint32_t c = cells[at];
                *out = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255};
                continue;
            }
        }
        // Red and blue, green and the count of samples that show, in 16-bit lanes.
        uint32_t red_blue = 0, green_count = 0;
#pragma GCC unroll 16
        for (int k = 0; k < kSamples; ++k) {
            int64_t i = (u + sample_u_[k]) >> f, j = (v + sample_v_[k]) >> f;
            if (!kSmallFootprint) {
                i = std::clamp<int64_t>(i, 0, w - 1);
                j = std::clamp<int64_t>(j, 0, h - 1);
            }
            const uint32_t c = cells[j * w + i];
            red_blue += c & 0x00FF00FF;
            green_count += (c >> 8) & 0x00FF00FF;
        }
        const unsigned shown = green_count >> 16, keep = kSamples - shown;
        out->r = uint8_t((out->r * keep + (red_blue & 0xFFFF) + kSamples / 2) / kSamples);
        out->g = uint8_t((out->g * keep + (green_count & 0xFFFF) + kSamples / 2) / kSamples);
        out->b = uint8_t((out->b * keep + (red_blue >> 16) + kSamples / 2) / kSamples);
        out->a = uint8_t((out->a * keep + 255 * shown + kSamples / 2) / kSamples);
    }
}

}  // namespace raster_detail
