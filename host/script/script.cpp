/*
 * Carries out a script line by line as commands on a Session. run reads each line up to a length
 * bound and stops at the first failing line, writing name:number:error to err. run_line splits off
 * the command word, skips blank lines and # comments, dispatches through command, and then turns
 * any problems the session queued during the command into a failure. command checks each command's
 * argument count and parses its numbers before calling the session, with set_token and
 * gauge_argument handling the token-setting and gauge-naming commands; dumps, reports and PNG
 * bytes go to the stream given at construction.
 */
#include "host/script/script.h"

#include "host/common/json_format.h"
#include "host/common/western_text.h"
#include "host/common/number_parse.h"
#include "host/gauge/installed_gauge.h"

#include <cstdio>
#include <iostream>
#include <vector>

namespace {

// Only these ASCII blanks separate words; any other byte, form feed included, is part of a word.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Splits off the first word; `rest` keeps what follows, leading blanks removed.
std::string_view next_word(std::string_view* rest) {
    std::string_view s = trim(*rest);
    size_t end = 0;
    while (end < s.size() && !is_space(s[end])) ++end;
    std::string_view word = s.substr(0, end);
    *rest = trim(s.substr(end));
    return word;
}

// "a  b c" gives three words; an empty or all-blank string gives none.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (!(s = trim(s)).empty()) out.push_back(next_word(&s));
    return out;
}

// Always false, so a caller can return it directly as its own failure.
bool bad_number(std::string_view what, std::string_view word, std::string* error) {
    *error = "bad " + std::string(what) + " " + quoted_word(word);
    return false;
}

struct Usage {
    const char* command;
    const char* usage;
};
// Only commands that take arguments are listed; any other command reaching usage_error is told it
// takes none.
constexpr Usage kUsage[] = {
    {"set", "set TOKEN VALUE"}, {"seti", "seti TOKEN INT"}, {"sets", "sets TOKEN TEXT"},
    {"update", "update [N]"},   {"click", "click X Y"},     {"png", "png FILE"},
    {"timebase", "timebase on|off"}, {"sound", "sound, or sound wav FILE"},
};

bool usage_error(std::string_view cmd, std::string* error) {
    for (const Usage& u : kUsage)
        if (cmd == u.command) {
            *error = std::string("usage: ") + u.usage;
            return false;
        }
    *error = "'" + std::string(cmd) + "' takes no arguments";
    return false;
}

// A value refused for its kind: the message names the command that sets that kind.
bool kind_hint(uint32_t token, std::string* error) {
    // Works only when the session's message contains " holds "; any other failure is left as it
    // is. A token of Text kind gets ": use sets" added. Always false.
    if (error->find(" holds ") == std::string::npos) return false;
    const TokenKind kind = token_kind(token);
    *error += kind == TokenKind::Text ? ": use sets" : kind == TokenKind::Integer ? ": use seti" : ": use set";
    return false;
}

}  // namespace

