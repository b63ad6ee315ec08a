/*
 * Inspects one gauge module file and builds a report of its records, then returns whether any
 * problem was found. inspect_module opens the file, has an Inspector check the linkage, the gauge
 * header and the element tree, and only when the routines it needs lie in the module's code does
 * it run them. That run goes init, install, kill, deinit against a capturing services table, which
 * learns the mouse list and the named variables. The Inspector and the capturing callbacks append
 * to shared problem lists, and the global capture pointer is set only for the length of that run.
 * The resources follow, and the report is written as JSON or text with each problem also sent to
 * err.
 */
#include "host/load/module_records.h"

#include "host/common/file_checks.h"
#include "host/common/json_format.h"
#include "host/load/dib_image.h"
#include "host/load/element_tree.h"
#include "host/load/module_file.h"
#include "host/load/mouse_list.h"
#include "host/load/record_report.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

namespace {

// These caps bound each scan of a list in module memory, so a list without its end marker stops
// after 64 entries instead of running on through memory.
constexpr size_t kMaxFailurePairs = 64;
constexpr size_t kMaxImportEntries = 64;
constexpr int32_t kMaxIconStates = 64;
constexpr size_t kMaxNameLength = 256;  // a longer name is cut

std::string hex(uint32_t v) { return json_text(hex_id(v)); }
// An import identifier with all eight digits: "0x0000000F".
std::string hex8(uint32_t v) {
    // Drops the first two characters of hex_id's text and pads the rest on the left with zeros to
    // eight digits; a value that already has eight digits gets no padding.
    std::string digits = hex_id(v).substr(2);
    return json_text("0x" + std::string(8 - digits.size(), '0') + digits);
}
std::string num(int64_t v) { return std::to_string(v); }
std::string flag(bool b) { return b ? "true" : "false"; }
// A pixel point is reported as a two-element array, x then y.
Report point(PixelPoint p) { return Report::array().push(num(p.x)).push(num(p.y)); }


// What the install routine hands to the host, noted by the capturing services table.
struct Capture {
    const ModuleFile* module = nullptr;
    MouseRect* mouse = nullptr;
    PixelSize reference{0, 0};
    std::vector<std::pair<std::string, int32_t>> named;
    std::vector<std::string> calls;
    std::vector<std::string> problems;  // with what the install routine handed over
};
// The callbacks take no context argument, so they reach the Capture of the current run through
// this pointer; inspect_module sets it just before the module's init routine and clears it after
// deinit.
Capture* capture = nullptr;

// Static functions with the gauge calling convention, so their addresses can fill a PanelServices
// table; the ones that matter append their name to calls in the order the module calls them.
struct CaptureCalls {
    static void GAUGE_CALL root_only(ElementHeader*) {}
    // Whether the host may write into a root element handed over by the module.
    static bool writable(const ElementHeader* root) {
        // place_of is asked for both read and write access, so the root must lie wholly in memory
        // the process may both read and write now.
        return place_of(capture->module->memory(), root, kMemoryRead | kMemoryWrite) ==
               RecordPlace::kInside;
    }
    // installed_size is set only when the root is writable, its bitmap is found and it decodes; if
    // any of these fails, the size is left as it was.
    static void GAUGE_CALL install_elements(ElementHeader* root, void*) {
        capture->calls.push_back("InstallElements");
        // The reference size the install routine passes on is the root image's size.
        std::vector<uint8_t> dib;
        Image image;
        std::string ignored;
        if (writable(root) && capture->module->find_bitmap(root->bitmap_id, &dib) &&
            decode_dib(dib.data(), dib.size(), &image, &ignored))
            root->installed_size = {image.width, image.height};
    }
    static void GAUGE_CALL kill_elements(ElementHeader* root) {
        capture->calls.push_back("KillElements");
        // Undoes what install_elements set, again only when the root is writable.
        if (writable(root)) root->installed_size = {0, 0};
    }
    static void GAUGE_CALL generate(ElementHeader*, int32_t) {}
    // Only the last list and reference size handed over are kept; a second call overwrites the
    // first.
    static void GAUGE_CALL install_mouse(MouseRect* list, GaugeHeader*, PixelSize size) {
        capture->calls.push_back("InstallMouseList");
        capture->mouse = list;
        capture->reference = size;
    }
    static void GAUGE_CALL register_mouse(MouseRect*, GaugeHeader*) {
        capture->calls.push_back("RegisterMouseList");
    }
    static void GAUGE_CALL unregister_mouse(MouseRect*, GaugeHeader*) {
        capture->calls.push_back("UnregisterMouseList");
    }
    // Always reports success to the module.
    static int32_t GAUGE_CALL switch_window(int32_t) { return 1; }
    // The name is read with the length cap before anything else; a bad name is reported ahead of a
    // bad address, and a variable is recorded only when both its name reads and its address lies
    // inside the module.
    static void GAUGE_CALL register_named(void* address, int32_t type, const char* name) {
        capture->calls.push_back("RegisterNamedVariable");
        std::string n;
        std::string problem = read_module_text(capture->module->memory(), name, kMaxNameLength, &n);
        RecordPlace place = place_of(capture->module->memory(), static_cast<const int32_t*>(address));
        if (!problem.empty())
            capture->problems.push_back("RegisterNamedVariable: the name " + problem);
        else if (place != RecordPlace::kInside)
            capture->problems.push_back("RegisterNamedVariable \"" + n + "\": the address " +
                                        place_problem(place));
        else
            capture->named.push_back({n, type});
    }
    // Serves both initialise and refresh; it clears the record's eight value bytes only when the
    // record is readable and writable, and it leaves no entry in calls.
    static void GAUGE_CALL variable(ModuleVariable* v) {
        RecordPlace place = place_of(capture->module->memory(), v, kMemoryRead | kMemoryWrite);
        if (place == RecordPlace::kInside)
            std::memset(v->value.bytes, 0, 8);
        else
            capture->problems.push_back("a module variable record " + place_problem(place));
    }
    static void GAUGE_CALL unregister_named(const char*) {
        capture->calls.push_back("UnregisterNamedVariable");
    }
};

// t{} value-initialises the table, so every entry not assigned below stays null.
PanelServices capture_table() {
    PanelServices t{};
    t.QueryElements = &CaptureCalls::root_only;
    t.InstallElements = &CaptureCalls::install_elements;
    t.InitializeElements = &CaptureCalls::root_only;
    t.UpdateElements = &CaptureCalls::root_only;
    t.GenerateElements = &CaptureCalls::generate;
    t.DrawElements = &CaptureCalls::root_only;
    t.KillElements = &CaptureCalls::kill_elements;
    t.InstallMouseList = &CaptureCalls::install_mouse;
    t.RegisterMouseList = &CaptureCalls::register_mouse;
    t.UnregisterMouseList = &CaptureCalls::unregister_mouse;
    t.SwitchPanelWindow = &CaptureCalls::switch_window;
    t.RegisterNamedVariable = &CaptureCalls::register_named;
    t.InitializeModuleVariable = &CaptureCalls::variable;
    t.RefreshModuleVariable = &CaptureCalls::variable;
    t.UnregisterNamedVariable = &CaptureCalls::unregister_named;
    return t;
}

// Builds the parts of the report for one module; it keeps references to the module, its memory and
// the caller's problem list, so all three must outlive it.
class Inspector {
public:
    Inspector(const ModuleFile& module, std::vector<std::string>* problems)
        : module_(module), memory_(module.memory()), problems_(*problems) {}

