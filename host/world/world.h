// The world the gauges look at: one aircraft in moving air, a clock, radio stations and the
// aircraft's radios. step() flies it on; write_tokens() hands every token of the catalogue to a
// sink with the kind and unit the gauges expect (docs/world.md says what each one means).
//
// The flight loop (host/flight/flight.h) is: step(1 / frame rate), apply the events then due,
// write_tokens(session), let the session run its frame. Neither step nor write_tokens allocates.
//
// Units inside are the pilot's: feet, knots, degrees (true; the model has no magnetic
// variation), feet per minute, seconds. The earth is a sphere (geo.h), the air the standard
// atmosphere (atmosphere.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/token_catalogue.h"
#include "host/panel/token_sink.h"
#include "host/world/geo.h"

enum class StationKind : uint8_t { Vor, Ndb };  // a VOR always has a DME beside it

struct Station {
    std::string ident;  // plain ASCII, 1 to 4 characters
    StationKind kind = StationKind::Vor;
    GeoPoint position;
    double range_nm = 0;  // received while the great-circle distance is at most this
};

struct AircraftState {
    GeoPoint position;
    double altitude_ft = 0;  // above sea level, standard atmosphere
    double heading_deg = 0;  // true, 0 to 360
    double ias_kt = 0;       // indicated airspeed
    bool gear_up = false;
    double throttle = 0;  // 0 idle to 1 full
    bool on_ground = false;
};

struct Wind {
    double from_deg = 0;  // the direction it blows from, true
    double speed_kt = 0;
};

enum class TurnDirection : uint8_t { Shortest, Left, Right };
enum class Radio : uint8_t { Nav1, Nav2, Adf };

// A raw value for one token, in the kind the gauges read it as.
struct TokenValue {
    uint32_t token = 0;
    TokenKind kind = TokenKind::Number;
    double number = 0;     // Number
    uint32_t integer = 0;  // Integer: the low word
    std::string text;      // Text: Windows Western code page bytes, no NUL
};

// The model's fixed choices, written down once (docs/world.md explains them).
namespace world_rules {
constexpr double kTurnRateDegPerS = 3.0;            // standard rate
constexpr double kMaxAccelerationKtPerS = 2.0;      // speed changes at most this fast, and the
constexpr double kAccelerationChangeKtPerS2 = 1.0;  // acceleration itself at most this fast
constexpr double kTicksPerSecond = 18.0;            // the time base
constexpr double kDeviationFullScaleDeg = 10.0;     // VOR 1 deviation of 127: 10 degrees off course
constexpr double kDeviationFullScale = 127.0;
constexpr uint32_t kFlagTo = 0x80;          // VOR 1 flag word: course leads TO the station
constexpr uint32_t kFlagFrom = 0x40;        // ... FROM the station
constexpr uint32_t kFlagOff = 0;            // ... no signal
constexpr double kParkedBearingDeg = 90.0;  // bearing pointers without signal: abeam right
constexpr double kNoDistanceNm = -1.0;      // DME distance without signal
}  // namespace world_rules

// What one tuned VOR (with its DME) or NDB gives at the aircraft.
struct StationReading {
    const Station* station = nullptr;  // null when the radio is off
    bool received = false;             // tuned and within range
    double distance_nm = 0;            // great-circle distance over the ground
    double radial_deg = 0;             // bearing from the station to the aircraft, 0 to 360
    double bearing_deg = 0;            // bearing from the aircraft to the station, 0 to 360
    double relative_deg = 0;           // that bearing from the nose, clockwise, 0 to 360
    double closure_kt = 0;             // ground speed toward the station (negative: away)
};

// VOR 1 against the selected course.
struct CourseReading {
    bool to = false;        // the course leads to the station (else from it)
    double offset_deg = 0;  // how far the course line lies to the left of the aircraft, in
                            // degrees seen from the station (negative: to the right)
    double deviation = 0;   // offset_deg scaled to full scale 127 and held there
};

class World {
public:
    // The aircraft starts as given, flying level at its heading and speed; the radios are off
    // and the course is 0 until tuned and set.
    World(const AircraftState& start, const Wind& wind, double start_time_of_day_s,
          std::vector<Station> stations);

    // Commands, in the pilot's units. Out-of-range values are the caller's to refuse (the
    // scenario reader does); the model only keeps headings within 0 to 360.
    void command_heading(double heading_deg, TurnDirection direction = TurnDirection::Shortest);
    void command_altitude(double altitude_ft, double rate_fpm);  // rate: its size, > 0
    void command_speed(double ias_kt);
    void set_gear_up(bool up) { aircraft_.gear_up = up; }
    void set_throttle(double throttle) { aircraft_.throttle = throttle; }
    void set_on_ground(bool on_ground) { aircraft_.on_ground = on_ground; }
    void set_wind(const Wind& wind) { wind_ = wind; }
    void set_course1(double course_deg);
    // Tunes a radio by station ident; "" switches it off. False, and nothing changes, when no
    // station has the ident or it is of the wrong kind (VORs for nav1 and nav2, NDBs for adf).
    bool tune(Radio radio, std::string_view ident);

    // Holds a raw value on a token: write_tokens writes it in place of what the model computes
    // (or beside it, for a token the model does not compute) until it is released. Allocates;
    // meant for events, not for every frame.
    void hold(const TokenValue& value);
    void release(uint32_t token);

    // Flies dt seconds on: turn, climb or descend, change speed, drift with the wind, run the
    // clock. A step that is not a positive finite time does nothing.
    void step(double dt_s);

    // Every token of the catalogue, then the held values of other tokens.
    void write_tokens(TokenSink& sink) const;

    const AircraftState& aircraft() const { return aircraft_; }
    const Wind& wind() const { return wind_; }
    const std::vector<Station>& stations() const { return stations_; }
    double course1_deg() const { return course1_deg_; }
    double elapsed_s() const { return elapsed_s_; }
    double time_of_day_s() const;  // 0 to 86400, past midnight from the start time
    double true_airspeed_kt() const;
    // Over the ground: the air's motion plus the wind's (the wind does not move an aircraft on
    // the ground, which rolls along its heading).
    double ground_speed_kt() const;
    double track_deg() const;
    double vertical_speed_fpm() const;  // positive climbing, 0 when level

    StationReading reading(Radio radio) const;
    CourseReading vor1_course() const;  // meaningful while nav1 is received

private:
    struct GroundVector {
        double east_kt, north_kt;
    };
    GroundVector ground_vector() const;
    void write_computed(TokenSink& sink) const;

    AircraftState aircraft_;
    Wind wind_;
    double start_time_of_day_s_;
    double elapsed_s_ = 0;
    std::vector<Station> stations_;

    double target_heading_deg_;
    TurnDirection turn_ = TurnDirection::Shortest;
    double target_altitude_ft_;
    double climb_rate_fpm_ = 0;      // size of the commanded rate
    double vertical_speed_fpm_ = 0;  // of the last step
    double target_ias_kt_;
    double acceleration_kt_per_s_ = 0;

    int tuned_[3] = {-1, -1, -1};  // station index by Radio; -1 off
    double course1_deg_ = 0;
    std::vector<TokenValue> held_;
};
