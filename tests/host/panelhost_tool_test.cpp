// The panelhost program as people use it: exit codes and messages of its subcommands.
#include "host_fixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

namespace {

// Holds status -1 when popen fails or the program did not exit normally, for example when a signal
// killed it.
struct ToolRun {
    int status;
    std::string out, err;
    std::string pid;  // panelhost's process id
};

// Runs panelhost with `args` (shell words) and the environment settings `environment` (shell
// words too), capturing both streams.
ToolRun panelhost_with(const std::string& environment, const std::string& args) {
    // One file per test: the tests may run side by side.
    std::string err_file = std::string(SCRATCH_DIR) + "/" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                           ".stderr";
    // The shell prints its process id and becomes panelhost.
    std::string command = "echo $$; exec env " + environment + " " + PANELHOST + " " + args +
                          " 2>" + err_file;
    // These are the values returned when the pipe cannot be opened.
    ToolRun r{-1, "", "", ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buf[4096];
    // Reads standard output to the end, since pclose only gives the status after the child has
    // finished.
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, n);
    int status = pclose(pipe);
    // Only a normal exit gives a code, so a crash cannot pass as status 0 or 1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The first line is the "echo $$" output, which is the id of the process that later became
    // panelhost.
    size_t first_line = r.out.find('\n');
    r.pid = r.out.substr(0, first_line);
    // If there is no newline, all the output is taken as the pid and out is left empty.
    r.out.erase(0, first_line == std::string::npos ? r.out.size() : first_line + 1);
    // Standard error went to the per-test file, which is read only after pclose, once the process
    // has finished writing it.
    std::ifstream in(err_file);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

// Runs with no extra environment, so env only repeats the current one.
ToolRun panelhost(const std::string& args) { return panelhost_with("", args); }

std::string scratch_file(const std::string& name, const std::string& text) {
    std::string path = std::string(SCRATCH_DIR) + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// A script error exits with 1, and whatever earlier lines printed stays on standard output.
TEST(PanelhostTool, ScriptErrorsNameFileAndLine) {
    std::string script = scratch_file("bad.script", "update\ndump\nupdte 3\n");
    ToolRun r = panelhost("script " + module_path("fixture_tree") + " " + script);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, script + ":3: unknown command 'updte'\n");
    EXPECT_EQ(r.out.find("{\"elements\""), 0u) << "output before the bad line stays";

    r = panelhost("script " + module_path("fixture_tree") + " /nonexistent/x.script");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "panelhost: cannot open script /nonexistent/x.script\n");
}

// /dev/zero never ends a line, so the reader has to stop at its 65536-byte limit instead of
// reading forever.
TEST(PanelhostTool, OneLineCannotHoldTheRunOrTheTerminal) {
    // A file without line ends is no script; a run longer than a line may ask for is refused
    // before it starts; a word in a message is quoted, cut short and shown without raw bytes.
    ToolRun r = panelhost("script " + module_path("fixture_plain") + " /dev/zero");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "/dev/zero:1: line too long (more than 65536 bytes)\n");
    // 100000000 frames is above the 1000000 a line allows, so the line is refused before any frame
    // runs.
    std::string script = scratch_file("long_run.script", "update 100000000\n");
    r = panelhost("script " + module_path("fixture_plain") + " " + script);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, script + ":1: update 100000000: at most 1000000 frames a line; split a longer "
                     "run over several lines\n");
    // The word is 4 bytes starting with byte 0x1B plus 100 w's; it is printed with that byte
    // escaped as \x1B and cut to its first 40 bytes (4 + 36 w's) followed by "...".
    script = scratch_file("binary.script", std::string("\x1b[2J") + std::string(100, 'w') + "\n");
    r = panelhost("script " + module_path("fixture_plain") + " " + script);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, script + ":1: unknown command '\\x1B[2J" + std::string(36, 'w') + "...'\n");
}

// With no script path the script is read from standard input; an empty input succeeds. Bad
// arguments such as --fps 0 exit with 2, not 1.
TEST(PanelhostTool, ScriptReadsStandardInput) {
    ToolRun r = panelhost("script " + module_path("fixture_plain") + " < /dev/null");
    EXPECT_EQ(r.status, 0) << r.err;
    r = panelhost("script " + module_path("fixture_plain") + " --fps 0 < /dev/null");
    EXPECT_EQ(r.status, 2);
}

// The missing bitmap stops the run before the dump prints anything.
TEST(PanelhostTool, MissingBitmapStopsWithItsMessage) {
    std::string script = scratch_file("dump.script", "dump\n");
    ToolRun r = panelhost("script " + module_path("fixture_missing") + " " + script);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fixture_missing.so: bitmap 0x2003 (icon 0x2000, state 1) not found\n");
    EXPECT_EQ(r.out, "");
}

// Both a shared object without the expected export and a file that is not a shared object at all
// are refused with status 1.
TEST(PanelhostTool, ModulesThatAreNoGaugeModules) {
    ToolRun r = panelhost("script " + module_path("fixture_noexports") + " < /dev/null");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fixture_noexports.so: not a gauge module: no export Linkage\n");
    std::string text = scratch_file("plain.txt", "not a module\n");
    r = panelhost("inspect " + text);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Failed loading plain.txt: ", 0), 0u) << r.err;
}

