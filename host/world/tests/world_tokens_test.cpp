// The tokens the world writes: every one of the catalogue, in its kind and unit, computed from
// hand-worked states; and no allocation while a flight runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "host/world/world.h"

// Counts allocations while `counting` is set (for the test that a frame allocates nothing).
// The replacements allocate with malloc and free with free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Every form of new and delete but the aligned ones, so that no memory crosses over to the
// library's own.
namespace {
void* counted_malloc(size_t size) {
    if (counting) ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* operator new(size_t size) {
    if (void* p = counted_malloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return counted_malloc(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

struct Written {
    TokenKind kind;
    double number = 0;
    uint32_t integer = 0;
    std::string text;
    int times = 0;
};

class RecordingSink final : public TokenSink {
public:
    void number(uint32_t t, double v) override { put(t, TokenKind::Number).number = v; }
    void integer(uint32_t t, uint32_t v) override { put(t, TokenKind::Integer).integer = v; }
    void text(uint32_t t, std::string_view v) override { put(t, TokenKind::Text).text = v; }

    std::map<uint32_t, Written> values;

    double number(std::string_view name) { return at(name).number; }
    uint32_t integer(std::string_view name) { return at(name).integer; }
    const std::string& text(std::string_view name) { return at(name).text; }

private:
    Written& put(uint32_t t, TokenKind kind) {
        Written& w = values[t];
        w.kind = kind;
        ++w.times;
        return w;
    }
    const Written& at(std::string_view name) {
        const TokenInfo* info = find_token(name);
        EXPECT_NE(info, nullptr) << name;
        static const Written none{TokenKind::Number, NAN, 0xDEADBEEF, "(not written)", 0};
        auto it = info ? values.find(info->token) : values.end();
        return it == values.end() ? none : it->second;
    }
};

class NullSink final : public TokenSink {
public:
    void number(uint32_t, double v) override { sum += v; }
    void integer(uint32_t, uint32_t v) override { sum += v; }
    void text(uint32_t, std::string_view v) override { sum += double(v.size()); }
    double sum = 0;
};

// An aircraft at (0,0) with a VOR due east (VOR 1), a VOR due north (VOR 2) and an NDB due
// east, all 60.04 NM away.
struct Scene {
    AircraftState aircraft;
    Wind wind;
    double start = 10 * 3600 + 50 * 60;  // 10:50:00
    double range = 100;

    World make() const {
        World w(aircraft, wind, start,
                {{"EAS", StationKind::Vor, {0, 1}, range},
                 {"NOR", StationKind::Vor, {1, 0}, range},
                 {"NDB", StationKind::Ndb, {0, 1}, range}});
        w.tune(Radio::Nav1, "EAS");
        w.tune(Radio::Nav2, "NOR");
        w.tune(Radio::Adf, "NDB");
        return w;
    }
};

RecordingSink tokens_of(const World& w) {
    RecordingSink sink;
    w.write_tokens(sink);
    return sink;
}

TEST(WorldTokens, EveryCatalogueTokenOnceInItsKind) {
    RecordingSink sink = tokens_of(Scene{}.make());
    for (const TokenInfo& t : kTokenCatalogue) {
        auto it = sink.values.find(t.token);
        ASSERT_NE(it, sink.values.end()) << t.name << " not written";
        EXPECT_EQ(it->second.times, 1) << t.name;
        EXPECT_EQ(it->second.kind, t.kind) << t.name;
    }
    EXPECT_EQ(sink.values.size(), kTokenCatalogueSize) << "a token outside the catalogue";
}

// The hand-worked geometry in the gauges' units: VOR 1 radial 270 degrees = 49140 in 1/182
// degree, distances 60.04 NM; heading 090 toward VOR 1 and the NDB, VOR 2 on the left.
TEST(WorldTokens, StationsInTheGaugesUnits) {
    Scene s;
    s.aircraft.heading_deg = 90;
    s.aircraft.ias_kt = 150;
    World w = s.make();
    w.set_course1(90);
    RecordingSink t = tokens_of(w);
    EXPECT_NEAR(t.number("vor1_radial"), 270.0 * 182, 0.1 * 182);
    EXPECT_NEAR(t.number("vor1_distance"), 60.04, 0.01);
    EXPECT_NEAR(t.number("vor1_closure"), 150.0, 1e-6);
    EXPECT_EQ(t.number("vor1_course"), 90.0);
    EXPECT_NEAR(t.number("vor1_deviation"), 0.0, 1e-6);
    EXPECT_EQ(t.integer("vor1_flags"), 0x80u);  // course 090 leads to the station
    EXPECT_EQ(t.integer("vor1_usable"), 1u);
    EXPECT_EQ(t.number("vor1_route"), 1.0);
    EXPECT_EQ(t.text("vor1_ident"), "EAS");
    EXPECT_NEAR(t.number("vor2_bearing"), 270.0, 0.01);
    EXPECT_NEAR(t.number("vor2_distance"), 60.04, 0.01);
    EXPECT_EQ(t.number("vor2_usable"), 1.0);
    EXPECT_EQ(t.text("vor2_ident"), "NOR");
    EXPECT_NEAR(t.number("adf_bearing"), 0.0, 0.01);
    EXPECT_EQ(t.number("adf_usable"), 1.0);
    EXPECT_EQ(t.text("adf_ident"), "NDB");

    w.set_course1(270);  // the reciprocal leads away from it
    EXPECT_EQ(tokens_of(w).integer("vor1_flags"), 0x40u);
}

// The ADF's bearing runs -180 to 180, VOR 2's 0 to 360, both from the nose.
TEST(WorldTokens, RelativeBearingRanges) {
    struct Case {
        double heading, adf, vor2;  // the NDB due east, VOR 2 due north
    } cases[] = {{0, 90, 0}, {90, 0, 270}, {180, -90, 180}, {270, 180, 90}, {300, 150, 60}};
    for (const Case& c : cases) {
        Scene s;
        s.aircraft.heading_deg = c.heading;
        RecordingSink t = tokens_of(s.make());
        EXPECT_NEAR(t.number("adf_bearing"), c.adf, 1e-6) << "heading " << c.heading;
        EXPECT_NEAR(t.number("vor2_bearing"), c.vor2, 1e-6) << "heading " << c.heading;
    }
}

// Out of range (60.04 NM against 50): no distances, flags off, the bearing pointers parked
// abeam where the arc display does not show them; the idents stay, as the radios stay tuned.
TEST(WorldTokens, StationsOutOfRange) {
    Scene s;
    s.range = 50;
    RecordingSink t = tokens_of(s.make());
    EXPECT_EQ(t.integer("vor1_usable"), 0u);
    EXPECT_EQ(t.integer("vor1_flags"), 0u);
    EXPECT_EQ(t.number("vor1_route"), 0.0);
    EXPECT_LT(t.number("vor1_distance"), 0.0);
    EXPECT_LT(t.number("vor2_distance"), 0.0);
    EXPECT_EQ(t.number("vor2_usable"), 0.0);
    EXPECT_EQ(t.number("adf_usable"), 0.0);
    EXPECT_EQ(t.number("adf_bearing"), 90.0);
    EXPECT_EQ(t.number("vor2_bearing"), 90.0);
    EXPECT_EQ(t.text("vor1_ident"), "EAS");

    World off = Scene{}.make();
    off.tune(Radio::Nav1, "");
    RecordingSink u = tokens_of(off);
    EXPECT_EQ(u.text("vor1_ident"), "");
    EXPECT_EQ(u.integer("vor1_usable"), 0u);
}

// The aircraft in pilot's units, the gauges' units out: metres, percent, 1/0 flags, and the
// wind as the air's velocity: from 270 at 20 kt moves the air east at 10.29 m/s.
TEST(WorldTokens, AircraftAndWindUnits) {
    Scene s;
    s.aircraft.altitude_ft = 3000;
    s.aircraft.heading_deg = 45;
    s.aircraft.ias_kt = 180;
    s.aircraft.throttle = 0.6;
    s.wind = {270, 20};
    RecordingSink t = tokens_of(s.make());
    EXPECT_NEAR(t.number("altitude_m"), 914.4, 1e-9);
    EXPECT_EQ(t.number("heading"), 45.0);
    EXPECT_EQ(t.number("true_heading"), 45.0);
    EXPECT_EQ(t.number("ias"), 180.0);
    EXPECT_NEAR(t.number("throttle"), 60.0, 1e-9);
    EXPECT_EQ(t.number("wind_direction"), 270.0);
    EXPECT_EQ(t.number("wind_speed"), 20.0);
    EXPECT_NEAR(t.number("wind_east"), 20 * 1852.0 / 3600, 1e-9);
    EXPECT_NEAR(t.number("wind_north"), 0.0, 1e-9);

    s.wind = {0, 10};  // from the north: the air moves south
    RecordingSink n = tokens_of(s.make());
    EXPECT_NEAR(n.number("wind_east"), 0.0, 1e-9);
    EXPECT_NEAR(n.number("wind_north"), -10 * 1852.0 / 3600, 1e-9);
}

// The horn warns while 0x14c is non-zero, 0x80 is below 3 and 0x3c is exactly 0: that must
// mean gear up, power back, in the air.
TEST(WorldTokens, HornConditionMeansGearUpPowerBackInTheAir) {
    struct Case {
        bool gear_up;
        double throttle;
        bool on_ground, warns;
    } cases[] = {
        {true, 0.0, false, true},   {true, 0.02, false, true}, {true, 0.03, false, false},
        {false, 0.0, false, false}, {true, 0.0, true, false},  {true, 1.0, false, false},
    };
    for (const Case& c : cases) {
        Scene s;
        s.aircraft.gear_up = c.gear_up;
        s.aircraft.throttle = c.throttle;
        s.aircraft.on_ground = c.on_ground;
        RecordingSink t = tokens_of(s.make());
        bool warns =
            t.number("gear_up") != 0 && t.number("throttle") < 3 && t.number("on_ground") == 0;
        EXPECT_EQ(warns, c.warns) << "gear " << (c.gear_up ? "up" : "down") << ", throttle "
                                  << c.throttle
                                  << (c.on_ground ? ", on the ground" : ", in the air");
    }
}

// 18 Hz time base in whole ticks, however the steps add up; the clock from 23:59:50 on rolls
// over midnight.
TEST(WorldTokens, ClockAndTimeBase) {
    Scene s;
    s.start = 23 * 3600 + 59 * 60 + 50;
    World w = s.make();
    for (int frame = 1; frame <= 15 * 18; ++frame) {
        w.step(1.0 / 18);
        ASSERT_EQ(tokens_of(w).number("time_base"), double(frame)) << "frame " << frame;
    }
    RecordingSink t = tokens_of(w);
    EXPECT_EQ(t.number("clock_hour"), 0.0);
    EXPECT_EQ(t.number("clock_minute"), 0.0);
    EXPECT_EQ(t.number("clock_second"), 5.0);

    World before = s.make();
    before.step(9.5);
    RecordingSink b = tokens_of(before);
    EXPECT_EQ(b.number("clock_hour"), 23.0);
    EXPECT_EQ(b.number("clock_minute"), 59.0);
    EXPECT_EQ(b.number("clock_second"), 59.0);
    EXPECT_EQ(b.number("time_base"), 171.0);
}

// A held raw value stands in for the computed one (and a token outside the catalogue is
// written too) until it is released.
TEST(WorldTokens, HeldValuesUntilReleased) {
    World w = Scene{}.make();
    TokenValue flags{0x2a, TokenKind::Integer, 0, 0x81, {}};
    TokenValue ident{0x2f, TokenKind::Text, 0, 0, "XX\xB0"};
    TokenValue other{0x999, TokenKind::Number, 2.5, 0, {}};
    w.hold(flags);
    w.hold(ident);
    w.hold(other);
    w.hold(TokenValue{0x2a, TokenKind::Integer, 0, 0x82, {}});  // a second value replaces the first
    RecordingSink t = tokens_of(w);
    EXPECT_EQ(t.integer("vor1_flags"), 0x82u);
    EXPECT_EQ(t.values[0x2a].times, 1);
    EXPECT_EQ(t.text("vor1_ident"), "XX\xB0");
    EXPECT_EQ(t.values[0x999].number, 2.5);

    w.release(0x2a);
    w.release(0x999);
    RecordingSink u = tokens_of(w);
    EXPECT_EQ(u.integer("vor1_flags"), 0x40u);  // course 000, station east: FROM
    EXPECT_EQ(u.values.count(0x999), 0u);
    EXPECT_EQ(u.text("vor1_ident"), "XX\xB0");
}

// A flight of 10 minutes at 18 frames a second, turning, climbing, changing speed, with all
// radios tuned and raw values held: no frame allocates.
TEST(WorldTokens, FramesAllocateNothing) {
    Scene s;
    s.aircraft.ias_kt = 200;
    s.aircraft.altitude_ft = 3000;
    World w = s.make();
    w.hold(TokenValue{0x2f, TokenKind::Text, 0, 0, "A long held text that is not short"});
    w.command_heading(270, TurnDirection::Left);
    w.command_altitude(9000, 1500);
    w.command_speed(260);
    NullSink sink;
    counting = true;
    for (int frame = 0; frame < 10 * 60 * 18; ++frame) {
        w.step(1.0 / 18);
        w.write_tokens(sink);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_TRUE(std::isfinite(sink.sum));
}

}  // namespace
