// The radios: which station each one is tuned to, and what it receives there.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/world/world.h"

using namespace world_rules;

namespace {

StationKind kind_of(Radio radio) {
    return radio == Radio::Adf ? StationKind::Ndb : StationKind::Vor;
}

}  // namespace

bool World::tune(Radio radio, std::string_view ident) {
    int& slot = tuned_[int(radio)];
    if (ident.empty()) {
        slot = -1;
        return true;
    }
    for (size_t i = 0; i < stations_.size(); ++i) {
        if (stations_[i].ident != ident) continue;
        if (stations_[i].kind != kind_of(radio)) return false;
        slot = int(i);
        return true;
    }
    return false;
}

StationReading World::reading(Radio radio) const {
    StationReading r;
    int index = tuned_[int(radio)];
    if (index < 0) return r;
    const Station& s = stations_[size_t(index)];
    r.station = &s;
    const GeoPoint& here = aircraft_.position;
    r.distance_nm = distance_nm(here, s.position);
    r.received = r.distance_nm <= s.range_nm;
    r.radial_deg = course_deg(s.position, here);
    r.bearing_deg = course_deg(here, s.position);
    r.relative_deg = wrap_360(r.bearing_deg - aircraft_.heading_deg);
    GroundVector g = ground_vector();
    double b = r.bearing_deg * std::numbers::pi / 180.0;
    r.closure_kt = g.east_kt * std::sin(b) + g.north_kt * std::cos(b);
    return r;
}

// The course line through the station along the selected course: seen from the station, the
// aircraft is on the FROM side while its radial lies within 90 degrees of the course, on the TO
// side otherwise. The offset is the angle at the station between the course line and the
// aircraft, counted positive when the line lies to the aircraft's left as it flies the course.
CourseReading World::vor1_course() const {
    CourseReading c;
    StationReading r = reading(Radio::Nav1);
    double from_side =
        wrap_180(r.radial_deg - course1_deg_);  // aircraft right of the outbound line: > 0
    c.to = std::fabs(from_side) > 90.0;
    c.offset_deg = c.to ? wrap_180(course1_deg_ + 180.0 - r.radial_deg) : from_side;
    c.deviation = std::clamp(c.offset_deg / kDeviationFullScaleDeg * kDeviationFullScale,
                             -kDeviationFullScale, kDeviationFullScale);
    return c;
}