// inspect prints a readable report by default and one JSON object with --json; a module passes
// only when the problem list is empty.
TEST(PanelhostTool, InspectPassesAGoodModuleAndListsEveryProblemOfABadOne) {
    ToolRun good = panelhost("inspect " + module_path("fixture_tree"));
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_NE(good.out.find("name: \"Fixture tree\""), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("reference_size: [16, 12]"), std::string::npos) << good.out;

    ToolRun json = panelhost("inspect --json " + module_path("fixture_plain"));
    EXPECT_EQ(json.status, 0) << json.err;
    // A module without a version resource (the test fixtures carry none) is no problem.
    EXPECT_EQ(json.out.rfind("{\"module\":\"fixture_plain.so\",\"version\":null,"
                             "\"linkage\":{\"module_id\":\"0x13\"", 0), 0u)
        << json.out;
    EXPECT_NE(json.out.find("\"problems\":[]}"), std::string::npos) << json.out;

    // Every problem of the bad module is reported, each on its own line, not only the first one
    // found.
    ToolRun bad = panelhost("inspect " + module_path("fixture_badtree"));
    EXPECT_EQ(bad.status, 1);
    for (const char* problem : {
             "fixture_badtree.so: the child list of element 2 leads back to element 1 (static image 0x1000): a cycle",
             "fixture_badtree.so: element 2 (static image 0x1100) stands in more than one child list",
             "fixture_badtree.so: element 3 has unknown kind 3",
             "fixture_badtree.so: bitmap 0x1100 (static image 0x1100) not found",
             "fixture_badtree.so: element 2 (static image 0x1100): the failure list is longer than 64 pairs",
             "fixture_badtree.so: mouse entry 1 (child): a child outside any parent",
         })
        EXPECT_NE(bad.err.find(std::string(problem) + "\n"), std::string::npos) << problem << "\n" << bad.err;

    // The same message that stops a script run is what inspect reports for this module.
    ToolRun missing = panelhost("inspect " + module_path("fixture_missing"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "fixture_missing.so: bitmap 0x2003 (icon 0x2000, state 1) not found\n");
}

// Returns the lines without their line ends; a missing file gives an empty list.
std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The fixture's constructor notes the process it runs in. inspect never runs a module's code in
// panelhost's own process; the other commands run it in a child first, then for real.
TEST(PanelhostTool, AModulesCodeRunsInPanelhostOnlyWhenTheGaugeIsToRun) {
    // The fixture writes one "load PID" line to this log each time its constructor runs in a
    // process.
    std::string log = std::string(SCRATCH_DIR) + "/constructor.log";
    for (const std::string command : {"inspect", "script"}) {
        // Cleared before each command, so the lines counted come from that run alone.
        std::remove(log.c_str());
        // The shell's own process becomes panelhost (exec), so $$ is panelhost's id.
        ToolRun r = panelhost_with("FIXTURE_MISCHIEF_LOG=" + log, command + " " +
                                   module_path("fixture_mischief") + " </dev/null");
        EXPECT_EQ(r.status, 0) << r.err;
        // The line the log would hold if the module's code ran inside panelhost itself.
        std::string panelhost_line = "load " + r.pid;
        std::vector<std::string> loads = lines_of(log);
        if (command == "inspect") {
            // inspect loads the module exactly once, in another process.
            ASSERT_EQ(loads.size(), 1u);
            EXPECT_NE(loads[0], panelhost_line);
        } else {
            // script loads it twice: first in a child process, then in panelhost, in that order.
            ASSERT_EQ(loads.size(), 2u);
            EXPECT_NE(loads[0], panelhost_line);
            EXPECT_EQ(loads[1], panelhost_line);
        }
    }
    // A module that ends the process as it loads made inspect end with status 0 and no report.
    ToolRun r = panelhost_with("FIXTURE_MISCHIEF=load:exit", "inspect " + module_path("fixture_mischief"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fixture_mischief.so: the module ended the process while loading (exit status 0)\n");
}

TEST(PanelhostTool, DirectoriesAreNoModulesAndNoScripts) {
    std::string dir = SCRATCH_DIR;
    // A trailing slash makes the path a directory for each subcommand, and each one refuses it in
    // the same words.
    for (const std::string command : {"inspect ", "script ", "render -o x.png "}) {
        ToolRun r = panelhost(command + dir + "/");
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err, "Failed loading " + dir + "/: it is a directory\n") << command;
    }
    // A directory given as the script, not as the module, gets panelhost's own "cannot read
    // script" message.
    ToolRun r = panelhost("script " + module_path("fixture_plain") + " " + dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "panelhost: cannot read script " + dir + ": it is a directory\n");
}

TEST(PanelhostTool, RenderWritesAPicture) {
    std::string png = std::string(SCRATCH_DIR) + "/render.png";
    std::remove(png.c_str());
    ToolRun r = panelhost("render " + module_path("fixture_tree") + " -o " + png +
                      " --set 0x10=1 --seti 0x12=5 --sets 0x17=AB --click 1,1 --updates 2");
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(png, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    // PNG files start with byte 0x89 followed by "PNG", so bytes 1 to 3 are checked.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");

    // A bad value in an option stops the run with status 1 and names both the option and the word.
    r = panelhost("render " + module_path("fixture_tree") + " -o " + png + " --set 0x10=abc");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "panelhost: --set 0x10=abc: bad number 'abc'\n");
    // Without -o the command line is incomplete, which exits with 2.
    r = panelhost("render " + module_path("fixture_tree"));
    EXPECT_EQ(r.status, 2);
}

}  // namespace
