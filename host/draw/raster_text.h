// The font files behind draw_text in the native host, for tests that exercise its fall-backs.
//
// "Small Fonts" is drawn with a pixel face (the misc-fixed 5x7 cell font); "Arial" and every
// other face with a sans-serif outline face (Liberation Sans), its bold cut for weights of 600
// and more. When no file of a role opens, the
// drawer falls back to another role and says so once on standard error; when no font opens at
// all, strings show their background only.
#pragma once

#include "host/draw/raster.h"

#include <cstdint>
#include <string>
#include <vector>

enum class FontRole { pixel, sans, sans_bold };

// Replaces the files tried for one role, in order (the first that opens is used), and forgets
// every face loaded so far, so the next draw looks the files up again. An empty list restores
// the built-in one.
void set_font_files(FontRole role, std::vector<std::string> files);

// The file that the next draw_text with this face name and weight would use; empty when none.
std::string font_file_for(const std::string& face_name, int weight);

// A glyph as the drawer keeps it at one size: coverage 0..255 per pixel, rows top to bottom.
struct GlyphImage {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

// A glyph of a string placed in its box: where the glyph's top-left corner goes, in pixels from
// the box's top-left corner (it may lie partly outside the box, which clips it).
struct PlacedGlyph {
    const GlyphImage* glyph;  // valid until set_font_files
    int64_t x, y;
};

// The glyphs draw_text draws for a string in a box of this size, in drawing order; empty when
// there is nothing to draw or no font opens.
std::vector<PlacedGlyph> lay_out_text(const TextStyle& style, int width, int height,
                                      const char* text);
