// panel_art OUTDIR
//
// Draws the backgrounds of the demo panel's windows into OUTDIR as PNG pictures:
//   main_panel.png  540 x 220  the main panel: painted metal, screws, engraved captions over the
//                              spots of the lamp button, the OV pad and the gear horn
//   nav_window.png  400 x 320  the navigation display's window: a bezel around the screen, the
//                              captions of the mode knob and the two pointer selectors
//   checklist.png   540 x 90   the placard behind the OV button: the before-landing checks
// The places match panels/demo.toml, which puts the gauges on these pictures.
#include "host/draw/image.h"
#include "tools/art/gauge_art.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

using namespace art;

constexpr Color kPaint = rgb(58, 63, 69);
constexpr Color kPaintTop = rgb(66, 71, 77);
constexpr Color kPaintBottom = rgb(48, 52, 57);
constexpr Color kEngraving = rgb(226, 226, 216);

// A painted plate with a bevelled edge and a screw in each corner.
Canvas plate(int w, int h) {
    Canvas c(w, h, kPaint);
    c.fill(rect(0, 0, w, h), linear_gradient({0, 0}, kPaintTop, {0, double(h)}, kPaintBottom));
    BevelBands edge = bevel_bands(0, 0, w, h, 2);
    c.fill(edge.light, rgb(102, 108, 114));
    c.fill(edge.dark, rgb(24, 26, 29));
    for (Point p : {Point{10.5, 10.5}, Point{w - 10.5, 10.5}, Point{10.5, h - 10.5}, Point{w - 10.5, h - 10.5}})
        draw_screw(c, p, 3.9);
    return c;
}

void caption(Canvas& c, const std::string& text, Point at, double size = 11, Color colour = kEngraving) {
    TextStyle style;
    style.size = size;
    style.weight = FontWeight::Bold;
    style.letter_spacing = 0.6;
    c.fill(text_mask(c.width(), c.height(), text, at, style), colour);
}

// A recessed field around a gauge's spot: a dark line below and right, a light one above and left.
void recess(Canvas& c, double x0, double y0, double x1, double y1) {
    c.fill(rounded_rect(x0, y0, x1, y1, 4), rgb(42, 46, 51));
    c.fill(rounded_rect_outline(x0, y0, x1, y1, 4, 1), rgb(28, 30, 33));
    c.fill(line({x0 + 4, y1 + 0.5}, {x1 - 4, y1 + 0.5}, 1), rgb(92, 98, 104), 0.8);
}

Canvas main_panel() {
    Canvas c = plate(540, 220);
    recess(c, 18, 50, 142, 194);    // the lamp button at (24, 58), 112 x 128
    caption(c, "NAV DISPLAY", {80, 36});
    recess(c, 168, 92, 232, 130);   // the OV pad's button at (180, 100), 35 x 20
    caption(c, "OVERHEAD", {200, 78});
    caption(c, "CHECKLIST", {200, 146}, 9, rgb(180, 182, 176));
    recess(c, 316, 50, 488, 194);   // the horn at (330, 56), shown at 144 x 132
    caption(c, "GEAR WARNING", {402, 36});
    return c;
}

Canvas nav_window() {
    Canvas c = plate(400, 320);
    // The display at (14, 124): its screen is 189 x 181; a bezel frames it.
    c.fill(rounded_rect(6, 116, 211, 313, 8), rgb(22, 24, 27));
    c.fill(rounded_rect_outline(6, 116, 211, 313, 8, 1.5), rgb(96, 100, 106));
    caption(c, "NAVIGATION DISPLAY", {110, 104}, 10);
    // The mode knob at (302, 20), the selectors at (306, 50) and (351, 50).
    caption(c, "ROSE", {314, 10}, 8, rgb(190, 192, 186));
    caption(c, "ARC", {284, 20}, 8, rgb(190, 192, 186));
    caption(c, "MODE", {352, 32}, 9);
    caption(c, "PTR 1", {316, 74}, 8);
    caption(c, "VOR  ADF", {316, 86}, 7, rgb(190, 192, 186));
    caption(c, "PTR 2", {361, 74}, 8);
    caption(c, "ADF  VOR", {361, 86}, 7, rgb(190, 192, 186));
    return c;
}

Canvas checklist() {
    Canvas c(540, 90, rgb(232, 224, 200));
    c.fill(rect_outline(0, 0, 540, 90, 3), rgb(60, 56, 48));
    caption(c, "BEFORE LANDING", {270, 16}, 12, rgb(30, 28, 24));
    const char* lines[] = {"GEAR ..................... DOWN, 3 GREEN",
                           "GEAR HORN ............... TESTED",
                           "NAV DISPLAY ............. ROSE, COURSE SET"};
    for (int i = 0; i < 3; ++i) caption(c, lines[i], {270, 38.0 + 17 * i}, 10, rgb(30, 28, 24));
    return c;
}

void write(const Canvas& canvas, const std::string& path) {
    std::vector<Rgb> rgb = canvas.to_rgb();
    Image image(canvas.width(), canvas.height());
    for (size_t i = 0; i < rgb.size(); ++i) image.pixels[i] = {rgb[i].r, rgb[i].g, rgb[i].b, 255};
    std::string error;
    if (!write_png(path, image, &error)) throw std::runtime_error(error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: panel_art OUTDIR\n");
        return 2;
    }
    try {
        const std::string out = argv[1];
        write(main_panel(), out + "/main_panel.png");
        write(nav_window(), out + "/nav_window.png");
        write(checklist(), out + "/checklist.png");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "panel_art: %s\n", e.what());
        return 1;
    }
    return 0;
}
