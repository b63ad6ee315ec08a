// bridge_art OUTDIR
//
// Draws the bridge's one bitmap into OUTDIR, with its resources.list: 0x1000, 48 x 20, a plain
// dark plate with a lighter rim and the word FEED, opaque throughout, so a panel builder sees
// where the bridge sits.
#include <cstdio>
#include <exception>

#include "tools/art/gauge_art.h"

namespace {

using namespace art;

constexpr int kWidth = 48, kHeight = 20;

Canvas draw_plate() {
    Canvas c(kWidth, kHeight, rgb(44, 46, 50));
    c.fill(rect_outline(0, 0, kWidth, kHeight, 1), rgb(96, 98, 104));
    Mask letters = text_mask(kWidth, kHeight, "FEED", {kWidth / 2.0, kHeight / 2.0},
                             {11, FontWeight::Bold});
    c.fill(letters, rgb(200, 202, 206));
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bridge_art OUTDIR\n");
        return 2;
    }
    try {
        ResourceWriter out(argv[1], "bridge");
        out.add_bitmap(0x1000, draw_plate());
        out.write_list();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bridge_art: %s\n", e.what());
        return 1;
    }
    return 0;
}
