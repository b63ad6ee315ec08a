#include "host/panel/panel_file.h"

#include "host/common/file_read.h"
#include "host/common/program_dir.h"
#include "host/common/toml_fields.h"

#include <filesystem>
#include <set>

namespace {

constexpr int64_t kMaxCoordinate = 100000;  // panel pixels, either way
constexpr int64_t kMaxSide = 8192;

std::string folder_of(const std::string& path) {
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
    for (const std::string& dir : dirs) {
        std::string candidate = dir + "/" + file;
        std::error_code ignored;
        if (std::filesystem::exists(candidate, ignored)) return candidate;
        *looked += (looked->empty() ? "" : ", ") + dir;
    }
    return {};
}

}  // namespace

bool is_panel_file(const std::string& path) { return ends_with(path, ".toml"); }

bool parse_colour(const std::string& text, Rgba* out) {
    if (text.size() != 7 || text[0] != '#') return false;
    uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) {
        char c = text[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        v = v << 4 | uint32_t(d);
    }
    *out = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    return true;
}

bool read_panel_file(const std::string& path, const std::vector<std::string>& module_dirs,
                     const std::vector<std::string>& picture_dirs, PanelSpec* out, std::string* error) {
    try {
        TomlFields t(path);
        const toml::value& root = t.root();
        t.only_keys(root, {"title", "fps", "size", "backdrop", "window", "gauge"}, "the panel");
        PanelSpec spec;
        spec.path = path;
        const std::string folder = folder_of(path);
        if (t.has(root, "title")) spec.title = t.text(root.at("title"), "title");
        if (t.has(root, "fps")) spec.fps = int(t.integer(root.at("fps"), "fps", 1, 1000));
        if (t.has(root, "size")) {
            int64_t w, h;
            t.pair(root.at("size"), "size", 1, kMaxSide, &w, &h);
            spec.width = int(w), spec.height = int(h);
        }
        if (t.has(root, "backdrop")) {
            const toml::value& v = root.at("backdrop");
            if (!parse_colour(t.text(v, "backdrop"), &spec.backdrop))
                t.fail(v, "backdrop must be a colour \"#rrggbb\"");
        }

        std::vector<std::string> pictures_from{folder};
        pictures_from.insert(pictures_from.end(), picture_dirs.begin(), picture_dirs.end());
        std::set<int32_t> ids;
        for (const toml::value& w : t.tables(root, "window")) {
            t.only_keys(w, {"id", "title", "position", "size", "background", "shown"}, "a window");
            PanelWindowSpec win;
            win.line = t.line_of(w.at("id"));
            win.id = int32_t(t.integer(t.at(w, "id"), "id", INT32_MIN, INT32_MAX));
            if (!ids.insert(win.id).second) t.fail(w.at("id"), "window " + std::to_string(win.id) + " is given twice");
            if (t.has(w, "title")) win.title = t.text(w.at("title"), "title");
            int64_t a, b;
            t.pair(t.at(w, "position"), "position", -kMaxCoordinate, kMaxCoordinate, &a, &b);
            win.x = int(a), win.y = int(b);
            t.pair(t.at(w, "size"), "size", 1, kMaxSide, &a, &b);
            win.width = int(a), win.height = int(b);
            if (t.has(w, "shown")) win.shown = t.boolean(w.at("shown"), "shown");
            if (t.has(w, "background")) {
                const toml::value& v = w.at("background");
                std::string text = t.text(v, "background");
                if (!text.empty() && text[0] == '#') {
                    if (!parse_colour(text, &win.colour)) t.fail(v, "background '" + text + "' is not a colour \"#rrggbb\"");
                } else {
                    std::string looked;
                    win.picture_line = t.line_of(v);
                    win.picture_name = text;
                    win.picture = has_folder(text) ? folder + "/" + text : find_in(pictures_from, text, &looked);
                    std::string reason;
                    if (win.picture.empty())
                        t.fail(v, "background picture '" + text + "' not found (looked in " + looked + ")");
                    if (!is_regular_file(win.picture, &reason))
                        t.fail(v, "background picture '" + text + "': " + reason);
                }
            }
            spec.windows.push_back(win);
        }

        std::vector<std::string> modules_from{folder};
        modules_from.insert(modules_from.end(), module_dirs.begin(), module_dirs.end());
        std::set<std::string> modules;
        for (const toml::value& g : t.tables(root, "gauge")) {
            t.only_keys(g, {"module", "name", "window", "position", "size"}, "a gauge");
            PanelGaugeSpec gauge;
            const toml::value& module = t.at(g, "module");
            gauge.line = t.line_of(module);
            gauge.module = t.text(module, "module");
            gauge.name = t.text(t.at(g, "name"), "name");
            const toml::value& window = t.at(g, "window");
            gauge.window = int32_t(t.integer(window, "window", INT32_MIN, INT32_MAX));
            if (ids.count(gauge.window) == 0)
                t.fail(window, "window " + std::to_string(gauge.window) + " does not exist in this panel");
            int64_t a, b;
            t.pair(t.at(g, "position"), "position", -kMaxCoordinate, kMaxCoordinate, &a, &b);
            gauge.x = int(a), gauge.y = int(b);
            if (t.has(g, "size")) {
                t.pair(g.at("size"), "size", 1, kMaxSide, &a, &b);
                gauge.width = int(a), gauge.height = int(b);
            }
            std::string looked;
            if (has_folder(gauge.module) || ends_with(gauge.module, module_suffix()))
                gauge.module_path = has_folder(gauge.module) ? folder + "/" + gauge.module : find_in(modules_from, gauge.module, &looked);
            else
                gauge.module_path = find_in(modules_from, gauge.module + module_suffix(), &looked);
            std::string reason;
            if (gauge.module_path.empty())
                t.fail(module, "module '" + gauge.module + "' not found (looked in " + looked + ")");
            if (!is_regular_file(gauge.module_path, &reason))
                t.fail(module, "module '" + gauge.module + "': " + reason);
            std::error_code ignored;
            if (!modules.insert(std::filesystem::weakly_canonical(gauge.module_path, ignored).string()).second)
                t.fail(module, "module '" + gauge.module + "' is listed twice: a module holds one gauge");
            spec.gauges.push_back(gauge);
        }
        if (spec.windows.empty()) t.fail_line(1, "the panel has no [[window]]");
        *out = std::move(spec);
        return true;
    } catch (const ConfigError& e) {
        *error = e.what();
        return false;
    }
}
