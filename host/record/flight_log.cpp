/*
 * Writes a flight's log as JSON Lines. Each write builds one object in a reused buffer from the
 * session, the flight and its world, then appends it to the file with a single fwrite. A failed
 * write sets failed_; from then on write returns false without writing, and close reports the
 * failure. Lines go out only between a successful open and close.
 */
#include "host/record/flight_log.h"

#include "host/common/json_format.h"

#include <cmath>
#include <cstdio>

namespace {

// `{"windows":[...]}` as `"windows":[...]`, to sit among a line's fields.
std::string_view inner(const std::string& object) {
    // Strips the outer braces: {"a":1} becomes "a":1. Text shorter than 2 bytes gives an empty
    // view.
    if (object.size() < 2) return {};
    return std::string_view(object).substr(1, object.size() - 2);
}

// A token by its catalogue name, or by number ("0x999") when the catalogue has none.
void add_token(std::string& s, const TokenReading& t) {
    const TokenInfo* info = find_token(t.token);
    char number[16];
    // Lower-case hex, so token 2457 is named "0x999" when the catalogue lacks it.
    std::snprintf(number, sizeof number, "0x%x", unsigned(t.token));
    s += json_text(info != nullptr ? std::string(info->name) : std::string(number));
    s += ':';
    switch (t.kind) {
        case TokenKind::Number: s += json_number(t.number); break;
        case TokenKind::Integer: s += std::to_string(t.integer); break;
        case TokenKind::Text: s += json_text_cp1252(t.text.data(), t.text.size()); break;
    }
}

}  // namespace

std::string clock_text(double time_of_day_s) {
    // The 1e-6 keeps float error such as 45295.9999995 from showing one second early; the modulo
    // wraps a full day, so 86400 gives 00:00:00 and 45296 gives 12:34:56.
    long whole = long(std::floor(time_of_day_s + 1e-6)) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

// Closes without reporting; close() is where a failed flush is seen.
FlightLog::~FlightLog() {
    if (file_ != nullptr) std::fclose(file_);
}

bool FlightLog::open(const std::string& path, std::string* error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    // path_ is kept for close's message; error is written only on failure.
    if (file_ == nullptr) *error = path + ": cannot write the file";
    return file_ != nullptr;
}

bool FlightLog::write(const Session& session, const Flight& flight, const Line& line) {
    if (file_ == nullptr || failed_) return false;
    std::string& s = text_;
    const World& w = flight.world();
    // s is text_, reused for every line so its capacity carries over.
    s = "{\"frame\":" + std::to_string(line.frame) + ",\"t\":" + json_number(line.t);
    // With aircraft false (a feed gives the tokens) the time of day, aircraft and wind are left
    // out.
    if (line.aircraft) {
        const AircraftState& a = w.aircraft();
        s += ",\"time_of_day\":" + json_text(clock_text(w.time_of_day_s()));
        s += ",\"aircraft\":{\"lat\":" + json_number(a.position.lat_deg) +
             ",\"lon\":" + json_number(a.position.lon_deg) +
             ",\"altitude_ft\":" + json_number(a.altitude_ft) +
             ",\"heading\":" + json_number(a.heading_deg) + ",\"ias_kt\":" + json_number(a.ias_kt) +
             ",\"tas_kt\":" + json_number(w.true_airspeed_kt()) +
             ",\"gs_kt\":" + json_number(w.ground_speed_kt()) +
             ",\"track\":" + json_number(w.track_deg()) +
             ",\"vs_fpm\":" + json_number(w.vertical_speed_fpm()) +
             ",\"gear\":" + (a.gear_up ? "\"up\"" : "\"down\"") +
             ",\"throttle\":" + json_number(a.throttle) +
             ",\"on_ground\":" + (a.on_ground ? "true" : "false") + "}";
        s += ",\"wind\":{\"from\":" + json_number(w.wind().from_deg) +
             ",\"speed_kt\":" + json_number(w.wind().speed_kt) + "}";
    }
    if (!flight.last_events().empty()) {
        s += ",\"events\":[";
        bool first = true;
        for (const ScenarioEvent& e : flight.last_events()) {
            // Each event is logged as the scenario line number it came from.
            s += first ? "" : ",";
            s += std::to_string(e.line);
            first = false;
        }
        s += "]";
    }
    if (!flight.last_clicks().empty()) {
        s += ",\"clicks\":[";
        bool first = true;
        for (const FlightClick& c : flight.last_clicks()) {
            s += first ? "{" : ",{";
            first = false;
            s += "\"line\":" + std::to_string(c.event->line) + ",\"x\":" + std::to_string(c.x) +
                 ",\"y\":" + std::to_string(c.y) + ",\"hit\":";
            // A click that hit no gauge logs "hit":null.
            s += c.result.hit ? json_text(session.gauge(c.result.gauge).name) : "null";
            s += "}";
        }
        s += "]";
    }
    if (!line.feed.empty()) {
        s += ",\"feed\":";
        // The feed text is appended as it stands, so it must already be a JSON object.
        s += line.feed;
    }
    s += ",\"tokens\":{";
    bool first = true;
    for (const TokenReading& t : session.tokens()) {
        if (!first) s += ',';
        first = false;
        add_token(s, t);
    }
    // The comma ends the tokens field; inner() then supplies the "windows" key and its array.
    s += "},";
    s += inner(session.windows_json());
    s += ",\"gauges\":{";
    for (size_t i = 0; i < session.gauge_count(); ++i) {
        if (i > 0) s += ',';
        s += json_text(session.gauge(i).name) + ":" + session.dump_json(i);
    }
    s += "},";
    s += inner(session.named_json());
    if (session.sound_present()) s += ",\"sound\":" + session.sound_report();
    if (!line.keyframe.empty()) {
        s += ",\"keyframe\":";
        s += json_text(std::string(line.keyframe));
    }
    s += "}\n";
    // A short write sets failed_, which refuses every later write.
    if (std::fwrite(s.data(), 1, s.size(), file_) != s.size()) failed_ = true;
    return !failed_;
}

bool FlightLog::close(std::string* error) {
    // Closing when not open returns the earlier status and leaves *error alone.
    if (file_ == nullptr) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    // error must be non-null whenever a write or the close failed.
    if (failed_) *error = path_ + ": cannot write the log";
    return !failed_;
}
