// The KLV6400 command set against the simulated instrument: every command's requests on the wire
// and what it decodes, a failed block at every place of every command, and the pauses of the two
// harmonics readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "instruments/comandos.h"
#include "instruments/klv6400/klv6400_configuracion.h"
#include "instruments/klv6400/klv6400_harmonicos.h"
#include "instruments/klv6400/klv6400_medidas.h"
#include "tests/link/modbus_fixture.h"
#include "tests/sim/maps.h"

namespace {

using Bytes = std::vector<uint8_t>;
using sim::Table;

constexpr unsigned char kSlave = ModbusLink::kSlave;
constexpr unsigned short kPassword = 0x1234;
constexpr int kHarmonics = 1410;
constexpr int kPoints = 63;

// Registers as the simulated instrument holds them. Even registers, where every float's high word
// sits, keep a finite single's exponent, so that decoded floats compare as numbers.
uint16_t pattern(Table table, int reg)
{
    const int salt = table == Table::Input ? 0x155 : 0;
    return static_cast<uint16_t>(reg % 2 == 0 ? 0x4000 | ((reg + salt) & 0x0FFF) : (reg * 7 + salt) & 0xFFFF);
}

// Data handed to every writer: byte i is 0x40 + i.
const std::vector<unsigned char> &write_data()
{
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(128);
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = static_cast<unsigned char>(0x40 + i);
        return d;
    }();
    return data;
}

uint8_t hi(int v) { return static_cast<uint8_t>(v >> 8); }
uint8_t lo(int v) { return static_cast<uint8_t>(v); }

// Request frames from the slave address on, without CRC or Modbus TCP header.
Bytes rd(uint8_t function, int first, int count) { return {kSlave, function, hi(first), lo(first), 0, lo(count)}; }
Bytes wr(int first, int count, int offset)
{
    Bytes f{kSlave, kFnWriteRegisters, hi(first), lo(first), 0, lo(count), lo(2 * count)};
    f.insert(f.end(), write_data().begin() + offset, write_data().begin() + offset + 2 * count);
    return f;
}
Bytes coil(int value) { return {kSlave, kFnWriteCoil, 0, 0, hi(value), lo(value)}; }
Bytes a9(uint8_t code) { return {kSlave, kFnPrivate, 0xA9, code, 0xFF, 0xFF}; }
Bytes aacc(uint8_t code) { return {kSlave, kFnPrivate, 0xAA, 0xCC, hi(kPassword), lo(kPassword), code, 0xFF}; }

// Where decoded values land in the caller's buffer, told in the test's own terms.
enum class Kind {
    Float,      // two registers, high word first -> float
    Double,     // the same single -> double
    Word,       // one register -> uint16_t
    Int32,      // two registers -> int32_t
    Word100,    // signed register / 100.0 -> float
    Raw,        // register bytes, high first; dest counts bytes
    Hundredths, // harmonics word k (from register 1410) div 100 -> series k % 6, point k / 6
};
struct Values {
    Kind kind;
    Table table;
    int first;  // first register
    int n;      // values (Raw, Word, Word100, Hundredths: registers)
    int dest;   // element of the kind's type
    int block;  // the transaction that brings them
};

using Run = std::function<int(ModbusLink &, unsigned char *)>;

struct Case {
    const char *name;
    Run run;
    std::vector<Bytes> requests;
    std::vector<Values> values;
    bool shared;  // builds its frames in Trama_Envio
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
    return [f](ModbusLink &l, unsigned char *) {
        return f(l.Puerto, kSlave, write_data().data(), l.Telefono, l.TCP_Puerto, l.IP);
    };
}
Run clearer(int (*f)(int, unsigned char, char *, int, char *))
{
    return [f](ModbusLink &l, unsigned char *) { return f(l.Puerto, kSlave, l.Telefono, l.TCP_Puerto, l.IP); };
}
Run switcher(unsigned char state)
{
    return [state](ModbusLink &l, unsigned char *) {
        return Vexo_KLV6400_Cambia_Estado_DO1(l.Puerto, kSlave, state, l.Telefono, l.TCP_Puerto, l.IP);
    };
}
int paced_read(ModbusLink &l, unsigned char *out)
{
    double *s = reinterpret_cast<double *>(out);
    return TMP_Vexo_KLV6400_LeerHarmonicos_Total(l.Puerto, kSlave, l.Telefono, l.TCP_Puerto, l.IP, s, s + kPoints,
                                                 s + 2 * kPoints, s + 3 * kPoints, s + 4 * kPoints, s + 5 * kPoints);
}

