// Drawing a session: every installed gauge draws its frame, then the panel's picture is put
// together: the backdrop, each shown window bottom first with its background, and on it the
// gauges of that window at their places, scaled to their sizes and cut to the window.
#include "host/panel/session_impl.h"

#include <algorithm>

void Session::draw() {
    Impl& s = *impl_;
    for (Impl::PanelGauge& g : s.gauges)
        if (g.gauge->installed()) s.with_gauge(g.gauge.get(), [&] { g.gauge->draw(); });
    if (s.panel) {
        s.compose();
        s.last_frame = &s.canvas;
    } else {
        s.last_frame = s.gauges.front().gauge->frame();
    }
}

const Frame* Session::frame() const { return impl_->last_frame; }

void Session::Impl::compose() {
    int width = spec.width.value_or(1), height = spec.height.value_or(1);
    if (!spec.width) {
        for (const PanelWindowSpec& w : spec.windows) {
            width = std::max(width, w.x + w.width);
            height = std::max(height, w.y + w.height);
        }
    }
    if (canvas.image.width != width || canvas.image.height != height) canvas = Frame{Image(width, height), 0, 0};
    fill_rect(canvas, {0, 0, width, height}, spec.backdrop);
    for (const PanelWindow* window : windows.stacked()) {
        if (window->background.width > 0)
            compose_image(canvas, window->background, window->rect.x, window->rect.y, 1, 1, window->rect, scratch);
        else
            fill_rect(canvas, window->rect, window->colour);
        for (const PanelGauge& g : gauges) {
            const Frame* frame = g.gauge->frame();
            if (g.window != window->id || frame == nullptr || !g.gauge->installed()) continue;
            const double sx = g.scale_x(), sy = g.scale_y();
            compose_image(canvas, frame->image, g.x + frame->origin_x * sx, g.y + frame->origin_y * sy, sx, sy,
                          window->rect, scratch);
        }
    }
    has_canvas = true;
}
