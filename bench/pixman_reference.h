// The reference renderer of the frame benchmark: the display's installed tree drawn with pixman,
// from the same images and the same update results as the host's draw pass, into a frame of the
// same size and origin. Static images and icons are composited unscaled, needles and sprites
// through their placement's transform with pixman's nearest or bilinear filter, sprites through
// their window as a mask, strings as their background box and their glyphs. Pure black is
// see-through where the element's see-through flag is set: such pixels are made transparent
// once, when the images are prepared.
#pragma once

#include "bench/display_harness.h"
#include "host/draw/raster.h"
#include "host/load/element_tree.h"

#include <pixman.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class PixmanReference {
public:
    enum class Filter { nearest, bilinear };

    // Prepares the images the tree uses; the frame takes the size and origin of `like`.
    PixmanReference(const DisplayHarness& display, const Frame& like);
    ~PixmanReference();
    PixmanReference(const PixmanReference&) = delete;
    PixmanReference& operator=(const PixmanReference&) = delete;

    // Draws the tree as the last update pass left it.
    void draw(Filter filter);
    const Frame& frame() const { return frame_; }

private:
    struct Prepared;
    pixman_image_t* source(const Image* image, bool see_through);
    pixman_image_t* window_mask(const Image* window);
    void draw_element(const ElementHeader& element, pixman_filter_t filter);
    void draw_turned(pixman_image_t* source, const Image& image, const Placement& place,
                     pixman_filter_t filter, pixman_image_t* mask, int mask_x, int mask_y,
                     int mask_width, int mask_height);
    void draw_string(const ElementHeader& element);

    const DisplayHarness& display_;
    ElementTree tree_;
    Frame frame_;
    pixman_image_t* target_ = nullptr;
    std::map<std::pair<const Image*, bool>, std::unique_ptr<Prepared>> sources_;
    std::map<const Image*, std::unique_ptr<Prepared>> masks_;
    pixman_glyph_cache_t* glyphs_ = nullptr;  // the text drawer's glyphs, as pixman images
    std::vector<pixman_glyph_t> placed_;
};

// How far a picture is from a reference: per pixel the largest difference of red, green and
// blue (0 to 255), over the pixels that either picture draws (alpha not 0).
struct PictureDifference {
    int pixels = 0;           // pixels drawn in either
    double mean = 0;
    int largest = 0;
    double share_over_32 = 0; // share of them more than 32 apart
};
PictureDifference compare_pictures(const Image& ours, const Image& reference);
