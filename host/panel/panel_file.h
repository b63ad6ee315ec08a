// A panel file (TOML): the windows of a panel and the gauges in them.
//
//   title = "Demo panel"          fps = 18 (frames a second of the panel clock, 1 to 1000)
//   size = [w, h]                 optional: the picture's size; else the windows' bounding box
//   backdrop = "#101214"          optional: the colour where no window is shown
//   [[window]]  id (32-bit), title, position = [x, y], size = [w, h] (positive),
//               background = "#rrggbb" or "picture.png", shown = true|false (at start)
//   [[gauge]]   module ("lampkey": its file without suffix, found beside the panel file or
//               among the host's modules; or a path), name (must equal the gauge header's),
//               window (an id above), position = [x, y] (the root image's origin in the
//               window), size = [w, h] (optional: drawn scaled when it differs)
//
// Every problem is reported as "FILE:LINE: what is wrong".
#pragma once

#include "host/draw/image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PanelWindowSpec {
    int32_t id = 0;
    std::string title;
    int x = 0, y = 0, width = 1, height = 1;
    Rgba colour{0, 0, 0, 255};
    std::string picture;        // the background picture's file, found; empty for a colour
    std::string picture_name;   // as the panel file names it
    int picture_line = 0;
    bool shown = true;
    int line = 0;
};

struct PanelGaugeSpec {
    std::string module;         // as written
    std::string module_path;    // the file found
    std::string name;
    int32_t window = 0;
    int x = 0, y = 0;
    std::optional<int> width, height;
    int line = 0;
};

struct PanelSpec {
    std::string path;
    std::string title;
    int fps = 18;
    std::optional<int> width, height;
    Rgba backdrop{16, 18, 20, 255};
    std::vector<PanelWindowSpec> windows;
    std::vector<PanelGaugeSpec> gauges;
};

// Reads and checks a panel file: keys, types, ranges, window ids that exist and are not given
// twice, a module not listed twice and found on disk, background pictures found. `module_dirs`
// are searched for modules named without a folder, after the panel file's own folder;
// `picture_dirs` likewise for pictures. False with *error set ("FILE:LINE: problem").
bool read_panel_file(const std::string& path, const std::vector<std::string>& module_dirs,
                     const std::vector<std::string>& picture_dirs, PanelSpec* out, std::string* error);

// The same for the text of a panel file that `path` names (modules and pictures are looked for
// beside it).
bool read_panel_text(std::string_view text, const std::string& path, const std::vector<std::string>& module_dirs,
                     const std::vector<std::string>& picture_dirs, PanelSpec* out, std::string* error);

// Whether a path names a panel file (by its .toml suffix) rather than a module.
bool is_panel_file(const std::string& path);

// "#rrggbb" as an opaque colour; false when it is not one.
bool parse_colour(const std::string& text, Rgba* out);
