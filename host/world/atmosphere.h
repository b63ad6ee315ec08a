// The standard atmosphere, for true airspeed: sea level 15 degrees C and 1013.25 hPa, the
// temperature falling 6.5 degrees a kilometre up to 11 km and constant above. The aircraft's
// altitude is taken as the standard atmosphere's (no temperature or pressure deviation).
#pragma once

// Air density at the altitude over density at sea level: 1 at sea level, about 0.738 at
// 10000 ft, about 0.246 at 40000 ft.
double density_ratio(double altitude_ft);

// True airspeed from indicated airspeed, the indicated speed taken as the equivalent airspeed
// (no instrument, position or compressibility error): TAS = IAS / sqrt(density ratio).
double true_airspeed_kt(double ias_kt, double altitude_ft);
