// KLV6400 register map (holding registers unless marked).
#include "tests/sim/maps.h"

#include <algorithm>
#include <array>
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

// How far the maxima and minima lie from the supply's centre values, as fractions, for the phase
// and line voltages, the currents, the neutral current, the total P, Q and S, the power factor and
// the frequency. A maximum is its centre times 1 + spread and its minimum the centre divided by it,
// so that both keep the centre's sign and the minimum stays below the maximum however wide.
constexpr int kExtremeQuantities = 15;
constexpr double kExtremeSpreads[kExtremeQuantities] = {0.04, 0.04, 0.04, 0.04, 0.04, 0.04, 0.3, 0.3,
                                                        0.3, 0.8, 0.3, 0.5, 0.3, 0.015, 0.004};

std::vector<double> extreme_centres()
{
    Supply supply = nominal_supply();
    Powers p = powers(supply);
    std::array<double, kPhases> line = line_voltages(supply);
    std::vector<double> v(supply.volts.begin(), supply.volts.end());
    v.insert(v.end(), line.begin(), line.end());
    v.insert(v.end(), supply.amps.begin(), supply.amps.end());
    v.insert(v.end(), {neutral_current(supply), p.total_active, p.total_reactive, p.total_apparent,
                       p.power_factor(), supply.hertz});
    return v;
}

// The power-quality floats: flicker Pst and Plt per phase, voltage and current unbalance (%), THD
// of V1 V2 V3 I1 I2 I3 (%), PF1 PF2 PF3 PF and cos phi 1 to 3. The flicker wobbles on its own;
// the rest is the supply's.
constexpr int kFlickerValues = 6;
const float kFlickerCentres[kFlickerValues] = {0.40f, 0.44f, 0.37f, 0.38f, 0.41f, 0.36f};
const float kFlickerSwings[kFlickerValues] = {0.05f, 0.05f, 0.05f, 0.01f, 0.01f, 0.01f};
constexpr int kSeries = 6;

std::vector<float> quality_values(double seconds, const Supply &supply, const Supply &fundamental,
                                  const std::vector<uint16_t> &thd)
{
    std::vector<float> q;
    for (int i = 0; i < kFlickerValues; ++i)
        q.push_back(wobble(seconds, kFlickerCentres[i], kFlickerSwings[i], static_cast<float>(i)));
    q.push_back(static_cast<float>(unbalance_percent(supply.volts)));
    q.push_back(static_cast<float>(unbalance_percent(supply.amps)));
    for (uint16_t hundredths : thd)
        q.push_back(hundredths / 100.0f);
    q.insert(q.end(), supply.power_factor.begin(), supply.power_factor.end());
    q.push_back(static_cast<float>(powers(supply).power_factor()));
    q.insert(q.end(), fundamental.power_factor.begin(), fundamental.power_factor.end());
    return q;
}

// The fundamentals: phase voltages, line voltages, currents, active (kW) and reactive (kvar)
// power per phase, three to a quantity, then the total active, reactive and apparent power and
// the power factor.
std::vector<float> fundamental_values(const Supply &fundamental)
{
    Powers p = powers(fundamental);
    std::array<double, kPhases> line = line_voltages(fundamental);
    std::vector<double> v(fundamental.volts.begin(), fundamental.volts.end());
    v.insert(v.end(), line.begin(), line.end());
    v.insert(v.end(), fundamental.amps.begin(), fundamental.amps.end());
    for (const auto &per_phase : {p.active, p.reactive})
        for (double watts : per_phase)
            v.push_back(watts / 1000);
    v.insert(v.end(), {p.total_active / 1000, p.total_reactive / 1000, p.total_apparent / 1000, p.power_factor()});
    return std::vector<float>(v.begin(), v.end());
}

// The event record: the latest records of the histories, newest first, each as day and month,
// year - 2000 and hour, minute and event class (1 to 6, in the histories' order), and the record's
// extreme; entries beyond the records held stay 0.
constexpr int kEventRecordEntries = 5;
constexpr int kEventEntryRegisters = 4;

