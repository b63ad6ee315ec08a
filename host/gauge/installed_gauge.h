// One loaded gauge module and its one gauge, as the host keeps it: the gauge's routines, and what
// the element and mouse services make for it. InstallElements walks the tree once and keeps, in
// drawing order, each element's images, text buffer and the last result of its routine; the
// update pass runs the routines in that order, the draw pass draws into a frame the gauge keeps.
//
// Problems found while serving the gauge (a missing bitmap, a tree that is not a tree) do not
// stop the call: the service finishes safely and the problem is added to the error list the
// gauge was given, as a message that starts with the module's file name.
#pragma once

#include "framework/gauge_records.h"
#include "host/draw/raster.h"
#include "host/load/module_check.h"
#include "host/load/module_file.h"
#include "host/panel/token_store.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// What an element's update routine last returned. Until its routine has run an element shows
// these defaults: angle 0, icon state 0, change key 0, channels 0.
struct ElementResult {
    bool ran = false;
    double value = 0;                // needle angle, icon state or string change key
    double channels[3] = {0, 0, 0};  // sprite channels, unscaled
};

class InstalledGauge {
public:
    // Takes a module that passed check_module, with what the check found (its gauge header and
    // name). Reads token values from `tokens` and adds problems to `errors`.
    InstalledGauge(std::unique_ptr<ModuleFile> module, const ModuleCheck& check, const TokenStore& tokens,
                   std::vector<std::string>& errors);
    ~InstalledGauge();
    InstalledGauge(const InstalledGauge&) = delete;
    InstalledGauge& operator=(const InstalledGauge&) = delete;

    const ModuleFile& module() const { return *module_; }
    const std::string& file_name() const { return file_name_; }  // "lampkey.so"
    const std::string& gauge_name() const { return gauge_name_; }  // "Panel.toggle.32"
    GaugeHeader* header() const { return gauge_; }
    ElementHeader* root() const { return *gauge_->root; }

    // The gauge's routines. install and kill do nothing (and return false with *error set)
    // when the gauge is installed already, or not installed; the others only while installed.
    bool install(std::string* error);
    bool kill(std::string* error);
    bool installed() const { return installed_; }
    void query();
    void initialize();
    void update();
    void generate(int32_t phase);
    void draw();

    // The element services.
    void install_elements();
    void kill_elements();
    void update_elements();
    void draw_elements();
    bool elements_installed() const { return elements_installed_; }

    // The mouse services. The reference size is the root image's size as the gauge hands it on.
    void install_mouse_list(MouseRect* list, PixelSize reference_size);
    void set_mouse_list_registered(MouseRect* list, bool registered);
    PixelSize reference_size() const { return reference_size_; }
    // The entries of the first mouse list installed (for inspection); empty before install.
    const std::vector<MouseRect*>& mouse_entries() const;

    // A click at a point in root-image pixels (anywhere): calls the routine of the first child
    // entry of a registered mouse list whose box holds the point and which reacts to clicks. A
    // mouse routine gets (0, 0): no gauge reads them. Returns whether a routine ran and its
    // result in *result.
    bool click(int x, int y, int32_t* result = nullptr);
    // The first click box of the gauge (for a click "on the gauge"); false when it has none.
    bool first_click_box(int* x, int* y, int* width, int* height) const;

    ElementResult result(const ElementHeader* element) const;
    // The text buffer the host made for a string element; null when none.
    const char* text_buffer(const ElementHeader* element, size_t* size) const;
    // The last frame drawn, in root-image coordinates (its origin may be negative: the knob of a
    // display lies above and beside its screen); null before the first draw.
    const Frame* frame() const { return has_frame_ ? &frame_ : nullptr; }
    // An installed bitmap of an element (its index as element_bitmaps lists them); null when
    // the element has none such or it was not found. For benchmarks and tests.
    const Image* element_image(const ElementHeader* element, size_t index) const;
    // The panel rectangle the gauge draws into: every installed image, string box and click box.
    void extent(int* left, int* top, int* right, int* bottom) const;

    void error(const std::string& message);

private:
    struct Element {
        ElementHeader* header = nullptr;
        std::vector<PreparedImage> images;  // static, needle: 1; icon: one per state; sprite: texture, window
        std::vector<bool> present;    // whether images[i] was found
        std::unique_ptr<char[]> text; // string: length + 1 bytes
        size_t text_size = 0;
        ElementResult result;
        bool routines_callable = true;  // every routine it names lies in the module's code
    };
    struct MouseList {
        MouseRect* list = nullptr;
        std::vector<MouseRect*> entries;
        bool registered = false;
    };

    bool load_bitmap(uint32_t id, const std::string& what, bool required, Image* out);
    void refresh(ModuleVariable& variable);
    void draw_element(const Element& element);
    void clear_elements();

    std::unique_ptr<ModuleFile> module_;
    GaugeHeader* gauge_;
    const TokenStore& tokens_;
    std::vector<std::string>& errors_;
    std::string file_name_;
    std::string gauge_name_;
    bool installed_ = false;

    std::vector<Element> elements_;                       // drawing order
    std::unordered_map<const ElementHeader*, size_t> index_;
    bool elements_installed_ = false;
    uint64_t generation_ = 0;                             // counts installs and kills
    std::vector<MouseList> mouse_lists_;
    PixelSize reference_size_{0, 0};

    Frame frame_;
    bool has_frame_ = false;
    bool extent_known_ = false;
    int extent_[4] = {0, 0, 1, 1};
};
