/*
 * Draws the display's element tree again with pixman, as a reference to time the host against and
 * to compare its pictures with. The constructor walks the tree once, makes the target image over
 * its own frame's pixels, and turns every bitmap the tree can show into a pixman source or mask
 * image, cached by Image pointer. draw then clears the frame and composites each visible element
 * in tree order, reading the element's current result from the display, so the host's update pass
 * must run before it to move anything. compare_pictures measures how far two frames differ.
 */
#include "bench/pixman_reference.h"

#include "host/draw/raster.h"
#include "host/draw/raster_text.h"
#include "host/load/record_limits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Owns a converted bitmap and the pixman image made over it; pixman reads the pixels in place, so
// the vector must not be resized or freed while the image lives, and the destructor drops the
// image's reference.
struct PixmanReference::Prepared {
    std::vector<uint32_t> pixels;
    pixman_image_t* image = nullptr;
    ~Prepared() {
        if (image != nullptr) pixman_image_unref(image);
    }
};

namespace {


// Alpha is ignored: black with any alpha counts as black.
bool is_black(const Rgba& p) { return p.r == 0 && p.g == 0 && p.b == 0; }

// Rows of 32-bit pixels hold Rgba bytes: on a little-endian machine that is pixman's a8b8g8r8.
uint32_t word(const Rgba& p) {
    // The bytes are copied as they lie, so byte order in memory follows the Rgba fields.
    uint32_t w;
    std::memcpy(&w, &p, 4);
    return w;
}

// The low byte is red, then green, then blue; each 8-bit channel is widened to pixman's 16 bits by
// repeating it, 0x80 to 0x8080 and 0xFF to 0xFFFF, and alpha is always opaque.
pixman_color_t pixman_colour(uint32_t bbggrr) {
    auto wide = [](uint32_t byte) { return uint16_t((byte & 0xFF) * 0x101); };
    return {wide(bbggrr), wide(bbggrr >> 8), wide(bbggrr >> 16), 0xFFFF};
}

}  // namespace

// Only the size and origin of like are copied, not its pixels. The target wraps frame_'s pixel
// vector with a stride of four bytes a pixel, so that vector must keep its size for the target's
// lifetime.
PixmanReference::PixmanReference(const DisplayHarness& display, const Frame& like)
    : display_(display), tree_(walk_element_tree(display.root(), display.memory())) {
    frame_.image = Image(like.image.width, like.image.height);
    frame_.origin_x = like.origin_x;
    frame_.origin_y = like.origin_y;
    target_ = pixman_image_create_bits(PIXMAN_a8b8g8r8, frame_.image.width, frame_.image.height,
                                       reinterpret_cast<uint32_t*>(frame_.image.pixels.data()),
                                       frame_.image.width * 4);
    glyphs_ = pixman_glyph_cache_create();
    // Everything the tree can show is prepared now, none of it while drawing.
    for (const TreeEntry& entry : tree_.order) {
        const ElementHeader& e = *entry.element;
        const bool see_through = (e.image_flags & kImageTransparent) != 0;
        // Icons may show any of their states, so every state's bitmap is prepared; a missing image
        // gives nullptr and is skipped.
        const int count = e.kind == kElementIcon ? kMaxIconStates : 1;
        for (int i = 0; i < count; ++i) source(display_.image(&e, size_t(i)), see_through);
        if (e.kind == kElementSprite) window_mask(display_.image(&e, 1));
    }
}

// The cached images are unreferenced first, before the glyph cache and the target go.
PixmanReference::~PixmanReference() {
    sources_.clear();
    masks_.clear();
    if (glyphs_ != nullptr) pixman_glyph_cache_destroy(glyphs_);
    if (target_ != nullptr) pixman_image_unref(target_);
}

// Cached by bitmap and see_through together, so one bitmap drawn both ways is prepared twice. With
// see_through, black pixels become fully transparent; every other pixel is made opaque. The map's
// operator[] makes the empty slot on first use.
pixman_image_t* PixmanReference::source(const Image* image, bool see_through) {
    if (image == nullptr) return nullptr;
    std::unique_ptr<Prepared>& slot = sources_[{image, see_through}];
    if (slot) return slot->image;
    slot = std::make_unique<Prepared>();
    slot->pixels.resize(image->pixels.size());
    for (size_t i = 0; i < image->pixels.size(); ++i) {
        const Rgba& p = image->pixels[i];
        slot->pixels[i] = see_through && is_black(p) ? 0 : word(Rgba{p.r, p.g, p.b, 255});
    }
    slot->image = pixman_image_create_bits(PIXMAN_a8b8g8r8, image->width, image->height,
                                           slot->pixels.data(), image->width * 4);
    return slot->image;
}

