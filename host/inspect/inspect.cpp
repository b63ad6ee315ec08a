/*
 * Builds the inspect report for one gauge module, and for every module a panel file names.
 * inspect_module opens the module and runs check_module on its records. An Inspector then turns
 * the version resource, linkage, gauge header, element tree and resources into one Report tree. It
 * appends each problem it finds to the caller's problem list, which it holds by reference. Only a
 * module the check calls runnable is installed through install_once, so that its mouse list,
 * reference size and named variables can be reported. The module is released before the report is
 * written as JSON or text; every problem is echoed on err and makes the status 1.
 */
#include "host/inspect/inspect.h"

#include "host/common/file_read.h"
#include "host/common/json_format.h"
#include "host/gauge/installed_gauge.h"
#include "host/inspect/record_report.h"
#include "host/load/dib_image.h"
#include "host/load/element_bitmaps.h"
#include "host/load/element_tree.h"
#include "host/load/module_check.h"
#include "host/load/module_file.h"
#include "host/load/mouse_list.h"
#include "host/load/record_limits.h"
#include "host/load/version_resource.h"
#include "host/common/program_dir.h"
#include "host/panel/panel_file.h"
#include "host/session.h"
#include "platform/resource_pack.h"

#include <algorithm>
#include <sstream>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Quotes hex_id's text as a JSON string, so ids print as strings rather than numbers.
std::string hex(uint32_t v) { return json_text(hex_id(v)); }
// An import identifier with all eight digits: "0x0000000F".
std::string hex8(uint32_t v) {
    // Drops the two-character prefix that hex_id puts before the digits. For 15, "F" then gets
    // seven zeros in front.
    std::string digits = hex_id(v).substr(2);
    return json_text("0x" + std::string(8 - digits.size(), '0') + digits);
}
// num and flag give bare JSON literals, and point gives a two-item array [x, y]. Callers pass all
// of these where Report expects JSON text.
std::string num(int64_t v) { return std::to_string(v); }
std::string flag(bool b) { return b ? "true" : "false"; }
Report point(PixelPoint p) { return Report::array().push(num(p.x)).push(num(p.y)); }


// What installing the gauge in a session of its own showed: the mouse list, the reference size
// and the named variables.
struct Installed {
    // Pointers into the module's own records: they are only valid while the inspecting ModuleFile
    // keeps the module loaded.
    std::vector<MouseRect*> mouse;
    // Set from the mouse list being non-empty; mouse() reports a problem when it is false.
    bool has_mouse = false;
    // Stays 0 by 0 unless the install fills it in.
    PixelSize reference{0, 0};
    std::vector<NamedInfo> named;
};

// Turns parts of an opened module into Report values. Every check that fails goes into the shared
// problem list rather than being returned. One Inspector serves one module and is used only while
// that module is open.
class Inspector {
public:
    // The problem list is kept as a reference, so the pointer must not be null and the vector must
    // outlive the Inspector.
    Inspector(const ModuleFile& module, std::vector<std::string>* problems)
        : module_(module), memory_(module.memory()), problems_(*problems) {}

    Report linkage(const ModuleCheck& check);
    Report header(const ModuleCheck& check);
    Report elements(ElementHeader* root);
    Report mouse(const Installed& installed);
    Report version();
    Report resources();

private:
    void problem(const std::string& p) { problems_.push_back(p); }
    // Checks that a bitmap is there and decodes; returns its size for the report.
    Report bitmap(const BitmapUse& use);
    // A module variable is reported only by its token, as a quoted hex id.
    Report variable(const ModuleVariable& v) {
        Report r = Report::scalar(hex(uint32_t(v.token)));
        return r;
    }
    Report failures(const FailureRecord* list, const std::string& what);

    const ModuleFile& module_;
    const ModuleMemory& memory_;
    std::vector<std::string>& problems_;
};

