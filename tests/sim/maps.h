#pragma once
// Register maps of the instrument models, as data: each loads plausible values (and the hooks
// that keep the live ones moving) into a simulated instrument.
#include "tests/sim/sim.h"

#include <cmath>

namespace sim {

void load_klv6401(Sim &sim);
void load_klv6400(Sim &sim);
void load_bxn9(Sim &sim);
// Every model's registers in one slave; where two maps share an address the KLV6401's value is
// kept, then the KLV6400's (the application reads those two). klv-sim serves this.
void load_all_models(Sim &sim);

// Helpers the maps share.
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
