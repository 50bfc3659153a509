#pragma once
// The one three-phase supply that every model's map of the simulated instrument measures: per
// phase a voltage, a current and a power factor, and the frequency. Every other instantaneous value
// of any map is derived from these, so that the screens agree with each other as a real
// instrument's would.
#include <array>
#include <vector>

namespace sim {

constexpr int kPhases = 3;

struct Supply {
    std::array<double, kPhases> volts{};         // phase to neutral, rms
    std::array<double, kPhases> amps{};          // rms
    std::array<double, kPhases> power_factor{};  // P / S, the current lagging
    double hertz = 50;
};

// The supply at its centre values, which the maxima, minima and demands are spread about; the
// energy counters grow at its powers.
Supply nominal_supply();
// The supply `seconds` after the simulator was made: each quantity wobbles slowly about its
// centre. One request reads one moment, so that the values of a block belong together.
Supply supply_at(double seconds);

// Per phase: S = V I, P = S PF, Q the rest of S, lagging; the totals are the phases' sums.
struct Powers {
    std::array<double, kPhases> active{}, reactive{}, apparent{};
    double total_active = 0, total_reactive = 0, total_apparent = 0;
    double power_factor() const { return total_active / total_apparent; }
};
Powers powers(const Supply &supply);
// V12, V23, V31 of phase voltages 120 degrees apart.
std::array<double, kPhases> line_voltages(const Supply &supply);
// The magnitude of the phase currents' sum, each lagging its voltage by its power factor's angle.
double neutral_current(const Supply &supply);
// The largest departure from the three values' mean, in percent of it.
double unbalance_percent(const std::array<double, kPhases> &values);
// The supply's fundamentals, where the voltages and currents carry the given total harmonic
// distortion (fractions): smaller voltages and currents carrying the same active power, each power
// factor the displacement factor (cos phi).
Supply fundamentals(const Supply &supply, const std::array<double, kPhases> &thd_volts,
                    const std::array<double, kPhases> &thd_amps);
// The angle of phase k's voltage, degrees.
constexpr double kPhaseAngles[kPhases] = {0, -120, 120};

// The instantaneous values in the order the instruments keep them: V1 V2 V3, V12 V23 V31, IL1 IL2
// IL3 IFN, P1 P2 P3 P123 (W), Q1 Q2 Q3 Q123 (var), S1 S2 S3 S123 (VA), PF1 PF2 PF3 PF, frequency,
// mean phase voltage, mean line voltage, mean current.
constexpr int kInstantaneousValues = 30;
std::vector<float> instantaneous_values(const Supply &supply);

} // namespace sim