// Requires module_.linkage() to be non-null. Only the first check.import_count entries of the
// import table are read, so the check's count bounds the walk.
Report Inspector::linkage(const ModuleCheck& check) {
    const ModuleLinkage& l = *module_.linkage();
    Report imports = Report::array();
    const ImportEntry* table = module_.import_table();
    for (size_t i = 0; i < check.import_count; ++i)
        imports.push(Report::object().add("id", hex8(table[i].id)).add("pointer", flag(table[i].pointer != nullptr)));
    // gauges counts the filled slots up to the first null. For example, gauges[0] set and
    // gauges[1] null gives 1; two filled slots give 2.
    return Report::object()
        .add("module_id", hex(uint32_t(l.module_id)))
        .add("init", flag(l.module_init != nullptr))
        .add("deinit", flag(l.module_deinit != nullptr))
        .add("gauges", num(l.gauges[0] == nullptr ? 0 : l.gauges[1] == nullptr ? 1 : 2))
        .add("imports", imports);
}

// Requires check.gauge to be non-null; inspect_module calls this only then.
Report Inspector::header(const ModuleCheck& check) {
    const GaugeHeader& g = *check.gauge;
    Report routines = Report::object();
    for (const GaugeRoutine& r : gauge_routines(g)) routines.add(r.name, flag(r.present));
    Report r = Report::object()
                   .add("version", hex(uint32_t(g.version)))
                   .add("name", check.has_name ? json_text_cp1252(check.name.data(), check.name.size()) : "null")
                   .add("default_size_mm", num(g.default_size_mm));
    // The root member is left out when the check found no root element.
    if (check.root != nullptr) r.add("root", json_text(describe_element(*check.root)));
    return r.add("routines", routines);
}

// Reports a bitmap in one of three ways. A missing bitmap gives present false, and is a problem
// only when the use is required. A bitmap that is found but does not decode gives valid false plus
// a problem with the decoder's reason. Otherwise the decoded width and height are reported.
Report Inspector::bitmap(const BitmapUse& use) {
    std::vector<uint8_t> dib;
    Report r = Report::object().add("id", hex(use.id));
    if (!module_.find_bitmap(use.id, &dib)) {
        if (use.required) problem("bitmap " + hex_id(use.id) + " (" + use.what + ") not found");
        return r.add("present", "false");
    }
    Image image;
    std::string reason;
    if (!decode_dib(dib.data(), dib.size(), &image, &reason)) {
        problem("bitmap " + hex_id(use.id) + " (" + use.what + "): " + reason);
        return r.add("present", "true").add("valid", "false");
    }
    return r.add("present", "true").add("width", num(image.width)).add("height", num(image.height));
}

// Reads an element's failure list, which ends at the record whose key is 0. A null pointer means
// no list and prints null without a problem.
Report Inspector::failures(const FailureRecord* list, const std::string& what) {
    if (list == nullptr) return Report::scalar("null");
    Report r = Report::array();
    // Walks at most kMaxFailurePairs records inside module memory. Walking stops at the first
    // record whose key is 0.
    ListScan scan = scan_module_list(memory_, list, kMaxFailurePairs,
                                     [](const FailureRecord& f) { return f.key == 0; });
    // When the walk leaves module memory, no pairs are read at all. The element gets null and a
    // problem that names where the list went.
    if (scan.end == ListScan::kOutside) {
        problem(what + ": the failure list " + place_problem(scan.place));
        return Report::scalar("null");
    }
    // Each pair prints as [key, action]. For example, a record with key 5 and action 2 prints as
    // [5, 2].
    for (size_t i = 0; i < scan.count; ++i)
        r.push(Report::array().push(num(list[i].key)).push(num(list[i].action)));
    // list_problem returns text only when the scan found something to report against the pair
    // limit; an empty string adds no problem.
    std::string unended = list_problem("the failure list", scan, kMaxFailurePairs, "pairs");
    if (!unended.empty()) problem(what + ": " + unended);
    return r;
}

