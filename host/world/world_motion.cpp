// How the aircraft flies: standard-rate turns toward the commanded heading, climbs and descents
// at the commanded rate, eased speed changes, and travel over the ground with the wind.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/world/atmosphere.h"
#include "host/world/world.h"

using namespace world_rules;

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kSecondsPerDay = 86400.0;

}  // namespace

World::World(const AircraftState& start, const Wind& wind, double start_time_of_day_s,
             std::vector<Station> stations)
    : aircraft_(start),
      wind_(wind),
      start_time_of_day_s_(start_time_of_day_s),
      stations_(std::move(stations)),
      target_heading_deg_(wrap_360(start.heading_deg)),
      target_altitude_ft_(start.altitude_ft),
      target_ias_kt_(start.ias_kt) {
    aircraft_.heading_deg = wrap_360(aircraft_.heading_deg);
    held_.reserve(16);
}

void World::command_heading(double heading_deg, TurnDirection direction) {
    target_heading_deg_ = wrap_360(heading_deg);
    turn_ = direction;
}

void World::command_altitude(double altitude_ft, double rate_fpm) {
    target_altitude_ft_ = altitude_ft;
    climb_rate_fpm_ = std::fabs(rate_fpm);
}

void World::command_speed(double ias_kt) {
    target_ias_kt_ = ias_kt;
}

void World::set_course1(double course_deg) {
    course1_deg_ = wrap_360(course_deg);
}

double World::time_of_day_s() const {
    return std::fmod(std::fmod(start_time_of_day_s_ + elapsed_s_, kSecondsPerDay) + kSecondsPerDay,
                     kSecondsPerDay);
}

double World::true_airspeed_kt() const {
    return ::true_airspeed_kt(aircraft_.ias_kt, aircraft_.altitude_ft);
}

World::GroundVector World::ground_vector() const {
    double tas = true_airspeed_kt();
    double h = aircraft_.heading_deg * kRadPerDeg;
    GroundVector g{tas * std::sin(h), tas * std::cos(h)};
    if (!aircraft_.on_ground) {
        // The wind blows toward its from-direction + 180 degrees.
        double w = wind_.from_deg * kRadPerDeg;
        g.east_kt -= wind_.speed_kt * std::sin(w);
        g.north_kt -= wind_.speed_kt * std::cos(w);
    }
    return g;
}

double World::ground_speed_kt() const {
    GroundVector g = ground_vector();
    return std::hypot(g.east_kt, g.north_kt);
}

double World::track_deg() const {
    GroundVector g = ground_vector();
    if (g.east_kt == 0 && g.north_kt == 0) return aircraft_.heading_deg;
    return wrap_360(std::atan2(g.east_kt, g.north_kt) / kRadPerDeg);
}

double World::vertical_speed_fpm() const {
    return vertical_speed_fpm_;
}

void World::step(double dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    elapsed_s_ += dt;

    // Turn: the remaining angle in the commanded direction, at the standard rate.
    double& h = aircraft_.heading_deg;
    if (h != target_heading_deg_) {
        double right = wrap_360(target_heading_deg_ - h);  // to turn clockwise
        double left = wrap_360(h - target_heading_deg_);
        bool turn_right =
            turn_ == TurnDirection::Right || (turn_ == TurnDirection::Shortest && right <= left);
        double remaining = turn_right ? right : left;
        double turn = kTurnRateDegPerS * dt;
        if (turn >= remaining) {
            h = target_heading_deg_;
            turn_ = TurnDirection::Shortest;
        } else {
            h = wrap_360(turn_right ? h + turn : h - turn);
        }
    }

    // Climb or descend at the commanded rate, levelling off at the commanded altitude.
    double& alt = aircraft_.altitude_ft;
    double to_go = target_altitude_ft_ - alt;
    double climb = climb_rate_fpm_ / 60.0 * dt;
    if (std::fabs(to_go) <= climb) {
        // The last bit; less than a thousandth of a foot is what sums of steps leave over.
        vertical_speed_fpm_ = std::fabs(to_go) < 1e-3 ? 0 : to_go / dt * 60.0;
        alt = target_altitude_ft_;
    } else {
        vertical_speed_fpm_ = std::copysign(climb_rate_fpm_, to_go);
        alt += std::copysign(climb, to_go);
    }

    // Speed: the acceleration builds up and dies away at a limited rate, so that the speed
    // changes smoothly. Closing in, it follows v' = sqrt(2 j gap), which brings the speed to
    // rest on the commanded one with the acceleration falling at the rate j; j is half the
    // limit, so that the acceleration can follow it from step to step.
    double& ias = aircraft_.ias_kt;
    double gap = target_ias_kt_ - ias;
    if (gap == 0) {
        acceleration_kt_per_s_ = 0;
    } else {
        constexpr double j = kAccelerationChangeKtPerS2 / 2;
        double want = std::copysign(
            std::min(kMaxAccelerationKtPerS, std::sqrt(2.0 * j * std::fabs(gap))), gap);
        double most = kAccelerationChangeKtPerS2 * dt;
        acceleration_kt_per_s_ += std::clamp(want - acceleration_kt_per_s_, -most, most);
        double change = acceleration_kt_per_s_ * dt;
        if (change != 0 && (change > 0) == (gap > 0) && std::fabs(change) >= std::fabs(gap)) {
            ias = target_ias_kt_;
            acceleration_kt_per_s_ = 0;
        } else {
            ias += change;
        }
    }

    // Travel the step's ground distance along the great circle of the present track.
    double distance = ground_speed_kt() * dt / kSecondsPerHour;
    if (distance > 0) aircraft_.position = travel(aircraft_.position, track_deg(), distance);
}
