// Putting pictures together into a panel frame: window backgrounds, and each gauge's own frame
// placed at its spot, scaled when the panel shows it at another size, laid over what is beneath
// by its alpha and cut to its window.
#pragma once

#include "host/draw/image.h"

#include <vector>

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;  // panel pixels
    bool contains(int px, int py) const {
        return px >= x && py >= y && int64_t(px) < int64_t(x) + width && int64_t(py) < int64_t(y) + height;
    }
};

// Fills a rectangle of the frame (panel coordinates) with an opaque colour.
void fill_rect(Frame& frame, const PixelRect& rect, Rgba colour);

// Buffers a caller keeps between pictures, so putting a frame together allocates nothing once
// they have grown.
struct ComposeScratch {
    std::vector<int> column_first, column_start;
    std::vector<float> column_weights, row_weights;
};

// Lays `source` over the frame with its top-left corner at panel point (x, y), every source pixel
// drawn sx by sy panel pixels, cut to `clip`. At a scale of exactly 1 and whole-number
// positions the pixels are copied as they are; otherwise they are filtered: bilinear where the
// picture is enlarged, averaged over each panel pixel's area where it is shrunk, with alpha
// premultiplied so see-through pixels leave no dark fringe.
void compose_image(Frame& frame, const Image& source, double x, double y, double sx, double sy,
                   const PixelRect& clip, ComposeScratch& scratch);

// The picture scaled to a new size with the same filtering (for backgrounds, once).
Image scaled_image(const Image& source, int width, int height);
