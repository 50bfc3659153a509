/*
 * Derives every simulated measurement from one three-phase supply. supply_at moves fixed centre
 * values with slow sines. The other functions compute powers, line voltages, neutral current,
 * unbalance and harmonic fundamentals from a Supply alone, sharing no state. instantaneous_values
 * strings these results into the flat float block.
 */
#include "tests/sim/supply.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Centres chosen so that the phases' powers are the hourly growth of the energy counters (about
// 2.8 kW, 0.64 kvar and 2.86 kVA a phase).
constexpr Supply kNominal = {{230.5, 229.7, 231.0}, {12.42, 11.95, 12.70}, {0.975, 0.977, 0.971}, 50.0};

// Slow enough that a screen's successive reads look like one supply drifting, each quantity with
// its own period and phase so that they do not move in step.
double swing(double seconds, double period, double offset) { return std::sin(seconds / period + offset); }

double sum(const std::array<double, kPhases> &values) { return std::accumulate(values.begin(), values.end(), 0.0); }

double mean(const std::array<double, kPhases> &values) { return sum(values) / kPhases; }

} // namespace

Supply nominal_supply() { return kNominal; }

Supply supply_at(double seconds)
{
    Supply s = kNominal;
    for (int k = 0; k < kPhases; ++k) {
        // Since swing divides seconds by its period argument, the true period here is 2π·7 ≈ 44 s.
        // Voltages stay within ±0.6 %, currents within ±1.5 %, power factors within ±0.004 and
        // frequency within ±0.02 Hz of centre.
        s.volts[k] *= 1 + 0.006 * swing(seconds, 7, 2.1 * k);
        s.amps[k] *= 1 + 0.015 * swing(seconds, 5, 1 + 1.3 * k);
        s.power_factor[k] += 0.004 * swing(seconds, 11, 2 + k);
    }
    s.hertz += 0.02 * swing(seconds, 13, 0);
    return s;
}

Powers powers(const Supply &supply)
{
    Powers p;
    for (int k = 0; k < kPhases; ++k) {
        p.apparent[k] = supply.volts[k] * supply.amps[k];
        p.active[k] = p.apparent[k] * supply.power_factor[k];
        // Q is the share of S that P leaves: for PF 0.975, sqrt(1 − 0.950625) ≈ 0.222 of S.
        p.reactive[k] = p.apparent[k] * std::sqrt(1 - supply.power_factor[k] * supply.power_factor[k]);
    }
    p.total_active = sum(p.active);
    p.total_reactive = sum(p.reactive);
    p.total_apparent = sum(p.apparent);
    return p;
}

std::array<double, kPhases> line_voltages(const Supply &supply)
{
    std::array<double, kPhases> line{};
    for (int k = 0; k < kPhases; ++k) {
        double a = supply.volts[k], b = supply.volts[(k + 1) % kPhases];
        // This is the magnitude of the difference of two phasors 120° apart. For a = b = 230 it
        // gives 230·√3 ≈ 398.4 V.
        line[k] = std::sqrt(a * a + b * b + a * b);
    }
    return line;
}

double neutral_current(const Supply &supply)
{
    std::complex<double> total;
    for (int k = 0; k < kPhases; ++k)
        total += std::polar(supply.amps[k], kPhaseAngles[k] * kPi / 180 - std::acos(supply.power_factor[k]));
    return std::abs(total);
}

double unbalance_percent(const std::array<double, kPhases> &values)
{
    double centre = mean(values), furthest = 0;
    for (double v : values)
        furthest = std::max(furthest, std::abs(v - centre));
    // For {230, 229, 231}, the mean is 230 and the furthest value lies 1 away, giving about 0.43
    // %.
    return 100 * furthest / centre;
}

Supply fundamentals(const Supply &supply, const std::array<double, kPhases> &thd_volts,
                    const std::array<double, kPhases> &thd_amps)
{
    Supply f = supply;
    for (int k = 0; k < kPhases; ++k) {
        // An rms value is its fundamental times sqrt(1 + THD²). Dividing by that factor leaves the
        // fundamental, and raising PF by both factors keeps P unchanged. With THD 0.1 on both, PF
        // 0.975 becomes about 0.985, capped at 1.
        double v = std::sqrt(1 + thd_volts[k] * thd_volts[k]), i = std::sqrt(1 + thd_amps[k] * thd_amps[k]);
        f.volts[k] = supply.volts[k] / v;
        f.amps[k] = supply.amps[k] / i;
        f.power_factor[k] = std::min(1.0, supply.power_factor[k] * v * i);
    }
    return f;
}

std::vector<float> instantaneous_values(const Supply &supply)
{
    Powers p = powers(supply);
    std::array<double, kPhases> line = line_voltages(supply);
    std::vector<double> v(supply.volts.begin(), supply.volts.end());
    v.insert(v.end(), line.begin(), line.end());
    v.insert(v.end(), supply.amps.begin(), supply.amps.end());
    v.push_back(neutral_current(supply));
    for (const auto &[phases, total] : {std::pair{p.active, p.total_active}, std::pair{p.reactive, p.total_reactive},
                                        std::pair{p.apparent, p.total_apparent}}) {
        v.insert(v.end(), phases.begin(), phases.end());
        v.push_back(total);
    }
    v.insert(v.end(), supply.power_factor.begin(), supply.power_factor.end());
    v.push_back(p.power_factor());
    v.insert(v.end(), {supply.hertz, mean(supply.volts), mean(line), mean(supply.amps)});
    // The 3+3+4+4+4+4+4+4 values come to kInstantaneousValues (30) and are narrowed to float only
    // here.
    return std::vector<float>(v.begin(), v.end());
}

} // namespace sim
