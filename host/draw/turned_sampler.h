// The area sampler that draws turned bitmaps (the rules are in raster.cpp): sixteen samples a
// frame pixel, stepped in fixed point, read from a prepared bitmap's sample cells without a
// test in the sample loop. An internal header of the draw layer.
#pragma once

#include "host/draw/prepared_image.h"
#include "host/draw/raster.h"

#include <cstdint>

namespace raster_detail {

class TurnedSampler {
public:
    static constexpr int kSamples = 16;

    // Sets the sampler up for one bitmap drawn through `to_bitmap` (panel point -> bitmap
    // point) into the frame pixels of `area`. False when the bitmap has nothing to show or the
    // map is too large to step in fixed point over the area (a bitmap shrunk to nothing): then
    // nothing is drawn.
    bool start(const SampleCells& cells, const AffineMap& to_bitmap, const Frame& frame,
               const PixelBox& area);

    // Samples the frame pixels [x0, x1) of frame row y, inside the area.
    void sample_row(Frame& frame, int y, int x0, int x1) const;

private:
    template <int kFractionBits, bool kSmallFootprint>
    void sample_span(Rgba* out, int n, int64_t u, int64_t v) const;

    const SampleCells* cells_ = nullptr;
    AffineMap map_{};
    int64_t origin_x_ = 0, origin_y_ = 0;  // the frame's, panel pixels
    int fraction_bits_ = 0;
    int64_t cell_origin_u_ = 0, cell_origin_v_ = 0;  // bitmap point of cell (0, 0), fixed
    int64_t step_u_ = 0, step_v_ = 0;                // one frame pixel to the right, fixed
    int64_t sample_u_[kSamples] = {}, sample_v_[kSamples] = {};  // from the pixel's corner
    int64_t least_u_ = 0, least_v_ = 0;  // the smallest of the sample offsets
    bool small_footprint_ = false;       // a pixel's samples fall in a 3 x 3 block of cells
    bool skips_ = false;                 // a step to the next pixel moves at most one cell
};

}  // namespace raster_detail
