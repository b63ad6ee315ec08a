// soak MODULE_DIR [STEPS] [SEED]: random steps against every gauge module, each in a session of
// its own: token values of every kind (NaN, infinities, extremes, long and odd texts), frames,
// clicks anywhere around the gauge, draws, kills and installs. Nothing may crash or hang, and
// the process's memory must stay flat: what it holds after the first tenth of the steps is what
// it holds at the end, give or take kSlackBytes.
#include "host/gauge/installed_gauge.h"
#include "host/session.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr long kSlackBytes = 4L << 20;

// Under the address sanitizer freed memory waits in its quarantine, so the process grows
// whatever the host does: the steps still run, the memory is not judged.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryJudged = false;
#else
constexpr bool kMemoryJudged = true;
#endif

long resident_bytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

double odd_number(std::mt19937_64& rng) {
    static const double kOdd[] = {0.0, -0.0, 1.0, -1.0, 0.5, 359.999, 360.0, -360.0, 1e300, -1e300,
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                                  2147483648.0, -2147483649.0, 4294967296.0, 1e15, 0.1};
    switch (rng() % 3) {
    case 0: return kOdd[rng() % (sizeof kOdd / sizeof kOdd[0])];
    case 1: return std::uniform_real_distribution<double>(-1000, 1000)(rng);
    default: {
        uint64_t bits = rng();  // any bit pattern: NaNs with payloads, denormals
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    }
}

std::string odd_text(std::mt19937_64& rng) {
    static const char* kTexts[] = {"", "SPL", "ABCD", "ABCDEFGHIJ", "\xB0\xB0\xB0", "%s%n%d", "a b"};
    if (rng() % 4 != 0) return kTexts[rng() % (sizeof kTexts / sizeof kTexts[0])];
    std::string t(rng() % 256, 'x');
    for (char& c : t) c = char(1 + rng() % 255);  // any byte but NUL
    return t;
}

bool soak(const std::string& module, uint64_t steps, uint64_t seed) {
    std::string error;
    std::unique_ptr<Session> session = Session::open(module, SessionOptions{}, &error);
    if (session == nullptr) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return false;
    }
    std::mt19937_64 rng(seed);
    int left, top, right, bottom;
    session->installed_gauge(0).extent(&left, &top, &right, &bottom);
    long settled = 0;
    uint64_t draws = 0, clicks = 0, refused = 0;
    for (uint64_t step = 0; step < steps; ++step) {
        if (step == steps / 10) settled = resident_bytes();
        const unsigned pick = unsigned(rng() % 100);
        if (pick < 40) {
            const uint32_t token = rng() % 4 == 0 ? uint32_t(rng() % 0x400)
                                                  : kTokenCatalogue[rng() % kTokenCatalogueSize].token;
            bool ok;
            switch (rng() % 3) {
            case 0: ok = session->set_number(token, odd_number(rng), &error); break;
            case 1: ok = session->set_integer(token, uint32_t(rng()), &error); break;
            default: ok = session->set_text(token, odd_text(rng), &error); break;
            }
            refused += ok ? 0 : 1;
        } else if (pick < 70) {
            session->advance(1 + int64_t(rng() % 3));
        } else if (pick < 80) {
            const int x = left - 20 + int(rng() % uint64_t(right - left + 40));
            const int y = top - 20 + int(rng() % uint64_t(bottom - top + 40));
            session->click(x, y);
            ++clicks;
        } else if (pick < 90) {
            session->draw();
            ++draws;
        } else if (pick < 95) {
            session->kill(0, &error);
        } else {
            session->install(0, &error);
        }
        session->take_errors();  // problems the gauges meet are reported, not failures here
    }
    const long end = resident_bytes();
    std::printf("soak: %s: %" PRIu64 " steps (%" PRIu64 " draws, %" PRIu64 " clicks, %" PRIu64
                " values refused for their kind), memory %ld KiB after a tenth, %ld KiB at the end\n",
                module.c_str(), steps, draws, clicks, refused, settled >> 10, end >> 10);
    if (kMemoryJudged && settled != 0 && end - settled > kSlackBytes) {
        std::fprintf(stderr, "soak: %s: memory grew by %ld KiB\n", module.c_str(), (end - settled) >> 10);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soak MODULE_DIR [STEPS] [SEED]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const uint64_t steps = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
    const uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    bool ok = true;
    for (const char* module : {"lampkey", "clickpad", "hornmod", "mapscope", "bridge"})
        ok = soak(dir + "/" + module + ".so", steps, seed) && ok;
    return ok ? 0 : 1;
}
