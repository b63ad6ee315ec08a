/*
 * Computes the density ratio for an altitude from the standard atmosphere's two layers, and true
 * airspeed from that ratio.
 */
#include "host/world/atmosphere.h"

#include <cmath>

namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kSeaLevelK = 288.15;
constexpr double kLapseKPerM = 0.0065;
constexpr double kTropopauseM = 11000.0;
constexpr double kGravity = 9.80665;        // m/s2
constexpr double kGasConstant = 287.05287;  // dry air, J/(kg K)
// Density ratio exponent in the troposphere: g / (R lapse) - 1.
constexpr double kTroposphereExponent = kGravity / (kGasConstant * kLapseKPerM) - 1.0;

// With these constants the exponent is about 4.256. At 10000 ft (3048 m) the base is 0.9312, which
// gives 0.738.
double troposphere_ratio(double m) {
    return std::pow(1.0 - kLapseKPerM * m / kSeaLevelK, kTroposphereExponent);
}

}  // namespace

double density_ratio(double altitude_ft) {
    double m = altitude_ft * kMetresPerFoot;
    if (m <= kTropopauseM) return troposphere_ratio(m);
    double t = kSeaLevelK - kLapseKPerM * kTropopauseM;  // 216.65 K
    // Above 11 km the temperature is constant, so density falls exponentially with a scale height
    // of R t / g, about 6342 m.
    return troposphere_ratio(kTropopauseM) *
           std::exp(-kGravity / (kGasConstant * t) * (m - kTropopauseM));
}

double true_airspeed_kt(double ias_kt, double altitude_ft) {
    return ias_kt / std::sqrt(density_ratio(altitude_ft));
}
