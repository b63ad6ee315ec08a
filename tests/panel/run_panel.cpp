// A front end in a few lines, using nothing but the host's public API (host/session.h): it opens
// the demo panel, opens window 32 with a click on the HSI button, turns the display with a
// heading, runs frames and checks the picture and states it gets back. Exit status 0 when all
// is as expected.
#include "host/session.h"

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "run_panel: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: run_panel PANEL.toml MODULE_DIR\n");
        return 2;
    }
    SessionOptions options;
    options.module_dirs = {argv[2]};
    std::string error;
    std::unique_ptr<Session> session = Session::open(argv[1], options, &error);
    if (session == nullptr) {
        std::fprintf(stderr, "run_panel: %s\n", error.c_str());
        return 1;
    }
    check(session->gauge_count() == 4, "four gauges");
    auto display = session->find_gauge("Navexa");
    auto button = session->find_gauge("lampkey");
    check(display && button, "the display and the button are found by name and module");

    int x = 0, y = 0;
    check(session->gauge_click_point(*button, &x, &y), "the button has a click box");
    ClickResult hit = session->click(x, y);
    check(hit.hit && hit.gauge == *button && hit.window == 0, "the click reaches the button");
    bool open = false;
    for (const WindowInfo& w : session->windows()) open = open || (w.id == 32 && w.shown);
    check(open, "window 32 is shown");

    check(session->set_number(0x51, 90, &error), "a heading is a float");
    check(!session->set_number(0x2b, 1, &error), "a float on an integer token is refused");
    check(session->set_integer(0x2b, 1, &error), "an integer on an integer token is taken");
    check(session->advance(18) == 18 && !session->has_errors(), "a second of frames");
    check(session->frame_number() == 18 && session->seconds() == 1.0, "the clock counts frames");

    session->draw();
    const Frame* frame = session->frame();
    check(frame != nullptr && frame->image.width > 0, "a picture of the panel");
    check(session->dump_json(*display).find("\"kind\":\"needle\"") != std::string::npos, "the display's states");
    check(!session->named().empty() && session->named()[0].name == "gtest_bcast", "the horn's named variable");
    std::vector<int16_t> samples;
    session->take_samples(&samples);
    check(samples.size() == size_t(session->sample_rate()) * 2, "a second of stereo samples");
    if (failures == 0) std::printf("run_panel: %s ran as expected\n", argv[1]);
    return failures == 0 ? 0 : 1;
}
