// DrawElements: the tree rasterised into the gauge's frame, in drawing order. A hidden element is
// left out alone (its children are drawn as usual); an icon shows the image of its current state
// and nothing for -1 or any state it does not have.
#include "host/gauge/installed_gauge.h"

#include <algorithm>
#include <cmath>

namespace {

// A frame larger than this on either side means the records are garbage; it is cut down.
constexpr int kMaxFrameSide = 8192;

struct Bounds {
    int64_t left, top, right, bottom;
    void add(int64_t x, int64_t y, int64_t w, int64_t h) {
        if (w <= 0 || h <= 0) return;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + w);
        bottom = std::max(bottom, y + h);
    }
};

bool is_finite(double v) { return std::isfinite(v); }

}  // namespace

void InstalledGauge::extent(int* left, int* top, int* right, int* bottom) const {
    if (extent_known_) {
        *left = extent_[0], *top = extent_[1], *right = extent_[2], *bottom = extent_[3];
        return;
    }
    Bounds b{0, 0, 0, 0};
    for (const Element& ie : elements_) {
        const ElementHeader& e = *ie.header;
        int64_t w = 0, h = 0;
        for (size_t i = 0; i < ie.images.size(); ++i) {
            if (!ie.present[i]) continue;
            w = std::max<int64_t>(w, ie.images[i].image().width);
            h = std::max<int64_t>(h, ie.images[i].image().height);
        }
        switch (e.kind) {
        case kElementNeedle:  // as the bitmap stands at angle 0, its pivot on the position
            b.add(int64_t(e.position.x) - e.offset.x, int64_t(e.position.y) - e.offset.y, w, h);
            break;
        case kElementSprite:  // the window, or else the texture, at the position
            if (ie.present.size() > 1 && ie.present[1])
                b.add(e.position.x, e.position.y, ie.images[1].image().width,
                      ie.images[1].image().height);
            else if (!ie.present.empty() && ie.present[0])
                b.add(e.position.x, e.position.y, ie.images[0].image().width,
                      ie.images[0].image().height);
            break;
        case kElementString: {
            const StringElement& s = reinterpret_cast<const StringElement&>(e);
            b.add(e.position.x, e.position.y, s.box.width, s.box.height);
            break;
        }
        default:
            b.add(e.position.x, e.position.y, w, h);
            break;
        }
    }
    for (const MouseList& m : mouse_lists_)
        for (const MouseRect* r : m.entries)
            if (r->kind == kMouseChild) b.add(r->x, r->y, r->width, r->height);
    // Keep the frame within reason around the root.
    b.left = std::max<int64_t>(b.left, -kMaxFrameSide / 2);
    b.top = std::max<int64_t>(b.top, -kMaxFrameSide / 2);
    b.right = std::min<int64_t>(b.right, b.left + kMaxFrameSide);
    b.bottom = std::min<int64_t>(b.bottom, b.top + kMaxFrameSide);
    *left = int(b.left);
    *top = int(b.top);
    *right = int(std::max(b.right, b.left + 1));
    *bottom = int(std::max(b.bottom, b.top + 1));
}

void InstalledGauge::draw_elements() {
    if (!elements_installed_) {
        error("DrawElements before InstallElements: nothing drawn");
        return;
    }
    if (!extent_known_) {
        extent(&extent_[0], &extent_[1], &extent_[2], &extent_[3]);
        extent_known_ = true;
    }
    const int width = extent_[2] - extent_[0], height = extent_[3] - extent_[1];
    if (frame_.image.width != width || frame_.image.height != height)
        frame_.image = Image(width, height);
    else
        std::fill(frame_.image.pixels.begin(), frame_.image.pixels.end(), Rgba{0, 0, 0, 0});
    frame_.origin_x = extent_[0];
    frame_.origin_y = extent_[1];
    has_frame_ = true;
    for (const Element& ie : elements_)
        if ((ie.header->image_flags & kImageHidden) == 0) draw_element(ie);
}

void InstalledGauge::draw_element(const Element& ie) {
    const ElementHeader& e = *ie.header;
    bool see_through = (e.image_flags & kImageTransparent) != 0;
    const ElementResult& r = ie.result;
    // Images were prepared with the see-through flag at install; should a routine have changed
    // it since, they are drawn as plain images with the flag as it is now.
    auto blit = [&](const PreparedImage& image) {
        if (image.see_through() == see_through)
            draw_image(frame_, image, e.position.x, e.position.y);
        else
            draw_image(frame_, image.image(), e.position.x, e.position.y, see_through);
    };
    switch (e.kind) {
    case kElementStatic:
        if (ie.present[0]) blit(ie.images[0]);
        break;
    case kElementNeedle:
        if (!ie.present[0] || !is_finite(r.value)) break;
        if (ie.images[0].see_through() == see_through)
            draw_needle(frame_, ie.images[0], e.offset.x, e.offset.y, e.position.x, e.position.y, r.value);
        else
            draw_needle(frame_, ie.images[0].image(), e.offset.x, e.offset.y, e.position.x,
                        e.position.y, r.value, see_through);
        break;
    case kElementIcon: {
        // The state is the routine's number, truncated; -1 (or anything outside the states)
        // shows nothing.
        if (!is_finite(r.value) || r.value < 0 || r.value >= double(ie.images.size())) break;
        size_t state = size_t(r.value);
        if (ie.present[state]) blit(ie.images[state]);
        break;
    }
    case kElementSprite: {
        const SpriteElement& s = reinterpret_cast<const SpriteElement&>(e);
        double shift_x = r.channels[kSpriteShiftX] * s.channels[kSpriteShiftX].factor;
        double shift_y = r.channels[kSpriteShiftY] * s.channels[kSpriteShiftY].factor;
        double turn = r.channels[kSpriteRotation] * s.channels[kSpriteRotation].factor;
        if (!ie.present[0] || !is_finite(shift_x) || !is_finite(shift_y) || !is_finite(turn)) break;
        SpriteGeometry g{e.position.x, e.position.y, e.offset.x,   e.offset.y,
                         s.texture_point.x, s.texture_point.y, s.scale[0], s.scale[1],
                         shift_x, shift_y, turn};
        const PreparedImage* window = ie.present[1] ? &ie.images[1] : nullptr;
        if (ie.images[0].see_through() == see_through)
            draw_sprite(frame_, ie.images[0], window, g);
        else
            draw_sprite(frame_, ie.images[0].image(), window ? &window->image() : nullptr, g, see_through);
        break;
    }
    case kElementString: {
        const StringElement& s = reinterpret_cast<const StringElement&>(e);
        if (!ie.text) break;
        size_t n = 0;
        while (n < ie.text_size && ie.text[n] != '\0') ++n;
        std::string text(ie.text.get(), n);
        size_t face = 0;
        while (face < sizeof s.font_face && s.font_face[face] != '\0') ++face;
        TextStyle style{std::string(s.font_face, face), s.font_weight, s.char_set,
                        s.foreground, s.background, s.text_format};
        draw_text(frame_, style, e.position.x, e.position.y, s.box.width, s.box.height, text.c_str());
        break;
    }
    default:
        break;
    }
}

const Image* InstalledGauge::element_image(const ElementHeader* element, size_t index) const {
    auto it = index_.find(element);
    if (it == index_.end()) return nullptr;
    const Element& ie = elements_[it->second];
    return index < ie.images.size() && ie.present[index] ? &ie.images[index].image() : nullptr;
}
