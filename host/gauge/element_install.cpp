// InstallElements and KillElements: the images and text buffers the host makes for a tree.
#include "host/gauge/installed_gauge.h"

#include "host/load/dib_image.h"
#include "host/load/element_bitmaps.h"
#include "host/load/element_tree.h"

bool InstalledGauge::load_bitmap(uint32_t id, const std::string& what, bool required, Image* out) {
    std::vector<uint8_t> dib;
    // A missing bitmap is reported only when it is required, but a bitmap that is found and fails
    // to decode is always reported.
    if (!module_->find_bitmap(id, &dib)) {
        if (required) error("bitmap " + hex_id(id) + " (" + what + ") not found");
        return false;
    }
    std::string reason;
    if (!decode_dib(dib.data(), dib.size(), out, &reason)) {
        error("bitmap " + hex_id(id) + " (" + what + "): " + reason);
        return false;
    }
    return true;
}

void InstalledGauge::install_elements() {
    // A second install drops the first one through kill_elements, which also advances the
    // generation.
    if (elements_installed_) {
        error("InstallElements called again without KillElements: the first installation is dropped");
        kill_elements();
    }
    ElementTree tree = walk_element_tree(root(), module_->memory());
    for (const std::string& problem : tree.problems) error(problem);

    // A string whose record promises more text than the host would make room for would be
    // written past its buffer: such a tree is not installed at all, so no routine runs on it.
    bool refused = false;
    // Every string record is checked before any element is made, so a refused tree leaves no
    // partial installation.
    for (const TreeEntry& entry : tree.order) {
        std::string problem;
        if (entry.element->kind == kElementString &&
            !string_length_ok(reinterpret_cast<const StringElement&>(*entry.element), &problem)) {
            error(problem + ": the element tree is not installed");
            refused = true;
        }
    }
    if (refused) return;

    elements_.reserve(tree.order.size());
    for (const TreeEntry& entry : tree.order) {
        ElementHeader& e = *entry.element;
        // Unknown kinds get no entry, so they have no index entry and no result.
        if (!is_known_kind(e.kind)) continue;
        Element& ie = elements_.emplace_back();
        ie.header = &e;
        ie.routines_callable = entry.routines_callable;
        std::vector<std::string> problems;
        // Bitmaps are prepared for drawing with the element's see-through flag as it is now.
        const bool see_through = (e.image_flags & kImageTransparent) != 0;
        for (const BitmapUse& use : element_bitmaps(e, &problems)) {
            Image image;
            bool found = load_bitmap(use.id, use.what, use.required, &image);
            // A slot is added even for a bitmap that was not found, which keeps images and present
            // in the same order as element_bitmaps lists them.
            ie.images.emplace_back(std::move(image), see_through);
            ie.present.push_back(found);
        }
        for (const std::string& p : problems) error(p);
        if (e.kind == kElementString) {
            StringElement& s = reinterpret_cast<StringElement&>(e);
            // The buffer has one byte more than the record's length and starts zero-filled, so it
            // always ends in a NUL.
            ie.text_size = size_t(s.length) + 1;
            ie.text.reset(new char[ie.text_size]());
            // The module's record now points into a buffer the host owns; clear_elements resets
            // this pointer.
            s.text = ie.text.get();
        }
        if (!ie.images.empty() && ie.present[0])
            e.installed_size = {ie.images[0].image().width, ie.images[0].image().height};
    }
    // The index maps each record to its position in elements_, which is drawing order.
    for (size_t i = 0; i < elements_.size(); ++i) index_.emplace(elements_[i].header, i);
    elements_installed_ = true;
    extent_known_ = false;
    // The new generation ends any update pass that was running when a routine reinstalled the
    // tree.
    ++generation_;
}

void InstalledGauge::clear_elements() {
    for (Element& ie : elements_) {
        ElementHeader* e = ie.header;
        // The record's text pointer is reset before the buffer it points to is freed with
        // elements_.
        if (e->kind == kElementString) reinterpret_cast<StringElement*>(e)->text = nullptr;
        e->installed_size = {0, 0};
    }
    elements_.clear();
    index_.clear();
}

void InstalledGauge::kill_elements() {
    clear_elements();
    elements_installed_ = false;
    extent_known_ = false;
    ++generation_;
}

ElementResult InstalledGauge::result(const ElementHeader* element) const {
    auto it = index_.find(element);
    // An element that is not installed gets the default result.
    return it == index_.end() ? ElementResult{} : elements_[it->second].result;
}

const char* InstalledGauge::text_buffer(const ElementHeader* element, size_t* size) const {
    auto it = index_.find(element);
    // Only string elements have a buffer; *size is written only when a buffer is returned.
    if (it == index_.end() || !elements_[it->second].text) return nullptr;
    *size = elements_[it->second].text_size;
    return elements_[it->second].text.get();
}
