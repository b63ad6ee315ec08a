// Reading a scenario file: every key checked against what it may hold. Problems are collected
// (not thrown) so that one run reports them all, each with the line of the value (or of the
// table) it concerns.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "host/common/checked_toml.h"
#include "host/world/raw_tokens_read.h"
#include "host/world/scenario.h"

namespace {

// Limits for the two halves of a position; a Range without a fourth argument prints as "LOW to
// HIGH UNIT", so a latitude of 95 is reported against "-90 to 90 degrees".
constexpr Range kLatitude{-90, 90, "degrees"};
constexpr Range kLongitude{-180, 180, "degrees"};

// [latitude, longitude] in degrees.
bool read_position(Table& t, const Toml& v, std::string_view key, GeoPoint* out) {
    // The shape is checked before either element is read, so [52.0] is reported once as the wrong
    // type rather than as a missing longitude.
    if (!v.is_array() || v.as_array().size() != 2)
        return t.wrong_type(v, key, "[latitude, longitude] in degrees");
    const auto& a = v.as_array();
    // Both halves are always checked, even when the latitude fails, so one run reports a bad
    // latitude and a bad longitude together; ok is placed after the call in the && so the second
    // check is never short-circuited away.
    bool ok = t.number(a[0], std::string(key) + " latitude", kLatitude, &out->lat_deg);
    return t.number(a[1], std::string(key) + " longitude", kLongitude, &out->lon_deg) && ok;
}

constexpr size_t kMaxIdentLength = 4;  // what the display's four-character fields show whole

constexpr Range kAltitude{-1500, 60000, "feet"};
constexpr Range kDirection{0, 360, "degrees"};
constexpr Range kAirspeed{0, 999, "knots"};
constexpr Range kThrottle{0, 1, "(0 idle to 1 full)"};
constexpr Range kWindSpeed{0, 300, "knots"};
// The true flag makes the low end exclusive: a range of 0 is rejected as "more than 0 to 1000
// nautical miles". Duration and climb rate follow the same rule.
constexpr Range kStationRange{0, 1000, "nautical miles", true};
constexpr Range kDuration{0, 86400, "seconds", true};
constexpr Range kClimbRate{0, 20000, "feet per minute", true};
// An event may be at 0 s. Its upper bound reuses the longest allowed duration, and read_events
// checks the time against this scenario's own duration separately.
constexpr Range kEventTime{0, kDuration.high, "seconds"};
// Used when an altitude event gives no rate, so altitude = 1000 on its own yields rate_fpm 1000.
constexpr double kDefaultClimbRateFpm = 1000;
// Click coordinates are checked against 0 to 65535 before they are narrowed to int.
constexpr int kMaxScreenPixel = 65535;

// "HH:MM:SS" as a string, or a TOML local time; seconds past midnight.
bool read_time_of_day(Table& t, const Toml& v, std::string_view key, double* out) {
    int h = 0, m = 0, s = 0;
    // A bare TOML time (start = 10:50:00, unquoted) arrives already split into hour, minute and
    // second.
    if (v.is_local_time()) {
        const toml::local_time& lt = v.as_local_time();
        h = lt.hour, m = lt.minute, s = lt.second;
    } else if (v.is_string()) {
        const std::string& text = v.as_string().str;
        auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
        // The shape is checked one character at a time before stoi runs, so stoi only ever sees
        // two digits and cannot throw; "10:50" fails here on its length.
        bool shaped = text.size() == 8 && text[2] == ':' && text[5] == ':' && digit(0) &&
                      digit(1) && digit(3) && digit(4) && digit(6) && digit(7);
        if (shaped) {
            h = std::stoi(text.substr(0, 2)), m = std::stoi(text.substr(3, 2)),
            s = std::stoi(text.substr(6, 2));
        }
        // One message covers both a bad shape and out-of-range fields: "25:00:00" is well shaped,
        // but h = 25 fails and gets the same "is not a time of day" text.
        if (!shaped || h > 23 || m > 59 || s > 59) {
            t.problems().add(
                v, t.path(key) + " " + in_quotes(text) + " is not a time of day HH:MM:SS");
            return false;
        }
    } else {
        return t.wrong_type(v, key, "a time of day \"HH:MM:SS\"");
    }
    *out = h * 3600.0 + m * 60.0 + s;
    return true;
}

// Accepts 1 to 4 characters, each A-Z or 0-9. "spl" fails on case, and an empty ident fails on
// length.
bool plain_ident(const std::string& s) {
    if (s.empty() || s.size() > kMaxIdentLength) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Walks the parsed TOML top-down, filling a Scenario and adding each problem to the shared
// Problems instead of stopping. The state kept between tables lets later tables check against
// earlier ones: the duration for event times, station idents for duplicates, and stations left out
// for radio tuning.
class ScenarioReader {
public:
    ScenarioReader(const std::string& path, Problems& problems)
        : path_(path), problems_(problems) {}

    // Order matters here. Duration is read before events so event times can be checked against it,
    // and stations are read before radios and events so read_tuning can find idents in
    // s->stations. Unknown top-level keys are reported last.
    void read(const Toml& root, Scenario* s) {
        Table top(root, "", problems_);
        s->file = path_;
        read_panel(top, s);
        if (const Toml* v = top.need("start", "time of day \"HH:MM:SS\""))
            read_time_of_day(top, *v, "start", &s->start_time_of_day_s);
        // Reset so that a missing or rejected duration turns off the past-the-end check for every
        // event, instead of comparing against an unchecked value.
        duration_ok_ = false;
        if (const Toml* v = top.need("duration", "seconds"))
            duration_ok_ = top.number(*v, "duration", kDuration, &s->duration_s);
        // aircraft is required, while wind and radios are optional; each of the three must be a
        // table to be read.
        if (const Toml* v =
                table_value(top.need("aircraft", "the start state"), "aircraft", problems_))
            read_aircraft(*v, &s->aircraft);
        if (const Toml* v = table_value(top.get("wind"), "wind", problems_))
            read_wind(*v, &s->wind);
        read_stations(top.get("station"), s);
        if (const Toml* v = table_value(top.get("radios"), "radios", problems_)) read_radios(*v, s);
        read_events(top.get("event"), s);
        top.report_unknown_keys();
    }

private:
    // Resolves the panel path and checks that the file exists. If there is a problem, s->panel
    // keeps the text as written (or stays empty), and a problem is recorded.
    void read_panel(Table& top, Scenario* s) {
        const Toml* v = top.need("panel", "the panel file");
        if (v == nullptr || !top.string(*v, "panel", &s->panel)) return;
        s->panel_line = line_of(*v);
        namespace fs = std::filesystem;
        fs::path panel(s->panel);
        // A relative panel path is taken from the scenario's folder, not from the working
        // directory: "panel.toml" named in dir/good.toml becomes dir/panel.toml.
        if (panel.is_relative()) panel = fs::path(path_).parent_path() / panel;
        // The error_code overload keeps a failing filesystem query from throwing; the path then
        // simply counts as not being a regular file.
        std::error_code ec;
        if (s->panel.empty() || !fs::is_regular_file(panel, ec)) {
            problems_.add(*v, "panel file " + in_quotes(s->panel) + " not found (looked for " +
                                  panel.string() + ")");
            return;
        }
        // lexically_normal drops "." and ".." parts without touching the disk, giving the plain
        // dir/panel.toml that the test expects.
        s->panel = panel.lexically_normal().string();
    }

    void read_aircraft(const Toml& value, AircraftState* a) {
        Table t(value, "aircraft", problems_);
        if (const Toml* v = t.need("position", "[latitude, longitude]"))
            read_position(t, *v, "position", &a->position);
        if (const Toml* v = t.need("altitude", "feet"))
            t.number(*v, "altitude", kAltitude, &a->altitude_ft);
        if (const Toml* v = t.need("heading", "degrees"))
            t.number(*v, "heading", kDirection, &a->heading_deg);
        if (const Toml* v = t.need("ias", "knots")) t.number(*v, "ias", kAirspeed, &a->ias_kt);
        // choice writes the index of the matching word in its list, so 0 means "up". When the key
        // is absent, a->gear_up keeps its default.
        int gear = 1;
        if (const Toml* v = t.get("gear"); v && t.choice(*v, "gear", {"up", "down"}, &gear))
            a->gear_up = gear == 0;
        if (const Toml* v = t.get("throttle")) t.number(*v, "throttle", kThrottle, &a->throttle);
        if (const Toml* v = t.get("on_ground")) t.boolean(*v, "on_ground", &a->on_ground);
        t.report_unknown_keys();
    }

    void read_wind(const Toml& value, Wind* w) {
        Table t(value, "wind", problems_);
        if (const Toml* v = t.need("from", "degrees"))
            t.number(*v, "from", kDirection, &w->from_deg);
        if (const Toml* v = t.need("speed", "knots"))
            t.number(*v, "speed", kWindSpeed, &w->speed_kt);
        t.report_unknown_keys();
    }

    // Each [[station]] is checked on its own. ok tracks only ident and kind, the fields radios
    // look stations up by; position and range problems are reported but do not keep the station
    // out.
    void read_stations(const Toml* value, Scenario* s) {
        each_table(value, "station", problems_, [&](const Toml& e) {
            Table t(e, "station", problems_);
            Station st;
            bool ok = true;
            if (const Toml* v = t.need("ident", "1 to 4 capital letters or digits")) {
                // ok sits after the call in the &&, so t.string always runs and reports its own
                // problem.
                ok = t.string(*v, "ident", &st.ident) && ok;
                if (ok && !plain_ident(st.ident)) {
                    problems_.add(*v, "station.ident " + in_quotes(st.ident) +
                                          " must be 1 to 4 capital letters or digits");
                    ok = false;
                }
                if (ok) {
                    // ident_lines_ records the line of the first use of each ident, so a second
                    // "SPL" is reported against that line. Only idents that passed the shape check
                    // are recorded.
                    auto seen = ident_lines_.find(st.ident);
                    if (seen != ident_lines_.end()) {
                        problems_.add(*v, "station.ident " + in_quotes(st.ident) +
                                              " is already used on line " +
                                              std::to_string(seen->second));
                        ok = false;
                    } else {
                        ident_lines_[st.ident] = line_of(*v);
                    }
                }
            } else {
                ok = false;
            }
            // Index 0 is "vor" and 1 is "ndb" in the choice list below.
            int kind = 0;
            if (const Toml* v = t.need("kind", "\"vor\" or \"ndb\"")) {
                ok = t.choice(*v, "kind", {"vor", "ndb"}, &kind) && ok;
                st.kind = kind == 0 ? StationKind::Vor : StationKind::Ndb;
            } else {
                ok = false;
            }
            if (const Toml* v = t.need("position", "[latitude, longitude]"))
                read_position(t, *v, "position", &st.position);
            if (const Toml* v = t.need("range", "nautical miles"))
                t.number(*v, "range", kStationRange, &st.range_nm);
            t.report_unknown_keys();
            // A station whose kind is unusable stays out; tuning it is then not reported again.
            if (ok)
                s->stations.push_back(std::move(st));
            else if (!st.ident.empty())
                left_out_.push_back(st.ident);
        });
    }

    // An ident for a radio: "" (off) or a station of the radio's kind.
    bool read_tuning(Table& t, const Toml& v, std::string_view key, Radio radio, const Scenario& s,
                     std::string* out) {
        // On any problem this returns false without writing *out, so an event's optional stays
        // empty and a start radio keeps its default.
        std::string ident;
        if (!t.string(v, key, &ident)) return false;
        // An empty string switches the radio off and needs no station.
        if (ident.empty()) {
            *out = ident;
            return true;
        }
        // Searches only the stations that were kept. Because stations are read first, every
        // accepted station is already here.
        auto it = std::find_if(s.stations.begin(), s.stations.end(),
                               [&](const Station& st) { return st.ident == ident; });
        if (it == s.stations.end()) {
            // A station already rejected for its own problem is not reported a second time: if SPL
            // is left out for kind "dme", nav1 = "SPL" adds no message.
            if (std::find(left_out_.begin(), left_out_.end(), ident) == left_out_.end())
                problems_.add(v, t.path(key) + " names no station: " + in_quotes(ident));
            return false;
        }
        bool adf = radio == Radio::Adf;
        // NDBs belong only to the ADF, and VORs only to the two nav radios. The message states
        // what the station is and what the radio tunes, e.g. adf = "SPL" on a VOR.
        if ((it->kind == StationKind::Ndb) != adf) {
            problems_.add(v, t.path(key) + " " + in_quotes(ident) + " is " +
                                 (adf ? "a VOR" : "an NDB") + "; " + std::string(key) + " tunes " +
                                 (adf ? "NDBs" : "VORs"));
            return false;
        }
        *out = ident;
        return true;
    }

    // Radios tuned at the start. Each key is optional, and a failed tuning leaves the matching
    // Scenario field at its default.
    void read_radios(const Toml& value, Scenario* s) {
        Table t(value, "radios", problems_);
        if (const Toml* v = t.get("nav1")) read_tuning(t, *v, "nav1", Radio::Nav1, *s, &s->nav1);
        if (const Toml* v = t.get("nav2")) read_tuning(t, *v, "nav2", Radio::Nav2, *s, &s->nav2);
        if (const Toml* v = t.get("adf")) read_tuning(t, *v, "adf", Radio::Adf, *s, &s->adf);
        if (const Toml* v = t.get("course1")) t.number(*v, "course1", kDirection, &s->course1_deg);
        t.report_unknown_keys();
    }

    void read_events(const Toml* value, Scenario* s) {
        // previous_at holds the latest valid time seen so far, and previous_line the line of the
        // last event with a valid time. 0 means no event yet, because file lines start at 1.
        double previous_at = 0;
        int previous_line = 0;
        each_table(value, "event", problems_, [&](const Toml& e) {
            Table t(e, "event", problems_);
            ScenarioEvent ev;
            ev.line = t.line();
            if (const Toml* v = t.need("at", "seconds from the start")) {
                if (t.number(*v, "at", kEventTime, &ev.at_s)) {
                    // Skipped when the duration itself was rejected. An event exactly at the
                    // duration is allowed.
                    if (duration_ok_ && ev.at_s > s->duration_s)
                        problems_.add(*v, "event.at " + number_text(ev.at_s) +
                                              " is past the end of the flight (duration " +
                                              number_text(s->duration_s) + " s)");
                    // Equal times pass, so the two events at 10 s in the good file are both
                    // accepted; only going back in time is reported.
                    if (previous_line != 0 && ev.at_s < previous_at)
                        problems_.add(*v, "event.at " + number_text(ev.at_s) +
                                              " comes before the event on line " +
                                              std::to_string(previous_line) + " (at " +
                                              number_text(previous_at) +
                                              "); events go in time order");
                    // max keeps previous_at at the latest time even after an out-of-order event,
                    // while previous_line moves on to this event's line.
                    previous_at = std::max(previous_at, ev.at_s);
                    previous_line = ev.line;
                }
            }
            read_event_actions(t, *s, &ev);
            t.report_unknown_keys();
            // An event with only "at" does nothing. It is reported only when its actions added no
            // problems, because a rejected action leaves its field empty and would otherwise be
            // blamed twice.
            bool does_something = ev.heading || ev.altitude || ev.speed_kt || ev.gear_up ||
                                  ev.throttle || ev.on_ground || ev.nav1 || ev.nav2 || ev.adf ||
                                  ev.course1_deg || ev.click || !ev.tokens.empty() ||
                                  !ev.release.empty();
            if (!does_something && problems_before_ == problems_.list.size())
                problems_.add(
                    ev.line,
                    "event does nothing: give it a heading, altitude, speed, gear, throttle, "
                    "on_ground, nav1, nav2, adf, course1, click, tokens or release");
            // Faulty events are kept as well; any problem at all makes read_scenario return
            // nothing.
            s->events.push_back(std::move(ev));
        });
    }

    // Each action is read separately and stored only if its value checks out, so one bad key does
    // not hide the others. The problem count is taken here so read_events can tell whether these
    // actions failed.
    void read_event_actions(Table& t, const Scenario& s, ScenarioEvent* ev) {
        problems_before_ = problems_.list.size();
        double x;
        // x is shared scratch space; each successful t.number writes it before it is used.
        if (const Toml* v = t.get("heading"); v && t.number(*v, "heading", kDirection, &x))
            ev->heading = HeadingChange{x};
        if (const Toml* v = t.get("turn")) {
            int turn = 0;
            // Presence of the partner key is what counts, so a bad heading does not also draw
            // "turn goes with a heading"; the turn is applied only if the heading parsed.
            if (!t.get("heading"))
                problems_.add(*v, "event.turn goes with a heading in the same event");
            else if (t.choice(*v, "turn", {"shortest", "left", "right"}, &turn) && ev->heading)
                ev->heading->turn = TurnDirection(turn);
        }
        if (const Toml* v = t.get("altitude"); v && t.number(*v, "altitude", kAltitude, &x))
            ev->altitude = AltitudeChange{x, kDefaultClimbRateFpm};
        if (const Toml* v = t.get("rate")) {
            if (!t.get("altitude"))
                problems_.add(*v, "event.rate goes with an altitude in the same event");
            else if (t.number(*v, "rate", kClimbRate, &x) && ev->altitude)
                ev->altitude->rate_fpm = x;
        }
        if (const Toml* v = t.get("speed"); v && t.number(*v, "speed", kAirspeed, &x))
            ev->speed_kt = x;
        // Index 0 is "up", so gear = "down" stores gear_up false.
        int gear = 0;
        if (const Toml* v = t.get("gear"); v && t.choice(*v, "gear", {"up", "down"}, &gear))
            ev->gear_up = gear == 0;
        if (const Toml* v = t.get("throttle"); v && t.number(*v, "throttle", kThrottle, &x))
            ev->throttle = x;
        bool b = false;
        if (const Toml* v = t.get("on_ground"); v && t.boolean(*v, "on_ground", &b))
            ev->on_ground = b;
        // ident is reused across the three radios, but each optional is assigned only when
        // read_tuning succeeds, so a stale ident is never stored for a failed radio.
        std::string ident;
        if (const Toml* v = t.get("nav1"); v && read_tuning(t, *v, "nav1", Radio::Nav1, s, &ident))
            ev->nav1 = ident;
        if (const Toml* v = t.get("nav2"); v && read_tuning(t, *v, "nav2", Radio::Nav2, s, &ident))
            ev->nav2 = ident;
        if (const Toml* v = t.get("adf"); v && read_tuning(t, *v, "adf", Radio::Adf, s, &ident))
            ev->adf = ident;
        if (const Toml* v = t.get("course1"); v && t.number(*v, "course1", kDirection, &x))
            ev->course1_deg = x;
        if (const Toml* v = t.get("click")) read_click(t, *v, ev);
        // Token values and release lists go to the shared raw-token helpers, with the full key
        // name for their messages.
        if (const Toml* v = t.get("tokens"))
            read_token_values(*v, "event.tokens", problems_, &ev->tokens);
        if (const Toml* v = t.get("release"))
            read_token_list(*v, "event.release", problems_, &ev->release);
    }

    // A string names a gauge, which unknown_click_gauges checks once the panel is known; an array
    // of two whole numbers is a screen point. The first problem ends the click and leaves
    // ev->click empty.
    void read_click(Table& t, const Toml& v, ScenarioEvent* ev) {
        const char* wanted = "[x, y] in screen pixels or a gauge's name";
        if (v.is_string()) {
            if (v.as_string().str.empty()) {
                problems_.add(v, "event.click names no gauge");
                return;
            }
            ev->click = ClickTarget{true, 0, 0, v.as_string().str};
            return;
        }
        if (!v.is_array() || v.as_array().size() != 2) {
            t.wrong_type(v, "click", wanted);
            return;
        }
        int xy[2];
        for (int i = 0; i < 2; ++i) {
            const Toml& c = v.as_array()[size_t(i)];
            if (!c.is_integer()) {
                t.wrong_type(c, "click", "whole screen pixels");
                return;
            }
            // The range is checked on the TOML integer before narrowing, so int(...) always
            // receives a value from 0 to 65535.
            if (c.as_integer() < 0 || c.as_integer() > kMaxScreenPixel) {
                problems_.add(c, "event.click " + std::to_string(c.as_integer()) +
                                     " is out of range: 0 to " + std::to_string(kMaxScreenPixel) +
                                     " screen pixels");
                return;
            }
            xy[i] = int(c.as_integer());
        }
        ev->click = ClickTarget{false, xy[0], xy[1], {}};
    }

    // A reference to the caller's path string; read_scenario uses the reader only as a temporary
    // while that string is alive.
    const std::string& path_;
    Problems& problems_;
    bool duration_ok_ = false;
    size_t problems_before_ = 0;
    std::map<std::string, int> ident_lines_;
    // Used by read_tuning to avoid a second report for an ident whose station has already been
    // rejected.
    std::vector<std::string> left_out_;  // idents of stations with problems of their own
};

}  // namespace

namespace {

// Shared end of parse_scenario and load_scenario. A null root means the TOML step failed and
// recorded why, so reading is skipped. *problems is always overwritten, so it is empty on success
// and any problem yields nullopt.
std::optional<Scenario> read_scenario(const std::optional<Toml>& root, const std::string& path,
                                      Problems& found, std::vector<std::string>* problems) {
    Scenario s;
    if (root) ScenarioReader(path, found).read(*root, &s);
    *problems = found.messages(path);
    if (!problems->empty()) return std::nullopt;
    return s;
}

}  // namespace

std::optional<Scenario> parse_scenario(std::string_view text, const std::string& path,
                                       std::vector<std::string>* problems) {
    Problems found;
    std::optional<Toml> root = parse_toml(text, path, found);
    return read_scenario(root, path, found, problems);
}

std::optional<Scenario> load_scenario(const std::string& path, std::vector<std::string>* problems) {
    Problems found;
    // A file that cannot be read is reported without a line number, e.g. "PATH: cannot read: No
    // such file or directory".
    std::optional<Toml> root = read_toml_file(path, found);
    return read_scenario(root, path, found, problems);
}