std::vector<uint16_t> latest_events(const Sim &s)
{
    struct Event {
        std::array<int, 6> when;  // year, month, day, hour, minute, second
        std::array<uint16_t, kEventEntryRegisters> entry;
    };
    std::vector<Event> events;
    for (uint16_t file = kFirstHistoryFile; file <= kLastHistoryFile; ++file)
        for (uint16_t record = 0;; ++record) {
            std::vector<uint16_t> r = s.get_file_record(file, record);
            if (r.size() < kHistoryRecordRegisters)
                break;
            int minute = r[2] >> 8;
            events.push_back({{r[1] >> 8, r[0] & 0xFF, r[0] >> 8, r[1] & 0xFF, minute, r[2] & 0xFF},
                              {r[0], r[1], static_cast<uint16_t>(minute << 8 | (file - kFirstHistoryFile + 1)),
                               r[kHistoryExtremeWord]}});
        }
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.when > b.when; });
    std::vector<uint16_t> words(kEventRecordEntries * kEventEntryRegisters, 0);
    for (size_t k = 0; k < events.size() && k < kEventRecordEntries; ++k)
        std::copy(events[k].entry.begin(), events[k].entry.end(), words.begin() + static_cast<long>(k * kEventEntryRegisters));
    return words;
}

} // namespace