// An 8-bit coverage mask from a window bitmap: black is 0, anything else 255. Rows are padded to
// whole 32-bit words, so a width of 10 gives 3 words, 12 bytes a row.
pixman_image_t* PixmanReference::window_mask(const Image* window) {
    if (window == nullptr) return nullptr;
    std::unique_ptr<Prepared>& slot = masks_[window];
    if (slot) return slot->image;
    slot = std::make_unique<Prepared>();
    const int stride_words = (window->width + 3) / 4;  // a8 rows padded to whole words
    slot->pixels.assign(size_t(stride_words) * window->height, 0);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(slot->pixels.data());
    for (int y = 0; y < window->height; ++y)
        for (int x = 0; x < window->width; ++x)
            bytes[size_t(y) * stride_words * 4 + x] = is_black(window->at(x, y)) ? 0 : 255;
    slot->image = pixman_image_create_bits(PIXMAN_a8, window->width, window->height,
                                           slot->pixels.data(), stride_words * 4);
    return slot->image;
}

// Clearing to zero alpha matters: compare_pictures skips pixels that are transparent in both
// frames. Hidden elements are skipped; the rest draw in tree order, later over earlier.
void PixmanReference::draw(Filter filter) {
    std::fill(frame_.image.pixels.begin(), frame_.image.pixels.end(), Rgba{0, 0, 0, 0});
    const pixman_filter_t f = filter == Filter::nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR;
    for (const TreeEntry& entry : tree_.order) {
        const ElementHeader& e = *entry.element;
        if ((e.image_flags & kImageHidden) == 0) draw_element(e, f);
    }
}

// Positions are panel coordinates; subtracting the frame's origin gives target pixels.
void PixmanReference::draw_element(const ElementHeader& e, pixman_filter_t filter) {
    const bool see_through = (e.image_flags & kImageTransparent) != 0;
    const ElementResult r = display_.result(&e);
    const int ox = frame_.origin_x, oy = frame_.origin_y;
    auto blit = [&](const Image* image) {
        pixman_image_t* src = source(image, see_through);
        if (src == nullptr) return;
        // Source images are shared with draw_turned, which leaves a transform and filter set on
        // them, so a straight copy must reset both.
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_transform(src, nullptr);
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, target_, 0, 0, 0, 0,
                                 e.position.x - ox, e.position.y - oy, image->width, image->height);
    };
    switch (e.kind) {
    case kElementStatic:
        blit(display_.image(&e, 0));
        break;
    case kElementIcon:
        // The result picks the state by truncation, 2.7 showing state 2; NaN, infinite, negative
        // or too large values show nothing.
        if (std::isfinite(r.value) && r.value >= 0 && r.value < kMaxIconStates)
            blit(display_.image(&e, size_t(r.value)));
        break;
    case kElementNeedle: {
        const Image* image = display_.image(&e, 0);
        Placement place;
        // Without a bitmap or a placement for the value, the needle is not drawn.
        if (image == nullptr ||
            !needle_placement(e.offset.x, e.offset.y, e.position.x, e.position.y, r.value, &place))
            break;
        draw_turned(source(image, see_through), *image, place, filter, nullptr, 0, 0, 0, 0);
        break;
    }
    case kElementSprite: {
        const SpriteElement& s = reinterpret_cast<const SpriteElement&>(e);
        const Image* texture = display_.image(&e, 0);
        const Image* window = display_.image(&e, 1);
        if (texture == nullptr) break;
        // Each channel's result is scaled by that channel's factor before the geometry is worked
        // out.
        const SpriteGeometry g{e.position.x, e.position.y, e.offset.x, e.offset.y,
                               s.texture_point.x, s.texture_point.y, s.scale[0], s.scale[1],
                               r.channels[kSpriteShiftX] * s.channels[kSpriteShiftX].factor,
                               r.channels[kSpriteShiftY] * s.channels[kSpriteShiftY].factor,
                               r.channels[kSpriteRotation] * s.channels[kSpriteRotation].factor};
        Placement place;
        if (!sprite_placement(g, window, &place)) break;
        // With a window, the composite is limited to the window's rectangle at the element's
        // position and masked by its non-black pixels.
        if (window != nullptr)
            draw_turned(source(texture, see_through), *texture, place, filter, window_mask(window),
                        e.position.x - ox, e.position.y - oy, window->width, window->height);
        else
            draw_turned(source(texture, see_through), *texture, place, filter, nullptr, 0, 0, 0, 0);
        break;
    }
    case kElementString:
        draw_string(e);
        break;
    default:
        break;
    }
}