    // *gauge is the gauge header when it can be read, else null.
    Report linkage(GaugeHeader** gauge, ImportEntry** services_entry);
    // *root is the root element when it can be read, else null.
    Report header(const GaugeHeader& gauge, ElementHeader** root);
    Report elements(ElementHeader* root);
    Report mouse(const Capture& c);
    Report resources();

private:
    void problem(const std::string& p) { problems_.push_back(p); }
    // Checks that a bitmap is there and decodes; returns its size for the report.
    Report bitmap(uint32_t id, const std::string& what, bool required);
    Report variable(const ModuleVariable& v) { return Report::scalar(hex(uint32_t(v.token))); }
    Report failures(const FailureRecord* list, const std::string& what);

    const ModuleFile& module_;
    const ModuleMemory& memory_;
    std::vector<std::string>& problems_;
};

// Checks the linkage record's fixed fields and routine addresses, hands back the gauge header and
// the services import entry, and reports the import table.
Report Inspector::linkage(GaugeHeader** gauge, ImportEntry** services_entry) {
    const ModuleLinkage& l = *module_.linkage();
    if (l.module_id != kModuleIdentifier)
        problem("Linkage: module identifier " + hex_id(uint32_t(l.module_id)) + ", expected 0x13");
    if (l.zero[0] != 0 || l.zero[1] != 0 || l.zero[2] != 0) problem("Linkage: words 4 to 6 are not 0");
    if (l.module_init != nullptr && !memory_.holds_code(l.module_init))
        problem("Linkage: the module initialisation routine lies outside the module's code");
    if (l.module_deinit != nullptr && !memory_.holds_code(l.module_deinit))
        problem("Linkage: the module de-initialisation routine lies outside the module's code");
    if (l.gauges[0] == nullptr) problem("Linkage: lists no gauge header");
    if (l.gauges[0] != nullptr && l.gauges[1] != nullptr)
        problem("Linkage: the gauge list has no end after its one gauge");
    RecordPlace place = place_of(memory_, l.gauges[0]);
    if (l.gauges[0] != nullptr && place != RecordPlace::kInside)
        problem("Linkage: the gauge header " + place_problem(place));
    *gauge = place == RecordPlace::kInside ? l.gauges[0] : nullptr;

    Report imports = Report::array();
    ImportEntry* table = module_.import_table();
    // The scan stops at the first entry whose id is 0, or after kMaxImportEntries entries when
    // none is found.
    ListScan scan = scan_module_list(memory_, table, kMaxImportEntries,
                                     [](const ImportEntry& e) { return e.id == 0; });
    for (size_t i = 0; i < scan.count; ++i) {
        imports.push(Report::object().add("id", hex8(table[i].id)).add("pointer", flag(table[i].pointer != nullptr)));
        // Should several entries carry this id, the last one wins; the caller must pass
        // services_entry as null, since the check below relies on it.
        if (table[i].id == kPanelServicesImportId) *services_entry = &table[i];
    }
    std::string unended = list_problem("ImportTable", scan, kMaxImportEntries, "entries");
    if (!unended.empty()) problem(unended);
    if (*services_entry == nullptr) problem("ImportTable: no entry 0x0000000F");
    else if ((*services_entry)->pointer != nullptr) problem("ImportTable: entry 0x0000000F is not null at load");

    return Report::object()
        .add("module_id", hex(uint32_t(l.module_id)))
        .add("init", flag(l.module_init != nullptr))
        .add("deinit", flag(l.module_deinit != nullptr))
        .add("gauges", num(l.gauges[0] == nullptr ? 0 : l.gauges[1] == nullptr ? 1 : 2))
        .add("imports", imports);
}

// Checks the gauge header and hands back the root element only when it can be read and written,
// else null; problems do not stop the checks that follow.
Report Inspector::header(const GaugeHeader& g, ElementHeader** root_out) {
    if (g.version != kGaugeHeaderVersion)
        problem("gauge header: version " + hex_id(uint32_t(g.version)) + ", expected 0x262");
    std::string name;
    std::string name_problem = read_module_text(memory_, g.name, kMaxNameLength, &name);
    if (g.name == nullptr) problem("gauge header: no name");
    else if (!name_problem.empty()) problem("gauge header: the name " + name_problem);
    ElementHeader* root = nullptr;
    // g.root points at a slot that holds the root, so the slot's place is checked before the slot
    // is read, and only then is the root itself checked.
    RecordPlace slot = place_of(memory_, g.root);
    if (g.root == nullptr) problem("gauge header: no root element slot");
    else if (slot != RecordPlace::kInside) problem("gauge header: the root element slot " + place_problem(slot));
    else if (*g.root == nullptr) problem("gauge header: the root element slot is empty");
    else root = *g.root;
    // The root must be writable as well, because install_elements and kill_elements store
    // installed_size into it.
    RecordPlace place = place_of(memory_, root, kMemoryRead | kMemoryWrite);
    if (root != nullptr && place != RecordPlace::kInside) {
        problem("gauge header: the root element " + place_problem(place));
        root = nullptr;
    }
    // A root of another kind is reported but still kept and handed back.
    if (root != nullptr && root->kind != kElementStatic)
        problem("gauge header: the root element is not a static image");
    Report routines = Report::object();
    // Each routine is cast to one plain function type so one loop can check all seven; the casts
    // are only compared with null and passed to holds_code, never called.
    const std::pair<const char*, void (*)()> list[] = {
        {"query", reinterpret_cast<void (*)()>(g.query)},
        {"install", reinterpret_cast<void (*)()>(g.install)},
        {"initialize", reinterpret_cast<void (*)()>(g.initialize)},
        {"update", reinterpret_cast<void (*)()>(g.update)},
        {"generate", reinterpret_cast<void (*)()>(g.generate)},
        {"draw", reinterpret_cast<void (*)()>(g.draw)},
        {"kill", reinterpret_cast<void (*)()>(g.kill)}};
    for (const auto& [routine_name, routine] : list) {
        routines.add(routine_name, flag(routine != nullptr));
        if (routine == nullptr) problem(std::string("gauge header: no ") + routine_name + " routine");
        else if (!memory_.holds_code(routine))
            problem(std::string("gauge header: the ") + routine_name + " routine lies outside the module's code");
    }
    // The name is reported as null whenever it could not be read, even when it is present.
    Report r = Report::object()
                   .add("version", hex(uint32_t(g.version)))
                   .add("name", name_problem.empty() ? json_text_cp1252(name.data(), name.size()) : "null")
                   .add("default_size_mm", num(g.default_size_mm));
    if (root != nullptr) r.add("root", json_text(describe_element(*root)));
    *root_out = root;
    return r.add("routines", routines);
}

// A missing bitmap is a problem only when required, but it is reported as absent either way; a
// bitmap that is found but does not decode is always a problem.
Report Inspector::bitmap(uint32_t id, const std::string& what, bool required) {
    std::vector<uint8_t> dib;
    Report r = Report::object().add("id", hex(id));
    if (!module_.find_bitmap(id, &dib)) {
        if (required) problem("bitmap " + hex_id(id) + " (" + what + ") not found");
        return r.add("present", "false");
    }
    Image image;
    std::string reason;
    if (!decode_dib(dib.data(), dib.size(), &image, &reason)) {
        problem("bitmap " + hex_id(id) + " (" + what + "): " + reason);
        return r.add("present", "true").add("valid", "false");
    }
    return r.add("present", "true").add("width", num(image.width)).add("height", num(image.height));
}

// A null list is reported as null with no problem; a list that runs outside module memory is
// reported as null with a problem; otherwise each key and action pair before the zero key is
// listed.
Report Inspector::failures(const FailureRecord* list, const std::string& what) {
    if (list == nullptr) return Report::scalar("null");
    Report r = Report::array();
    ListScan scan = scan_module_list(memory_, list, kMaxFailurePairs,
                                     [](const FailureRecord& f) { return f.key == 0; });
    if (scan.end == ListScan::kOutside) {
        problem(what + ": the failure list " + place_problem(scan.place));
        return Report::scalar("null");
    }
    for (size_t i = 0; i < scan.count; ++i)
        r.push(Report::array().push(num(list[i].key)).push(num(list[i].action)));
    std::string unended = list_problem("the failure list", scan, kMaxFailurePairs, "pairs");
    if (!unended.empty()) problem(what + ": " + unended);
    return r;
}

// Reports every element in the walk's order, numbering them from 1; the parent index is shifted by
// the same one so it refers to those numbers.
Report Inspector::elements(ElementHeader* root) {
    ElementTree tree = walk_element_tree(root, memory_);
    for (const std::string& p : tree.problems) problem(p);
    Report list = Report::array();
    for (size_t i = 0; i < tree.order.size(); ++i) {
        ElementHeader& e = *tree.order[i].element;
        std::string what = describe_element(e);
        Report r = Report::object()
                       .add("i", num(int64_t(i) + 1))
                       .add("parent", num(tree.order[i].parent + 1))
                       .add("kind", json_text(kind_name(e.kind)));
        // String elements are reported without a bitmap id.
        if (e.kind != kElementString) r.add("id", hex(e.bitmap_id));
        r.add("position", point(e.position)).add("offset", point(e.offset))
            .add("flags", hex(e.image_flags))
            .add("hidden", flag((e.image_flags & kImageHidden) != 0));
        // For a kind the code does not know, only the common fields are reported, since its own
        // layout cannot be read.
        if (!is_known_kind(e.kind)) {
            list.push(std::move(r));
            continue;
        }
        r.add("failures", failures(e.failures, "element " + num(int64_t(i) + 1) + " (" + what + ")"));
        // The walk reported what is wrong with the list; here only its length.
        ListScan children = scan_module_list(memory_, e.children, kMaxChildListLength,
                                             [](ElementHeader* child) { return child == nullptr; });
        r.add("children", num(int64_t(children.count)));
        switch (e.kind) {
        case kElementStatic:
            r.add("bitmap", bitmap(e.bitmap_id, what, true));
            break;
        case kElementNeedle: {
            // The cast relies on the kind field saying which record layout follows the common
            // header.
            NeedleElement& n = reinterpret_cast<NeedleElement&>(e);
            r.add("source", variable(n.source)).add("routine", flag(n.update != nullptr))
                .add("second_point", point(n.second_point))
                .add("bitmap", bitmap(e.bitmap_id, what, true));
            break;
        }
        case kElementIcon: {
            IconElement& ic = reinterpret_cast<IconElement&>(e);
            r.add("source", variable(ic.source)).add("routine", flag(ic.update != nullptr))
                .add("states", num(ic.state_count));
            Report states = Report::array();
            // The states' bitmaps have ids three apart: with bitmap_id 0x100 and three states they
            // are 0x100, 0x103 and 0x106. A state's bitmap is required only when
            // icon_state_can_show says the state can appear, and an out-of-range count leaves the
            // list empty.
            if (ic.state_count < 1 || ic.state_count > kMaxIconStates)
                problem(what + ": state count " + num(ic.state_count) + " out of range 1 to " +
                        num(kMaxIconStates));
            else
                for (int32_t s = 0; s < ic.state_count; ++s)
                    states.push(bitmap(e.bitmap_id + 3u * uint32_t(s), what + ", state " + num(s),
                                       icon_state_can_show(ic, s)));
            r.add("bitmaps", states);
            break;
        }
        case kElementString: {
            StringElement& s = reinterpret_cast<StringElement&>(e);
            Report sources = Report::array();
            for (const ModuleVariable& v : s.sources) sources.push(variable(v));
            // The face is counted up to the first zero or the end of the array, so an unended face
            // name is never read past its field.
            size_t face = 0;
            while (face < sizeof s.font_face && s.font_face[face] != '\0') ++face;
            r.add("sources", sources).add("routine", flag(s.update != nullptr))
                .add("box", Report::array().push(num(s.box.width)).push(num(s.box.height)))
                .add("fg", json_colour(s.foreground)).add("bg", json_colour(s.background))
                .add("highlight", json_colour(s.highlight))
                .add("font", json_text_cp1252(s.font_face, face))
                .add("weight", num(s.font_weight)).add("charset", num(s.char_set))
                .add("format", hex(s.text_format)).add("length", num(s.length));
            // A length outside 0 to 4096 is reported but still shown as it is.
            if (s.length < 0 || s.length > 4096) problem(what + ": length " + num(s.length) + " out of range");
            // The module file must leave the text buffer null.
            if (s.text != nullptr) problem(what + ": text buffer is not null in the module");
            break;
        }
        case kElementSprite: {
            SpriteElement& sp = reinterpret_cast<SpriteElement&>(e);
            Report channels = Report::array();
            for (const SpriteChannel& c : sp.channels)
                channels.push(Report::object().add("source", variable(c.source))
                                  .add("routine", flag(c.update != nullptr))
                                  .add("factor", json_number(c.factor)));
            r.add("channels", channels)
                .add("scale", Report::array().push(json_number(sp.scale[0])).push(json_number(sp.scale[1])))
                .add("texture_point", point(sp.texture_point))
                .add("bitmap", bitmap(e.bitmap_id, what, true))
                .add("window", bitmap(e.bitmap_id + 3u, what + " window", false));
            break;
        }
        }
        list.push(std::move(r));
    }
    return list;
}

// The problems the capturing callbacks noted are added only when a mouse list was installed; when
// none was, they are dropped and only the missing list is reported.
Report Inspector::mouse(const Capture& c) {
    Report r = Report::object().add("reference_size", Report::array().push(num(c.reference.width))
                                                          .push(num(c.reference.height)));
    if (c.mouse == nullptr) {
        problem("mouse list: the install routine installed none");
        return r.add("entries", Report::array());
    }
    for (const std::string& p : c.problems) problem(p);
    MouseListScan scan = scan_mouse_list(c.mouse, memory_);
    for (const std::string& p : scan.problems) problem(p);
    Report entries = Report::array();
    for (const MouseRect* m : scan.entries)
        entries.push(Report::object()
                         .add("kind", json_text(mouse_kind_name(m->kind)))
                         .add("box", Report::array().push(num(m->x)).push(num(m->y))
                                         .push(num(m->width)).push(num(m->height)))
                         .add("cursor", num(m->cursor))
                         .add("flags", hex(m->event_flags))
                         .add("routine", flag(m->routine != nullptr)));
    return r.add("entries", entries);
}

Report Inspector::resources() {
    for (const std::string& p : module_.resource_problems()) problem("resources: " + p);
    Report list = Report::array();
    // In one order whatever order the file keeps them in (a Windows module sorts its resource
    // directory, a native module's pack keeps the order of its list): by type, id, name.
    std::vector<ModuleResourceInfo> resources = module_.resources();
    // Resources are sorted by type, then id, then name, compared as a tuple.
    std::sort(resources.begin(), resources.end(),
              [](const ModuleResourceInfo& a, const ModuleResourceInfo& b) {
                  return std::tie(a.type, a.id, a.name) < std::tie(b.type, b.id, b.name);
              });
    for (const ModuleResourceInfo& info : resources) {
        // Type 2 is shown as bitmap and type 10 as raw; any other type is shown as its number.
        Report r = Report::object().add("type", json_text(info.type == 2 ? "bitmap" : info.type == 10 ? "raw" : num(info.type)));
        // A resource with a name is reported by name, otherwise by its id.
        if (info.name.empty()) r.add("id", hex(info.id));
        else r.add("name", json_text(info.name));
        list.push(r.add("size", num(info.size)));
    }
    return list;
}

}  // namespace

