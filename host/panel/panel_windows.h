// The panel's windows: those the panel file configures (with their place and background) and
// any other id a gauge switches, which is kept as shown or hidden but has nothing to show. A
// window shown later lies on top of those shown before.
#pragma once

#include "host/draw/compose.h"
#include "host/draw/image.h"

#include <cstdint>
#include <string>
#include <vector>

struct PanelWindow {
    int32_t id = 0;
    std::string title;
    bool configured = false;
    bool shown = false;
    PixelRect rect;
    Rgba colour{0, 0, 0, 255};
    Image background;  // scaled to the window's size; empty for a plain colour
};

class PanelWindows {
public:
    // A configured window; those shown at start stack in the order they are added.
    void add(PanelWindow window);
    // Shows a hidden window (on top of all) or hides a shown one; a window never seen before
    // starts hidden, so the first switch shows it.
    void toggle(int32_t id);
    // False when no such window exists.
    bool set_shown(int32_t id, bool shown);

    const PanelWindow* find(int32_t id) const;
    // Every window, by id.
    std::vector<const PanelWindow*> by_id() const;
    // Shown configured windows, bottom first; kept up to date by every change, so that drawing
    // a frame asks for no list of its own.
    const std::vector<const PanelWindow*>& stacked() const { return stacked_; }
    // The top-most shown configured window holding the point; null when none does.
    const PanelWindow* top_at(int x, int y) const;

private:
    PanelWindow& get(int32_t id);
    void restack();
    std::vector<PanelWindow> windows_;
    std::vector<int32_t> stack_;  // shown windows, bottom first
    std::vector<const PanelWindow*> stacked_;  // the configured ones of them
};
