// Trying a module in a child process before it is loaded for real: a module that crashes, hangs
// or ends the process in any step of its life is reported with the step, and this process goes
// on unharmed.
#include "host/inspect/inspect.h"
#include "host/panel/preflight.h"
#include "host_fixture.h"

#include <cstdlib>
#include <sstream>

namespace {

// Sets FIXTURE_MISCHIEF for the life of the object (the child processes inherit it).
class Mischief {
public:
    explicit Mischief(const std::string& deed) { setenv("FIXTURE_MISCHIEF", deed.c_str(), 1); }
    ~Mischief() { unsetenv("FIXTURE_MISCHIEF"); }
};

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

TEST(Preflight, ReportsWhatAModuleDidInWhichStep) {
    struct Case {
        const char* deed;
        const char* message_start;
    };
    const Case cases[] = {
        {"load:crash", "the module crashed while loading (signal 11, Segmentation fault) after "},
        {"load:hang", "the module hangs while loading: stopped after 1.00 s"},
        {"load:exit", "the module ended the process while loading (exit status 0)"},
        {"init:crash", "the module crashed in its initialisation routine (signal 11, "},
        {"install:crash", "the module crashed in its install routine (signal 11, "},
        {"install:hang", "the module hangs in its install routine: stopped after 1.00 s"},
        {"install:exit", "the module ended the process in its install routine (exit status 0)"},
        {"kill:crash", "the module crashed in its kill routine (signal 11, "},
        {"unload:crash", "the module crashed while unloading (signal 11, "},
    };
    for (const Case& c : cases) {
        Mischief mischief(c.deed);
        PreflightResult r = preflight_module(module_path("fixture_mischief"), 1);
        EXPECT_EQ(r.kind, PreflightResult::kFailed) << c.deed;
        EXPECT_TRUE(starts_with(r.message, "fixture_mischief.so: " + std::string(c.message_start)))
            << c.deed << ": " << r.message;
    }
    // The same module behaving is loaded, installed and unloaded without a word.
    PreflightResult good = preflight_module(module_path("fixture_mischief"), 10);
    EXPECT_EQ(good.kind, PreflightResult::kPassed) << good.message;
    EXPECT_EQ(good.message, "");
}

TEST(Preflight, RefusesWhatTheHostWouldRefuseAndCatchesALoaderCrash) {
    PreflightResult r = preflight_module(module_path("fixture_noexports"));
    EXPECT_EQ(r.kind, PreflightResult::kRefused);
    EXPECT_EQ(r.message, "fixture_noexports.so: not a gauge module: no export Linkage");
    r = preflight_module(std::string(MODULE_DIR) + "/");
    EXPECT_EQ(r.kind, PreflightResult::kRefused);
    EXPECT_EQ(r.message, "Failed loading " + std::string(MODULE_DIR) + "/: it is a directory");
    // One bent relocation: the system loader itself faults while mapping the copy.
    r = preflight_module(module_path("fixture_badreloc"));
    EXPECT_EQ(r.kind, PreflightResult::kFailed);
    EXPECT_TRUE(starts_with(r.message, "fixture_badreloc.so: the module crashed while loading (signal 11"))
        << r.message;
    // And this process can load a module as ever.
    TestHost host;
    std::string error;
    EXPECT_TRUE(host.load(module_path("fixture_plain"), &error)) << error;
}

TEST(Preflight, InspectInAChildGivesTheSameReportOrTheFailure) {
    std::ostringstream out, err, child_out, child_err;
    int status = inspect_module(module_path("fixture_badtree"), true, out, err);
    EXPECT_EQ(inspect_module_in_child(module_path("fixture_badtree"), true, child_out, child_err),
              status);
    EXPECT_EQ(child_out.str(), out.str());
    EXPECT_EQ(child_err.str(), err.str());

    Mischief mischief("install:crash");
    std::ostringstream none, why;
    EXPECT_EQ(inspect_module_in_child(module_path("fixture_mischief"), false, none, why), 1);
    EXPECT_EQ(none.str(), "");
    EXPECT_TRUE(starts_with(why.str(), "fixture_mischief.so: the module crashed in its install routine"))
        << why.str();
}

}  // namespace