Case holding_words(const char *name, Run run, int first, int count, Kind kind, bool shared = true)
{
    return {name, std::move(run), {rd(kFnReadHolding, first, count)}, {{kind, Table::Holding, first, count, 0, 0}},
            shared};
}

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = [] {
        const uint8_t H = kFnReadHolding, I = kFnReadInput;
        std::vector<Case> c = {
            {"LeerEnergias", reader(Vexo_KLV6400_LeerEnergias), {rd(H, 60, 50)},
             {{Kind::Double, Table::Holding, 60, 25, 0, 0}}, true},
            {"LeerEnergias_Basicas", reader(Vexo_KLV6400_LeerEnergias_Basicas), {rd(H, 60, 18)},
             {{Kind::Double, Table::Holding, 60, 9, 0, 0}}, true},
            {"LeerTarifas_Total", reader(Vexo_KLV6400_LeerTarifas_Total), {rd(H, 110, 70), rd(H, 180, 60)},
             {{Kind::Float, Table::Holding, 110, 35, 0, 0}, {Kind::Float, Table::Holding, 180, 30, 35, 1}}, true},
            {"LeerCalidad_Flotantes", reader(Vexo_KLV6400_LeerCalidad_Flotantes), {rd(H, 1280, 42)},
             {{Kind::Float, Table::Holding, 1280, 21, 0, 0}}, true},
            {"LeerCalidad_Registros", reader(Vexo_KLV6400_LeerCalidad_Registros), {rd(H, 1388, 12), rd(H, 1403, 7)},
             {{Kind::Word, Table::Holding, 1388, 12, 0, 0}, {Kind::Word, Table::Holding, 1403, 7, 12, 1}}, true},
            {"LeerHarmonicos_Fundamental", reader(Vexo_KLV6400_LeerHarmonicos_Fundamental), {rd(H, 1322, 38)},
             {{Kind::Float, Table::Holding, 1322, 19, 0, 0}}, true},
            {"LeerMaximosMinimos_Total", reader(Vexo_KLV6400_LeerMaximosMinimos_Total),
             {rd(H, 256, 60), rd(H, 316, 60), rd(H, 376, 60), rd(H, 436, 60)},
             {{Kind::Float, Table::Holding, 256, 30, 0, 0}, {Kind::Float, Table::Holding, 316, 30, 30, 1},
              {Kind::Float, Table::Holding, 376, 30, 60, 2}, {Kind::Float, Table::Holding, 436, 30, 90, 3}},
             true},
            {"LeerMaximaDemanda_Total", reader(Vexo_KLV6400_LeerMaximaDemanda_Total), {rd(H, 1024, 72)},
             {{Kind::Float, Table::Holding, 1024, 36, 0, 0}}, true},
            {"Leer_Virtual", reader(Vexo_KLV6400_Leer_Virtual), {rd(I, 32, 36)},
             {{Kind::Float, Table::Input, 32, 1, 0, 0}, {Kind::Float, Table::Input, 40, 1, 1, 0},
              {Kind::Float, Table::Input, 48, 1, 2, 0}, {Kind::Float, Table::Input, 56, 1, 3, 0},
              {Kind::Float, Table::Input, 60, 4, 4, 0}},
             false},
            {"BorrarContadoresEnergia", clearer(Vexo_KLV6400_BorrarContadoresEnergia), {a9(0xA0)}, {}, true},
            {"BorrarMaximaDemanda", clearer(Vexo_KLV6400_BorrarMaximaDemanda), {a9(0xA1)}, {}, true},
            {"BorrarMaximosMinimos", clearer(Vexo_KLV6400_BorrarMaximosMinimos), {a9(0xA2)}, {}, true},
            {"Event_Record_Borrar", clearer(Vexo_KLV6400_Event_Record_Borrar), {a9(0xA3)}, {}, true},
            {"BorrarContadoresPulsos", clearer(Vexo_KLV6400_BorrarContadoresPulsos), {a9(0xA6)}, {}, true},
            {"BorrarCuentaHoras",
             [](ModbusLink &l, unsigned char *) {
                 return Vexo_KLV6400_BorrarCuentaHoras(l.Puerto, kSlave, kPassword, l.Telefono, l.TCP_Puerto, l.IP);
             },
             {aacc(6)}, {}, true},

            holding_words("LeerFechaHora", reader(Vexo_KLV6400_LeerFechaHora), 240, 4, Kind::Raw),
            holding_words("LeerEstadoDO1", reader(Vexo_KLV6400_LeerEstadoDO1), 244, 1, Kind::Raw),
            holding_words("LeerEstado_DO1", reader(Vexo_KLV6400_LeerEstado_DO1), 244, 1, Kind::Raw),
            holding_words("LeerEstadoDI12", reader(Vexo_KLV6400_LeerEstadoDI12), 245, 1, Kind::Raw),
            holding_words("LeerEstado_DI1_DI2", reader(Vexo_KLV6400_LeerEstado_DI1_DI2), 245, 1, Kind::Raw),
            holding_words("LeerEstadoEquipo", reader(Vexo_KLV6400_LeerEstadoEquipo), 246, 1, Kind::Raw),
            holding_words("LeerTipoEquipo", reader(Vexo_KLV6400_LeerTipoEquipo), 247, 1, Kind::Raw),
            {"LeerEstadoDI12_Contadores", reader(Vexo_KLV6400_LeerEstadoDI12_Contadores), {rd(H, 248, 4)},
             {{Kind::Int32, Table::Holding, 248, 2, 0, 0}}, true},
            {"LeerEstadoDI12_PesoPulso", reader(Vexo_KLV6400_LeerEstadoDI12_PesoPulso), {rd(H, 252, 4)},
             {{Kind::Float, Table::Holding, 252, 2, 0, 0}}, true},
            holding_words("LeerEstado_Total", reader(Vexo_KLV6400_LeerEstado_Total), 240, 16, Kind::Raw),
            {"LeerInfo_Fabricante", reader(Vexo_KLV6400_LeerInfo_Fabricante), {rd(H, 1792, 16), rd(H, 1808, 16)},
             {{Kind::Raw, Table::Holding, 1792, 16, 0, 0}, {Kind::Raw, Table::Holding, 1808, 16, 32, 1}}, true},
            holding_words("Leer_Event_Record", reader(Vexo_KLV6400_Leer_Event_Record), 2016, 20, Kind::Raw),
            holding_words("Leer_Numero_Records", reader(Vexo_KLV6400_Leer_Numero_Records), 2036, 10, Kind::Raw),
            holding_words("LeerConfig_Basica", reader(Vexo_KLV6400_LeerConfig_Basica), 2049, 13, Kind::Raw),
            holding_words("LeerConfig_MaxDemanda", reader(Vexo_KLV6400_LeerConfig_MaxDemanda), 2062, 4, Kind::Raw),
            holding_words("LeerConfig_Qualify", reader(Vexo_KLV6400_LeerConfig_Qualify), 2066, 4, Kind::Raw),
            {"LeerConfig_DO1", reader(Vexo_KLV6400_LeerConfig_DO1), {rd(H, 2070, 8), rd(H, 2055, 1)},
             {{Kind::Raw, Table::Holding, 2070, 8, 0, 0}, {Kind::Raw, Table::Holding, 2055, 1, 16, 1}}, true},
            holding_words("LeerConfig_DI1_DI2", reader(Vexo_KLV6400_LeerConfig_DI1_DI2), 2107, 7, Kind::Raw),
            {"LeerTarifas_Config_Total", reader(Vexo_KLV6400_LeerTarifas_Config_Total),
             {rd(H, 2116, 24), rd(H, 2140, 19)},
             {{Kind::Word, Table::Holding, 2116, 24, 0, 0}, {Kind::Word, Table::Holding, 2140, 19, 24, 1}}, true},
            {"Leer_Alarmas_Limites", reader(Vexo_KLV6400_Leer_Alarmas_Limites), {rd(H, 2160, 24), rd(H, 2192, 12)},
             {{Kind::Float, Table::Holding, 2160, 12, 0, 0}, {Kind::Float, Table::Holding, 2192, 6, 12, 1}}, true},

            // Register 2055 (data bytes 12-13) is never part of the basic write, nor 2062 of the
            // maximum-demand write.
            {"EscribirConfigBasica", writer(Vexo_KLV6400_EscribirConfigBasica), {wr(2049, 6, 0), wr(2056, 6, 14)},
             {}, true},
            {"EscribirMaxDemanda", writer(Vexo_KLV6400_EscribirMaxDemanda), {wr(2063, 3, 0)}, {}, true},
            {"EscribirQualify", writer(Vexo_KLV6400_EscribirQualify), {wr(2066, 4, 0)}, {}, true},
            {"Escribir_Config_DO1", writer(Vexo_KLV6400_Escribir_Config_DO1), {wr(2070, 8, 0), wr(2055, 1, 16)},
             {}, true},
            {"Escribir_Config_DI1_DI2", writer(Vexo_KLV6400_Escribir_Config_DI1_DI2), {wr(2107, 7, 0)}, {}, true},
            {"EscribirTarifas_Config_Total", writer(Vexo_KLV6400_EscribirTarifas_Config_Total), {wr(2116, 43, 0)},
             {}, true},
            {"Escribir_Alarmas_Limites", writer(Vexo_KLV6400_Escribir_Alarmas_Limites), {wr(2160, 24, 0)}, {},
             false},
            {"Escribir_Alarmas_Limites_2", writer(Vexo_KLV6400_Escribir_Alarmas_Limites_2), {wr(2192, 12, 0)}, {},
             false},
            {"Cambia_Estado_DO1 0", switcher(0), {coil(0x0000)}, {}, true},
            {"Cambia_Estado_DO1 1", switcher(1), {coil(0xFF00)}, {}, true},
            {"Cambia_Estado_DO1 7", switcher(7), {coil(0xFF00)}, {}, true},
        };

        using Thd = int (*)(int, unsigned char, float *, char *, int, char *);
        const std::pair<const char *, Thd> thd[] = {
            {"Leer_THDV1", Vexo_KLV6400_Leer_THDV1},   {"Leer_THDV2", Vexo_KLV6400_Leer_THDV2},
            {"Leer_THDV3", Vexo_KLV6400_Leer_THDV3},   {"Leer_THDIL1", Vexo_KLV6400_Leer_THDIL1},
            {"Leer_THDIL2", Vexo_KLV6400_Leer_THDIL2}, {"Leer_THDIL3", Vexo_KLV6400_Leer_THDIL3},
        };
        for (int j = 0; j < 6; ++j)
            c.push_back({thd[j].first, reader(thd[j].second), {rd(I, 1410 + j, 1)},
                         {{Kind::Word100, Table::Input, 1410 + j, 1, 0, 0}}, false});

        // The table reader: 6 registers, then six blocks of 62.
        Case table{"LeerHarmonicos_Total", reader(Vexo_KLV6400_LeerHarmonicos_Total), {rd(H, kHarmonics, 6)},
                   {{Kind::Word, Table::Holding, kHarmonics, 6, 0, 0}}, true};
        for (int k = 0; k < 6; ++k) {
            table.requests.push_back(rd(H, 1416 + 62 * k, 62));
            table.values.push_back({Kind::Word, Table::Holding, 1416 + 62 * k, 62, 6 + 62 * k, k + 1});
        }
        c.push_back(table);

        // The graph's paced reader: 12, five times 60, then 66 registers.
        Case paced{"TMP_LeerHarmonicos_Total", paced_read, {}, {}, false};
        const int words[] = {0, 12, 72, 132, 192, 252, 312, 378};
        for (int k = 0; k < 7; ++k) {
            paced.requests.push_back(rd(H, kHarmonics + words[k], words[k + 1] - words[k]));
            paced.values.push_back(
                {Kind::Hundredths, Table::Holding, kHarmonics + words[k], words[k + 1] - words[k], 0, k});
        }
        c.push_back(paced);
        return c;
    }();
    return all;
}

