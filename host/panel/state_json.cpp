/*
 * Builds the compact JSON text of a gauge's elements, the panel windows and the named variables.
 * dump_json walks the gauge's element tree and emits one object per element in walk order.
 * element_json adds the fields every element has, then the fields of its kind, taken from the
 * gauge's result for that element. windows_json lists the windows in by_id order. named_json reads
 * each variable's current 32-bit value straight from its address.
 */
#include "host/panel/state_json.h"

#include "host/common/json_format.h"
#include "host/load/element_tree.h"
#include "host/panel/session_impl.h"

#include <cstring>

namespace {

std::string element_json(const InstalledGauge& gauge, const ElementHeader& e, size_t index) {
    // "i" is the 1-based position in the tree walk, so the first element walked reads 1.
    std::string out = "{\"i\":" + std::to_string(index + 1);
    out += ",\"kind\":" + json_text(is_known_kind(e.kind) ? kind_name(e.kind) : "unknown");
    // String elements get no "id" field; every other kind, known or not, reports its bitmap_id.
    if (e.kind != kElementString) out += ",\"id\":" + std::to_string(e.bitmap_id);
    out += ",\"x\":" + std::to_string(e.position.x) + ",\"y\":" + std::to_string(e.position.y);
    out += std::string(",\"hidden\":") + ((e.image_flags & kImageHidden) != 0 ? "true" : "false");
    ElementResult r = gauge.result(&e);
    switch (e.kind) {
    case kElementNeedle:
        out += ",\"angle\":" + json_number(r.value);
        break;
    case kElementIcon:
        out += ",\"state\":" + json_number(r.value);
        break;
    case kElementString: {
        // Reads the header as the start of a StringElement record to reach its foreground colour.
        const StringElement& s = reinterpret_cast<const StringElement&>(e);
        size_t size = 0;
        const char* text = gauge.text_buffer(&e, &size);
        // A null text buffer is passed with size 0 rather than the size the gauge reported.
        out += ",\"text\":" + json_text_cp1252(text, text != nullptr ? size : 0);
        out += ",\"fg\":" + json_colour(s.foreground);
        out += ",\"key\":" + json_number(r.value);
        break;
    }
    case kElementSprite:
        // A sprite reports its first three result channels, in order.
        out += ",\"channels\":[" + json_number(r.channels[0]) + "," + json_number(r.channels[1]) +
               "," + json_number(r.channels[2]) + "]";
        break;
    default:
        break;
    }
    return out + "}";
}

}  // namespace

std::string dump_json(const InstalledGauge& gauge) {
    std::string out = "{\"elements\":[";
    ElementTree tree = walk_element_tree(gauge.root(), gauge.module().memory());
    for (size_t i = 0; i < tree.order.size(); ++i) {
        if (i != 0) out += ",";
        out += element_json(gauge, *tree.order[i].element, i);
    }
    return out + "]}";
}

std::string windows_json(const PanelWindows& windows) {
    std::string out = "{\"windows\":[";
    bool first = true;
    for (const PanelWindow* w : windows.by_id()) {
        if (!first) out += ",";
        first = false;
        out += "{\"id\":" + std::to_string(w->id) + ",\"shown\":" + (w->shown ? "true" : "false") + "}";
    }
    return out + "]}";
}

std::string named_json(const std::vector<NamedVariable>& named) {
    std::string out = "{\"named\":[";
    bool first = true;
    for (const NamedVariable& v : named) {
        if (!first) out += ",";
        first = false;
        int32_t value;
        // Reads exactly 4 bytes from the variable's address whatever its type_code; memcpy needs
        // no alignment there.
        std::memcpy(&value, v.address, sizeof value);
        out += "{\"name\":" + json_text_cp1252(v.name.c_str(), v.name.size()) +
               ",\"type\":" + std::to_string(v.type_code) + ",\"value\":" + std::to_string(value) + "}";
    }
    return out + "]}";
}
