/*
 * Walks a gauge's element tree depth first from its root, using an explicit stack, and checks each
 * record against the module's memory before reading it. A map from record address to drawing index
 * catches an element met a second time. The parent chain in tree.order then tells a cycle apart
 * from a shared child. Each accepted element is checked for a known kind, a whole record, routines
 * inside the code and a child list with an end. Problems pile up as messages and the walk goes on,
 * stopping early only past kMaxTreeElements.
 */
#include "host/load/element_tree.h"

#include <unordered_map>

bool is_known_kind(int32_t kind) {
    return kind == kElementStatic || kind == kElementNeedle || kind == kElementString ||
           kind == kElementIcon || kind == kElementSprite;
}

std::string kind_name(int32_t kind) {
    switch (kind) {
    case kElementStatic: return "static";
    case kElementNeedle: return "needle";
    case kElementString: return "string";
    case kElementIcon: return "icon";
    case kElementSprite: return "sprite";
    default: return "kind " + std::to_string(kind);
    }
}

std::string hex_id(uint32_t id) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string digits;
    // Digits are inserted at the front, so they come out most significant first: 0x2003 builds
    // "3", "03", "003", "2003". The do-while makes an id of 0 give "0x0".
    do {
        digits.insert(digits.begin(), kHex[id & 0xF]);
        id >>= 4;
    } while (id != 0);
    return "0x" + digits;
}

std::string describe_element(const ElementHeader& e) {
    // Strings use no bitmap in element_bitmaps, so they are named by position instead.
    if (e.kind == kElementString)
        return "string at (" + std::to_string(e.position.x) + "," + std::to_string(e.position.y) + ")";
    if (e.kind == kElementStatic) return "static image " + hex_id(e.bitmap_id);
    return kind_name(e.kind) + " " + hex_id(e.bitmap_id);
}

size_t element_record_size(int32_t kind) {
    switch (kind) {
    case kElementNeedle: return sizeof(NeedleElement);
    case kElementString: return sizeof(StringElement);
    case kElementIcon: return sizeof(IconElement);
    case kElementSprite: return sizeof(SpriteElement);
    // An unknown kind is checked only for the common header, since its real size is not known.
    default: return sizeof(ElementHeader);
    }
}

namespace {

// Whether every update routine an element names (a null one names none) lies in the module's
// code; *which says which does not.
bool routines_in_code(const ElementHeader& e, const ModuleMemory& memory, std::string* which) {
    // The generic lambda accepts whichever routine pointer type each record declares.
    auto check = [&](auto* routine, const char* name) {
        if (routine == nullptr || memory.holds_code(routine)) return true;
        *which = name;
        return false;
    };
    switch (e.kind) {
    case kElementNeedle:
        return check(reinterpret_cast<const NeedleElement&>(e).update, "update routine");
    case kElementIcon:
        return check(reinterpret_cast<const IconElement&>(e).update, "update routine");
    case kElementString:
        return check(reinterpret_cast<const StringElement&>(e).update, "update routine");
    case kElementSprite: {
        const SpriteElement& s = reinterpret_cast<const SpriteElement&>(e);
        // The && chain stops at the first channel that fails, so *which names that channel.
        return check(s.channels[0].update, "horizontal shift routine") &&
               check(s.channels[1].update, "vertical shift routine") &&
               check(s.channels[2].update, "rotation routine");
    }
    default:
        return true;
    }
}

}  // namespace