// What the caller's buffer should hold once v is decoded, from the simulator's registers.
void expect_values(const Values &v, const sim::Sim &s, unsigned char *out)
{
    auto w = [&](int i) { return s.get_register(v.table, static_cast<uint16_t>(v.first + i)); };
    auto single = [&](int i) {
        const uint32_t bits = static_cast<uint32_t>(w(2 * i)) << 16 | w(2 * i + 1);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    for (int i = 0; i < v.n; ++i) {
        switch (v.kind) {
        case Kind::Float: {
            const float f = single(i);
            std::memcpy(out + 4 * (v.dest + i), &f, 4);
            break;
        }
        case Kind::Double: {
            const double d = single(i);
            std::memcpy(out + 8 * (v.dest + i), &d, 8);
            break;
        }
        case Kind::Word: {
            const uint16_t x = w(i);
            std::memcpy(out + 2 * (v.dest + i), &x, 2);
            break;
        }
        case Kind::Int32: {
            const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(w(2 * i)) << 16 | w(2 * i + 1));
            std::memcpy(out + 4 * (v.dest + i), &x, 4);
            break;
        }
        case Kind::Word100: {
            const float f = static_cast<float>(static_cast<int16_t>(w(i)) / 100.0);
            std::memcpy(out + 4 * (v.dest + i), &f, 4);
            break;
        }
        case Kind::Raw:
            out[v.dest + 2 * i] = hi(w(i));
            out[v.dest + 2 * i + 1] = lo(w(i));
            break;
        case Kind::Hundredths: {
            const int k = v.first - kHarmonics + i;
            const double d = w(i) / 100;  // whole hundredths, as the graph plots them
            std::memcpy(out + 8 * ((k % 6) * kPoints + k / 6), &d, 8);
            break;
        }
        }
    }
}

