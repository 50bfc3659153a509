// KLV6400 register map (holding registers unless marked).
#include "tests/sim/maps.h"

#include <algorithm>
#include <memory>

namespace sim {

namespace {

enum : uint16_t {
    kEnergies = 60,             // 25 floats (60-109)
    kTariffs = 110,             // 65 floats (110-239)
    kStatus = 240,              // 16: clock 240-243, DO1 244, DI 245, status 246, type 247,
    kDiCounters = 248,          //     two 32-bit DI counters 248-251,
    kPulseWeights = 252,        //     two float pulse weights 252-255
    kMaxMin = 256,              // 120 floats (256-495)
    kMaxDemand = 1024,          // 36 floats (1024-1095)
    kQualityFloats = 1280,      // 21 floats (1280-1321)
    kFundamentals = 1322,       // 19 floats (1322-1359)
    kQualityWords = 1388,       // 22 words (1388-1409; 1400-1402 unused by the program)
    kHarmonics = 1410,          // 63 groups of six series V1 V2 V3 I1 I2 I3, hundredths of %
    kVirtual = 32,              // input registers: 18 floats (32-67), P123 onwards, as the BXN9's
    kThd = 1410,                // input registers: 6 signed hundredths
    kMakerInfo = 1792,          // 32
    kEventRecord = 2016,        // 5 entries of 4 registers
    kRecordCounts = 2036,       // 10: count in the high byte
    kBasicConfig = 2049,        // 13 (2049-2061)
    kMaxDemandConfig = 2062,    // 4
    kQualifyConfig = 2066,      // 4
    kDo1Config = 2070,          // 8, with 2055
    kDiConfig = 2107,           // 7
    kTariffConfig = 2116,       // 43
    kAlarmLimits = 2160,        // 12 floats
    kAlarmLimits2 = 2192,       // 6 floats
};
constexpr uint16_t kDo1Coil = 0;
constexpr int kFirstVirtualValue = 13;  // P123 of the instantaneous values
constexpr int kHarmonicGroups = 63;
constexpr int kUnnamedEnergies = 5;  // registers 76 to 85

// What the maxima and minima hold: phase and line voltages, currents, neutral current, total P,
// Q and S, the power factor and the frequency, and how far the extremes lie from them.
constexpr int kExtremeQuantities = 15;
const float kExtremeNominals[kExtremeQuantities] = {230.4f, 229.8f, 231.1f, 398.9f, 399.6f, 398.2f, 12.3f, 11.8f,
                                                    12.9f, 0.6f, 8320.0f, 1930.0f, 8530.0f, 0.975f, 50.0f};
const float kExtremeSpreads[kExtremeQuantities] = {0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.3f, 0.3f,
                                                   0.3f, 0.8f, 0.3f, 0.5f, 0.3f, 0.015f, 0.004f};

// The power-quality floats: flicker Pst and Plt per phase, voltage and current unbalance (%),
// THD of V1 V2 V3 I1 I2 I3 (%, filled in from the harmonics), PF1 PF2 PF3 PF and cos phi 1 to 3.
const float kQualityCentres[] = {0.40f, 0.44f, 0.37f, 0.38f, 0.41f, 0.36f, 0.8f, 4.5f, 0, 0, 0, 0, 0, 0,
                                 0.975f, 0.978f, 0.972f, 0.975f, 0.981f, 0.983f, 0.979f};
const float kQualitySwings[] = {0.05f, 0.05f, 0.05f, 0.01f, 0.01f, 0.01f, 0.1f, 0.4f, 0, 0, 0, 0, 0, 0,
                                0.004f, 0.004f, 0.004f, 0.004f, 0.003f, 0.003f, 0.003f};
constexpr int kQualityThd = 8;
constexpr int kSeries = 6;

// The fundamentals: phase voltages, line voltages, currents, active (kW) and reactive (kvar)
// power per phase, three to a quantity, then the total active, reactive and apparent power and
// the power factor.
const float kFundamentalCentres[] = {228.1f, 227.5f, 228.8f, 394.9f, 395.6f, 394.2f, 12.2f, 11.7f, 12.8f, 2.74f,
                                     2.63f, 2.80f, 0.62f, 0.58f, 0.66f, 8.17f, 1.86f, 8.38f, 0.975f};

} // namespace

void load_klv6400(Sim &sim)
{
    // Energies and tariff energies grow with time, from 0 again after a clear: the consumed
    // totals, the generated ones, five counters the map does not name, then each kind per phase.
    auto cleared_at = std::make_shared<double>(-1);
    auto energies = [cleared_at](Sim &s) {
        double hours = (s.seconds() - std::max(*cleared_at, 0.0)) / 3600;
        bool cleared = *cleared_at >= 0;
        std::vector<float> v;
        for (int kind = 0; kind < kEnergyKinds; ++kind)
            v.push_back(static_cast<float>(consumed_total(kind, hours, cleared)));
        for (const EnergyCounter &generated : kGenerated)
            v.push_back(static_cast<float>(counted(generated, hours, cleared)));
        for (int i = 0; i < kUnnamedEnergies; ++i)
            v.push_back(static_cast<float>((cleared ? 0 : 16529.0 + 523.0 * i) + (6.0 + 2 * (i % 4)) * hours));
        for (const auto &kind : kConsumed)
            for (const EnergyCounter &phase : kind)
                v.push_back(static_cast<float>(counted(phase, hours, cleared)));
        s.set_floats(Table::Holding, kEnergies, v);
        s.set_floats(Table::Holding, kTariffs, tariff_totals(hours, cleared));
    };

    // THD first, then harmonics 2 to 63 falling with their order, even ones far lower, in
    // hundredths of %. Each series' THD is the root of the sum of its harmonics' squares.
    std::vector<uint16_t> harmonics(kHarmonicGroups * kSeries);
    const double amplitude[kSeries] = {1200, 1150, 1250, 2500, 2400, 2600};
    for (int series = 0; series < kSeries; ++series) {
        double squares = 0;
        for (int group = 1; group < kHarmonicGroups; ++group) {
            int order = group + 1;
            double v = amplitude[series] * std::pow(order, -1.5) * (order % 2 ? 1.0 : 0.2);
            harmonics[static_cast<std::size_t>(group * kSeries + series)] = static_cast<uint16_t>(std::lround(v));
            squares += v * v;
        }
        harmonics[static_cast<std::size_t>(series)] = static_cast<uint16_t>(std::lround(std::sqrt(squares)));
    }
    sim.set_holding_registers(kHarmonics, harmonics);
    sim.set_input_registers(kThd, std::vector<uint16_t>(harmonics.begin(), harmonics.begin() + kSeries));

    // Instantaneous values wobble around their nominal values; the quality screen's THD agrees
    // with the harmonics screen's.
    auto live = [harmonics](Sim &s) {
        std::vector<float> q;
        for (int i = 0; i < 21; ++i)
            q.push_back(i >= kQualityThd && i < kQualityThd + kSeries
                            ? harmonics[static_cast<std::size_t>(i - kQualityThd)] / 100.0f
                            : wobble(s, kQualityCentres[i], kQualitySwings[i], static_cast<float>(i)));
        s.set_floats(Table::Holding, kQualityFloats, q);
        std::vector<float> fundamentals;
        for (int i = 0; i < 19; ++i)
            fundamentals.push_back(
                wobble(s, kFundamentalCentres[i], kFundamentalCentres[i] * 0.004f, static_cast<float>(i)));
        s.set_floats(Table::Holding, kFundamentals, fundamentals);
        std::vector<float> instant = instantaneous_values(s);
        std::vector<float> v(instant.begin() + kFirstVirtualValue, instant.end());
        v.push_back(kDemandValues[0]);
        s.set_floats(Table::Input, kVirtual, v);
        s.set_registers(Table::Holding, kStatus, clock_registers(s));
    };
    energies(sim);
    live(sim);
    sim.add_hook([energies, live](Sim &s, const Request &) {
        energies(s);
        live(s);
    });

    sim.set_holding_registers(kStatus + 4, {0, 0x0001, 0, 3});
    sim.set_u32(Table::Holding, kDiCounters, 1520);
    sim.set_u32(Table::Holding, kDiCounters + 2, 87);
    sim.set_floats(Table::Holding, kPulseWeights, {0.1f, 1.0f});

    // Maxima and minima: 15 quantities a column, the columns in pairs (maximum, minimum) of the
    // present period, this month and the two months before, the older ones a little wider.
    std::vector<float> maxmin;
    for (int i = 0; i < 120; ++i) {
        int column = i / kExtremeQuantities, row = i % kExtremeQuantities;
        float spread = kExtremeSpreads[row] * (1 + 0.1f * static_cast<float>(column / 2));
        maxmin.push_back(kExtremeNominals[row] * (column % 2 ? 1 - spread : 1 + spread));
    }
    sim.set_floats(Table::Holding, kMaxMin, maxmin);
    // Maximum demand: 6 quantities a column (P, Q, S, IL1, IL2, IL3), the columns the present
    // and previous period, the peak, this month's and the two months' before.
    const float demand_values[] = {8400.0f, 1980.0f, 8600.0f, 12.9f, 12.4f, 13.1f};
    const float periods[] = {1.0f, 0.97f, 1.12f, 1.10f, 1.08f, 1.05f};
    std::vector<float> demand;
    for (float period : periods)
        for (float value : demand_values)
            demand.push_back(value * period);
    sim.set_floats(Table::Holding, kMaxDemand, demand);

    // Voltages in tenths, currents in thousandths, then the rest in tenths (1403 the total of the
    // three phases' 1404 to 1406).
    sim.set_holding_registers(kQualityWords, {2304, 2298, 2311, 3989, 3996, 3982, 12345, 11820, 12910, 310, 295, 330,
                                              498, 0, 0, 21, 21, 19, 23, 500, 12, 8});


    sim.set_text(Table::Holding, kMakerInfo, "KLV6400 SN 25-118203", 16);
    sim.set_holding_registers(kMakerInfo + 16, {0x0203, 0x0110, 0x0001, 0x2025, 0x0612, 0, 0, 0,
                                                0, 0, 0, 0, 0, 0, 0, 0});

    // Event record: day, month, year-2000, hour, minute, event code, value.
    sim.set_holding_registers(kEventRecord, {0x0E0C, 0x1A08, 0x1E01, 2561, 0x0D0C, 0x1A17, 0x0502, 1950,
                                             0x0B0C, 0x1A10, 0x2A03, 15230, 0x090C, 0x1A06, 0x1104, 4100,
                                             0x020C, 0x1A14, 0x3B01, 2548});
    // Record counts, in the high bytes: over- and under-voltage, over- and under-current, over-
    // and under-load, each as many as its history file holds (there the BXN9 map keeps them), then
    // four classes without a history.
    auto counts = [](Sim &s) {
        std::vector<uint16_t> words;
        for (uint16_t file = kFirstHistoryFile; file <= kLastHistoryFile; ++file)
            words.push_back(static_cast<uint16_t>(std::min<size_t>(s.file_records(file), 0xFF) << 8));
        for (uint16_t count : {0, 0, 1, 0})
            words.push_back(static_cast<uint16_t>(count << 8));
        s.set_holding_registers(kRecordCounts, words);
    };
    counts(sim);
    sim.add_hook([counts](Sim &s, const Request &) { counts(s); });

    sim.set_holding_registers(kBasicConfig, {0x0103, 5, 100, 1, 0, 0x0001, 0, 230, 400, 0, 1, 0, 1});
    sim.set_holding_registers(kMaxDemandConfig, {0, 0x0001, 15, 1});
    sim.set_holding_registers(kQualifyConfig, {2530, 2070, 1000, 500});
    sim.set_holding_registers(kDo1Config, {1, 150, 7, 250, 0x4366, 0, 0x4120, 0});
    sim.set_holding_registers(kDiConfig, {1, 0, 100, 1, 0, 100, 0});
    std::vector<uint16_t> tariff_config;
    for (int i = 0; i < 43; ++i)
        tariff_config.push_back(static_cast<uint16_t>(i % 2 ? i % 3 + 1 : (i * 2) % 24));
    sim.set_holding_registers(kTariffConfig, tariff_config);
    sim.set_floats(Table::Holding, kAlarmLimits, {253, 207, 253, 207, 253, 207, 15, 0, 15, 0, 15, 0});
    sim.set_floats(Table::Holding, kAlarmLimits2, {8000, 0, 0.85f, 1, 50.5f, 49.5f});
    sim.set_coils(kDo1Coil, {false});

    sim.add_clear_hook([cleared_at, energies](Sim &s, uint8_t form, uint8_t code) {
        if (form != 0xA9)
            return;
        switch (code) {
        case 0xA0:
            *cleared_at = s.seconds();
            energies(s);
            break;
        case 0xA1: s.set_floats(Table::Holding, kMaxDemand, std::vector<float>(36, 0.0f)); break;
        case 0xA2: s.set_floats(Table::Holding, kMaxMin, std::vector<float>(120, 0.0f)); break;
        case 0xA3: s.set_holding_registers(kEventRecord, std::vector<uint16_t>(20, 0)); break;
        case 0xA6: s.set_holding_registers(kDiCounters, {0, 0, 0, 0}); break;
        }
    });
}

} // namespace sim
