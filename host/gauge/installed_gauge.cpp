// The gauge's routines, its mouse lists and clicks.
#include "host/gauge/installed_gauge.h"

#include "host/common/file_read.h"
#include "host/load/mouse_list.h"

#include <algorithm>

namespace {

// An empty list that lasts for the whole program, so mouse_entries can return a reference when no
// mouse list exists.
const std::vector<MouseRect*> kNoEntries;

}  // namespace

InstalledGauge::InstalledGauge(std::unique_ptr<ModuleFile> module, const ModuleCheck& check,
                               const TokenStore& tokens, std::vector<std::string>& errors)
    : module_(std::move(module)), gauge_(check.gauge), tokens_(tokens), errors_(errors),
      file_name_(file_display_name(module_->path())), gauge_name_(check.name) {}

// Clearing the elements resets the module's string records before their text buffers are freed.
InstalledGauge::~InstalledGauge() { clear_elements(); }

void InstalledGauge::error(const std::string& message) { errors_.push_back(file_name_ + ": " + message); }

bool InstalledGauge::install(std::string* error) {
    if (installed_) {
        *error = "the gauge is installed already";
        return false;
    }
    // The flag is set before the gauge's install routine runs.
    installed_ = true;
    gauge_->install(module_->resource_handle());
    return true;
}

bool InstalledGauge::kill(std::string* error) {
    if (!installed_) {
        *error = "the gauge is not installed";
        return false;
    }
    gauge_->kill();
    installed_ = false;
    return true;
}

// query is forwarded whether or not the gauge is installed.
void InstalledGauge::query() { gauge_->query(); }  // hands over the root only: valid without install
void InstalledGauge::initialize() {
    if (installed_) gauge_->initialize();
}
void InstalledGauge::update() {
    if (installed_) gauge_->update();
}
void InstalledGauge::generate(int32_t phase) {
    if (installed_) gauge_->generate(phase);
}
void InstalledGauge::draw() {
    if (installed_) gauge_->draw();
}

// ---------------------------------------------------------------------------------------------
// Mouse lists and clicks

void InstalledGauge::install_mouse_list(MouseRect* list, PixelSize reference_size) {
    // The list is scanned and its problems are reported even when the list is null.
    MouseListScan scan = scan_mouse_list(list, module_->memory());
    for (const std::string& problem : scan.problems) error(problem);
    auto it = std::find_if(mouse_lists_.begin(), mouse_lists_.end(),
                           [&](const MouseList& m) { return m.list == list; });
    // Installing the same list pointer again replaces its earlier entry; a new pointer is added at
    // the end.
    if (it == mouse_lists_.end()) it = mouse_lists_.insert(mouse_lists_.end(), MouseList{});
    it->list = list;
    it->entries = list != nullptr ? scan.entries : std::vector<MouseRect*>{};
    // Installing a list always leaves it unregistered until RegisterMouseList is called for it.
    it->registered = false;
    reference_size_ = reference_size;
    extent_known_ = false;
}

void InstalledGauge::set_mouse_list_registered(MouseRect* list, bool registered) {
    auto it = std::find_if(mouse_lists_.begin(), mouse_lists_.end(),
                           [&](const MouseList& m) { return m.list == list; });
    if (it == mouse_lists_.end()) {
        // Unregistering a list that was never installed does nothing.
        if (!registered) return;
        error("RegisterMouseList with a mouse list that was never installed");
        install_mouse_list(list, reference_size_);
        // install_mouse_list added the list at the end, because it was not found above.
        it = mouse_lists_.end() - 1;
    }
    it->registered = registered;
}

const std::vector<MouseRect*>& InstalledGauge::mouse_entries() const {
    return mouse_lists_.empty() ? kNoEntries : mouse_lists_.front().entries;
}

bool InstalledGauge::click(int x, int y, int32_t* result) {
    // Lists are searched in install order and entries in list order; only the first clickable
    // entry that holds the point runs.
    for (const MouseList& m : mouse_lists_) {
        if (!m.registered) continue;
        for (MouseRect* e : m.entries) {
            if (!mouse_entry_clickable(*e, module_->memory()) || !mouse_box_contains(*e, x, y)) continue;
            int32_t r = e->routine(0, 0);
            if (result != nullptr) *result = r;
            return true;
        }
    }
    return false;
}

bool InstalledGauge::first_click_box(int* x, int* y, int* width, int* height) const {
    for (const MouseList& m : mouse_lists_) {
        if (!m.registered) continue;
        for (const MouseRect* e : m.entries) {
            // Boxes with no width or height are passed over, so a click "on the gauge" always
            // lands inside a real box.
            if (!mouse_entry_clickable(*e, module_->memory()) || e->width <= 0 || e->height <= 0) continue;
            *x = e->x;
            *y = e->y;
            *width = e->width;
            *height = e->height;
            return true;
        }
    }
    return false;
}