constexpr int kBufferSize = 4096;
constexpr unsigned char kUntouched = 0xEE;

struct alignas(8) Buffer {
    unsigned char bytes[kBufferSize];
    Buffer() { std::memset(bytes, kUntouched, sizeof bytes); }
};

// The first byte where the two buffers differ, -1 when none.
int first_difference(const Buffer &a, const Buffer &b)
{
    for (int i = 0; i < kBufferSize; ++i)
        if (a.bytes[i] != b.bytes[i])
            return i;
    return -1;
}

class Klv6400Commands : public ModbusLinkTest {
protected:
    void SetUp() override
    {
        ModbusLinkTest::SetUp();
        std::vector<uint16_t> holding(2250), input(1500);
        for (int r = 0; r < static_cast<int>(holding.size()); ++r)
            holding[r] = pattern(Table::Holding, r);
        for (int r = 0; r < static_cast<int>(input.size()); ++r)
            input[r] = pattern(Table::Input, r);
        link.sim.set_holding_registers(0, holding);
        link.sim.set_input_registers(0, input);
        // The instrument checks the hour-counter clear's password against this register.
        link.sim.set_input_registers(2050, {kPassword});
        link.sim.set_coils(0, {false});
    }
};

TEST_P(Klv6400Commands, EveryCommandOnTheWireAndItsValues)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        link.sim.clear_log();
        std::memset(Trama_Envio, 0, sizeof Trama_Envio);
        Buffer out, expected;
        ASSERT_EQ(c.run(link, out.bytes), 1);
        const std::vector<sim::Request> log = link.sim.requests();
        ASSERT_EQ(log.size(), c.requests.size());
        for (size_t i = 0; i < log.size(); ++i)
            EXPECT_EQ(log[i].raw, link.on_wire(c.requests[i], log[i].transaction)) << "request " << i;
        for (const Values &v : c.values)
            expect_values(v, link.sim, expected.bytes);
        EXPECT_EQ(first_difference(out, expected), -1);
        // The shared pair keeps the last request; the other commands leave it alone.
        const Bytes &last = c.requests.back();
        EXPECT_EQ(Bytes(Trama_Envio, Trama_Envio + last.size()), c.shared ? last : Bytes(last.size(), 0));
    }
}

