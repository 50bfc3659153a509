// The KLV6401 command set against the simulated instrument: every command of both sets on the wire
// and what it decodes, the two sets byte for byte alike, a failed block at every place, edge
// values, and the simulator's own map served to every reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "instruments/comandos.h"
#include "instruments/klv6401/klv6401_comandos.h"
#include "tests/link/modbus_fixture.h"
#include "tests/sim/maps.h"
#include "tests/support/scoped_setting.h"

namespace {

using Bytes = std::vector<uint8_t>;
using sim::Table;

constexpr unsigned char kSlave = ModbusLink::kSlave;
constexpr int kMakerText = 0xFF00;

// Registers as the simulated instrument holds them. Even registers, where every float's high word
// sits, keep a finite single's exponent, so that decoded floats compare as numbers.
uint16_t pattern(int reg) { return static_cast<uint16_t>(reg % 2 == 0 ? 0x4000 | (reg & 0x0FFF) : (reg * 7) & 0xFFFF); }

// Data handed to every writer: byte i is i + 1.
const unsigned char *write_data()
{
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(256);
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = static_cast<unsigned char>(i + 1);
        return d;
    }();
    return data.data();
}

uint8_t hi(int v) { return static_cast<uint8_t>(v >> 8); }
uint8_t lo(int v) { return static_cast<uint8_t>(v); }

// Request frames from the slave address on, without CRC or Modbus TCP header.
Bytes rd(int first, int count) { return {kSlave, kFnReadHolding, hi(first), lo(first), 0, lo(count)}; }
Bytes wr(int first, int count, int offset)
{
    Bytes f{kSlave, kFnWriteRegisters, hi(first), lo(first), 0, lo(count), lo(2 * count)};
    f.insert(f.end(), write_data() + offset, write_data() + offset + 2 * count);
    return f;
}
const Bytes kReadCoil{kSlave, kFnReadCoils, 0, 4, 0, 1};
Bytes coil(int value) { return {kSlave, kFnWriteCoil, 0, 4, hi(value), lo(value)}; }

// Where decoded values land in the caller's buffer, in the test's own terms.
enum class Kind {
    Raw,        // register bytes, high first; dest counts bytes
    Float,      // two registers, high word first -> float
    Word,       // one register -> uint16_t
    WordFloat,  // one unsigned register -> float
    WordInt32,  // one unsigned register -> int32_t
    Coil,       // the coil's state as the reply's one data byte
};
struct Values {
    Kind kind;
    int first;  // first register (coil for Coil)
    int n;      // values
    int dest;   // element of the kind's type
    int block;  // the transaction that brings them
};

using Run = std::function<int(ModbusLink &, unsigned char *)>;

struct Case {
    const char *name;
    Run own;     // Vexo2_KLV6401_
    Run shared;  // Vexo_KLV6401_
    std::vector<Bytes> requests;
    std::vector<Values> values;
    bool library_write = false;  // through the library's multi-register write: never the shared pair
};

template <typename T>
Run reader(int (*f)(int, unsigned char, T *, char *, int, char *))
{
    return [f](ModbusLink &l, unsigned char *out) {
        return f(l.Puerto, kSlave, reinterpret_cast<T *>(out), l.Telefono, l.TCP_Puerto, l.IP);
    };
}
Run writer(int (*f)(int, unsigned char, const unsigned char *, char *, int, char *))
{
    return [f](ModbusLink &l, unsigned char *) { return f(l.Puerto, kSlave, write_data(), l.Telefono, l.TCP_Puerto, l.IP); };
}
Run switcher(int (*f)(int, unsigned char, unsigned char, char *, int, char *), unsigned char state)
{
    return [f, state](ModbusLink &l, unsigned char *) { return f(l.Puerto, kSlave, state, l.Telefono, l.TCP_Puerto, l.IP); };
}