void load_klv6400(Sim &sim)
{
    // Energies and tariff energies grow with time, from 0 again after a clear: the consumed
    // totals, the generated ones, five counters the map does not name, then each kind per phase.
    auto cleared_at = std::make_shared<double>(-1);
    auto counters = std::make_shared<TariffCounters>(kTariffConfig);
    auto energies = [cleared_at, counters](Sim &s) {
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
        s.set_floats(Table::Holding, kTariffs, counters->totals(s));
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

    // The live values are the supply's at the moment of the request; the quality screen's THD
    // agrees with the harmonics screen's, and the fundamentals carry it.
    std::vector<uint16_t> thd(harmonics.begin(), harmonics.begin() + kSeries);
    std::array<double, kPhases> thd_volts{}, thd_amps{};
    for (int k = 0; k < kPhases; ++k) {
        thd_volts[k] = thd[static_cast<std::size_t>(k)] / 10000.0;
        thd_amps[k] = thd[static_cast<std::size_t>(k + kPhases)] / 10000.0;
    }
    // Voltages in tenths, currents in thousandths, then the rest in tenths (1403 the total of the
    // three phases' 1404 to 1406); the first six words, the phase and line voltages, are live.
    std::vector<uint16_t> quality_words = {2304, 2298, 2311, 3989, 3996, 3982, 12345, 11820, 12910, 310, 295,
                                           330,  498,  0,    0,    21,   21,   19,   23,    500,   12,  8};
    auto live = [thd, thd_volts, thd_amps, quality_words](Sim &s, double seconds) {
        Supply supply = supply_at(seconds);
        Supply fundamental = fundamentals(supply, thd_volts, thd_amps);
        s.set_floats(Table::Holding, kQualityFloats, quality_values(seconds, supply, fundamental, thd));
        s.set_floats(Table::Holding, kFundamentals, fundamental_values(fundamental));
        std::array<double, kPhases> line = line_voltages(supply);
        std::vector<uint16_t> words = quality_words;
        for (int k = 0; k < kPhases; ++k) {
            words[static_cast<std::size_t>(k)] = static_cast<uint16_t>(std::lround(10 * supply.volts[k]));
            words[static_cast<std::size_t>(k + kPhases)] = static_cast<uint16_t>(std::lround(10 * line[k]));
        }
        s.set_holding_registers(kQualityWords, words);
        std::vector<float> instant = instantaneous_values(supply);
        std::vector<float> v(instant.begin() + kFirstVirtualValue, instant.end());
        v.push_back(kDemandValues[0]);
        s.set_floats(Table::Input, kVirtual, v);
        s.set_registers(Table::Holding, kStatus, clock_registers(s));
    };
    energies(sim);
    live(sim, sim.seconds());
    sim.add_hook([energies, live](Sim &s, const Request &r) {
        energies(s);
        live(s, r.time);
    });

    sim.set_holding_registers(kStatus + 4, {0, 0x0001, 0, 3});
    sim.set_u32(Table::Holding, kDiCounters, 1520);
    sim.set_u32(Table::Holding, kDiCounters + 2, 87);
    sim.set_floats(Table::Holding, kPulseWeights, {0.1f, 1.0f});

    // Maxima and minima: 15 quantities a column, the columns in pairs (maximum, minimum) of the
    // present period, this month and the two months before, the older ones a little wider.
    std::vector<float> maxmin;
    const std::vector<double> centres = extreme_centres();
    for (int i = 0; i < 120; ++i) {
        int column = i / kExtremeQuantities, row = i % kExtremeQuantities;
        double factor = 1 + kExtremeSpreads[row] * (1 + 0.1 * (column / 2));
        maxmin.push_back(static_cast<float>(column % 2 ? centres[static_cast<std::size_t>(row)] / factor
                                                       : centres[static_cast<std::size_t>(row)] * factor));
    }
    sim.set_floats(Table::Holding, kMaxMin, maxmin);
    // Maximum demand: 6 quantities a column (P, Q, S, IL1, IL2, IL3), the columns the present
    // and previous period, the peak, this month's and the two months' before.
    const float demand_values[] = {kDemandValues[0], kDemandValues[1], kDemandValues[2],
                                   kDemandCurrents[0], kDemandCurrents[1], kDemandCurrents[2]};
    const float periods[] = {1.0f, 0.97f, 1.12f, 1.10f, 1.08f, 1.05f};
    std::vector<float> demand;
    for (float period : periods)
        for (float value : demand_values)
            demand.push_back(value * period);
    sim.set_floats(Table::Holding, kMaxDemand, demand);

    sim.set_text(Table::Holding, kMakerInfo, "KLV6400 SN 25-118203", 16);
    sim.set_holding_registers(kMakerInfo + 16, {0x0203, 0x0110, 0x0001, 0x2025, 0x0612, 0, 0, 0,
                                                0, 0, 0, 0, 0, 0, 0, 0});

    // Record counts, in the high bytes: over- and under-voltage, over- and under-current, over-
    // and under-load, each as many as its history file holds (there the BXN9 map keeps them), then
    // four classes without a history; and the event record, which follows the histories until it
    // is erased.
    auto record_erased = std::make_shared<bool>(false);
    auto records = [record_erased](Sim &s) {
        std::vector<uint16_t> words;
        for (uint16_t file = kFirstHistoryFile; file <= kLastHistoryFile; ++file)
            words.push_back(static_cast<uint16_t>(std::min<size_t>(s.file_records(file), 0xFF) << 8));
        for (uint16_t count : {0, 0, 1, 0})
            words.push_back(static_cast<uint16_t>(count << 8));
        s.set_holding_registers(kRecordCounts, words);
        if (!*record_erased)
            s.set_holding_registers(kEventRecord, latest_events(s));
    };
    records(sim);
    sim.add_hook([records](Sim &s, const Request &) { records(s); });

    sim.set_holding_registers(kBasicConfig, {0x0103, 5, 100, 1, 0, 0x0001, 0, 230, 400, 0, 1, 0, 1});
    sim.set_holding_registers(kMaxDemandConfig, {0, 0x0001, 15, 1});
    sim.set_holding_registers(kQualifyConfig, {2530, 2070, 1000, 500});
    sim.set_holding_registers(kDo1Config, {1, 150, 7, 250, 0x4366, 0, 0x4120, 0});
    sim.set_holding_registers(kDiConfig, {1, 0, 100, 1, 0, 100, 0});
    sim.set_holding_registers(kTariffConfig, tariff_configuration());
    sim.set_floats(Table::Holding, kAlarmLimits, {253, 207, 253, 207, 253, 207, 15, 0, 15, 0, 15, 0});
    sim.set_floats(Table::Holding, kAlarmLimits2, {8000, 0, 0.85f, 1, 50.5f, 49.5f});
    sim.set_coils(kDo1Coil, {false});

    sim.add_clear_hook([cleared_at, counters, energies, record_erased](Sim &s, uint8_t form, uint8_t code) {
        if (form != 0xA9)
            return;
        switch (code) {
        case 0xA0:
            *cleared_at = s.seconds();
            counters->clear(s);
            energies(s);
            break;
        case 0xA1: s.set_floats(Table::Holding, kMaxDemand, std::vector<float>(36, 0.0f)); break;
        case 0xA2: s.set_floats(Table::Holding, kMaxMin, std::vector<float>(120, 0.0f)); break;
        case 0xA3:
            *record_erased = true;
            s.set_holding_registers(kEventRecord, std::vector<uint16_t>(kEventRecordEntries * kEventEntryRegisters, 0));
            break;
        case 0xA6: s.set_holding_registers(kDiCounters, {0, 0, 0, 0}); break;
        }
    });
}

} // namespace sim
