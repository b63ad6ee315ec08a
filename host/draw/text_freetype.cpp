// String elements drawn with FreeType: the native host's stand-in for Windows text drawing.
//
// Text bytes are the Windows Western code page (byte 0xB0 is the degree sign). The box is first
// filled with the background colour (a pure black background is see-through, as pure black is
// in bitmaps: the box then keeps what lies beneath), then the text is drawn in the foreground colour,
// clipped to the box and the frame. Format flags honoured: 0x1 centred across, 0x2 right,
// 0x4 centred up and down and 0x8 bottom (both with 0x20 only), 0x20 one line; otherwise text
// starts at the top left and breaks at line feeds.
//
// Sizes. The box height alone picks the size: the largest size at which the digits stand at
// most one pixel less tall than the box (an 8-pixel box gets 7-pixel digits in the outline face,
// the 5x7 cell font's 6-pixel digits in the pixel face). Vertical placement works on the band
// the digits fill, from the baseline up to their top, so figures sit in the middle of small
// boxes; descenders may be cut at the box's bottom edge. Outline faces are drawn without
// anti-aliasing below 13 pixels, where smoothing would turn one-pixel stems into pairs of grey
// columns, and anti-aliased from there up.
//
// Caches. Each font file is read once, decompressed when it is gzip-compressed (the pixel
// face's PCF file is), and FreeType reads the face from memory. Each face keeps one FreeType
// size object per size it draws with, and each size the glyphs of the code page's bytes as they
// are first met: their coverage and metrics. After the first string at a size, drawing text
// calls FreeType no more.
#include "host/draw/raster.h"
#include "host/draw/raster_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Code points of the bytes 0x80 to 0x9F in the Windows Western code page; 0 where the code
// page leaves the byte undefined.
const uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t code_point(uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        const uint16_t c = kCp1252High[byte - 0x80];
        return c ? c : 0xFFFD;
    }
    return byte;  // ASCII and Latin-1 agree with the code page elsewhere
}