// The transform maps frame coordinates (the composite's source coordinates equal its destination
// coordinates) to bitmap points; the composite covers the bitmap's outline in the frame, or the
// mask's rectangle.
void PixmanReference::draw_turned(pixman_image_t* src, const Image& image, const Placement& place,
                                  pixman_filter_t filter, pixman_image_t* mask, int mask_x,
                                  int mask_y, int mask_width, int mask_height) {
    // pixman maps destination pixels to source points. Destination pixels are frame coordinates,
    // and to_bitmap takes panel coordinates, which are frame coordinates plus the origin, so the
    // origin is folded into the translation: a*(x+ox) + b*(y+oy) + c = a*x + b*y + (c + a*ox +
    // b*oy).
    if (src == nullptr) return;
    const double ox = frame_.origin_x, oy = frame_.origin_y;
    const AffineMap& m = place.to_bitmap;
    pixman_transform_t t;
    t.matrix[0][0] = pixman_double_to_fixed(m.a);
    t.matrix[0][1] = pixman_double_to_fixed(m.b);
    t.matrix[0][2] = pixman_double_to_fixed(m.c + m.a * ox + m.b * oy);
    t.matrix[1][0] = pixman_double_to_fixed(m.d);
    t.matrix[1][1] = pixman_double_to_fixed(m.e);
    t.matrix[1][2] = pixman_double_to_fixed(m.f + m.d * ox + m.e * oy);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);

    int x0, y0, x1, y1;
    if (mask != nullptr) {
        x0 = mask_x;
        y0 = mask_y;
        x1 = mask_x + mask_width;
        y1 = mask_y + mask_height;
    } else {
        // The four corners of the bitmap, taken to the panel and then to the frame, bound the area
        // the turned bitmap can cover.
        double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
        for (const auto& [u, v] : {std::pair{0.0, 0.0}, {double(image.width), 0.0},
                                   {0.0, double(image.height)}, {double(image.width), double(image.height)}}) {
            const double x = place.to_panel.map_x(u, v) - ox, y = place.to_panel.map_y(u, v) - oy;
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
        }
        auto clamp = [](double v, int hi) { return int(std::clamp(v, 0.0, double(hi))); };
        // One pixel of margin on each side for the filter's spill, clamped to the frame: a left
        // edge at 10.3 gives floor 10 less 1, column 9.
        x0 = clamp(std::floor(min_x) - 1, frame_.image.width);
        y0 = clamp(std::floor(min_y) - 1, frame_.image.height);
        x1 = clamp(std::ceil(max_x) + 1, frame_.image.width);
        y1 = clamp(std::ceil(max_y) + 1, frame_.image.height);
    }
    // Empty areas are skipped. The mask coordinates are the area's corner less the mask's
    // position; with no mask, mask_x and mask_y are 0.
    if (x1 > x0 && y1 > y0)
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, target_, x0, y0, x0 - mask_x,
                                 y0 - mask_y, x0, y0, x1 - x0, y1 - y0);
}

