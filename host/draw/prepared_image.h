// An installed bitmap made ready to be drawn frame after frame: what the rasteriser would
// otherwise work out on every draw (which pixels can show, the sampler's tables, a window's
// runs) is worked out once, when the gauge layer installs the bitmap. Part of the host's public
// API with raster.h.
#pragma once

#include "host/draw/image.h"

#include <cstdint>
#include <vector>

namespace raster_detail {

// A rectangle of pixel indices [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// What the turned-bitmap sampler reads: one cell per bitmap pixel of the visible box, with a
// margin of kCellMargin cells all round. A cell holds r | g << 8 | b << 16 | 1 << 24 where the
// pixel shows and 0 where it does not (see-through black, the margin), so that sixteen samples
// add up without a test. Each cell also has the class of the 3 x 3 block of cells that starts
// there (a pixel's samples fall in such a block when the bitmap is turned and not shrunk).
constexpr int kCellMargin = 2;
enum BlockClass : uint8_t { kBlockEmpty, kBlockUniform, kBlockMixed };
struct SampleCells {
    int origin_x = 0, origin_y = 0;  // bitmap pixel of cell (0, 0)
    int width = 0, height = 0;       // in cells
    std::vector<uint32_t> cells;     // rows top to bottom
    std::vector<uint8_t> blocks;     // BlockClass of the block starting at each cell
    // Per cell: how many cells away (moving across, down or both at once) the nearest cell
    // that shows lies, up to 255; 0 for a cell that shows.
    std::vector<uint8_t> clearance;
};

// The runs of non-black pixels of each row: where a sprite's window lets the sprite show.
struct RowRuns {
    struct Run {
        int x0, x1;  // [x0, x1)
    };
    std::vector<Run> runs;
    std::vector<int> first;  // runs of row j: runs[first[j]] to runs[first[j + 1] - 1]
};

}  // namespace raster_detail

class PreparedImage {
public:
    PreparedImage() = default;
    // `see_through`: pure black (0,0,0) does not show, as with the element's see-through flag.
    PreparedImage(Image image, bool see_through);

    // The bitmap, every pixel's alpha 255 (the rasteriser does not read a bitmap's alpha).
    const Image& image() const { return image_; }
    bool see_through() const { return see_through_; }
    // False for an empty or malformed image: it draws nothing.
    bool well_formed() const { return well_formed_; }

    // Bitmap pixels that can show (the whole bitmap unless see-through); empty when none can.
    const raster_detail::PixelBox& visible() const { return visible_; }
    const raster_detail::SampleCells& cells() const { return cells_; }
    // Runs of non-black pixels: what shows of a see-through bitmap, or where a window shows.
    const raster_detail::RowRuns& runs() const { return runs_; }

private:
    Image image_;
    bool see_through_ = false;
    bool well_formed_ = false;
    raster_detail::PixelBox visible_;
    raster_detail::SampleCells cells_;
    raster_detail::RowRuns runs_;
};
