/*
 * Puts the navigation display in the host and drives it through the session for the benchmark.
 * start opens the module and writes the flight's values by token name, then set_form and
 * set_heading change what is shown. update, draw and the tree accessors run and read the installed
 * gauge. Every number passes through set, which looks the name up in the token catalogue and
 * aborts the program on an unknown name or a refused value, so start can only return false for an
 * open failure, a refused text or an error the session gathered.
 */
#include "bench/display_harness.h"

#include "framework/token_catalogue.h"

#include <cstdlib>
#include <cstdio>

namespace {

// The mode knob's click box, left of the screen (panel pixels).
constexpr int kModeKnobX = 300, kModeKnobY = -90;

}  // namespace

void DisplayHarness::set(std::string_view token_name, double value) {
    const TokenInfo* t = find_token(token_name);
    if (t == nullptr) {
        std::fprintf(stderr, "display harness: no token named %.*s\n", int(token_name.size()),
                     token_name.data());
        std::abort();
    }
    std::string error;
    // Integer tokens get the value converted to uint32_t, so set("vor1_flags", 0x80) writes 128;
    // every other kind is written as a double unchanged.
    const bool ok = t->kind == TokenKind::Integer ? session_->set_integer(t->token, uint32_t(value), &error)
                                                  : session_->set_number(t->token, value, &error);
    if (!ok) {
        std::fprintf(stderr, "display harness: %s\n", error.c_str());
        std::abort();
    }
}

// Order matters: the session must exist before any set, and errors the session collects while
// values are written are checked only after all of them, so one bad value surfaces as the first
// gathered error.
bool DisplayHarness::start(const std::string& module_path, std::string* error) {
    session_ = Session::open(module_path, SessionOptions{}, error);
    if (session_ == nullptr) return false;
    set("vor1_usable", 1);
    set("vor1_flags", 0x80);  // TO the station
    set("vor1_route", 1);
    set("adf_usable", 1);
    set("vor2_usable", 1);
    set("vor1_radial", 200 * 182.0);
    set("vor1_distance", 42.5);
    set("vor1_closure", 240);
    set("vor1_course", 20);
    set("vor1_deviation", 60);  // a dot left
    set("adf_bearing", -20);
    set("vor2_bearing", 25);
    set("vor2_distance", 12.3);
    set("altitude_m", 3000);
    set("ias", 250);
    set("wind_direction", 270);
    set("wind_speed", 25);
    set("wind_east", 6.6);
    set("wind_north", 0);
    set("clock_hour", 10);
    set("clock_minute", 50);
    set("clock_second", 0);
    set_heading(0);
    for (const auto& [token, text] : {std::pair{"vor1_ident", "SPL"}, std::pair{"vor2_ident", "TGO"},
                                      std::pair{"adf_ident", "NDB"}})
        if (!session_->set_text(find_token(token)->token, text, error)) return false;
    const std::vector<std::string> problems = session_->take_errors();
    if (!problems.empty()) {
        *error = problems.front();
        return false;
    }
    // The module is loaded with the arc form showing, so form_ starts in step with the display.
    form_ = Form::arc;
    return true;
}

void DisplayHarness::set_form(Form form) {
    // A change is one click of the mode knob, which assumes one click moves the display to the
    // other of the two forms; form_ is the only record of which form is showing, so it must change
    // exactly when a click is sent.
    if (form == form_) return;
    session_->click(kModeKnobX, kModeKnobY);
    form_ = form;
}

void DisplayHarness::set_heading(double degrees) {
    set("heading", degrees);
    set("true_heading", degrees);
}

// The gauge's buffer need not hold a terminator: the view ends at the first NUL or at size,
// whichever comes first, and a null buffer gives an empty view. The view points into the gauge's
// own buffer.
std::string_view DisplayHarness::text(const ElementHeader* element) const {
    size_t size = 0;
    const char* buffer = gauge().text_buffer(element, &size);
    if (buffer == nullptr) return {};
    size_t n = 0;
    while (n < size && buffer[n] != '\0') ++n;
    return {buffer, n};
}