TEST_P(Klv6400Commands, TheirEdgeValues)
{
    link.sim.set_holding_registers(60, {0x4120, 0x0000});            // 10.0
    link.sim.set_holding_registers(248, {0xFFFF, 0xFFFE});           // -2
    link.sim.set_input_registers(1410, {0x01F4});                    // 5.0
    link.sim.set_input_registers(1415, {0xFF9C});                    // -1.0
    link.sim.set_holding_registers(kHarmonics, {599, 65535, 99});    // 5.0, 655.0, 0.0
    link.sim.set_holding_registers(1415, {1234});
    link.sim.set_holding_registers(1416, {4321});
    link.sim.set_holding_registers(1787, {65001});

    double energies[25];
    ASSERT_EQ(Vexo_KLV6400_LeerEnergias(link.Puerto, kSlave, energies, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_EQ(energies[0], 10.0);
    int counters[2];
    ASSERT_EQ(Vexo_KLV6400_LeerEstadoDI12_Contadores(link.Puerto, kSlave, counters, link.Telefono, link.TCP_Puerto,
                                                     link.IP),
              1);
    EXPECT_EQ(counters[0], -2);
    float thd = 0;
    ASSERT_EQ(Vexo_KLV6400_Leer_THDV1(link.Puerto, kSlave, &thd, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_FLOAT_EQ(thd, 5.0f);
    ASSERT_EQ(Vexo_KLV6400_Leer_THDIL3(link.Puerto, kSlave, &thd, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_FLOAT_EQ(thd, -1.0f);

    double s[6][kPoints];
    ASSERT_EQ(TMP_Vexo_KLV6400_LeerHarmonicos_Total(link.Puerto, kSlave, link.Telefono, link.TCP_Puerto, link.IP,
                                                    s[0], s[1], s[2], s[3], s[4], s[5]),
              1);
    EXPECT_EQ(s[0][0], 5.0);
    EXPECT_EQ(s[1][0], 655.0);
    EXPECT_EQ(s[2][0], 0.0);
    EXPECT_EQ(s[5][0], 12.0);   // register 1415
    EXPECT_EQ(s[0][1], 43.0);   // register 1416
    EXPECT_EQ(s[5][62], 650.0); // register 1787
}

// Both harmonics readers: the table reader pauses 0.2 s before each of its 62-register blocks, the
// graph's reader after each of its seven blocks, the last included. With the pauses at a tenth of
// their length: the transport's closing pause and the command's come between requests.
TEST_P(Klv6400Commands, HarmonicsPauses)
{
    constexpr double kScale = 0.1, kTolerance = 0.002;
    const double spacing = (0.15 + 0.2) * kScale - kTolerance;
    unsigned short words[378];
    link.sim.clear_log();
    ASSERT_EQ(Vexo_KLV6400_LeerHarmonicos_Total(link.Puerto, kSlave, words, link.Telefono, link.TCP_Puerto, link.IP),
              1);
    std::vector<sim::Request> log = link.sim.requests();
    ASSERT_EQ(log.size(), 7u);
    for (size_t i = 1; i < log.size(); ++i) {
        EXPECT_EQ(log[i].first, 1416 + 62 * (i - 1));
        EXPECT_GE(log[i].time - log[i - 1].time, spacing) << "before block " << i;
    }

    // The fourth block fails after three pauses.
    link.sim.clear_log();
    for (int i = 0; i < 3; ++i)
        link.sim.push_fault(sim::Fault::none());
    link.sim.push_fault(sim::Fault::exception(4));
    EXPECT_EQ(Vexo_KLV6400_LeerHarmonicos_Total(link.Puerto, kSlave, words, link.Telefono, link.TCP_Puerto, link.IP),
              -1);
    log = link.sim.requests();
    ASSERT_EQ(log.size(), 4u);
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_GE(log[i].time - log[i - 1].time, spacing);

    Buffer series;
    link.sim.clear_log();
    ASSERT_EQ(paced_read(link, series.bytes), 1);
    const double returned = link.sim.seconds();
    log = link.sim.requests();
    ASSERT_EQ(log.size(), 7u);
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_GE(log[i].time - log[i - 1].time, spacing);
    EXPECT_GE(returned - log.back().time, spacing) << "the pause after the last block";
}

MODBUS_ON_EVERY_LINK(Klv6400Commands);

// What does not depend on the link runs on one: RTU frames over loopback TCP.
class Klv6400OnTcp : public Klv6400Commands {};

// A failed transaction at each place of each command: nothing more is sent, the blocks before
// it stay decoded and the rest of the buffer is as it was. Reads fail alternately by an
// exception and by a reply whose byte count is not the one asked for.
TEST_P(Klv6400OnTcp, AFailedBlockStopsTheCommand)
{
    for (const Case &c : cases()) {
        for (size_t b = 0; b < c.requests.size(); ++b) {
            SCOPED_TRACE(std::string(c.name) + " block " + std::to_string(b));
            link.sim.clear_log();
            for (size_t i = 0; i < b; ++i)
                link.sim.push_fault(sim::Fault::none());
            const uint8_t function = c.requests[b][1];
            const bool read = function == kFnReadHolding || function == kFnReadInput;
            link.sim.push_fault(read && b % 2 == 1 ? sim::Fault::over_long(4) : sim::Fault::exception(4));
            Buffer out, expected;
            EXPECT_EQ(c.run(link, out.bytes), -1);
            EXPECT_EQ(link.sim.request_count(), b + 1);
            for (const Values &v : c.values)
                if (v.block < static_cast<int>(b))
                    expect_values(v, link.sim, expected.bytes);
            EXPECT_EQ(first_difference(out, expected), -1);
        }
    }
}

// The graph's reader at real speed, on one link: seven transactions and seven pauses of 0.2 s,
// the last one before it returns, 2.45 s in all.
TEST_P(Klv6400OnTcp, PacedHarmonicsReaderAtRealSpeed)
{
    utility_set_delay_scale(1.0);
    constexpr double kTolerance = 0.01;
    Buffer series;
    link.sim.clear_log();
    const double start = Timer();
    ASSERT_EQ(paced_read(link, series.bytes), 1);
    const double elapsed = Timer() - start;
    const double returned = link.sim.seconds();
    const std::vector<sim::Request> log = link.sim.requests();
    ASSERT_EQ(log.size(), 7u);
    for (size_t i = 1; i < log.size(); ++i) {
        EXPECT_GT(log[i].first, log[i - 1].first);
        EXPECT_GE(log[i].time - log[i - 1].time, 0.35 - kTolerance) << "after block " << i;
    }
    EXPECT_GE(returned - log.back().time, 0.35 - kTolerance);
    EXPECT_GE(elapsed, 2.45 - kTolerance);
}

// The table reader at real speed: its pauses come before each 62-register block, so after the
// last block only the transport's closing pause of 0.15 s stands before it returns, not 0.35 s.
TEST_P(Klv6400OnTcp, TableHarmonicsReaderReturnsWithoutAPauseAfterItsLastBlock)
{
    utility_set_delay_scale(1.0);
    unsigned short words[378];
    link.sim.clear_log();
    ASSERT_EQ(Vexo_KLV6400_LeerHarmonicos_Total(link.Puerto, kSlave, words, link.Telefono, link.TCP_Puerto, link.IP),
              1);
    const double returned = link.sim.seconds();
    const std::vector<sim::Request> log = link.sim.requests();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log.back().first, 1416 + 62 * 5);
    EXPECT_GE(returned - log.back().time, 0.15 - 0.01);
    EXPECT_LT(returned - log.back().time, 0.25) << "a pause after the last block";
}

INSTANTIATE_TEST_SUITE_P(Tcp, Klv6400OnTcp, ::testing::Values(Via::RtuTcp),
                         [](const ::testing::TestParamInfo<Via> &i) { return std::string(via_name(i.param)); });

// The simulated instrument's own KLV6400 map answers every command, with values a person trying
// the application would find sensible.
class Klv6400Map : public ModbusLinkTest {
protected:
    void SetUp() override
    {
        ModbusLinkTest::SetUp();
        sim::load_klv6400(link.sim);
    }
};

TEST_P(Klv6400Map, AnswersEveryCommand)
{
    float quality[21];
    ASSERT_EQ(Vexo_KLV6400_LeerCalidad_Flotantes(link.Puerto, kSlave, quality, link.Telefono, link.TCP_Puerto, link.IP),
              1);
    EXPECT_NEAR(quality[0], 0.5f, 0.2f) << "flicker Pst L1";
    double s[6][kPoints];
    ASSERT_EQ(TMP_Vexo_KLV6400_LeerHarmonicos_Total(link.Puerto, kSlave, link.Telefono, link.TCP_Puerto, link.IP,
                                                    s[0], s[1], s[2], s[3], s[4], s[5]),
              1);
    // Point n is order n + 1: the third harmonic above the fifth, the fifth above the seventh.
    EXPECT_GT(s[0][2], s[0][4]);
    EXPECT_GT(s[3][4], s[3][6]);
    // The energy counters start from a reading and restart from 0 when cleared.
    double before[25], after[25];
    ASSERT_EQ(Vexo_KLV6400_LeerEnergias(link.Puerto, kSlave, before, link.Telefono, link.TCP_Puerto, link.IP), 1);
    ASSERT_EQ(Vexo_KLV6400_BorrarContadoresEnergia(link.Puerto, kSlave, link.Telefono, link.TCP_Puerto, link.IP), 1);
    ASSERT_EQ(Vexo_KLV6400_LeerEnergias(link.Puerto, kSlave, after, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_GT(before[0], 1000.0);
    EXPECT_LT(after[0], 1.0);

    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        Buffer out;
        EXPECT_EQ(c.run(link, out.bytes), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Tcp, Klv6400Map, ::testing::Values(Via::RtuTcp),
                         [](const ::testing::TestParamInfo<Via> &i) { return std::string(via_name(i.param)); });

}  // namespace
