/*
 * Turns a panel file's TOML into a PanelSpec and collects every problem instead of stopping at the
 * first. read_panel_file and read_panel_text differ only in where the TOML comes from. Both hand
 * the parsed root and the shared Problems to read_panel, which runs a PanelReader and succeeds
 * only when Problems holds no message. PanelReader reads the top-level keys, then every [[window]]
 * before any [[gauge]], so the window ids a gauge names are all known when it is checked. It also
 * resolves module and picture names against the panel's folder, then the given directories.
 */
#include "host/panel/panel_file.h"

#include "host/common/checked_toml.h"
#include "host/common/file_read.h"
#include "host/common/program_dir.h"

#include <filesystem>
#include <set>

namespace {

// Positions may range from -100000 to 100000.
constexpr int64_t kMaxCoordinate = 100000;  // panel pixels, either way
// Sizes may range from 1 to 8192.
constexpr int64_t kMaxSide = 8192;

std::string folder_of(const std::string& path) {
    // Cuts at the last slash or backslash. A bare "panel.toml" gives ".", and "a/b.toml" gives
    // "a".
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool has_folder(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The first of `dirs` that holds something named `file` (a file, or something that is not one
// and will be reported as such); empty when none does (*looked lists where it looked).
std::string find_in(const std::vector<std::string>& dirs, const std::string& file, std::string* looked) {
    // Errors from exists() are ignored and count as absent, so such a directory just joins the
    // list of places looked.
    for (const std::string& dir : dirs) {
        std::string candidate = dir + "/" + file;
        std::error_code ignored;
        if (std::filesystem::exists(candidate, ignored)) return candidate;
        *looked += (looked->empty() ? "" : ", ") + dir;
    }
    return {};
}

// Keeps, for one read, the search order (the panel's folder first, then the given directories),
// the window ids seen, and the canonical paths of the modules found.
class PanelReader {
public:
    PanelReader(const std::string& path, const std::vector<std::string>& module_dirs,
                const std::vector<std::string>& picture_dirs, Problems& problems)
        : folder_(folder_of(path)), problems_(problems) {
        modules_from_.push_back(folder_);
        modules_from_.insert(modules_from_.end(), module_dirs.begin(), module_dirs.end());
        pictures_from_.push_back(folder_);
        pictures_from_.insert(pictures_from_.end(), picture_dirs.begin(), picture_dirs.end());
    }

    void read(const Toml& root, PanelSpec* spec) {
        // A root that is not a table leaves spec at its defaults and adds no problem here.
        if (!root.is_table()) return;
        Table top(root, "", problems_);
        if (const Toml* v = top.get("title")) top.string(*v, "title", &spec->title);
        int64_t a, b;
        if (const Toml* v = top.get("fps"))
            if (top.integer(*v, "fps", 1, 1000, &a)) spec->fps = int(a);
        if (const Toml* v = top.get("size"))
            if (top.pair(*v, "size", "[width, height] in pixels", 1, kMaxSide, &a, &b)) spec->width = int(a), spec->height = int(b);
        if (const Toml* v = top.get("backdrop")) colour(top, *v, "backdrop", &spec->backdrop);
        const Toml* windows = top.get("window");
        const Toml* gauges = top.get("gauge");
        top.report_unknown_keys();
        each_table(windows, "window", problems_, [&](const Toml& w) { read_window(w, spec); });
        // Reported only when the window key is absent. A key that is present but yields no windows
        // adds nothing here.
        if (spec->windows.empty() && windows == nullptr) problems_.add(top.line(), "the panel has no [[window]]");
        // Gauges come after every window, so ids_ holds all window ids wherever the windows appear
        // in the file.
        each_table(gauges, "gauge", problems_, [&](const Toml& g) { read_gauge(g, spec); });
    }

private:
    void colour(Table& t, const Toml& v, std::string_view key, Rgba* out) {
        std::string text;
        // parse_colour writes `out` only on success, so a bad colour leaves the previous value.
        if (t.string(v, key, &text) && !parse_colour(text, out))
            problems_.add(v, t.path(key) + " " + in_quotes(text) + " is not a colour \"#rrggbb\"");
    }

    void read_window(const Toml& w, PanelSpec* spec) {
        Table t(w, "window", problems_);
        PanelWindowSpec win;
        win.line = t.line();
        int64_t a, b;
        if (const Toml* v = t.need("id", "the panel window's number")) {
            // The id may be any 32-bit value, negative included.
            if (t.integer(*v, "id", INT32_MIN, INT32_MAX, &a)) {
                win.id = int32_t(a);
                // A repeated id is reported, but its window is still added to the spec.
                if (!ids_.insert(win.id).second) problems_.add(*v, "window " + std::to_string(win.id) + " is given twice");
            }
        }
        if (const Toml* v = t.get("title")) t.string(*v, "title", &win.title);
        if (const Toml* v = t.need("position", "[x, y] on the screen"))
            if (t.pair(*v, "position", "[x, y] in pixels", -kMaxCoordinate, kMaxCoordinate, &a, &b)) win.x = int(a), win.y = int(b);
        if (const Toml* v = t.need("size", "[width, height] in pixels"))
            if (t.pair(*v, "size", "[width, height] in pixels", 1, kMaxSide, &a, &b)) win.width = int(a), win.height = int(b);
        if (const Toml* v = t.get("shown")) t.boolean(*v, "shown", &win.shown);
        if (const Toml* v = t.get("background")) background(t, *v, &win);
        t.report_unknown_keys();
        // Added even when problems were found. read_panel then discards the whole spec.
        spec->windows.push_back(win);
    }

    void background(Table& t, const Toml& v, PanelWindowSpec* win) {
        std::string text;
        if (!t.string(v, "background", &text)) return;
        // A leading '#' always means a colour, so "#zzz" is reported as a bad colour, not as a
        // missing picture.
        if (!text.empty() && text[0] == '#') {
            colour(t, v, "background", &win->colour);
            return;
        }
        std::string looked, reason;
        win->picture_line = line_of(v);
        win->picture_name = text;
        // A name with a folder is taken relative to the panel's folder without searching. A bare
        // name is searched for in pictures_from_, in order.
        win->picture = has_folder(text) ? folder_ + "/" + text : find_in(pictures_from_, text, &looked);
        if (win->picture.empty())
            problems_.add(v, "background picture " + in_quotes(text) + " not found (looked in " + looked + ")");
        else if (!is_regular_file(win->picture, &reason))
            problems_.add(v, "background picture " + in_quotes(text) + ": " + reason);
    }

    void read_gauge(const Toml& g, PanelSpec* spec) {
        Table t(g, "gauge", problems_);
        PanelGaugeSpec gauge;
        gauge.line = t.line();
        int64_t a, b;
        const Toml* module = t.need("module", "its file, without suffix");
        if (module != nullptr) {
            // The gauge's line moves to the module key's line when that key exists; otherwise it
            // stays the [[gauge]] table's line.
            gauge.line = line_of(*module);
            if (t.string(*module, "module", &gauge.module)) find_module(*module, &gauge);
        }
        if (const Toml* v = t.need("name", "the gauge header's name")) t.string(*v, "name", &gauge.name);
        if (const Toml* v = t.need("window", "the id of its window")) {
            if (t.integer(*v, "window", INT32_MIN, INT32_MAX, &a)) {
                gauge.window = int32_t(a);
                // Any window id given anywhere in the file counts, because all windows are read
                // before any gauge.
                if (ids_.count(gauge.window) == 0)
                    problems_.add(*v, "window " + std::to_string(gauge.window) + " does not exist in this panel");
            }
        }
        if (const Toml* v = t.need("position", "[x, y] in its window"))
            if (t.pair(*v, "position", "[x, y] in pixels", -kMaxCoordinate, kMaxCoordinate, &a, &b)) gauge.x = int(a), gauge.y = int(b);
        if (const Toml* v = t.get("size"))
            if (t.pair(*v, "size", "[width, height] in pixels", 1, kMaxSide, &a, &b)) gauge.width = int(a), gauge.height = int(b);
        t.report_unknown_keys();
        spec->gauges.push_back(gauge);
    }

    void find_module(const Toml& v, PanelGaugeSpec* gauge) {
        std::string looked, reason;
        // "sub/lampkey" is taken from the panel's folder with no suffix added. "lampkey" is
        // searched for as lampkey plus module_suffix(). A name already ending in the suffix is
        // searched for as written.
        if (has_folder(gauge->module)) gauge->module_path = folder_ + "/" + gauge->module;
        else if (ends_with(gauge->module, module_suffix())) gauge->module_path = find_in(modules_from_, gauge->module, &looked);
        else gauge->module_path = find_in(modules_from_, gauge->module + module_suffix(), &looked);
        if (gauge->module_path.empty()) {
            problems_.add(v, "module " + in_quotes(gauge->module) + " not found (looked in " + looked + ")");
        } else if (!is_regular_file(gauge->module_path, &reason)) {
            problems_.add(v, "module " + in_quotes(gauge->module) + ": " + reason);
        } else {
            std::error_code ignored;
            // weakly_canonical makes "a/../x" and "x" the same entry, so the same module file is
            // caught under two spellings.
            if (!modules_.insert(std::filesystem::weakly_canonical(gauge->module_path, ignored).string()).second)
                problems_.add(v, "module " + in_quotes(gauge->module) + " is listed twice: a module holds one gauge");
        }
    }

    std::string folder_;
    std::vector<std::string> modules_from_, pictures_from_;
    std::set<int32_t> ids_;
    std::set<std::string> modules_;
    Problems& problems_;
};

}  // namespace

bool is_panel_file(const std::string& path) { return ends_with(path, ".toml"); }

bool parse_colour(const std::string& text, Rgba* out) {
    // "#1a2B3c" gives r 0x1a, g 0x2b, b 0x3c, with alpha always 255. Digits may be of either case.
    if (text.size() != 7 || text[0] != '#') return false;
    uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) {
        char c = text[i];
        // Maps a hex digit to 0–15 and anything else to -1.
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        v = v << 4 | uint32_t(d);
    }
    *out = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    return true;
}

namespace {

bool read_panel(std::optional<Toml> root, Problems& problems, const std::string& path,
                const std::vector<std::string>& module_dirs, const std::vector<std::string>& picture_dirs,
                PanelSpec* out, std::string* error) {
    PanelSpec spec;
    spec.path = path;
    // When the TOML could not be parsed, the reader is skipped and the outcome rests on what
    // problems already holds.
    if (root) PanelReader(path, module_dirs, picture_dirs, problems).read(*root, &spec);
    std::vector<std::string> messages = problems.messages(path);
    if (!messages.empty()) {
        error->clear();
        // Returns every message, one per line. `out` is left untouched on failure.
        for (const std::string& m : messages) *error += (error->empty() ? "" : "\n") + m;
        return false;
    }
    *out = std::move(spec);
    return true;
}

}  // namespace

bool read_panel_file(const std::string& path, const std::vector<std::string>& module_dirs,
                     const std::vector<std::string>& picture_dirs, PanelSpec* out, std::string* error) {
    Problems problems;
    std::optional<Toml> root = read_toml_file(path, problems);
    return read_panel(std::move(root), problems, path, module_dirs, picture_dirs, out, error);
}

bool read_panel_text(std::string_view text, const std::string& path, const std::vector<std::string>& module_dirs,
                     const std::vector<std::string>& picture_dirs, PanelSpec* out, std::string* error) {
    Problems problems;
    std::optional<Toml> root = parse_toml(text, path, problems);
    return read_panel(std::move(root), problems, path, module_dirs, picture_dirs, out, error);
}