#define BOTH_READ(name) reader(Vexo2_KLV6401_##name), reader(Vexo_KLV6401_##name)
#define BOTH_WRITE(name) writer(Vexo2_KLV6401_##name), writer(Vexo_KLV6401_##name)

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = [] {
        std::vector<Case> c = {
            {"LeerConfig_DO1", BOTH_READ(LeerConfig_DO1), {rd(2102, 8), rd(2053, 1)},
             {{Kind::Raw, 2102, 8, 0, 0}, {Kind::Raw, 2053, 1, 16, 1}}},
            {"Escribir_Config_DO1", BOTH_WRITE(Escribir_Config_DO1), {wr(2102, 8, 0), wr(2053, 1, 16)}, {}},
            {"LeerEstado_DO1", BOTH_READ(LeerEstado_DO1), {kReadCoil}, {{Kind::Coil, 4, 1, 0, 0}}},
            {"LeerEstado_Total", BOTH_READ(LeerEstado_Total), {rd(162, 4)}, {{Kind::Raw, 162, 4, 0, 0}}},
            {"LeerAlarmas_Estado", BOTH_READ(LeerAlarmas_Estado), {rd(244, 3)}, {{Kind::Raw, 244, 3, 0, 0}}},
            // Bytes 4 to 31 are never written.
            {"LeerInfo_Fabricante", BOTH_READ(LeerInfo_Fabricante), {rd(2048, 2), rd(kMakerText, 16)},
             {{Kind::Raw, 2048, 2, 0, 0}, {Kind::Raw, kMakerText, 16, 32, 1}}},
            {"LeerTarifas_Total", BOTH_READ(LeerTarifas_Total), {rd(500, 70), rd(570, 60)},
             {{Kind::Float, 500, 35, 0, 0}, {Kind::Float, 570, 30, 35, 1}}},
            {"LeerTarifas_Config_Total", BOTH_READ(LeerTarifas_Config_Total), {rd(2363, 24), rd(2387, 19)},
             {{Kind::Word, 2363, 24, 0, 0}, {Kind::Word, 2387, 19, 24, 1}}},
            {"EscribirTarifas_Config_Total", BOTH_WRITE(EscribirTarifas_Config_Total), {wr(2363, 43, 0)}, {}},
            {"LeerFormaOnda_U1", BOTH_READ(LeerFormaOnda_U1), {rd(1824, 32)}, {{Kind::Word, 1824, 32, 0, 0}}},
            {"LeerFormaOnda_U2", BOTH_READ(LeerFormaOnda_U2), {rd(1856, 32)}, {{Kind::Word, 1856, 32, 0, 0}}},
            {"LeerFormaOnda_U3", BOTH_READ(LeerFormaOnda_U3), {rd(1888, 32)}, {{Kind::Word, 1888, 32, 0, 0}}},
            {"LeerFormaOnda_I1", BOTH_READ(LeerFormaOnda_I1), {rd(1920, 32)}, {{Kind::Word, 1920, 32, 0, 0}}},
            {"LeerFormaOnda_I2", BOTH_READ(LeerFormaOnda_I2), {rd(1952, 32)}, {{Kind::Word, 1952, 32, 0, 0}}},
            {"LeerFormaOnda_I3", BOTH_READ(LeerFormaOnda_I3), {rd(1984, 32)}, {{Kind::Word, 1984, 32, 0, 0}}},
            {"Leer_Alarmas_Limites", BOTH_READ(Leer_Alarmas_Limites), {rd(2128, 112), rd(2268, 4)},
             {{Kind::Float, 2128, 56, 0, 0}, {Kind::WordFloat, 2268, 4, 56, 1}}},
            {"Escribir_Alarmas_Limites", BOTH_WRITE(Escribir_Alarmas_Limites), {wr(2128, 112, 0)}, {}, true},
            {"Escribir_Alarmas_Limites_2", BOTH_WRITE(Escribir_Alarmas_Limites_2), {wr(2268, 4, 0)}, {}, true},
            {"Leer_Alarmas_Activacion", BOTH_READ(Leer_Alarmas_Activacion), {rd(2276, 24), rd(2314, 7)},
             {{Kind::WordInt32, 2276, 24, 0, 0}, {Kind::WordInt32, 2314, 7, 24, 1}}},
            {"Escribir_Alarmas_Activacion", BOTH_WRITE(Escribir_Alarmas_Activacion), {wr(2276, 24, 0)}, {}, true},
            {"Escribir_Alarmas_Activacion_2", BOTH_WRITE(Escribir_Alarmas_Activacion_2), {wr(2314, 7, 0)}, {}, true},
        };
        const std::pair<unsigned char, int> states[] = {{0, 0x0000}, {1, 0xFF00}, {2, 0xFF00}};
        for (auto [state, value] : states)
            c.push_back({"Cambia_Estado_DO1", switcher(Vexo2_KLV6401_Cambia_Estado_DO1, state),
                         switcher(Vexo_KLV6401_Cambia_Estado_DO1, state), {coil(value)}, {}});
        return c;
    }();
    return all;
}