// Reports each element in walk order. The walk's own problems are added first.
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
        // String elements carry no bitmap id, so only other kinds print one.
        if (e.kind != kElementString) r.add("id", hex(e.bitmap_id));
        r.add("position", point(e.position)).add("offset", point(e.offset))
            .add("flags", hex(e.image_flags))
            .add("hidden", flag((e.image_flags & kImageHidden) != 0));
        // An element of a kind the host does not know gets only the common fields. Its failure
        // list, children and bitmaps are never read, because their layout is only known per kind.
        if (!is_known_kind(e.kind)) {
            list.push(std::move(r));
            continue;
        }
        // The element's label in problems is its one-based index plus describe_element's text,
        // matching the i printed above.
        r.add("failures", failures(e.failures, "element " + num(int64_t(i) + 1) + " (" + what + ")"));
        // The walk reported what is wrong with the list; here only its length.
        ListScan children = scan_module_list(memory_, e.children, kMaxChildListLength,
                                             [](ElementHeader* child) { return child == nullptr; });
        // Only the count of children up to the first null entry, bounded by kMaxChildListLength.
        r.add("children", num(int64_t(children.count)));
        std::vector<std::string> bitmap_problems;
        // element_bitmaps lists the bitmaps this kind of element uses and collects its own
        // problems. The cases below read uses[0], and for sprites also uses[1].
        std::vector<BitmapUse> uses = element_bitmaps(e, &bitmap_problems);
        for (const std::string& p : bitmap_problems) problem(p);
        switch (e.kind) {
        case kElementStatic:
            r.add("bitmap", bitmap(uses[0]));
            break;
        case kElementNeedle: {
            // The switch has already matched the kind, so the common header is read as the
            // needle's full record.
            NeedleElement& n = reinterpret_cast<NeedleElement&>(e);
            r.add("source", variable(n.source)).add("routine", flag(n.update != nullptr))
                .add("second_point", point(n.second_point))
                .add("bitmap", bitmap(uses[0]));
            break;
        }
        case kElementIcon: {
            IconElement& ic = reinterpret_cast<IconElement&>(e);
            r.add("source", variable(ic.source)).add("routine", flag(ic.update != nullptr))
                .add("states", num(ic.state_count));
            Report states = Report::array();
            // The icon's state bitmaps are checked only when element_bitmaps reported nothing.
            // Otherwise the bitmaps array stays empty, while states still prints the record's
            // count.
            if (bitmap_problems.empty())
                for (const BitmapUse& use : uses) states.push(bitmap(use));
            r.add("bitmaps", states);
            break;
        }
        case kElementString: {
            StringElement& s = reinterpret_cast<StringElement&>(e);
            Report sources = Report::array();
            for (const ModuleVariable& v : s.sources) sources.push(variable(v));
            size_t face = 0;
            while (face < sizeof s.font_face && s.font_face[face] != '\0') ++face;
            r.add("sources", sources).add("routine", flag(s.update != nullptr))
                .add("box", Report::array().push(num(s.box.width)).push(num(s.box.height)))
                .add("fg", json_colour(s.foreground)).add("bg", json_colour(s.background))
                .add("highlight", json_colour(s.highlight))
                .add("font", json_text_cp1252(s.font_face, face))
                .add("weight", num(s.font_weight)).add("charset", num(s.char_set))
                .add("format", hex(s.text_format)).add("length", num(s.length));
            std::string length_problem;
            if (!string_length_ok(s, &length_problem)) problem(length_problem);
            // The module must leave the text pointer null; a non-null value is reported but not
            // followed.
            if (s.text != nullptr) problem(what + ": text buffer is not null in the module");
            break;
        }
        case kElementSprite: {
            SpriteElement& sp = reinterpret_cast<SpriteElement&>(e);
            Report channels = Report::array();
            // Each sprite channel prints its variable, whether it has an update routine, and its
            // factor as a JSON number.
            for (const SpriteChannel& c : sp.channels)
                channels.push(Report::object().add("source", variable(c.source))
                                  .add("routine", flag(c.update != nullptr))
                                  .add("factor", json_number(c.factor)));
            r.add("channels", channels)
                .add("scale", Report::array().push(json_number(sp.scale[0])).push(json_number(sp.scale[1])))
                .add("texture_point", point(sp.texture_point))
                .add("bitmap", bitmap(uses[0]))
                .add("window", bitmap(uses[1]));
            break;
        }
        }
        list.push(std::move(r));
    }
    return list;
}

