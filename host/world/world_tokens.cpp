// The tokens the gauges read, from the world's state, in the kinds and units of the catalogue.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/world/world.h"

using namespace world_rules;

namespace {

// A token by its catalogue name; a name the catalogue lacks does not compile. (A loop of its
// own rather than find_token: GCC's null-pointer sanitizer cannot fold that one's result test.)
consteval uint32_t token(std::string_view name) {
    for (const TokenInfo& t : kTokenCatalogue)
        if (t.name == name) return t.token;
    throw "the token catalogue has no such name";
}

constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
constexpr double kRadPerDeg = std::numbers::pi / 180.0;
constexpr double kSecondsPerDay = 86400.0;
// Whole ticks and seconds are counted with this much slack, so that a sum of frame steps that
// falls a hair short of a whole number (18 x 1/18 s) still counts it.
constexpr double kCountingSlack = 1e-6;

double flag(bool on) {
    return on ? 1.0 : 0.0;
}

// Writes through to another sink except for held tokens, which the world writes afterwards.
class SkipHeld final : public TokenSink {
public:
    SkipHeld(TokenSink& out, const std::vector<TokenValue>& held) : out_(out), held_(held) {}
    void number(uint32_t t, double v) override {
        if (!held(t)) out_.number(t, v);
    }
    void integer(uint32_t t, uint32_t v) override {
        if (!held(t)) out_.integer(t, v);
    }
    void text(uint32_t t, std::string_view v) override {
        if (!held(t)) out_.text(t, v);
    }

private:
    bool held(uint32_t t) const {
        return std::any_of(held_.begin(), held_.end(),
                           [t](const TokenValue& h) { return h.token == t; });
    }
    TokenSink& out_;
    const std::vector<TokenValue>& held_;
};

}  // namespace

void World::hold(const TokenValue& value) {
    release(value.token);
    held_.push_back(value);
}

void World::release(uint32_t t) {
    held_.erase(std::remove_if(held_.begin(), held_.end(),
                               [t](const TokenValue& h) { return h.token == t; }),
                held_.end());
}

void World::write_tokens(TokenSink& sink) const {
    SkipHeld computed(sink, held_);
    write_computed(computed);
    for (const TokenValue& h : held_) {
        switch (h.kind) {
            case TokenKind::Number:
                sink.number(h.token, h.number);
                break;
            case TokenKind::Integer:
                sink.integer(h.token, h.integer);
                break;
            case TokenKind::Text:
                sink.text(h.token, h.text);
                break;
        }
    }
}

void World::write_computed(TokenSink& sink) const {
    const AircraftState& a = aircraft_;

    // Clock: the time base in whole ticks, the time of day in whole hours, minutes, seconds.
    sink.number(token("time_base"), std::floor(elapsed_s_ * kTicksPerSecond + kCountingSlack));
    double whole = std::floor(time_of_day_s() + kCountingSlack);
    if (whole >= kSecondsPerDay) whole -= kSecondsPerDay;
    sink.number(token("clock_hour"), std::floor(whole / 3600.0));
    sink.number(token("clock_minute"), std::floor(std::fmod(whole, 3600.0) / 60.0));
    sink.number(token("clock_second"), std::fmod(whole, 60.0));

    // Aircraft. The display turns with 0x51 and computes the wind with 0x56: without magnetic
    // variation both are the true heading.
    sink.number(token("heading"), a.heading_deg);
    sink.number(token("true_heading"), a.heading_deg);
    sink.number(token("altitude_m"), a.altitude_ft * kMetresPerFoot);
    sink.number(token("ias"), a.ias_kt);
    sink.number(token("gear_up"), flag(a.gear_up));
    sink.number(token("throttle"), a.throttle * 100.0);
    sink.number(token("on_ground"), flag(a.on_ground));

    // Wind: from-direction and speed as a pilot reads them, and the air's velocity (toward
    // east and north, m/s), which the display adds to the aircraft's through the air.
    double w = wind_.from_deg * kRadPerDeg;
    double speed_ms = wind_.speed_kt * kMetresPerSecondPerKnot;
    sink.number(token("wind_direction"), wrap_360(wind_.from_deg));
    sink.number(token("wind_speed"), wind_.speed_kt);
    sink.number(token("wind_east"), -speed_ms * std::sin(w));
    sink.number(token("wind_north"), -speed_ms * std::cos(w));

    // VOR 1 with its DME, and the selected course.
    StationReading v1 = reading(Radio::Nav1);
    sink.text(token("vor1_ident"),
              v1.station ? std::string_view(v1.station->ident) : std::string_view());
    sink.integer(token("vor1_usable"), v1.received ? 1 : 0);
    sink.number(token("vor1_route"), flag(v1.received));
    sink.number(token("vor1_course"), course1_deg_);
    if (v1.received) {
        CourseReading c = vor1_course();
        sink.number(token("vor1_radial"), v1.radial_deg * 182.0);
        sink.number(token("vor1_distance"), v1.distance_nm);
        sink.number(token("vor1_closure"), v1.closure_kt);
        sink.number(token("vor1_deviation"), c.deviation);
        sink.integer(token("vor1_flags"), c.to ? kFlagTo : kFlagFrom);
    } else {
        sink.number(token("vor1_radial"), 0);
        sink.number(token("vor1_distance"), kNoDistanceNm);
        sink.number(token("vor1_closure"), 0);
        sink.number(token("vor1_deviation"), 0);
        sink.integer(token("vor1_flags"), kFlagOff);
    }

    // VOR 2 with its DME: bearing from the nose, 0 to 360.
    StationReading v2 = reading(Radio::Nav2);
    sink.text(token("vor2_ident"),
              v2.station ? std::string_view(v2.station->ident) : std::string_view());
    sink.number(token("vor2_usable"), flag(v2.received));
    sink.number(token("vor2_bearing"), v2.received ? v2.relative_deg : kParkedBearingDeg);
    sink.number(token("vor2_distance"), v2.received ? v2.distance_nm : kNoDistanceNm);

    // ADF: bearing from the nose, -180 to 180.
    StationReading adf = reading(Radio::Adf);
    sink.text(token("adf_ident"),
              adf.station ? std::string_view(adf.station->ident) : std::string_view());
    sink.number(token("adf_usable"), flag(adf.received));
    sink.number(token("adf_bearing"),
                adf.received ? wrap_180(adf.relative_deg) : kParkedBearingDeg);

    // The label icons' source variables, which no routine reads.
    sink.number(token("nav1_label"), 0);
    sink.number(token("nav2_label"), 0);
}
