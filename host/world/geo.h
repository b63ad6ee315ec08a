// Positions on the earth, taken as a sphere: great-circle distances, courses and travel.
// Angles in degrees, distances in nautical miles.
#pragma once

struct GeoPoint {
    double lat_deg = 0;  // -90 (south) to 90 (north)
    double lon_deg = 0;  // -180 (west) to 180 (east)
};

// The mean earth radius, 6371.0 km, in nautical miles of 1852 m.
constexpr double kEarthRadiusNm = 6371.0 / 1.852;

// Great-circle distance.
double distance_nm(GeoPoint from, GeoPoint to);
// Initial great-circle course from `from` toward `to`, clockwise from true north, 0 to 360
// (0 when the points coincide).
double course_deg(GeoPoint from, GeoPoint to);
// The point reached by leaving `from` on the given initial course along a great circle.
GeoPoint travel(GeoPoint from, double course_deg, double distance_nm);

// An angle brought into [0, 360).
double wrap_360(double deg);
// An angle brought into (-180, 180].
double wrap_180(double deg);
