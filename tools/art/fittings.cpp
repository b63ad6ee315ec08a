#include "tools/art/fittings.h"

namespace art {

void draw_screw(Canvas& c, Point at, double head) {
    // Every measure in proportion to the head: a 3-pixel head has a 3.6-pixel rim and a slot
    // 0.9 wide.
    const double k = head / 3.0;
    c.fill(disc(at, 3.6 * k), rgb(30, 31, 34));
    c.fill(disc(at, head), radial_gradient(at + Point{-1.0 * k, -1.0 * k}, 4.0 * k, rgb(150, 152, 156),
                                           rgb(72, 74, 78)));
    c.fill(line(at + Point{-2.2 * k, 1.2 * k}, at + Point{2.2 * k, -1.2 * k}, 0.9 * k), rgb(36, 37, 40));
}

}  // namespace art