// Reports the reference size whatever happens. Requires the install to have succeeded, since the
// entries are read through the pointers it handed over.
Report Inspector::mouse(const Installed& installed) {
    Report r = Report::object().add("reference_size", Report::array().push(num(installed.reference.width))
                                                          .push(num(installed.reference.height)));
    // A gauge that installed no mouse list is a problem, and its entries print as an empty array.
    if (!installed.has_mouse) {
        problem("mouse list: the install routine installed none");
        return r.add("entries", Report::array());
    }
    // The scan starts at the first entry the install handed over and walks the list through module
    // memory. The entries it accepts are reported, and each problem it finds is added.
    MouseListScan scan = scan_mouse_list(installed.mouse.empty() ? nullptr : installed.mouse.front(), memory_);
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

// The version resource: null for a module without one (the panel system needs none).
Report Inspector::version() {
    // A module without a version resource prints null with no problem. One that exists but cannot
    // be read prints null and adds the reader's reason.
    std::vector<uint8_t> bytes;
    if (!module_.find_version(&bytes)) return Report::scalar("null");
    VersionInfo info;
    std::string reason;
    if (!version_resource_read(bytes.data(), bytes.size(), &info, &reason)) {
        problem("version resource: " + reason);
        return Report::scalar("null");
    }
    Report strings = Report::object();
    // Keys are the resource's own string names. write_json quotes them as JSON text.
    for (const auto& [key, text] : info.strings) strings.add(key, json_text(text));
    return Report::object()
        .add("file", json_text(version_numbers_text(info.file_version)))
        .add("product", json_text(version_numbers_text(info.product_version)))
        .add("strings", strings);
}

Report Inspector::resources() {
    // Problems found while listing resources come before the list is built and are prefixed
    // "resources: ".
    for (const std::string& p : module_.resource_problems()) problem("resources: " + p);
    Report list = Report::array();
    // In one order whatever order the file keeps them in (a Windows module sorts its resource
    // directory, a native module's pack keeps the order of its list): by type, id, name.
    std::vector<ModuleResourceInfo> resources = module_.resources();
    std::sort(resources.begin(), resources.end(),
              [](const ModuleResourceInfo& a, const ModuleResourceInfo& b) {
                  // For example, two bitmaps with ids 2 and 1 print id 1 first, and every bitmap
                  // comes before raw data only if its type number is lower.
                  return std::tie(a.type, a.id, a.name) < std::tie(b.type, b.id, b.name);
              });
    for (const ModuleResourceInfo& info : resources) {
        // The three known resource types print by name; any other type prints its number as a
        // decimal string.
        const std::string type = info.type == kResourceBitmap    ? "bitmap"
                                 : info.type == kResourceRawData ? "raw"
                                 : info.type == kResourceVersion ? "version"
                                                                 : num(info.type);
        Report r = Report::object().add("type", json_text(type));
        // A resource without a name is listed by its hex id, and a named one by its name; never
        // both.
        if (info.name.empty()) r.add("id", hex(info.id));
        else r.add("name", json_text(info.name));
        list.push(r.add("size", num(info.size)));
    }
    return list;
}

// Installs the gauge in a session of its own, through the host's own services, and notes what
// the install routine handed over; the session kills it again when it closes.
bool install_once(const std::string& path, Installed* out, std::string* error,
                  const std::function<void(const char*)>& announce) {
    // Announced before the session opens, so a step listener can tell that a failure happened
    // during the install.
    announce("install");
    // On failure, Session::open fills error, and inspect_module records it as a problem.
    std::unique_ptr<Session> session = Session::open(path, SessionOptions{}, error);
    if (session == nullptr) return false;
    session->take_errors();  // inspect reports the records' problems itself
    // Only the session's first gauge (index 0) is read.
    InstalledGauge& gauge = session->installed_gauge(0);
    out->mouse = gauge.mouse_entries();
    out->has_mouse = !out->mouse.empty();
    out->reference = gauge.reference_size();
    out->named = session->named();
    // The mouse entries are the module's own records: they stay readable while the module is
    // loaded, which the inspector's own handle keeps it.
    announce("kill");
    // Closing the session kills the gauge. The pointers copied into out->mouse are read later,
    // after this reset.
    session.reset();
    // Announced here because the caller's next use of the result is reading the mouse list.
    announce("mouse list");
    return true;
}

}  // namespace

