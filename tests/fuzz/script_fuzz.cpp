// libFuzzer target: script lines run against the installed fixture module "fixture_tree", one
// fresh session per input, every line of the input in turn until one is refused. Lines that write
// files (png, sound wav) are left out, and so are runs of more than 1000 frames: their cost,
// not their parsing, is what bounds them.
#include "host/load/module_file.h"
#include "host/script/script.h"
#include "host/session.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

const std::string kModule = MODULE_DIR "/fixture_tree.so";

bool left_out(const std::string& line) {
    std::istringstream words(line);
    std::string command, argument;
    words >> command >> argument;
    if (command == "png" || command == "sound") return true;
    if (command != "update" || argument.empty()) return false;
    char* end = nullptr;
    long long frames = std::strtoll(argument.c_str(), &end, 0);
    return frames > 1000 || frames < 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Kept loaded for the whole run: each host's load and unload then only count references.
    static std::unique_ptr<ModuleFile> kept = [] {
        std::string error;
        auto m = ModuleFile::open(kModule, &error);
        if (m == nullptr) std::abort();
        return m;
    }();
    std::string error;
    std::unique_ptr<Session> session = Session::open(kModule, SessionOptions{}, &error);
    if (session == nullptr) std::abort();
    std::ostream nowhere(nullptr);
    ScriptRunner runner(*session, nowhere);
    std::string text(reinterpret_cast<const char*>(bytes), size);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (left_out(line)) continue;
        if (!runner.run_line(line, &error)) break;
    }
    return 0;
}
