/*
 * Keeps every window in one list, the ids of shown windows in the order they were shown, and a
 * derived list of the shown ones that are configured. The derived list is rebuilt by restack after
 * each change, because get can grow the window list and move its elements, which would leave the
 * derived pointers dangling. Drawing reads stacked and clicks read top_at, so both see that
 * derived list.
 */
#include "host/panel/panel_windows.h"

#include <algorithm>

void PanelWindows::add(PanelWindow window) {
    if (window.shown) stack_.push_back(window.id);
    windows_.push_back(std::move(window));
    restack();
}

PanelWindow& PanelWindows::get(int32_t id) {
    for (PanelWindow& w : windows_)
        if (w.id == id) return w;
    // An id never seen before joins as an unconfigured, hidden window, so the toggle that called
    // get shows it. Being unconfigured, it never enters stacked.
    PanelWindow w;
    w.id = id;
    windows_.push_back(w);
    return windows_.back();
}

const PanelWindow* PanelWindows::find(int32_t id) const {
    for (const PanelWindow& w : windows_)
        if (w.id == id) return &w;
    return nullptr;
}

void PanelWindows::toggle(int32_t id) {
    PanelWindow& w = get(id);
    w.shown = !w.shown;
    // The id is removed before it is pushed again, so a window that is shown again moves to the
    // top rather than appearing twice.
    std::erase(stack_, id);
    if (w.shown) stack_.push_back(id);
    restack();
}

bool PanelWindows::set_shown(int32_t id, bool shown) {
    if (find(id) == nullptr) return false;
    if (get(id).shown != shown) toggle(id);
    return true;
}

std::vector<const PanelWindow*> PanelWindows::by_id() const {
    std::vector<const PanelWindow*> list;
    for (const PanelWindow& w : windows_) list.push_back(&w);
    std::sort(list.begin(), list.end(), [](const PanelWindow* a, const PanelWindow* b) { return a->id < b->id; });
    return list;
}

void PanelWindows::restack() {
    stacked_.clear();
    for (int32_t id : stack_) {
        const PanelWindow* w = find(id);
        if (w != nullptr && w->configured) stacked_.push_back(w);
    }
}

const PanelWindow* PanelWindows::top_at(int x, int y) const {
    // The scan runs from the end, the window shown last, so an overlap goes to the upper window.
    for (auto it = stacked_.rbegin(); it != stacked_.rend(); ++it)
        if ((*it)->rect.contains(x, y)) return *it;
    return nullptr;
}
