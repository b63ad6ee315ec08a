/*
 * Spherical-earth navigation: haversine distance, the initial great-circle course, and the point
 * reached from a course and distance. Angles are in degrees and distances in nautical miles, and
 * the wrapping functions bring course and travel results into range.
 */
#include "host/world/geo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

double rad(double deg) {
    return deg * kRadPerDeg;
}
double deg(double rad) {
    return rad / kRadPerDeg;
}

}  // namespace

double wrap_360(double d) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    d = std::fmod(d, 360.0);
    if (d < 0) d += 360.0;
    return d >= 360.0 ? 0.0 : d;  // -1e-17 + 360 rounds to 360
}

double wrap_180(double d) {
    d = wrap_360(d);
    // 270 becomes -90, while 180 stays 180.
    return d > 180.0 ? d - 360.0 : d;
}

// Haversine form: well-conditioned for the short distances of station passage.
double distance_nm(GeoPoint a, GeoPoint b) {
    double dlat = rad(b.lat_deg - a.lat_deg), dlon = rad(b.lon_deg - a.lon_deg);
    double s = std::sin(dlat / 2), t = std::sin(dlon / 2);
    double h = s * s + std::cos(rad(a.lat_deg)) * std::cos(rad(b.lat_deg)) * t * t;
    // Rounding can push h a hair past 1 for nearly opposite points, where asin would give NaN; the
    // clamp prevents that.
    return 2.0 * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0))) * kEarthRadiusNm;
}

double course_deg(GeoPoint a, GeoPoint b) {
    double p1 = rad(a.lat_deg), p2 = rad(b.lat_deg), dlon = rad(b.lon_deg - a.lon_deg);
    double y = std::sin(dlon) * std::cos(p2);
    double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dlon);
    return wrap_360(deg(std::atan2(y, x)));
}

GeoPoint travel(GeoPoint from, double course, double distance) {
    double p1 = rad(from.lat_deg), l1 = rad(from.lon_deg), c = rad(course);
    // Example: 60 nm is 60 / 3440.07 = 0.01744 rad, so travelling 60 nm east from (0, 0) reaches
    // about (0, 0.9993).
    double d = distance / kEarthRadiusNm;  // central angle, radians
    double sin_p2 = std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(c);
    double p2 = std::asin(std::clamp(sin_p2, -1.0, 1.0));
    double l2 = l1 + std::atan2(std::sin(c) * std::sin(d) * std::cos(p1),
                                std::cos(d) - std::sin(p1) * sin_p2);
    return {deg(p2), wrap_180(deg(l2))};
}