ElementTree walk_element_tree(ElementHeader* root, const ModuleMemory& memory) {
    ElementTree tree;
    if (root == nullptr) {
        tree.problems.push_back("the gauge has no root element");
        return tree;
    }
    std::unordered_map<const ElementHeader*, int> seen;
    struct Pending {
        ElementHeader* element;
        int parent;
        size_t entry;  // its place in the parent's child list
    };
    std::vector<Pending> stack{{root, -1, 0}};
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        auto where = seen.find(p.element);
        if (where != seen.end()) {
            bool cycle = false;
            // Walks up the ancestors of the would-be parent. If the element seen before is among
            // them, the list leads back into its own path, which is a cycle; otherwise the element
            // sits in two lists. For example, a root whose child list holds itself has parent 0
            // and was seen at 0, so it is a cycle.
            for (int a = p.parent; a >= 0; a = tree.order[size_t(a)].parent)
                if (a == where->second) cycle = true;
            std::string what = "element " + std::to_string(where->second + 1) + " (" +
                               describe_element(*p.element) + ")";
            tree.problems.push_back(cycle ? "the child list of element " +
                                                std::to_string(p.parent + 1) + " leads back to " +
                                                what + ": a cycle"
                                          : what + " stands in more than one child list");
            continue;
        }
        // The host writes into element records (their installed size, a string's text buffer),
        // so a record must lie in the module's writable memory.
        const unsigned access = kMemoryRead | kMemoryWrite;
        const std::string reference =
            p.parent < 0 ? std::string("the root element")
                         : "entry " + std::to_string(p.entry + 1) + " of the child list of element " +
                               std::to_string(p.parent + 1);
        // This placement check comes before any field of the record is read, because kind and
        // children are read below.
        RecordPlace place = place_of(memory, p.element, access);
        if (place != RecordPlace::kInside) {
            tree.problems.push_back(reference + " " + place_problem(place));
            continue;
        }
        // Reaching the limit ends the whole walk, and whatever is still on the stack is never
        // visited.
        if (tree.order.size() >= kMaxTreeElements) {
            tree.problems.push_back("more than " + std::to_string(kMaxTreeElements) + " elements");
            break;
        }
        const int index = int(tree.order.size());
        const std::string name =
            "element " + std::to_string(index + 1) + " (" + describe_element(*p.element) + ")";
        if (is_known_kind(p.element->kind)) {
            // A record's full size depends on its kind, so the size can only be checked after the
            // kind has been read.
            place = place_of(memory, p.element, element_record_size(p.element->kind),
                             alignof(ElementHeader), access);
            if (place != RecordPlace::kInside) {
                tree.problems.push_back(
                    name + ": its " + kind_name(p.element->kind) + " record " +
                    (place == RecordPlace::kOutside ? "runs past the module's memory"
                                                    : place_problem(place)));
                continue;
            }
        }
        // Only accepted elements are marked seen. A record rejected for its placement is therefore
        // reported again for its placement if met again, not reported as a duplicate.
        seen.emplace(p.element, index);
        tree.order.push_back({p.element, p.parent});
        // An element of unknown kind still gets a place in the drawing order, but its children are
        // not walked.
        if (!is_known_kind(p.element->kind)) {
            tree.problems.push_back("element " + std::to_string(index + 1) + " has unknown kind " +
                                    std::to_string(p.element->kind));
            continue;  // its record may not even be an element: go no further into it
        }
        std::string routine;
        if (!routines_in_code(*p.element, memory, &routine)) {
            // The element stays in the tree with this flag cleared, so its routines can be skipped
            // without dropping the element.
            tree.order.back().routines_callable = false;
            tree.problems.push_back(name + ": its " + routine + " lies outside the module's code");
        }
        ElementHeader* const* children = p.element->children;
        // The scan treats the first null entry as the end of the list and looks at no more than
        // kMaxChildListLength entries.
        ListScan scan = scan_module_list(memory, children, kMaxChildListLength,
                                         [](ElementHeader* child) { return child == nullptr; });
        std::string problem = list_problem("the child list of element " + std::to_string(index + 1),
                                           scan, kMaxChildListLength, "entries");
        if (!problem.empty()) tree.problems.push_back(problem);
        // Entries are pushed only when the scan found the list's end inside the module's memory.
        if (scan.end == ListScan::kOutside) continue;
        // Pushing from last to first makes children[0] pop next. Children are thus visited in list
        // order, and each child's subtree is finished before its next sibling starts.
        for (size_t i = scan.count; i-- > 0;) stack.push_back({children[i], index, i});
    }
    return tree;
}

bool icon_state_can_show(const IconElement& icon, int32_t state) {
    // State 0 can always show. Any other state can only be picked by an update routine or through
    // a source token.
    return state == 0 || icon.update != nullptr || icon.source.token != 0;
}
