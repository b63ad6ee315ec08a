// libFuzzer target: the scenario reader over any text. Besides staying inside its buffers and
// never throwing (the sanitizers watch), it must either refuse the text with at least one
// "FILE:LINE: problem" message, or give a scenario that keeps its own rules: a duration, events
// in time order within it.
#include "host/world/scenario.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Beside the demo panel, so that `panel = "demo.toml"` names a file that is there.
const std::string kPath = std::string(PANELS_DIR) + "/fuzzed_flight.toml";

bool located(const std::string& message) {
    if (message.compare(0, kPath.size() + 1, kPath + ":") != 0) return false;
    size_t at = kPath.size() + 1, digits = 0;
    while (at < message.size() && message[at] >= '0' && message[at] <= '9') ++at, ++digits;
    return digits > 0 && at < message.size() && message[at] == ':';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> problems;
    std::optional<Scenario> s =
        parse_scenario(std::string_view(reinterpret_cast<const char*>(data), size), kPath, &problems);
    if (!s) {
        if (problems.empty()) __builtin_trap();
        for (const std::string& p : problems)
            if (!located(p)) __builtin_trap();
        return 0;
    }
    if (!problems.empty() || !(s->duration_s > 0)) __builtin_trap();
    double last = 0;
    for (const ScenarioEvent& e : s->events) {
        if (!(e.at_s >= last && e.at_s <= s->duration_s)) __builtin_trap();
        last = e.at_s;
    }
    return 0;
}
