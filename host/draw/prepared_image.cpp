/*
 * Prepares a bitmap once so the rasteriser can reuse the work. After the size check, every alpha
 * is set to 255. Then three things are computed: the box of pixels that can show, the sampler's
 * cell grid with block classes and clearance distances, and the runs of non-black pixels in each
 * row. The cells are built from the visible box, so that box comes first. A malformed image stops
 * after the check and leaves every table empty.
 */
#include "host/draw/prepared_image.h"

#include <algorithm>

using raster_detail::PixelBox;

namespace {

bool is_black(const Rgba& p) { return p.r == 0 && p.g == 0 && p.b == 0; }

// The smallest box holding every pixel that can show; empty when none can.
PixelBox visible_pixels(const Image& image, bool see_through) {
    // Without see-through every pixel can show.
    if (!see_through) return {0, 0, image.width, image.height};
    // The box starts inverted, so the first row that shows sets it; if no row shows, it stays
    // empty.
    PixelBox box{image.width, image.height, 0, 0};
    for (int j = 0; j < image.height; ++j) {
        const Rgba* row = &image.pixels[size_t(j) * image.width];
        int first = 0;
        while (first < image.width && is_black(row[first])) ++first;
        if (first == image.width) continue;
        // This scan needs no lower bound, because row[first] is non-black and stops it.
        int last = image.width - 1;
        while (is_black(row[last])) --last;
        box.x0 = std::min(box.x0, first);
        box.x1 = std::max(box.x1, last + 1);
        box.y0 = std::min(box.y0, j);
        // Rows go top to bottom, so the last row that shows sets the bottom edge.
        box.y1 = j + 1;
    }
    if (box.empty()) return {};
    return box;
}

uint32_t cell_of(const Rgba& p, bool see_through) {
    if (see_through && is_black(p)) return 0;
    // The bit at 1 << 24 marks a cell that shows. Hidden pixels and the margin are 0.
    return uint32_t(p.r) | uint32_t(p.g) << 8 | uint32_t(p.b) << 16 | uint32_t(1) << 24;
}

raster_detail::SampleCells sample_cells(const Image& image, const PixelBox& visible,
                                        bool see_through) {
    using namespace raster_detail;
    SampleCells t;
    if (visible.empty()) return t;
    // The margin adds kCellMargin cells on each side, which stay 0. For example, a 10 x 5 visible
    // box gives 14 x 9 cells.
    t.origin_x = visible.x0 - kCellMargin;
    t.origin_y = visible.y0 - kCellMargin;
    t.width = visible.x1 - visible.x0 + 2 * kCellMargin;
    t.height = visible.y1 - visible.y0 + 2 * kCellMargin;
    t.cells.assign(size_t(t.width) * t.height, 0);
    for (int j = visible.y0; j < visible.y1; ++j)
        for (int i = visible.x0; i < visible.x1; ++i)
            t.cells[size_t(j - t.origin_y) * t.width + (i - t.origin_x)] =
                cell_of(image.at(i, j), see_through);

    auto cell = [&](int i, int j) -> uint32_t {
        // Cells past the right or bottom edge read as 0, so blocks there count those cells as
        // empty.
        if (i >= t.width || j >= t.height) return 0;
        return t.cells[size_t(j) * t.width + i];
    };
    t.blocks.assign(t.cells.size(), kBlockEmpty);
    for (int j = 0; j < t.height; ++j)
        for (int i = 0; i < t.width; ++i) {
            const uint32_t first = cell(i, j);
            bool all_same = true, all_empty = true;
            // Each block is the 3 x 3 square to the right of and below cell (i, j).
            for (int dj = 0; dj < 3; ++dj)
                for (int di = 0; di < 3; ++di) {
                    const uint32_t c = cell(i + di, j + dj);
                    all_same = all_same && c == first;
                    all_empty = all_empty && c == 0;
                }
            t.blocks[size_t(j) * t.width + i] =
                all_empty ? kBlockEmpty : all_same ? kBlockUniform : kBlockMixed;
        }
    // Two sweeps, forwards and backwards, each taking the best of the neighbours already seen.
    t.clearance.assign(t.cells.size(), 255);
    // Distances count the eight neighbours at cost 1. The forward sweep uses left, above,
    // above-left and above-right; the backward sweep uses the other four.
    auto at = [&](int i, int j) -> uint8_t& { return t.clearance[size_t(j) * t.width + i]; };
    for (int j = 0; j < t.height; ++j)
        for (int i = 0; i < t.width; ++i) {
            if (cell(i, j) != 0) {
                at(i, j) = 0;
                continue;
            }
            int d = at(i, j);
            if (i > 0) d = std::min(d, at(i - 1, j) + 1);
            if (j > 0) {
                d = std::min(d, at(i, j - 1) + 1);
                if (i > 0) d = std::min(d, at(i - 1, j - 1) + 1);
                if (i + 1 < t.width) d = std::min(d, at(i + 1, j - 1) + 1);
            }
            // The value is capped at 255 so it fits in a byte.
            at(i, j) = uint8_t(std::min(d, 255));
        }
    // For example, a cell two columns left of a showing cell in the same row gets nothing from the
    // forward sweep. The backward sweep gives its right neighbour 1 and then the cell 2.
    for (int j = t.height - 1; j >= 0; --j)
        for (int i = t.width - 1; i >= 0; --i) {
            int d = at(i, j);
            if (i + 1 < t.width) d = std::min(d, at(i + 1, j) + 1);
            if (j + 1 < t.height) {
                d = std::min(d, at(i, j + 1) + 1);
                if (i + 1 < t.width) d = std::min(d, at(i + 1, j + 1) + 1);
                if (i > 0) d = std::min(d, at(i - 1, j + 1) + 1);
            }
            at(i, j) = uint8_t(std::min(d, 255));
        }
    return t;
}

raster_detail::RowRuns row_runs(const Image& image) {
    raster_detail::RowRuns r;
    // The table has height + 1 entries; the last one closes the final row's range.
    r.first.reserve(size_t(image.height) + 1);
    for (int j = 0; j < image.height; ++j) {
        r.first.push_back(int(r.runs.size()));
        // Skips black pixels, then takes non-black ones. This happens whatever see_through is,
        // since windows use these runs too.
        for (int i = 0; i < image.width;) {
            while (i < image.width && is_black(image.at(i, j))) ++i;
            const int start = i;
            while (i < image.width && !is_black(image.at(i, j))) ++i;
            // A row ending in black leaves an empty last stretch, which is not pushed.
            if (i > start) r.runs.push_back({start, i});
        }
    }
    r.first.push_back(int(r.runs.size()));
    return r;
}

}  // namespace

PreparedImage::PreparedImage(Image image, bool see_through)
    : image_(std::move(image)), see_through_(see_through) {
    well_formed_ = image_.width > 0 && image_.height > 0 &&
                   image_.pixels.size() == size_t(image_.width) * size_t(image_.height);
    if (!well_formed_) return;
    // Alpha is set before the tables are built.
    for (Rgba& p : image_.pixels) p.a = 255;  // drawn pixels are opaque: rows copy as they are
    visible_ = visible_pixels(image_, see_through_);
    cells_ = sample_cells(image_, visible_, see_through_);
    runs_ = row_runs(image_);
}
