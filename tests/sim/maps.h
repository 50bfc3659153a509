#pragma once
// Register maps of the instrument models, as data: each loads plausible values (and the hooks
// that keep the live ones moving) into a simulated instrument.
#include "tests/sim/sim.h"

#include <cmath>
#include <vector>

namespace sim {

void load_klv6401(Sim &sim);
void load_klv6400(Sim &sim);
void load_bxn9(Sim &sim);
// Every model's registers in one slave; where two maps share an address the KLV6401's value is
// kept, then the KLV6400's (the application reads those two). klv-sim serves this.
void load_all_models(Sim &sim);

// Helpers the maps share.

// A three-phase supply's instantaneous values, wobbling, in the order the instruments keep
// them: V1 V2 V3, V12 V23 V31, IL1 IL2 IL3 IFN, P1 P2 P3 P123, Q1 Q2 Q3 Q123, S1 S2 S3 S123,
// PF1 PF2 PF3 PF, frequency, mean phase voltage, mean line voltage, mean current.
constexpr int kInstantaneousValues = 30;
std::vector<float> instantaneous_values(const Sim &sim);
// Demand values that follow them: P, Q, S, current.
inline const std::vector<float> kDemandValues = {8400.0f, 1980.0f, 8600.0f, 12.9f};

inline float wobble(const Sim &sim, float centre, float swing, float phase = 0)
{
    return centre + swing * static_cast<float>(std::sin(sim.seconds() / 7.0 + phase));
}

// Clock bytes as the status blocks hold them: year-2000 month, day hour, minute second, 0.
inline std::vector<uint16_t> clock_registers(const Sim &sim)
{
    auto c = sim.clock();
    return {static_cast<uint16_t>(c[0] << 8 | c[1]), static_cast<uint16_t>(c[2] << 8 | c[3]),
            static_cast<uint16_t>(c[4] << 8 | c[5]), 0};
}

} // namespace sim
