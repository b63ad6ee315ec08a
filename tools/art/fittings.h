// Hardware that panels and gauge plates share: the screws in their corners.
#pragma once

#include "tools/art/canvas.h"
#include "tools/art/geometry.h"

namespace art {

// A slotted screw head of radius `head` (pixels) in a dark rim, lit from the upper left.
void draw_screw(Canvas& canvas, Point centre, double head = 3.0);

}  // namespace art