// Shows at most 40 bytes; a 41-byte word gives its first 40 and "...". A control byte counts as
// one and is shown as \xNN, so a tab gives \x09; bytes from 0x80 up pass unchanged.
std::string quoted_word(std::string_view word) {
    constexpr size_t kShown = 40;
    std::string out = "'";
    size_t shown = 0;
    for (char c : word) {
        if (shown == kShown) {
            out += "...";
            break;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
        ++shown;
    }
    return out + "'";
}

ScriptRunner::ScriptRunner(Session& session, std::ostream& out) : session_(session), out_(out) {}

// Session problems are taken after every command, failed or not, so none carry over to the next
// line; when the command itself fails its own message wins and those problems are dropped.
bool ScriptRunner::run_line(std::string_view line, std::string* error) {
    std::string_view rest = line;
    std::string_view cmd = next_word(&rest);
    // A '#' only starts a comment as the first character of the line's first word; later on a line
    // it is part of the arguments.
    if (cmd.empty() || cmd[0] == '#') return true;
    bool ok = command(cmd, rest, error);
    std::vector<std::string> problems = session_.take_errors();
    if (ok && !problems.empty()) {
        std::string joined;
        for (const std::string& p : problems) joined += (joined.empty() ? "" : "\n") + p;
        *error = joined;
        return false;
    }
    return ok;
}

// Any one installed gauge is enough.
bool ScriptRunner::require_installed(std::string_view cmd, std::string* error) {
    for (size_t i = 0; i < session_.gauge_count(); ++i)
        if (session_.gauge(i).installed) return true;
    *error = "'" + std::string(cmd) + "' needs the gauge installed (it was killed)";
    return false;
}

// The gauge a command names: with a single module it may be left out.
bool ScriptRunner::gauge_argument(std::string_view cmd, std::string_view rest, size_t* gauge,
                                  std::string* error) {
    std::string_view name = trim(rest);
    // Without a panel the single gauge is index 0 and no name may be given; a name gets the usage
    // message.
    if (!session_.is_panel()) {
        *gauge = 0;
        return name.empty() || usage_error(cmd, error);
    }
    if (name.empty()) {
        *error = "usage: " + std::string(cmd) + " GAUGE (a module or gauge name of the panel)";
        return false;
    }
    std::optional<size_t> found = session_.find_gauge(name);
    if (!found) {
        *error = "no gauge " + quoted_word(name) + " in this panel";
        return false;
    }
    *gauge = *found;
    return true;
}

bool ScriptRunner::set_token(std::string_view cmd, std::string_view rest, std::string* error) {
    std::string_view token_word = next_word(&rest);
    uint32_t token;
    // The text is everything after the token, with blanks at both ends dropped and inner ones
    // kept, and must convert from UTF-8 to western text.
    if (cmd == "sets") {
        if (token_word.empty()) return usage_error(cmd, error);
        if (!parse_token(token_word, &token)) return bad_number("token", token_word, error);
        std::string text;
        if (!utf8_to_western(rest, &text, error)) return false;
        // kind_hint runs only when setting fails, and it keeps the result false.
        return session_.set_text(token, text, error) || kind_hint(token, error);
    }
    std::vector<std::string_view> args = words(rest);
    if (token_word.empty() || args.size() != 1) return usage_error(cmd, error);
    if (!parse_token(token_word, &token)) return bad_number("token", token_word, error);
    bool ok;
    if (cmd == "set") {
        double value;
        if (!parse_double(args[0], &value)) return bad_number("number", args[0], error);
        ok = session_.set_number(token, value, error);
    } else {
        uint32_t value;
        if (!parse_int32_value(args[0], &value)) return bad_number("32-bit integer", args[0], error);
        ok = session_.set_integer(token, value, error);
    }
    return ok || kind_hint(token, error);
}

bool ScriptRunner::command(std::string_view cmd, std::string_view rest, std::string* error) {
    std::vector<std::string_view> args;
    // Fills args as a side effect; a count outside lo..hi sets the usage message and gives false.
    auto expect_args = [&](size_t lo, size_t hi) {
        args = words(rest);
        return (args.size() >= lo && args.size() <= hi) || usage_error(cmd, error);
    };

    if (cmd == "set" || cmd == "seti" || cmd == "sets") return set_token(cmd, rest, error);
    if (cmd == "update") {
        if (!expect_args(0, 1)) return false;
        int64_t count = 1;
        if (!args.empty()) {
            // "update 0" is accepted and advances nothing, but still needs an installed gauge; a
            // count over the line limit is refused before any frame is run.
            if (!parse_integer(args[0], 0, INT64_MAX, &count)) return bad_number("frame count", args[0], error);
            if (count > kMaxFramesPerLine) {
                *error = "update " + std::to_string(count) + ": at most " + std::to_string(kMaxFramesPerLine) +
                         " frames a line; split a longer run over several lines";
                return false;
            }
        }
        if (!require_installed(cmd, error)) return false;
        session_.advance(count);  // stops at a frame with problems, which run_line reports
        return true;
    }
    if (cmd == "draw") {
        if (!expect_args(0, 0) || !require_installed(cmd, error)) return false;
        session_.draw();
        return true;
    }
    if (cmd == "click") {
        if (!expect_args(2, 2)) return false;
        int64_t x, y;
        if (!parse_integer(args[0], INT32_MIN, INT32_MAX, &x)) return bad_number("x", args[0], error);
        if (!parse_integer(args[1], INT32_MIN, INT32_MAX, &y)) return bad_number("y", args[1], error);
        session_.click(int(x), int(y));  // a click outside every registered box does nothing
        return true;
    }
    // All three name a gauge the same way; dump writes the gauge's JSON and always succeeds.
    if (cmd == "install" || cmd == "kill" || cmd == "dump") {
        size_t gauge;
        if (!gauge_argument(cmd, rest, &gauge, error)) return false;
        if (cmd == "install") return session_.install(gauge, error);
        if (cmd == "kill") return session_.kill(gauge, error);
        out_ << session_.dump_json(gauge) << "\n";
        return true;
    }
    if (cmd == "windows" || cmd == "named") {
        if (!expect_args(0, 0)) return false;
        out_ << (cmd == "windows" ? session_.windows_json() : session_.named_json()) << "\n";
        return true;
    }
    if (cmd == "timebase") {
        // Only the exact words "on" and "off" are accepted; a wrong word or count gets the usage
        // line.
        if (!expect_args(1, 1) || (args[0] != "on" && args[0] != "off")) return usage_error(cmd, error);
        session_.set_time_base_running(args[0] == "on");
        return true;
    }
    if (cmd == "sound") {
        // No arguments prints the sound report; otherwise exactly "wav FILE", so a file name with
        // blanks is refused.
        args = words(rest);
        if (args.empty()) {
            out_ << session_.sound_report() << "\n";
            return true;
        }
        if (args.size() != 2 || args[0] != "wav") return usage_error(cmd, error);
        if (!session_.sound_present()) {
            *error = "sound wav: this host does not hear the modules' sound";
            return false;
        }
        return session_.record_sound(std::string(args[1]), error);
    }
    if (cmd == "png") {
        // The file is the whole trimmed rest, so blanks inside a name are kept; "-" writes the PNG
        // bytes to the output stream.
        std::string_view file = trim(rest);
        if (file.empty()) return usage_error(cmd, error);
        // Nothing is drawn until a draw; png never draws by itself.
        const Frame* frame = session_.frame();
        if (frame == nullptr) {
            *error = "nothing drawn yet: 'draw' before 'png'";
            return false;
        }
        if (file == "-") {
            std::vector<uint8_t> bytes;
            if (!encode_png(frame->image, &bytes, error)) return false;
            out_.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            return true;
        }
        return write_png(std::string(file), frame->image, error);
    }
    *error = "unknown command " + quoted_word(cmd);
    return false;
}

bool ScriptRunner::run(std::istream& in, const std::string& name, std::ostream& err) {
    std::string line;
    for (long number = 1;; ++number) {
        // Lines are read up to a bound: a file without line ends is no script.
        line.clear();
        bool too_long = false;
        std::streambuf* buffer = in.rdbuf();
        int c = EOF;
        // Lines end at '\n' only; a '\r' before it stays in the line and is removed as a blank by
        // trim.
        while (buffer != nullptr && (c = buffer->sbumpc()) != EOF && c != '\n') {
            // Checked before the byte is added, so a line of exactly kMaxLineBytes passes; the
            // next byte is taken from the stream and the line refused.
            if (line.size() == kMaxLineBytes) {
                too_long = true;
                break;
            }
            line += char(c);
        }
        // End of input with nothing read ends the script; a last line without a '\n' still runs,
        // and the loop stops after it.
        if (c == EOF && line.empty() && !too_long) break;
        std::string error;
        if (too_long) error = "line too long (more than " + std::to_string(kMaxLineBytes) + " bytes)";
        if (too_long || !run_line(line, &error)) {
            // Output of earlier lines is flushed before the message, so the two appear in order.
            out_.flush();
            err << name << ":" << number << ": " << error << "\n";
            return false;
        }
        if (c == EOF) break;
    }
    // Only badbit counts as a read error; reaching the end of the input does not.
    if (in.bad()) {
        err << name << ": read error\n";
        return false;
    }
    return true;
}