std::vector<std::string> built_in_files(FontRole role) {
    switch (role) {
        case FontRole::pixel:
            return {"/usr/share/fonts/X11/misc/5x7.pcf.gz", "/usr/share/fonts/X11/misc/5x8.pcf.gz"};
        case FontRole::sans:
            return {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
        case FontRole::sans_bold:
            return {"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
                    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
                    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
    }
    return {};
}

const char* role_name(FontRole role) {
    switch (role) {
        case FontRole::pixel: return "the pixel face";
        case FontRole::sans: return "the sans-serif face";
        case FontRole::sans_bold: return "the bold sans-serif face";
    }
    return "";
}

// Roles tried for a face, best first.
struct Fallbacks {
    FontRole roles[3];
    int count;
};
Fallbacks fallback_chain(FontRole role) {
    switch (role) {
        case FontRole::pixel: return {{FontRole::pixel, FontRole::sans}, 2};
        case FontRole::sans: return {{FontRole::sans, FontRole::pixel}, 2};
        case FontRole::sans_bold: return {{FontRole::sans_bold, FontRole::sans, FontRole::pixel}, 3};
    }
    return {{}, 0};
}

FontRole role_for(const std::string& face_name, int weight) {
    std::string key;
    for (char c : face_name) key += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (key == "small fonts") return FontRole::pixel;
    return weight >= 600 ? FontRole::sans_bold : FontRole::sans;
}

// How a face is set for one box height, and where its digits stand about the baseline.
struct SizeChoice {
    int size = 0;          // pixel size (outline faces) or strike index (bitmap faces)
    bool mono = true;      // drawn without anti-aliasing
    int digit_top = 0;     // rows of digit ink above the baseline
    int digit_bottom = 0;  // rows of digit ink below the baseline (usually 0)
    int line_height = 0;   // baseline to baseline
};

// A glyph at one size as the drawer keeps it. Two loads decide its fate, as they always have:
// without rendering it gives the advance that lays out the line, rendered it gives the coverage
// and the advance of the pen.
struct CachedGlyph {
    bool looked_up = false;
    bool in_layout = false;  // counts in the line's width
    int layout_advance = 0;  // pixels
    bool drawn = false;      // draws its coverage and moves the pen
    int pen_advance = 0;     // pixels
    int left = 0, top = 0;   // the bitmap's top-left corner from the pen: right, up
    GlyphImage image;
};

// One face at one size: its own FreeType size object and the glyphs of the code page's bytes.
struct SizedFont {
    FT_Size size = nullptr;
    bool mono = true;
    std::array<CachedGlyph, 256> glyphs;
};

struct Face {
    FT_Face face = nullptr;
    std::string file;
    std::vector<unsigned char> bytes;  // the file, decompressed; FreeType reads the face in place
    FT_Size probe = nullptr;           // the size object that size choices are measured with
    std::map<int, SizeChoice> sizes;   // by box height
    std::map<int, std::unique_ptr<SizedFont>> sized;  // by SizeChoice::size; null: cannot be set
};

constexpr int kSmoothFromPixels = 13;
constexpr size_t kMaxFontFileBytes = size_t(64) << 20;

// The whole file, decompressed when it is gzip-compressed (zlib reads other files as they
// are); false when it cannot be read or is larger than any font.
bool read_font_file(const std::string& file, std::vector<unsigned char>* out) {
    gzFile in = gzopen(file.c_str(), "rb");
    if (in == nullptr) return false;
    out->clear();
    unsigned char chunk[1 << 16];
    int n;
    while ((n = gzread(in, chunk, sizeof chunk)) > 0 && out->size() <= kMaxFontFileBytes)
        out->insert(out->end(), chunk, chunk + n);
    const bool ok = n == 0 && !out->empty() && out->size() <= kMaxFontFileBytes;
    gzclose(in);
    return ok;
}

FT_Int32 load_flags(bool mono) {
    return mono ? FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME
                : FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL;
}

bool set_size(Face& f, int size) {
    if (FT_IS_SCALABLE(f.face)) return FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(size)) == 0;
    return FT_Select_Size(f.face, size) == 0;
}

// Coverage 0..255 of pixel (x, y) of a rendered glyph bitmap.
int coverage(const FT_Bitmap& b, int x, int y) {
    const unsigned char* row = b.buffer + ptrdiff_t(y) * b.pitch;
    if (b.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
    if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const int levels = b.num_grays > 1 ? b.num_grays - 1 : 255;
        return row[x] * 255 / levels;
    }
    return 0;
}

// Digit ink of the face at its current size; false when the face has no '0' or it is blank.
bool measure_digits(Face& f, SizeChoice* c) {
    const FT_UInt glyph = FT_Get_Char_Index(f.face, '0');
    if (!glyph || FT_Load_Glyph(f.face, glyph, load_flags(c->mono)) != 0) return false;
    const FT_Bitmap& b = f.face->glyph->bitmap;
    int first = -1, last = -1;
    for (int y = 0; y < int(b.rows); ++y) {
        for (int x = 0; x < int(b.width); ++x) {
            if (coverage(b, x, y)) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    if (first < 0) return false;
    c->digit_top = f.face->glyph->bitmap_top - first;
    c->digit_bottom = last + 1 - f.face->glyph->bitmap_top;
    return true;
}

const SizeChoice& size_for(Face& f, int box_height) {
    box_height = std::clamp(box_height, 1, 512);
    auto found = f.sizes.find(box_height);
    if (found != f.sizes.end()) return found->second;
    FT_Activate_Size(f.probe);
    const int target = std::max(1, box_height - 1);
    SizeChoice best, smallest;
    bool have_best = false, have_smallest = false;
    const int count = FT_IS_SCALABLE(f.face) ? 2 * box_height + 4 : f.face->num_fixed_sizes;
    for (int i = 0; i < count; ++i) {
        const int size = FT_IS_SCALABLE(f.face) ? i + 1 : i;
        SizeChoice c;
        c.size = size;
        c.mono = !FT_IS_SCALABLE(f.face) || size < kSmoothFromPixels;
        if (!set_size(f, size)) continue;
        c.line_height = int((f.face->size->metrics.height + 32) >> 6);
        if (!measure_digits(f, &c)) {
            c.digit_top = int((f.face->size->metrics.ascender + 32) >> 6);
            c.digit_bottom = 0;
        }
        const int ink = c.digit_top + c.digit_bottom;
        if (!have_smallest || ink < smallest.digit_top + smallest.digit_bottom) {
            smallest = c;
            have_smallest = true;
        }
        if (ink <= target && (!have_best || ink >= best.digit_top + best.digit_bottom)) {
            best = c;
            have_best = true;
        }
    }
    return f.sizes[box_height] = have_best ? best : smallest;
}

// The face at a chosen size, with its own size object; null when the size cannot be set.
SizedFont* sized_font(Face& f, const SizeChoice& choice) {
    auto found = f.sized.find(choice.size);
    if (found != f.sized.end()) return found->second.get();
    std::unique_ptr<SizedFont> made = std::make_unique<SizedFont>();
    made->mono = choice.mono;
    if (FT_New_Size(f.face, &made->size) != 0) {
        made.reset();
    } else {
        FT_Activate_Size(made->size);
        if (!set_size(f, choice.size)) made.reset();  // FT_Done_Face frees its size objects
    }
    SizedFont* result = made.get();
    f.sized[choice.size] = std::move(made);
    return result;
}

const CachedGlyph& glyph(Face& f, SizedFont& s, uint8_t byte) {
    CachedGlyph& g = s.glyphs[byte];
    if (g.looked_up) return g;
    g.looked_up = true;
    FT_Activate_Size(s.size);
    const FT_UInt index = FT_Get_Char_Index(f.face, code_point(byte));
    if (FT_Load_Glyph(f.face, index, load_flags(s.mono) & ~FT_LOAD_RENDER) == 0) {
        g.in_layout = true;
        g.layout_advance = int((f.face->glyph->advance.x + 32) >> 6);
    }
    if (FT_Load_Glyph(f.face, index, load_flags(s.mono)) == 0) {
        const FT_GlyphSlot slot = f.face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        g.drawn = true;
        g.pen_advance = int((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.image.width = int(b.width);
        g.image.height = int(b.rows);
        g.image.coverage.resize(size_t(b.width) * b.rows);
        for (int y = 0; y < int(b.rows); ++y)
            for (int x = 0; x < int(b.width); ++x)
                g.image.coverage[size_t(y) * b.width + x] = uint8_t(coverage(b, x, y));
    }
    return g;
}

// A glyph placed in a box: where its bitmap's top-left corner goes, in box pixels.
struct Placed {
    const CachedGlyph* glyph;
    int64_t x, y;
};

class TextDrawer {
public:
    bool lay_out(const TextStyle& style, int width, int height, const char* text,
                 int64_t clip_bottom, std::vector<Placed>* out);
    // A list the caller holding the lock may fill; it keeps its storage from call to call.
    std::vector<Placed>& scratch() { return placed_; }

    ~TextDrawer() {
        forget_faces();
        if (library_) FT_Done_FreeType(library_);
    }

    std::mutex lock;

    void set_files(FontRole role, std::vector<std::string> files) {
        forget_faces();
        if (files.empty())
            custom_files_.erase(role);
        else
            custom_files_[role] = std::move(files);
        warned_.clear();
    }

    // The face to draw `role` with, following the fall-backs; null when no font opens at all.
    Face* face(FontRole role) {
        const Fallbacks chain = fallback_chain(role);
        for (int i = 0; i < chain.count; ++i) {
            const FontRole candidate = chain.roles[i];
            Face* f = own_face(candidate);
            if (!f) continue;
            if (candidate != role && !warned_.count(role)) warn_once(role, "using " + f->file + " instead");
            return f;
        }
        warn_once(role, "no other font opened either; strings show their background only");
        return nullptr;
    }

private:
    std::vector<std::string> files(FontRole role) const {
        auto custom = custom_files_.find(role);
        return custom != custom_files_.end() ? custom->second : built_in_files(role);
    }

    Face* own_face(FontRole role) {
        auto known = faces_.find(role);
        if (known != faces_.end()) return known->second.get();
        std::unique_ptr<Face> loaded;
        if (!library_ && !library_failed_) library_failed_ = FT_Init_FreeType(&library_) != 0;
        if (library_) {
            for (const std::string& file : files(role)) {
                auto candidate = std::make_unique<Face>();
                if (!read_font_file(file, &candidate->bytes)) continue;
                FT_Face face = nullptr;
                if (FT_New_Memory_Face(library_, candidate->bytes.data(),
                                       FT_Long(candidate->bytes.size()), 0, &face) != 0)
                    continue;
                if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes <= 0) {
                    FT_Done_Face(face);
                    continue;
                }
                FT_Select_Charmap(face, FT_ENCODING_UNICODE);  // bitmap faces may lack one: harmless
                candidate->face = face;
                candidate->probe = face->size;
                candidate->file = file;
                loaded = std::move(candidate);
                break;
            }
        }
        Face* result = loaded.get();
        faces_[role] = std::move(loaded);
        return result;
    }

    void warn_once(FontRole role, const std::string& what) {
        if (!warned_.emplace(role, true).second) return;
        std::string tried;
        for (const std::string& file : files(role)) tried += (tried.empty() ? "" : ", ") + file;
        std::fprintf(stderr, "panelhost: text: no font file for %s could be opened (tried %s); %s\n",
                     role_name(role), tried.c_str(), what.c_str());
    }

    void forget_faces() {
        for (auto& entry : faces_)
            if (entry.second) FT_Done_Face(entry.second->face);
        faces_.clear();
    }

    struct LineGlyph {
        const CachedGlyph* glyph;
        size_t line;
    };

    FT_Library library_ = nullptr;
    bool library_failed_ = false;
    std::vector<Placed> placed_;
    std::vector<int> line_widths_;
    std::vector<LineGlyph> line_glyphs_;
    std::map<FontRole, std::unique_ptr<Face>> faces_;  // null entry: no file of the role opens
    std::map<FontRole, std::vector<std::string>> custom_files_;
    std::map<FontRole, bool> warned_;
};

TextDrawer& drawer() {
    static TextDrawer instance;
    return instance;
}

Rgba colour(uint32_t bbggrr) {
    return {uint8_t(bbggrr), uint8_t(bbggrr >> 8), uint8_t(bbggrr >> 16), 255};
}

int floor_half(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

struct Clip {
    int x0, y0, x1, y1;  // frame pixels
};

void blend_into(Rgba& p, const Rgba& fg, int c) {
    p.r = uint8_t((p.r * (255 - c) + fg.r * c + 127) / 255);
    p.g = uint8_t((p.g * (255 - c) + fg.g * c + 127) / 255);
    p.b = uint8_t((p.b * (255 - c) + fg.b * c + 127) / 255);
    p.a = 255;
}

}  // namespace

// Lays the text out in its box (box pixels, from its top-left corner): lines broken and placed
// by the format flags, the digit band set in the box, each drawn glyph where its bitmap's
// top-left corner goes. Lines whose top lies below `clip_bottom`, and all after them, are left
// out. False (and nothing placed) when no font opens or the size cannot be set.
bool TextDrawer::lay_out(const TextStyle& style, int width, int height, const char* text,
                         int64_t clip_bottom, std::vector<Placed>* out) {
    out->clear();
    Face* f = face(role_for(style.font_face, style.weight));
    if (!f) return false;
    const SizeChoice& size = size_for(*f, height);
    SizedFont* sized = sized_font(*f, size);
    if (!sized) return false;

    const bool single_line = style.format & 0x20;
    line_widths_.assign(1, 0);
    line_glyphs_.clear();
    for (const char* p = text; *p; ++p) {
        const uint8_t byte = uint8_t(*p);
        if (byte == '\n' && !single_line) {
            line_widths_.push_back(0);
            continue;
        }
        if (byte < 0x20) continue;  // other control bytes draw nothing
        const CachedGlyph& g = glyph(*f, *sized, byte);
        if (!g.in_layout) continue;
        line_glyphs_.push_back({&g, line_widths_.size() - 1});
        line_widths_.back() += g.layout_advance;
    }

    const int band = size.digit_top + size.digit_bottom;
    int band_top = 0;  // relative to the box top
    if (single_line && (style.format & 0x4))
        band_top = floor_half(height - band);
    else if (single_line && (style.format & 0x8))
        band_top = height - band;
    size_t next = 0;
    for (size_t line = 0; line < line_widths_.size(); ++line) {
        int64_t pen = 0;
        if (style.format & 0x1)
            pen = floor_half(width - line_widths_[line]);
        else if (style.format & 0x2)
            pen = int64_t(width) - line_widths_[line];
        const int64_t baseline =
            band_top + size.digit_top + int64_t(line) * size.line_height;
        if (baseline - size.line_height > clip_bottom) break;
        for (; next < line_glyphs_.size() && line_glyphs_[next].line == line; ++next) {
            const CachedGlyph& g = *line_glyphs_[next].glyph;
            if (!g.drawn) continue;
            out->push_back({&g, pen + g.left, baseline - g.top});
            pen += g.pen_advance;
        }
    }
    return true;
}

void set_font_files(FontRole role, std::vector<std::string> files) {
    std::lock_guard<std::mutex> hold(drawer().lock);
    drawer().set_files(role, std::move(files));
}

std::string font_file_for(const std::string& face_name, int weight) {
    std::lock_guard<std::mutex> hold(drawer().lock);
    Face* f = drawer().face(role_for(face_name, weight));
    return f ? f->file : std::string();
}

std::vector<PlacedGlyph> lay_out_text(const TextStyle& style, int width, int height,
                                      const char* text) {
    std::vector<PlacedGlyph> glyphs;
    if (width <= 0 || height <= 0 || !text || !*text) return glyphs;
    std::lock_guard<std::mutex> hold(drawer().lock);
    std::vector<Placed>& placed = drawer().scratch();
    drawer().lay_out(style, width, height, text, height, &placed);
    for (const Placed& p : placed) glyphs.push_back({&p.glyph->image, p.x, p.y});
    return glyphs;
}

void draw_text(Frame& frame, const TextStyle& style, int x, int y, int width, int height,
               const char* text) {
    const Image& image = frame.image;
    if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        return;
    // The box in frame pixels, computed wide: positions and origins may be anything.
    const int64_t bx = int64_t(x) - frame.origin_x, by = int64_t(y) - frame.origin_y;
    auto clamp = [](int64_t v, int hi) { return int(std::clamp<int64_t>(v, 0, hi)); };
    const Clip clip{clamp(bx, image.width), clamp(by, image.height),
                    clamp(bx + width, image.width), clamp(by + height, image.height)};
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;

    const Rgba background = colour(style.background);
    if (!text_background_is_see_through(style))
        for (int py = clip.y0; py < clip.y1; ++py)
            std::fill(&frame.image.at(clip.x0, py),
                      &frame.image.at(clip.x0, py) + (clip.x1 - clip.x0), background);
    if (!text || !*text) return;

    std::lock_guard<std::mutex> hold(drawer().lock);
    std::vector<Placed>& placed = drawer().scratch();
    if (!drawer().lay_out(style, width, height, text, clip.y1 - by, &placed)) return;
    const Rgba fg = colour(style.foreground);
    for (const Placed& p : placed) {
        const GlyphImage& g = p.glyph->image;
        const int64_t left = bx + p.x, top = by + p.y;
        const int64_t y0 = std::max<int64_t>(top, clip.y0), y1 = std::min<int64_t>(top + g.height, clip.y1);
        const int64_t x0 = std::max<int64_t>(left, clip.x0), x1 = std::min<int64_t>(left + g.width, clip.x1);
        for (int64_t py = y0; py < y1; ++py) {
            const uint8_t* row = &g.coverage[size_t(py - top) * size_t(g.width)];
            for (int64_t px = x0; px < x1; ++px) {
                const int c = row[px - left];
                if (c) blend_into(frame.image.at(int(px), int(py)), fg, c);
            }
        }
    }
}

bool render_text(const TextStyle& style, int width, int height, const char* text,
                 RenderedText* out) {
    out->opaque = !text_background_is_see_through(style);
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxRenderedTextPixels) {
        out->image = Image();
        return false;
    }
    Image& image = out->image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height),
                        out->opaque ? colour(style.background) : Rgba{0, 0, 0, 0});
    if (!text || !*text) return true;

    std::lock_guard<std::mutex> hold(drawer().lock);
    std::vector<Placed>& placed = drawer().scratch();
    if (!drawer().lay_out(style, width, height, text, height, &placed)) return true;  // no font: the background
    const Rgba fg = colour(style.foreground);
    for (const Placed& p : placed) {
        const GlyphImage& g = p.glyph->image;
        const int64_t y0 = std::max<int64_t>(p.y, 0), y1 = std::min<int64_t>(p.y + g.height, height);
        const int64_t x0 = std::max<int64_t>(p.x, 0), x1 = std::min<int64_t>(p.x + g.width, width);
        for (int64_t py = y0; py < y1; ++py) {
            const uint8_t* row = &g.coverage[size_t(py - p.y) * size_t(g.width)];
            for (int64_t px = x0; px < x1; ++px) {
                const int c = row[px - p.x];
                if (!c) continue;
                Rgba& q = image.at(int(px), int(py));
                if (out->opaque) {
                    blend_into(q, fg, c);
                } else {  // coverage adds up where glyphs overlap; the colour is the text's
                    q = {fg.r, fg.g, fg.b, uint8_t(255 - ((255 - q.a) * (255 - c) + 127) / 255)};
                }
            }
        }
    }
    return true;
}
