// The world model's tokens fed to the real navigation display: what the display shows must be
// what the world does. Its ground speed (computed by the display itself from IAS, altitude and
// the wind components) follows the model's within the error of the display's own TAS rule, and
// its deviation bar stands on the side where the course line lies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/draw/image.h"
#include "host/load/element_tree.h"
#include "tests/support/test_host.h"
#include "host/world/world.h"

namespace {

class DisplayFedByTheWorld : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.load(std::string(MODULE_DIR) + "/mapscope.so", &error)) << error;
        ASSERT_TRUE(host.install(&error)) << error;
    }

    // The world's tokens in, two updates: the display's module variables are refreshed after
    // its element pass, so the second pass is the first to see them all.
    void show(const World& world) {
        world.write_tokens(host.session().token_sink());
        EXPECT_TRUE(host.take_errors().empty()) << "every token in the kind the session checks";
        host.update();
        host.update();
    }

    const ElementHeader* string_at(int x, int y) {
        for (const TreeEntry& e : walk_element_tree(host.root(), host.gauge().module().memory()).order)
            if (e.element->kind == kElementString && e.element->position.x == x &&
                e.element->position.y == y)
                return e.element;
        ADD_FAILURE() << "no string at " << x << "," << y;
        return nullptr;
    }

    TestHost host;
};

// The display's rule for TAS over IAS below 26000 ft, from the altitude in metres it reads.
double display_tas_ratio(double altitude_ft) {
    return 1.0 + 1.56e-05 * (altitude_ft * 0.3048 * 3.2804);
}

// The display's GS is |TAS_display along the heading + wind|, the model's |TAS_model along the
// heading + wind|: they differ by at most |TAS_display - TAS_model|, the error of the display's
// linear TAS rule against the standard atmosphere (0.15 % at 3000 ft, 0.4 % at 5000 ft).
// Strong winds from every side check that both add the wind the same way round.
TEST_F(DisplayFedByTheWorld, GroundSpeedFollowsTheModel) {
    struct Case {
        double altitude_ft, heading;
        Wind wind;
    } cases[] = {
        {0, 30, {0, 0}},      {0, 30, {30, 60}},    {1500, 90, {270, 60}},  {3000, 90, {90, 60}},
        {3000, 0, {270, 45}}, {5000, 200, {0, 80}}, {5000, 315, {135, 35}}, {2000, 180, {200, 25}},
    };
    const ElementHeader* gs = string_at(9, 6);
    ASSERT_NE(gs, nullptr);
    for (const Case& c : cases) {
        AircraftState a;
        a.altitude_ft = c.altitude_ft;
        a.heading_deg = c.heading;
        a.ias_kt = 200;
        World world(a, c.wind, 0, {});
        show(world);
        double shown = host.result(gs).value;  // the displayed value before truncation
        double formula_error =
            std::fabs(display_tas_ratio(c.altitude_ft) * 200 - world.true_airspeed_kt());
        SCOPED_TRACE(testing::Message() << c.altitude_ft << " ft, heading " << c.heading
                                        << ", wind " << c.wind.from_deg << "/" << c.wind.speed_kt);
        EXPECT_NEAR(shown, world.ground_speed_kt(), formula_error + 0.01);
        EXPECT_LT(formula_error, 0.005 * world.true_airspeed_kt());
    }
}

// Rose display, course 000 through a station at (0,0), the aircraft 1 degree south and 0.05
// degree east or west of the course line (deviation +36 or -36): seen on the screen, the
// bar stands left of the centre when the line lies to the aircraft's left, right otherwise.
TEST_F(DisplayFedByTheWorld, DeviationBarStandsWhereTheCourseLineLies) {
    ASSERT_TRUE(host.click(300, -90));  // the mode knob: rose display
    // Mean x of the cyan pixels: the course pointer is the same in every case, the bar moves.
    auto cyan_centre = [&](double east_deg) {
        AircraftState a;
        a.position = {-1, east_deg};
        a.ias_kt = 200;
        World world(a, {}, 0, {{"ABC", StationKind::Vor, {0, 0}, 200}});
        world.tune(Radio::Nav1, "ABC");
        world.set_course1(0);
        show(world);
        host.draw();
        const Frame* f = host.frame();
        double sum = 0, count = 0;
        for (int y = 0; y < f->image.height; ++y)
            for (int x = 0; x < f->image.width; ++x)
                if (f->image.at(x, y) == Rgba{0, 255, 255, 255}) sum += x + f->origin_x, ++count;
        EXPECT_GT(count, 0) << "no cyan: the course set is not shown";
        return sum / count;
    };
    double centred = cyan_centre(0), line_left = cyan_centre(0.05), line_right = cyan_centre(-0.05);
    EXPECT_NEAR(centred, 92.5, 1.0);
    EXPECT_LT(line_left, centred - 1.0);
    EXPECT_GT(line_right, centred + 1.0);
}

}  // namespace
