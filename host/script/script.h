// The host's line-based script over a session: token values, frames, clicks, installs and kills,
// and one-line JSON reports.
//
//   set TOKEN VALUE     64-bit float              update [N]      N frames (default 1)
//   seti TOKEN INT      32-bit integer, high 0    draw            every gauge's draw routine
//   sets TOKEN TEXT     text (rest of the line)   click X Y       a click (see below)
//   install [GAUGE]     the gauge's routines      png FILE        the last picture drawn
//   kill [GAUGE]                                  timebase on|off the clock sets the time base
//   dump [GAUGE]        one gauge's elements      windows, named, sound [wav FILE]
//   # comment, blank lines
//
// TOKEN is a number, decimal or hexadecimal (0x51), or a name of the token catalogue
// (heading). Numbers must be whole words ("12abc" is an error). TEXT is UTF-8 in the script and
// given to the gauge in the Windows Western code page.
//
// With a single module, GAUGE may be left out and a click is at a root-image pixel. With a
// panel, GAUGE (its module or gauge name) is required by dump, install and kill, and a click is
// at a screen point.
#pragma once

#include "host/session.h"

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

class ScriptRunner {
public:
    // The longest line read; a longer one is an error.
    static constexpr size_t kMaxLineBytes = 65536;
    // The most frames one `update` runs.
    static constexpr int64_t kMaxFramesPerLine = 1000000;

    ScriptRunner(Session& session, std::ostream& out);

    // Runs one line. False with *error set (no location) for a bad line, or when the session
    // found problems while serving the gauges (their messages, one a line).
    bool run_line(std::string_view line, std::string* error);

    // Runs every line; stops at the first bad one, writes "NAME:LINE: message" to `err` and
    // returns false.
    bool run(std::istream& in, const std::string& name, std::ostream& err);

private:
    bool command(std::string_view cmd, std::string_view rest, std::string* error);
    bool set_token(std::string_view cmd, std::string_view rest, std::string* error);
    bool gauge_argument(std::string_view cmd, std::string_view rest, size_t* gauge, std::string* error);
    bool require_installed(std::string_view cmd, std::string* error);

    Session& session_;
    std::ostream& out_;
};

// A word of user input as messages show it: quoted, control bytes escaped, and cut to its first
// 40 characters with "..." when longer.
std::string quoted_word(std::string_view word);