// Runs the steps in a fixed order: load, check records, report, optional install, resources,
// unload, then print. A module that does not load prints no report at all, only the error.
int inspect_module(const std::string& path, bool json, std::ostream& out, std::ostream& err,
                   const std::function<void(const char* step)>& step) {
    // step may be empty, so each announcement is dropped when there is no listener.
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
    // The Inspector holds a reference to problems, so anything it adds lands in this vector.
    Inspector inspector(*module, &problems);

    announce("records");
    const ModuleCheck check = check_module(*module);
    // Replaces the list's contents with the check's problems. The vector itself stays the same one
    // the Inspector refers to, so its later problems follow the check's.
    problems = check.problems;
    Report report = Report::object().add("module", json_text(name));
    report.add("version", inspector.version());
    report.add("linkage", inspector.linkage(check));
    // The gauge header and elements are reported only when the check found a gauge record.
    if (check.gauge != nullptr) {
        report.add("gauge", inspector.header(check));
        report.add("elements", inspector.elements(check.root));
    }
    // The install runs the module's code, so it is tried only when the check calls the module
    // runnable.
    if (check.runnable()) {
        Installed installed;
        if (!install_once(path, &installed, &error, announce)) {
            // A failed install becomes a problem, and the mouse and named members are left out of
            // the report.
            problems.push_back(error);
        } else {
            report.add("mouse", inspector.mouse(installed));
            Report named = Report::array();
            for (const NamedInfo& v : installed.named)
                named.push(Report::object().add("name", json_text_cp1252(v.name.c_str(), v.name.size()))
                               .add("type", num(v.type_code)));
            report.add("named", named);
        }
    }
    announce("resources");
    report.add("resources", inspector.resources());
    Report checks = Report::array();
    for (const std::string& p : problems) checks.push(json_text(p));
    report.add("problems", checks);
    announce("unload");
    // The report holds only strings by now, so the module is unloaded before printing.
    module.reset();

    if (json) {
        report.write_json(out);
        out << "\n";
    } else {
        report.write_text(out);
    }
    // Each problem goes to err prefixed by the module's display name, whichever form the report
    // took.
    for (const std::string& p : problems) err << name << ": " << p << "\n";
    return problems.empty() ? 0 : 1;
}

// Inspects each gauge the panel lists, in order, and then checks that the gauge name the panel
// gives matches the module's own. The status is 1 if the panel file does not read, if any module
// reports a problem, or if any name differs.
int inspect_panel(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
    PanelSpec spec;
    std::string error;
    std::vector<std::string> module_dirs = default_module_dirs();
    if (!read_panel_file(path, module_dirs, default_panel_dirs(), &spec, &error)) {
        err << error << "\n";
        return 1;
    }
    int status = 0;
    // The JSON wrapper is written by hand around each module's own document, separated by commas.
    if (json) out << "{\"panel\":" << json_text(path) << ",\"modules\":[";
    for (size_t i = 0; i < spec.gauges.size(); ++i) {
        const PanelGaugeSpec& g = spec.gauges[i];
        if (json && i > 0) out << ",";
        std::ostringstream report;
        // The larger status wins, so a single failing module makes the whole panel return 1.
        status = std::max(status, inspect_module(g.module_path, json, report, err));
        std::string text = report.str();
        // write_json ends with a newline, which is cut so the module's document sits inside the
        // array. Text output keeps its newline.
        if (json && !text.empty() && text.back() == '\n') text.pop_back();
        out << text;
        // The module is opened a second time only to compare names. If it does not open,
        // inspect_module has already printed the error, so the module is skipped.
        std::unique_ptr<ModuleFile> module = ModuleFile::open(g.module_path, &error);
        if (module == nullptr) continue;
        ModuleCheck check = check_module(*module);
        // The name is compared only when the module has a gauge record. A mismatch is reported at
        // the panel file's line for that gauge.
        if (check.gauge != nullptr && check.name != g.name) {
            err << path << ":" << g.line << ": gauge name \"" << g.name << "\" does not match the gauge of "
                << g.module << ", \"" << check.name << "\"\n";
            status = 1;
        }
    }
    if (json) out << "]}\n";
    return status;
}