// The box is filled unless its background is see-through; the glyphs the host's text drawer
// lays out are composited in the text colour, clipped to the box.
void PixmanReference::draw_string(const ElementHeader& e) {
    // An empty or negative box draws nothing, not even its background.
    const StringElement& s = reinterpret_cast<const StringElement&>(e);
    if (s.box.width <= 0 || s.box.height <= 0) return;
    const int x = e.position.x - frame_.origin_x, y = e.position.y - frame_.origin_y;
    // Only the colour bits are tested, so a black background is never filled and the elements
    // below show through.
    if ((s.background & 0xFFFFFF) != 0) {
        const pixman_color_t colour = pixman_colour(s.background);
        const pixman_box32_t box{x, y, x + s.box.width, y + s.box.height};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, target_, &colour, 1, &box);
    }
    const std::string text(display_.text(&e));
    size_t face = 0;
    while (face < sizeof s.font_face && s.font_face[face] != '\0') ++face;
    const TextStyle style{std::string(s.font_face, face), s.font_weight, s.char_set,
                          s.foreground, s.background, s.text_format};
    const std::vector<PlacedGlyph> laid_out = lay_out_text(style, s.box.width, s.box.height,
                                                           text.c_str());
    // Nothing laid out leaves the glyph cache untouched.
    if (laid_out.empty()) return;

    // pixman's glyph cache takes lookups and inserts only while frozen; it is thawed once the
    // glyphs are drawn.
    pixman_glyph_cache_freeze(glyphs_);
    placed_.clear();
    for (const PlacedGlyph& g : laid_out) {
        // Glyphs are cached by their GlyphImage pointer, so the same glyph laid out again is
        // looked up, not converted again.
        void* key = const_cast<GlyphImage*>(g.glyph);
        const void* glyph = pixman_glyph_cache_lookup(glyphs_, nullptr, key);
        if (glyph == nullptr && g.glyph->width > 0 && g.glyph->height > 0) {
            // Coverage rows are copied into rows padded to whole words: a width of 5 takes 8 bytes
            // a row.
            const int stride = (g.glyph->width + 3) / 4 * 4;
            std::vector<uint32_t> bits(size_t(stride / 4) * g.glyph->height);
            uint8_t* bytes = reinterpret_cast<uint8_t*>(bits.data());
            for (int row = 0; row < g.glyph->height; ++row)
                std::memcpy(bytes + size_t(row) * stride,
                            &g.glyph->coverage[size_t(row) * g.glyph->width], g.glyph->width);
            pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8, g.glyph->width,
                                                             g.glyph->height, bits.data(), stride);
            glyph = pixman_glyph_cache_insert(glyphs_, nullptr, key, 0, 0, image);
            pixman_image_unref(image);  // the cache keeps its own copy
        }
        // Glyphs with no width or height are never inserted and so are left out. placed_ is a
        // member cleared each call, so its storage is kept from string to string.
        if (glyph != nullptr) placed_.push_back({int(g.x), int(g.y), glyph});
    }
    const pixman_color_t ink = pixman_colour(s.foreground);
    pixman_image_t* solid = pixman_image_create_solid_fill(&ink);
    pixman_region32_t clip;
    // The target is clipped to the box only for this string and unclipped at once, so later
    // elements draw in full.
    pixman_region32_init_rect(&clip, x, y, unsigned(s.box.width), unsigned(s.box.height));
    pixman_image_set_clip_region32(target_, &clip);
    pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, solid, target_, 0, 0, x, y, glyphs_,
                                    int(placed_.size()), placed_.data());
    pixman_image_set_clip_region32(target_, nullptr);
    pixman_region32_fini(&clip);
    pixman_image_unref(solid);
    pixman_glyph_cache_thaw(glyphs_);
}

// Frames of different sizes get the worst figures. Pixels transparent in both frames are skipped;
// each other pixel counts the largest of its three channel differences, so (10,200,30) against
// (20,180,30) gives 20. With no pixels counted, mean and share stay as PictureDifference starts
// them.
PictureDifference compare_pictures(const Image& ours, const Image& reference) {
    PictureDifference d;
    if (ours.width != reference.width || ours.height != reference.height) {
        d.mean = d.largest = 255;
        d.share_over_32 = 1;
        return d;
    }
    double sum = 0;
    size_t over = 0;
    for (size_t i = 0; i < ours.pixels.size(); ++i) {
        const Rgba& a = ours.pixels[i];
        const Rgba& b = reference.pixels[i];
        if (a.a == 0 && b.a == 0) continue;
        const int diff = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        ++d.pixels;
        sum += diff;
        d.largest = std::max(d.largest, diff);
        over += diff > 32;
    }
    if (d.pixels > 0) {
        d.mean = sum / d.pixels;
        d.share_over_32 = double(over) / d.pixels;
    }
    return d;
}
