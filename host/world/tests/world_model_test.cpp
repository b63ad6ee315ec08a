// The world model against cases worked out by hand on a sphere of radius 6371.0 km
// (3440.065 NM, so one degree of a great circle is 60.0405 NM) and the standard atmosphere.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/world/atmosphere.h"
#include "host/world/world.h"

namespace {

constexpr double kNmPerDegree = 60.0405;

Station vor(const char* ident, GeoPoint at, double range_nm = 200) {
    return {ident, StationKind::Vor, at, range_nm};
}

World flying(GeoPoint at, double heading, double ias, std::vector<Station> stations = {},
             Wind wind = {}, double altitude_ft = 0) {
    AircraftState a;
    a.position = at;
    a.heading_deg = heading;
    a.ias_kt = ias;
    a.altitude_ft = altitude_ft;
    return World(a, wind, 0, std::move(stations));
}

void fly(World& w, double seconds, double step = 1.0) {
    for (double t = 0; t < seconds - 1e-9; t += step)
        w.step(step);
}

// Radial (from the station to the aircraft) and great-circle distance.
//   Along the equator or a meridian one degree is 60.04 NM, the radial a cardinal direction.
//   Station (0,0), aircraft (1N,1E): haversine h = sin^2(0.5) (1 + cos 1) = 1.52293e-4,
//   central angle 2 asin(sqrt h) = 0.0246820 rad = 84.908 NM; radial
//   atan2(sin 1 cos 1, cos 0 sin 1 - 0) = atan(cos 1) = 44.9956 degrees.
TEST(WorldGeometry, RadialAndDistanceToAStation) {
    struct Case {
        GeoPoint aircraft, station;
        double radial, distance;
    } cases[] = {
        {{0, 0}, {0, 1}, 270.0, kNmPerDegree},
        {{0, 0}, {1, 0}, 180.0, kNmPerDegree},
        {{0, 1}, {0, 0}, 90.0, kNmPerDegree},
        {{1, 1}, {0, 0}, 44.9956, 84.908},
    };
    for (const Case& c : cases) {
        World w = flying(c.aircraft, 0, 120, {vor("ABC", c.station)});
        ASSERT_TRUE(w.tune(Radio::Nav1, "ABC"));
        StationReading r = w.reading(Radio::Nav1);
        SCOPED_TRACE(testing::Message()
                     << "station " << c.station.lat_deg << "," << c.station.lon_deg);
        EXPECT_NEAR(r.radial_deg, c.radial, 0.001);
        EXPECT_NEAR(r.distance_nm, c.distance, 0.001);
        EXPECT_NEAR(r.bearing_deg, std::fmod(c.radial + 180.0, 360.0), 0.02);
        EXPECT_TRUE(r.received);
    }
}

// Heading 90 toward a station due east at 120 kt TAS (sea level, calm): closing at 120 kt,
// opening at 120 kt flying away, neither flying north past it.
TEST(WorldGeometry, ClosureIsTheGroundSpeedTowardTheStation) {
    for (auto [heading, closure] : {std::pair{90.0, 120.0}, {270.0, -120.0}, {0.0, 0.0}}) {
        World w = flying({0, 0}, heading, 120, {vor("ABC", {0, 1})});
        w.tune(Radio::Nav1, "ABC");
        EXPECT_NEAR(w.reading(Radio::Nav1).closure_kt, closure, 1e-6) << "heading " << heading;
    }
}

// Flying north at 120 kt along course 000 over a station 15 NM ahead: the radial flips from
// 180 to 360, the flag from TO to FROM, both once and at the same moment, near 450 s; the
// distance falls to (almost) nothing there and grows again; the deviation stays centred.
TEST(WorldGeometry, StationPassage) {
    World w = flying({-0.25, 0}, 0, 120, {vor("ABC", {0, 0})});
    w.tune(Radio::Nav1, "ABC");
    w.set_course1(0);
    double min_distance = 1e9, min_at = -1, flip_at = -1;
    bool was_to = w.vor1_course().to;
    EXPECT_TRUE(was_to);
    EXPECT_NEAR(w.reading(Radio::Nav1).radial_deg, 180.0, 1e-6);
    for (int s = 1; s <= 900; ++s) {
        w.step(1.0);
        StationReading r = w.reading(Radio::Nav1);
        CourseReading c = w.vor1_course();
        if (r.distance_nm < min_distance) min_distance = r.distance_nm, min_at = s;
        if (c.to != was_to) {
            EXPECT_LT(flip_at, 0) << "the flag changed twice";
            flip_at = s;
            was_to = c.to;
        }
        EXPECT_NEAR(std::fabs(wrap_180(r.radial_deg)), c.to ? 180.0 : 0.0, 1e-6)
            << "at " << s << " s";
        EXPECT_NEAR(c.deviation, 0.0, 1e-6);
    }
    EXPECT_FALSE(was_to);
    EXPECT_NEAR(flip_at, 450.3, 1.0);  // 15.01 NM at 2 NM a minute
    EXPECT_NEAR(min_at, 450.3, 1.0);
    EXPECT_LT(min_distance, 120.0 / 3600.0);  // within one step's travel
    EXPECT_NEAR(w.reading(Radio::Nav1).distance_nm, 30.0 - 15.01, 0.01);
}

// Course 000 through a station at (0,0). An aircraft 1 degree south and 0.05 degree east
// lies on radial atan2(sin 0.05 cos 1, -sin 1) = 177.138: on the TO side, 2.862 degrees east
// of the course line, so the line lies to its left: deviation 2.862 / 10 x 127 = +36.35.
// Mirrored to the north (radial 2.862, FROM) the line is to the left again; to the west it is
// to the right; 0.5 degree off the deviation holds at full scale.
TEST(WorldGeometry, CourseDeviationAndFlag) {
    struct Case {
        GeoPoint aircraft;
        bool to;
        double deviation;
    } cases[] = {
        {{-1, 0.05}, true, 36.35},   {{1, 0.05}, false, 36.35}, {{-1, -0.05}, true, -36.35},
        {{1, -0.05}, false, -36.35}, {{-1, 0.5}, true, 127.0},  {{1, -0.5}, false, -127.0},
    };
    for (const Case& c : cases) {
        World w = flying(c.aircraft, 0, 120, {vor("ABC", {0, 0})});
        w.tune(Radio::Nav1, "ABC");
        w.set_course1(0);
        CourseReading r = w.vor1_course();
        SCOPED_TRACE(testing::Message()
                     << "aircraft " << c.aircraft.lat_deg << "," << c.aircraft.lon_deg);
        EXPECT_EQ(r.to, c.to);
        EXPECT_NEAR(r.deviation, c.deviation, 0.01);
    }
}

// Heading 000 at 100 kt TAS with 20 kt from 270: the air carries the aircraft east at 20 kt.
// Ground speed sqrt(100^2 + 20^2) = 101.98 kt, track atan(20 / 100) = 11.31 degrees (drift
// right). From (0,0) in 6 minutes: 10 NM north (0.16655 degree), 2 NM east (0.03331 degree).
TEST(WorldMotion, CrosswindDriftsTheAircraft) {
    World w = flying({0, 0}, 0, 100, {}, Wind{270, 20});
    EXPECT_NEAR(w.ground_speed_kt(), 101.98, 0.005);
    EXPECT_NEAR(w.track_deg(), 11.31, 0.005);
    fly(w, 360);
    EXPECT_NEAR(w.aircraft().position.lat_deg, 0.16655, 1e-4);
    EXPECT_NEAR(w.aircraft().position.lon_deg, 0.03331, 1e-4);
    EXPECT_DOUBLE_EQ(w.aircraft().heading_deg, 0.0);  // drift, not a turn

    // A headwind subtracts, a tailwind adds.
    EXPECT_NEAR(flying({0, 0}, 0, 100, {}, Wind{0, 20}).ground_speed_kt(), 80.0, 1e-9);
    EXPECT_NEAR(flying({0, 0}, 0, 100, {}, Wind{180, 20}).ground_speed_kt(), 120.0, 1e-9);
}

TEST(WorldMotion, TheWindDoesNotMoveAnAircraftOnTheGround) {
    AircraftState a;
    a.heading_deg = 0;
    a.ias_kt = 10;
    a.on_ground = true;
    World w(a, Wind{270, 20}, 0, {});
    EXPECT_NEAR(w.track_deg(), 0.0, 1e-9);
    EXPECT_NEAR(w.ground_speed_kt(), 10.0, 1e-9);
}

// Standard atmosphere density ratios from the table: 0.7385 at 10000 ft, 0.2462 at 40000 ft
// (above the tropopause at 36089 ft).
TEST(WorldMotion, TrueAirspeedFromTheStandardAtmosphere) {
    struct Case {
        double altitude_ft, ias, tas;
    } cases[] = {
        {0, 200, 200.0},
        {10000, 200, 200 / std::sqrt(0.7385)},  // 232.73
        {40000, 250, 250 / std::sqrt(0.2462)},  // 503.84
    };
    for (const Case& c : cases) {
        World w = flying({0, 0}, 0, c.ias, {}, {}, c.altitude_ft);
        EXPECT_NEAR(w.true_airspeed_kt(), c.tas, 0.1) << c.altitude_ft << " ft";
    }
}

// 3 degrees a second toward the commanded heading, the short way unless told which way.
TEST(WorldMotion, TurnsAtTheStandardRate) {
    struct Case {
        double from, to;
        TurnDirection turn;
        double seconds, heading;
    } cases[] = {
        {0, 90, TurnDirection::Shortest, 10, 30}, {0, 90, TurnDirection::Shortest, 40, 90},
        {0, 90, TurnDirection::Left, 10, 330},    {0, 90, TurnDirection::Left, 90, 90},
        {350, 10, TurnDirection::Shortest, 5, 5}, {10, 350, TurnDirection::Shortest, 5, 355},
        {0, 180, TurnDirection::Right, 20, 60},   {0, 180, TurnDirection::Left, 20, 300},
        {90, 90, TurnDirection::Left, 10, 90},  // already there: no circle
    };
    for (const Case& c : cases) {
        World w = flying({0, 0}, c.from, 120);
        w.command_heading(c.to, c.turn);
        fly(w, c.seconds, 0.1);
        EXPECT_NEAR(w.aircraft().heading_deg, c.heading, 1e-6)
            << c.from << " to " << c.to << " after " << c.seconds << " s";
    }
}

TEST(WorldMotion, ClimbsAndDescendsAtTheCommandedRate) {
    World w = flying({0, 0}, 0, 120, {}, {}, 3000);
    w.command_altitude(2000, 1000);
    fly(w, 30);
    EXPECT_NEAR(w.aircraft().altitude_ft, 2500, 1e-9);
    EXPECT_NEAR(w.vertical_speed_fpm(), -1000, 1e-9);
    fly(w, 31);
    EXPECT_DOUBLE_EQ(w.aircraft().altitude_ft, 2000);
    EXPECT_EQ(w.vertical_speed_fpm(), 0);
    w.command_altitude(2600, 1200);
    fly(w, 10);
    EXPECT_NEAR(w.aircraft().altitude_ft, 2200, 1e-9);
}

// From 200 to 250 kt, and to 150: the speed changes by at most 2 kt/s, its rate of change
// builds up and dies away by at most 1 kt/s each second (no jolt at either end), it never goes
// past the commanded speed, and it is on it within 40 s.
TEST(WorldMotion, SpeedChangesSmoothly) {
    constexpr double dt = 1.0 / 18;
    for (double target : {250.0, 150.0}) {
        World w = flying({0, 0}, 0, 200);
        w.command_speed(target);
        double previous = 200, previous_change = 0;
        for (int frame = 1; frame <= 40 * 18; ++frame) {
            w.step(dt);
            double ias = w.aircraft().ias_kt, change = ias - previous;
            ASSERT_LE(std::fabs(change), 2.0 * dt + 1e-9) << "at frame " << frame;
            ASSERT_LE(std::fabs(change - previous_change), 1.0 * dt * dt + 1e-9)
                << "jolt at frame " << frame;
            ASSERT_LE(std::fabs(ias - 200), std::fabs(target - 200) + 1e-9)
                << "overshoot at frame " << frame;
            previous = ias, previous_change = change;
        }
        EXPECT_DOUBLE_EQ(w.aircraft().ias_kt, target);
    }
}

TEST(WorldMotion, StepsThatAreNotTimeDoNothing) {
    World w = flying({0, 0}, 0, 120);
    w.command_heading(90);
    for (double dt : {0.0, -1.0, std::nan(""), double(INFINITY)})
        w.step(dt);
    EXPECT_EQ(w.elapsed_s(), 0);
    EXPECT_EQ(w.aircraft().heading_deg, 0);
    EXPECT_EQ(w.aircraft().position.lat_deg, 0);
}

TEST(WorldRadios, TuningChecksTheStationAndItsKind) {
    World w = flying({0, 0}, 0, 120, {vor("VOR", {0, 1}), {"NDB", StationKind::Ndb, {1, 0}, 50}});
    EXPECT_TRUE(w.tune(Radio::Nav1, "VOR"));
    EXPECT_FALSE(w.tune(Radio::Nav1, "NDB"));  // nav radios take VORs
    EXPECT_FALSE(w.tune(Radio::Adf, "VOR"));
    EXPECT_FALSE(w.tune(Radio::Nav2, "XYZ"));
    EXPECT_TRUE(w.tune(Radio::Adf, "NDB"));
    EXPECT_EQ(w.reading(Radio::Nav1).station->ident, "VOR");  // the refused tuning left it
    EXPECT_TRUE(w.tune(Radio::Nav1, ""));
    EXPECT_EQ(w.reading(Radio::Nav1).station, nullptr);
}

}  // namespace