// What the caller's buffer should hold once v is decoded, from the simulator's registers.
void expect_values(const Values &v, const sim::Sim &s, unsigned char *out)
{
    auto w = [&](int i) { return s.get_register(Table::Holding, static_cast<uint16_t>(v.first + i)); };
    auto put = [&](int index, const auto &value) { std::memcpy(out + sizeof value * index, &value, sizeof value); };
    for (int i = 0; i < v.n; ++i) {
        switch (v.kind) {
        case Kind::Raw:
            out[v.dest + 2 * i] = hi(w(i));
            out[v.dest + 2 * i + 1] = lo(w(i));
            break;
        case Kind::Float: {
            const uint32_t bits = static_cast<uint32_t>(w(2 * i)) << 16 | w(2 * i + 1);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            put(v.dest + i, f);
            break;
        }
        case Kind::Word: put(v.dest + i, static_cast<uint16_t>(w(i))); break;
        case Kind::WordFloat: put(v.dest + i, static_cast<float>(w(i))); break;
        case Kind::WordInt32: put(v.dest + i, static_cast<int32_t>(w(i))); break;
        case Kind::Coil: out[v.dest] = s.get_coil(static_cast<uint16_t>(v.first)) ? 1 : 0; break;
        }
    }
}

constexpr int kBufferSize = 512;
constexpr unsigned char kUntouched = 0xEE;

struct alignas(8) Buffer {
    unsigned char bytes[kBufferSize];
    Buffer() { std::memset(bytes, kUntouched, sizeof bytes); }
    Bytes all() const { return Bytes(bytes, bytes + kBufferSize); }
};

class Klv6401Commands : public ModbusLinkTest {
protected:
    void SetUp() override
    {
        ModbusLinkTest::SetUp();
        std::vector<uint16_t> holding(2450);
        for (int r = 0; r < static_cast<int>(holding.size()); ++r)
            holding[r] = pattern(r);
        link.sim.set_holding_registers(0, holding);
        std::vector<uint16_t> text(16);
        for (int r = 0; r < 16; ++r)
            text[r] = pattern(kMakerText + r);
        link.sim.set_holding_registers(kMakerText, text);
        link.sim.set_coils(4, {true});
    }
};

// Each command of each set: its requests on the wire, its values in the caller's buffer (and
// nothing else of it), and which request buffer it used.
TEST_P(Klv6401Commands, EveryCommandOfBothSets)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        Buffer expected;
        for (const Values &v : c.values)
            expect_values(v, link.sim, expected.bytes);
        for (bool shared : {false, true}) {
            SCOPED_TRACE(shared ? "Vexo_KLV6401_" : "Vexo2_KLV6401_");
            link.sim.clear_log();
            std::memset(Trama_Envio, 0, sizeof Trama_Envio);
            Buffer out;
            ASSERT_EQ((shared ? c.shared : c.own)(link, out.bytes), 1);
            const std::vector<sim::Request> log = link.sim.requests();
            ASSERT_EQ(log.size(), c.requests.size());
            for (size_t i = 0; i < log.size(); ++i)
                EXPECT_EQ(log[i].raw, link.on_wire(c.requests[i], log[i].transaction)) << "request " << i;
            EXPECT_EQ(out.all(), expected.all());
            const Bytes &last = c.requests.back();
            const bool in_pair = shared && !c.library_write;
            EXPECT_EQ(Bytes(Trama_Envio, Trama_Envio + last.size()), in_pair ? last : Bytes(last.size(), 0));
        }
    }
}

MODBUS_ON_EVERY_LINK(Klv6401Commands);

// A failed transaction at each place of each command, in both sets: nothing more is sent, the
// blocks before it stay decoded and the rest of the buffer is as it was. Reads fail alternately by
// an exception and by a reply whose byte count is not the one asked for.
class Klv6401Failures : public Klv6401Commands {};

TEST_P(Klv6401Failures, AFailedBlockStopsTheCommand)
{
    for (const Case &c : cases()) {
        for (size_t b = 0; b < c.requests.size(); ++b) {
            for (bool shared : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (shared ? " shared" : " own") + " block " + std::to_string(b));
                link.sim.clear_log();
                for (size_t i = 0; i < b; ++i)
                    link.sim.push_fault(sim::Fault::none());
                const bool read = c.requests[b][1] == kFnReadHolding;
                link.sim.push_fault(read && b % 2 == 1 ? sim::Fault::over_long(2) : sim::Fault::exception(4));
                Buffer out, expected;
                EXPECT_EQ((shared ? c.shared : c.own)(link, out.bytes), -1);
                EXPECT_EQ(link.sim.request_count(), b + 1);
                for (const Values &v : c.values)
                    if (v.block < static_cast<int>(b))
                        expect_values(v, link.sim, expected.bytes);
                EXPECT_EQ(out.all(), expected.all());
            }
        }
    }
}

