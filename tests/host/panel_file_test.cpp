// Panel files: a good one opens as a panel; each kind of bad one is refused with the file, the
// line and the problem, never a crash.
#include "host/panel/panel_file.h"
#include "host/session.h"
#include "host_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

// Builds every test file under SCRATCH_DIR, so a name written by one test can be overwritten by
// another that uses the same name.
std::string scratch(const std::string& name) { return std::string(SCRATCH_DIR) + "/" + name; }

// The stream is a temporary, so it is flushed and closed at the end of the statement, before the
// path is handed to the loader.
std::string write_panel(const std::string& name, const std::string& text) {
    std::string path = scratch(name);
    std::ofstream(path) << text;
    return path;
}

const char kWindow[] = "[[window]]\nid = 0\nposition = [0, 0]\nsize = [200, 150]\n";
const char kLamp[] = "[[gauge]]\nmodule = \"lampkey\"\nname = \"Panel.toggle.32\"\nwindow = 0\nposition = [10, 10]\n";

// Returns "opened" on success so that a panel that should fail shows up in the failure message
// instead of as an empty string.
std::string open_error(const std::string& path) {
    SessionOptions options;
    options.module_dirs = {MODULE_DIR};
    std::string error;
    std::unique_ptr<Session> session = Session::open(path, options, &error);
    return session == nullptr ? error : "opened";
}

// The drawn frame takes its width and height from the single window's size of [200, 150].
TEST(PanelFile, GoodPanelOpensWithItsWindowsAndGauges) {
    std::string path = write_panel("good.toml", std::string("title = \"T\"\nfps = 25\n") + kWindow + kLamp);
    SessionOptions options;
    options.module_dirs = {MODULE_DIR};
    std::string error;
    std::unique_ptr<Session> session = Session::open(path, options, &error);
    ASSERT_NE(session, nullptr) << error;
    EXPECT_TRUE(session->is_panel());
    EXPECT_EQ(session->fps(), 25);
    ASSERT_EQ(session->gauge_count(), 1u);
    EXPECT_EQ(session->gauge(0).name, "Panel.toggle.32");
    // The gauge is expected to be installed as soon as the session opens, with no separate install
    // call.
    EXPECT_TRUE(session->gauge(0).installed);
    session->draw();
    ASSERT_NE(session->frame(), nullptr);
    EXPECT_EQ(session->frame()->image.width, 200);
    EXPECT_EQ(session->frame()->image.height, 150);
}

TEST(PanelFile, BadPanelsNameFileLineAndProblem) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // after "PATH:"
    };
    const std::string window = kWindow, lamp = kLamp;
    const Case cases[] = {
        {"syntax", "title = \n", "1: missing value after key-value separator '='"},
        {"unknown_key", window + "colour = 3\n", "5: unknown key window.colour"},
        {"no_window", "title = \"x\"\n", "1: the panel has no [[window]]"},
        {"negative_size", "[[window]]\nid = 0\nposition = [0, 0]\nsize = [-5, 10]\n",
         "4: window.size -5 is out of range: 1 to 8192"},
        {"size_type", "[[window]]\nid = 0\nposition = [0, 0]\nsize = \"big\"\n",
         "4: window.size must be [width, height] in pixels, not a string"},
        {"twice_id", window + window, "6: window 0 is given twice"},
        {"missing_window", window + "[[gauge]]\nmodule = \"lampkey\"\nname = \"x\"\nwindow = 7\nposition = [0, 0]\n",
         "8: window 7 does not exist in this panel"},
        {"missing_module", window + "[[gauge]]\nmodule = \"nosuch\"\nname = \"x\"\nwindow = 0\nposition = [0, 0]\n",
         "6: module \"nosuch\" not found"},
        {"module_twice", window + lamp + lamp, "11: module \"lampkey\" is listed twice: a module holds one gauge"},
        {"bad_colour", window + "background = \"#12345\"\n", "5: window.background \"#12345\" is not a colour \"#rrggbb\""},
        {"missing_picture", window + "background = \"nowhere.png\"\n", "5: background picture \"nowhere.png\" not found"},
        {"fps", "fps = 0\n" + window, "1: fps 0 is out of range: 1 to 1000"},
    };
    // Each case gets its own file name, so the path in the message is specific to that case.
    for (const Case& c : cases) {
        std::string path = write_panel(std::string("bad_") + c.name + ".toml", c.text);
        std::string error = open_error(path);
        // rfind with position 0 only matches at the start, so this checks that the error begins
        // with "PATH:LINE: problem" and lets text follow.
        EXPECT_EQ(error.rfind(path + ":" + c.message, 0), 0u) << c.name << ": " << error;
    }
}

// These problems show up only when the gauge module or the picture is actually loaded, not while
// the file is parsed, yet they still carry the line of the offending key.
TEST(PanelFile, ProblemsFoundOnLoadingNameTheGaugesLine) {
    // A gauge name that is not the module's.
    std::string path = write_panel("wrong_name.toml", std::string(kWindow) +
                                   "[[gauge]]\nmodule = \"lampkey\"\nname = \"Navexa\"\nwindow = 0\nposition = [0, 0]\n");
    EXPECT_EQ(open_error(path), path + ":6: gauge name \"Navexa\" does not match the gauge of lampkey.so, "
                                       "\"Panel.toggle.32\"");
    // A background that is no picture, and one that is a folder.
    std::ofstream(scratch("broken.png")) << "\x89PNG\r\n\x1a\nnot really";
    path = write_panel("broken_picture.toml", std::string(kWindow) + "background = \"broken.png\"\n");
    std::string error = open_error(path);
    EXPECT_EQ(error.rfind(path + ":5: background picture \"broken.png\": not a PNG picture", 0), 0u) << error;
    EXPECT_NE(error.find("PNG"), std::string::npos) << error;
    // A directory whose name ends in .png must be refused as a directory, not read as a picture.
    std::filesystem::create_directories(scratch("folder.png"));
    path = write_panel("folder_picture.toml", std::string(kWindow) + "background = \"folder.png\"\n");
    error = open_error(path);
    EXPECT_NE(error.find("it is a directory"), std::string::npos) << error;
    // A folder given as the panel file itself.
    std::filesystem::create_directories(scratch("folder.toml"));
    EXPECT_NE(open_error(scratch("folder.toml")).find("it is a directory"), std::string::npos);
}

}  // namespace
