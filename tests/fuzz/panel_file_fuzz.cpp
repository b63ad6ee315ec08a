// libFuzzer target: the text of a panel file, read and checked as if it lay beside the demo
// panel (so modules and pictures it names are looked up for real). Whatever it holds, the reader
// gives a panel or problems with their lines, never a crash.
#include "host/panel/panel_file.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    PanelSpec spec;
    std::string error;
    read_panel_text(text, PANELS_DIR "/fuzzed.toml", {MODULE_DIR}, {}, &spec, &error);
    return 0;
}