// Unsigned words stay unsigned as floats and ints; a coil reply's byte is handed over as it came.
TEST_P(Klv6401Failures, EdgeValues)
{
    link.sim.set_holding_registers(2268, {65535, 0, 1, 0x8000});
    link.sim.set_holding_registers(2314, {65535, 0x8000});
    link.sim.set_floats(Table::Holding, 2128, {10.0f, -2.5f});
    float limits[60];
    ASSERT_EQ(Vexo2_KLV6401_Leer_Alarmas_Limites(link.Puerto, kSlave, limits, link.Telefono, link.TCP_Puerto, link.IP),
              1);
    EXPECT_EQ(limits[0], 10.0f);
    EXPECT_EQ(limits[1], -2.5f);
    EXPECT_EQ(limits[56], 65535.0f);
    EXPECT_EQ(limits[59], 32768.0f);
    int words[31];
    ASSERT_EQ(Vexo_KLV6401_Leer_Alarmas_Activacion(link.Puerto, kSlave, words, link.Telefono, link.TCP_Puerto, link.IP),
              1);
    EXPECT_EQ(words[24], 65535);
    EXPECT_EQ(words[25], 32768);

    // The waveform's samples are the registers' 16 bits, which a short reads signed.
    link.sim.set_holding_registers(1856, {0xFFFF, 0x8000, 0x7FFF});
    short samples[32];
    ASSERT_EQ(Vexo2_KLV6401_LeerFormaOnda_U2(link.Puerto, kSlave, samples, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_EQ(samples[0], -1);
    EXPECT_EQ(samples[1], -32768);
    EXPECT_EQ(samples[2], 32767);

    // The relay open.
    link.sim.set_coils(4, {false});
    unsigned char state = 0xEE;
    ASSERT_EQ(Vexo2_KLV6401_LeerEstado_DO1(link.Puerto, kSlave, &state, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_EQ(state, 0);
}

INSTANTIATE_TEST_SUITE_P(Tcp, Klv6401Failures, ::testing::Values(Via::RtuTcp),
                         [](const ::testing::TestParamInfo<Via> &i) { return std::string(via_name(i.param)); });

// The simulator's own KLV6401 map answers every reader with values an instrument would hold, and
// takes every write.
TEST(Klv6401SimulatedMap, ServesEveryBlock)
{
    const ScopedDelayScale pauses(0.1);
    ModbusLink link;
    sim::load_klv6401(link.sim);
    ASSERT_EQ(link.open(Via::RtuTcp), 0);
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        Buffer out;
        EXPECT_EQ(c.own(link, out.bytes), 1);
    }
    sim::load_klv6401(link.sim);  // the writes above put the test's data in

    unsigned char status[8];
    ASSERT_EQ(Vexo2_KLV6401_LeerEstado_Total(link.Puerto, kSlave, status, link.Telefono, link.TCP_Puerto, link.IP), 1);
    const sim::Sim::ClockBytes clock = link.sim.clock();
    auto seconds = [](const unsigned char *b) {
        std::tm t{};
        t.tm_year = b[0] + 100;
        t.tm_mon = b[1] - 1;
        t.tm_mday = b[2];
        t.tm_hour = b[3];
        t.tm_min = b[4];
        t.tm_sec = b[5];
        return static_cast<long>(timegm(&t));
    };
    EXPECT_LE(seconds(clock.data()) - seconds(status), 2);

    unsigned char info[64] = {};
    ASSERT_EQ(Vexo2_KLV6401_LeerInfo_Fabricante(link.Puerto, kSlave, info, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_LE(info[3], 2);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(info + 32), 7), "KLV6401");

    unsigned char config[18];
    ASSERT_EQ(Vexo2_KLV6401_LeerConfig_DO1(link.Puerto, kSlave, config, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_EQ(config[0] << 8 | config[1], 2);

    // A voltage channel swings both ways about zero.
    short u1[32];
    ASSERT_EQ(Vexo2_KLV6401_LeerFormaOnda_U1(link.Puerto, kSlave, u1, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_GT(*std::max_element(u1, u1 + 32), 1000);
    EXPECT_LT(*std::min_element(u1, u1 + 32), -1000);

    float tariffs[65];
    ASSERT_EQ(Vexo2_KLV6401_LeerTarifas_Total(link.Puerto, kSlave, tariffs, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_GT(tariffs[0], tariffs[1]) << "the present total above its first tariff";
    EXPECT_GT(tariffs[64], 0.0f);

    float limits[60];
    ASSERT_EQ(Vexo2_KLV6401_Leer_Alarmas_Limites(link.Puerto, kSlave, limits, link.Telefono, link.TCP_Puerto, link.IP),
              1);
    EXPECT_GT(limits[0], limits[1]);  // over above under
    link.close();
}

}  // namespace