// Returns 1 when the file cannot be opened, after writing the error to err with no report, and
// also when any problem was found; 0 otherwise. step may be empty, and announce then does nothing.
int inspect_module(const std::string& path, bool json, std::ostream& out, std::ostream& err,
                   const std::function<void(const char* step)>& step) {
    auto announce = [&](const char* name) {
        if (step) step(name);
    };
    announce("load");
    std::string error;
    std::unique_ptr<ModuleFile> module = ModuleFile::open(path, &error);
    if (module == nullptr) {
        err << error << "\n";
        return 1;
    }
    const std::string name = file_display_name(path);
    std::vector<std::string> problems;
    Inspector inspector(*module, &problems);

    announce("records");
    GaugeHeader* gauge = nullptr;
    ImportEntry* services_entry = nullptr;
    Report report = Report::object().add("module", json_text(name));
    report.add("linkage", inspector.linkage(&gauge, &services_entry));
    const ModuleLinkage& linkage = *module->linkage();
    const ModuleMemory& memory = module->memory();
    // Routines run only when each lies in the module's code and the root can be read.
    auto runnable = [&](auto* routine, bool optional) {
        return routine == nullptr ? optional : memory.holds_code(routine);
    };
    // The module's routines run only when the gauge header and the services entry were both found,
    // the identifier matches, and each optional routine is null or lies in the module's code.
    bool usable = gauge != nullptr && services_entry != nullptr &&
                  linkage.module_id == kModuleIdentifier && runnable(linkage.module_init, true) &&
                  runnable(linkage.module_deinit, true);
    if (gauge != nullptr) {
        ElementHeader* root = nullptr;
        report.add("gauge", inspector.header(*gauge, &root));
        // The element walk runs even when no readable root was found.
        report.add("elements", inspector.elements(root));
        // install and kill are required, because both are always called below.
        usable = usable && root != nullptr && runnable(gauge->install, false) &&
                 runnable(gauge->kill, false);
    }
    if (usable) {
        // Learn the mouse list from one install and kill against the capturing table.
        Capture c;
        c.module = module.get();
        capture = &c;
        PanelServices table = capture_table();
        // The module reaches the capturing table through its import entry; the table is a local,
        // so the entry is cleared again below before the table goes out of scope.
        services_entry->pointer = &table;
        announce("init");
        if (linkage.module_init != nullptr) linkage.module_init();
        announce("install");
        // The module's own init has run before install, and kill and deinit follow in that order.
        gauge->install(module->resource_handle());
        announce("kill");
        gauge->kill();
        announce("deinit");
        if (linkage.module_deinit != nullptr) linkage.module_deinit();
        services_entry->pointer = nullptr;
        // Cleared so no callback can reach the Capture after this block ends.
        capture = nullptr;
        announce("mouse list");
        report.add("mouse", inspector.mouse(c));
        Report named = Report::array();
        for (const auto& [n, type] : c.named)
            named.push(Report::object().add("name", json_text_cp1252(n.c_str(), n.size())).add("type", num(type)));
        report.add("named", named);
    }
    announce("resources");
    report.add("resources", inspector.resources());
    Report checks = Report::array();
    for (const std::string& p : problems) checks.push(json_text(p));
    report.add("problems", checks);
    announce("unload");
    // The module is unloaded before the report is written out.
    module.reset();

    if (json) {
        report.write_json(out);
        out << "\n";
    } else {
        report.write_text(out);
    }
    // Each problem is also written to err, prefixed with the file's display name, in both output
    // forms.
    for (const std::string& p : problems) err << name << ": " << p << "\n";
    return problems.empty() ? 0 : 1;
}
