// BXN9 measurement blocks against the simulated instrument: every reader's requests and
// decoding, and what a failed or short reply leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "instruments/bxn9/bxn9_bloques.h"
#include "tests/instruments/shared_frames.h"
#include "tests/link/modbus_fixture.h"

using Bytes = std::vector<uint8_t>;

namespace {

// One read request a reader is expected to send: its first register and its register count. The
// count goes on the wire as a single low byte, and every count in the table stays below 256.
struct Request {
    int first;
    int count;
};

// One reader under test. function is the Modbus function code that all its requests use, requests
// lists them in the order they must be sent, and check inspects the decoded output after a
// successful read.
struct BlockCase {
    const char *name;
    std::function<int(ModbusLink &, void *)> read;
    uint8_t function;
    std::vector<Request> requests;
    std::function<void(const void *)> check;  // the decoded values
};

// Adapts a reader of the form (port, slave, T *, phone, TCP port, IP) to one uniform signature, so
// readers with double, float and unsigned short outputs can sit in one table; the void * is cast
// back to T * on each call.
template <typename T, typename R>
std::function<int(ModbusLink &, void *)> reader(R r)
{
    return [r](ModbusLink &l, void *out) {
        return r(l.Puerto, ModbusLink::kSlave, static_cast<T *>(out), l.Telefono, l.TCP_Puerto, l.IP);
    };
}

template <typename T>
const T *as(const void *p)
{
    return static_cast<const T *>(p);
}

// Gives n consecutive values base, base + 1, and so on. For example ramp(3, 1000) gives 1000,
// 1001, 1002, so value i of a block can be recognised by its number in the output.
std::vector<float> ramp(int n, float base)
{
    std::vector<float> v;
    for (int i = 0; i < n; ++i)
        v.push_back(base + static_cast<float>(i));
    return v;
}

// Gives n consecutive register words starting at base, cut to 16 bits. With base 0, register first
// + i holds i, which makes misplaced registers easy to spot.
std::vector<uint16_t> words(int n, int base)
{
    std::vector<uint16_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(static_cast<uint16_t>(base + i));
    return v;
}

// Built once and shared by every test. The numbers each check expects follow from what SetUp
// stores at the requested registers.
const std::vector<BlockCase> &cases()
{
    static const std::vector<BlockCase> k = {
        {"EnergiasTiempos", reader<double>(Vexo_BXN9_LeerEnergias_Tiempos), 3, {{66, 44}},
         [](const void *p) {
             // Entries 8 and 9 both hold 0xFFFF 0xFFFE, yet entry 8 is expected as a float and
             // entry 9 as a signed 32-bit integer (-2). Entries 10 (0x0001 0x0000, which is
             // 65536), 20 and 21 are integers too; the others are SetUp's floats 0.5 + k.
             const double *d = as<double>(p);
             EXPECT_EQ(d[0], 0.5);
             EXPECT_TRUE(std::isnan(d[8])) << "0xFFFF 0xFFFE as a single";
             EXPECT_EQ(d[9], -2.0);
             EXPECT_EQ(d[10], 65536.0);
             EXPECT_EQ(d[11], 11.5);
             EXPECT_EQ(d[19], 19.5);
             EXPECT_EQ(d[20], -5000000.0);
             EXPECT_EQ(d[21], 7.0);
         }},
        {"Virtual", reader<float>(Vexo_BXN9_Leer_Virtual), 4, {{26, 32}, {66, 8}},
         [](const void *p) {
             // Register 26 is value 10 of the ramp that SetUp lays at input register 6. The 32
             // registers therefore carry 110 to 125, and the reader keeps every fourth value
             // starting from the fourth; the last four come from the separate request at 66.
             const float *f = as<float>(p);
             // P123, Q123, S123 and PF of the instantaneous block (values 13, 17, 21, 25).
             const float expected[8] = {113, 117, 121, 125, 1, 2, 3, 4};
             for (int i = 0; i < 8; ++i)
                 EXPECT_EQ(f[i], expected[i]) << i;
         }},
        {"ContadoresTarifas", reader<float>(Vexo_BXN9_LeerContadoresTarifas), 3, {{110, 68}},
         [](const void *p) { EXPECT_EQ(as<float>(p)[33], 1033.0f); }},
        {"MaxMin", reader<float>(Vexo_BXN9_LeerMaxMin), 3, {{178, 108}},
         [](const void *p) {
             // The 108 registers are 54 floats, running from 2000 to 2053.
             EXPECT_EQ(as<float>(p)[0], 2000.0f);
             EXPECT_EQ(as<float>(p)[53], 2053.0f);
         }},
        {"MaximaDemanda", reader<float>(Vexo_BXN9_LeerMaximaDemanda), 3, {{286, 44}},
         [](const void *p) { EXPECT_EQ(as<float>(p)[21], 3021.0f); }},
        {"CostesTarifas", reader<float>(Vexo_BXN9_LeerCostesTarifas), 3, {{336, 68}},
         [](const void *p) { EXPECT_EQ(as<float>(p)[33], 4033.0f); }},
        {"EmisionesCO2Tarifas", reader<float>(Vexo_BXN9_LeerEmisionesCO2Tarifas), 3, {{404, 68}},
         [](const void *p) { EXPECT_EQ(as<float>(p)[33], 5033.0f); }},
        {"Calidad", reader<float>(Vexo_BXN9_LeerCalidad), 3, {{512, 15}},
         [](const void *p) {
             // The 15 registers give 15 values. 0x8000 and 0xFFFF come out as signed 16-bit -32768
             // and -1, and the rest as their plain word.
             EXPECT_EQ(as<float>(p)[0], -32768.0f);
             EXPECT_EQ(as<float>(p)[1], -1.0f);
             EXPECT_EQ(as<float>(p)[14], 14.0f);
         }},
        {"HarmonicosTHD", reader<float>(Vexo_BXN9_LeerHarmonicosTHD), 4, {{528, 18}},
         [](const void *p) {
             // These are the same edge words as Calidad, but read from the input table with
             // function 4 and decoded unsigned.
             EXPECT_EQ(as<float>(p)[0], 32768.0f) << "unsigned, not scaled";
             EXPECT_EQ(as<float>(p)[1], 65535.0f);
             EXPECT_EQ(as<float>(p)[17], 17.0f);
         }},
        {"FFT", reader<float>(Vexo_BXN9_LeerFFT), 3, {{546, 62}, {608, 62}, {670, 62}, {732, 62}, {794, 62}, {856, 62}},
         [](const void *p) {
             // Block k is 62 registers starting at 546 + 62k, where register 546 + i holds i, and
             // it lands at float 70k. Each block fills 62 floats and the next eight keep the -7
             // filling; the last block ends at float 70 × 5 + 62 = 412.
             const float *f = as<float>(p);
             for (int k = 0; k < 6; ++k) {
                 EXPECT_EQ(f[70 * k], 62.0f * k) << k;
                 EXPECT_EQ(f[70 * k + 61], 62.0f * k + 61) << k;
                 if (k < 5) {
                     EXPECT_EQ(f[70 * k + 62], -7.0f) << "the eight behind block " << k << " stay";
                 }
             }
         }},
        {"ConfigCostesTarifas", reader<float>(Vexo_BXN9_LeerConfigCostesTarifas), 3, {{2080, 32}},
         [](const void *p) {
             // Words are read unsigned and divided by 100: 0xFFFF gives 655.35, 1 gives 0.01, and
             // word 31 (100 + 31) gives 1.31.
             EXPECT_FLOAT_EQ(as<float>(p)[0], 655.35f);
             EXPECT_FLOAT_EQ(as<float>(p)[1], 0.01f);
             EXPECT_FLOAT_EQ(as<float>(p)[31], 1.31f);
         }},
        {"ConfigEmisionesCO2Tarifas", reader<float>(Vexo_BXN9_LeerConfigEmisionesCO2Tarifas), 3, {{2112, 32}},
         [](const void *p) {
             // 0x8000 read unsigned is 32768, hence 327.68; word 31 is 200 + 31, hence 2.31.
             EXPECT_FLOAT_EQ(as<float>(p)[0], 327.68f);
             EXPECT_FLOAT_EQ(as<float>(p)[31], 2.31f);
         }},
        {"ConfigMaximaDemanda", reader<unsigned short>(Vexo_BXN9_LeerConfigMaximaDemanda), 3, {{2224, 4}},
         [](const void *p) {
             // These are raw unsigned words with no scaling, so 0xFFFF comes through unchanged.
             const unsigned short *w = as<unsigned short>(p);
             EXPECT_EQ(w[0], 15);
             EXPECT_EQ(w[1], 0xFFFF);
             EXPECT_EQ(w[3], 1);
         }},
    };
    return k;
}

// Large enough for the FFT's 412 floats, which is the largest out.
struct Out {
    // alignas(8) lets the EnergiasTiempos case read these bytes as doubles.
    alignas(8) unsigned char bytes[2048];
    // Writes v into each of the 512 float slots. Any byte the reader leaves alone then still holds
    // the -7 pattern that the checks look for.
    void fill_floats(float v)
    {
        for (size_t i = 0; i < sizeof bytes / sizeof v; ++i)
            std::memcpy(bytes + i * sizeof v, &v, sizeof v);
    }
};

class Bxn9Blocks : public ModbusLinkTest {
protected:
    // Places each block at the registers its case asks for. The holding and input tables stay
    // apart: holding 66 carries the energies, while input 66 carries the tail of Virtual.
    void SetUp() override
    {
        ModbusLinkTest::SetUp();
        sim::Sim &s = link.sim;
        std::vector<float> energies;
        for (int k = 0; k < 22; ++k)
            energies.push_back(0.5f + k);
        s.set_floats(sim::Table::Holding, 66, energies);
        // These overwrite energy entries 8, 9, 10 and 20 after the float ramp is stored; entry k
        // occupies the two registers starting at 66 + 2k.
        s.set_holding_registers(66 + 2 * 8, {0xFFFF, 0xFFFE});
        s.set_holding_registers(66 + 2 * 9, {0xFFFF, 0xFFFE});
        s.set_holding_registers(66 + 2 * 10, {0x0001, 0x0000});
        s.set_holding_registers(66 + 2 * 20, {0xFFB3, 0xB4C0});
        s.set_u32(sim::Table::Holding, 66 + 2 * 21, 7);
        // Input registers 6 to 65 hold the 30 floats 100 to 129; Virtual reads from register 26
        // onward.
        s.set_floats(sim::Table::Input, 6, ramp(30, 100));
        s.set_floats(sim::Table::Input, 66, {1, 2, 3, 4});
        s.set_floats(sim::Table::Holding, 110, ramp(34, 1000));
        s.set_floats(sim::Table::Holding, 178, ramp(54, 2000));
        s.set_floats(sim::Table::Holding, 286, ramp(22, 3000));
        s.set_floats(sim::Table::Holding, 336, ramp(34, 4000));
        s.set_floats(sim::Table::Holding, 404, ramp(34, 5000));
        s.set_holding_registers(512, words(15, 0));
        // This replaces the first two counting words with the signed edge values; the same is done
        // for the input block at 528.
        s.set_holding_registers(512, {0x8000, 0xFFFF});
        s.set_input_registers(528, words(18, 0));
        s.set_input_registers(528, {0x8000, 0xFFFF});
        // 372 = 6 × 62, the six FFT blocks laid back to back.
        s.set_holding_registers(546, words(372, 0));
        s.set_holding_registers(2080, words(32, 100));
        s.set_holding_registers(2080, {0xFFFF, 0x0001});
        s.set_holding_registers(2112, words(32, 200));
        s.set_holding_registers(2112, {0x8000});
        s.set_holding_registers(2224, {15, 0xFFFF, 0, 1});
    }
};

TEST_P(Bxn9Blocks, EveryReaderAsksForItsBlocksAndDecodesThem)
{
    for (const BlockCase &c : cases()) {
        SCOPED_TRACE(c.name);
        Out out;
        // -7 marks every byte the reader should not reach.
        out.fill_floats(-7.0f);
        link.sim.clear_log();
        clear_shared_frames();
        ASSERT_EQ(c.read(link, out.bytes), 1);
        EXPECT_TRUE(shared_frames_untouched());
        const std::vector<sim::Request> log = link.sim.requests();
        ASSERT_EQ(log.size(), c.requests.size());
        for (size_t i = 0; i < log.size(); ++i) {
            const Request &r = c.requests[i];
            // Each logged frame must equal the expected PDU (slave, function, first register high
            // and low, count high byte 0, count low) passed through link.on_wire with the
            // transaction the simulator logged.
            EXPECT_EQ(log[i].raw, link.on_wire({ModbusLink::kSlave, c.function, static_cast<uint8_t>(r.first >> 8),
                                                static_cast<uint8_t>(r.first), 0, static_cast<uint8_t>(r.count)},
                                               log[i].transaction));
        }
        c.check(out.bytes);
    }
}

TEST_P(Bxn9Blocks, AFailedOrShortReplyLeavesTheValuesAsTheyWere)
{
    // Both an exception and an over-long reply must fail the first request. For the multi-block
    // readers, this leaves nothing decoded at all.
    for (const sim::Fault &fault : {sim::Fault::exception(2), sim::Fault::over_long(4)}) {
        for (const BlockCase &c : cases()) {
            SCOPED_TRACE(c.name);
            Out out, before;
            out.fill_floats(-7.0f);
            before = out;
            link.sim.clear_log();
            link.sim.push_fault(fault);
            EXPECT_EQ(c.read(link, out.bytes), -1);
            EXPECT_EQ(link.sim.request_count(), 1u) << "nothing is asked after the failed block";
            // memcmp over all 2048 bytes shows that no part of a failed reply was written.
            EXPECT_EQ(std::memcmp(out.bytes, before.bytes, sizeof out.bytes), 0);
        }
    }
}

TEST_P(Bxn9Blocks, MultiBlockReadersKeepWhatTheirEarlierBlocksDecoded)
{
    float v[8];
    std::fill(std::begin(v), std::end(v), -7.0f);
    // The first Virtual block is answered and the second refused, so -1 comes back but the first
    // block's four values stay.
    link.sim.push_fault(sim::Fault::none());
    link.sim.push_fault(sim::Fault::exception(4));
    EXPECT_EQ(Vexo_BXN9_Leer_Virtual(link.Puerto, 1, v, link.Telefono, link.TCP_Puerto, link.IP), -1);
    // v[3] is the last value of the first block (PF, 125); v[4] would have been the first value
    // from register 66.
    EXPECT_EQ(v[3], 125.0f);
    EXPECT_EQ(v[4], -7.0f);

    // The fourth FFT block fails: blocks 0 to 2 are in, nothing further is asked.
    Out out;
    out.fill_floats(-7.0f);
    float *f = reinterpret_cast<float *>(out.bytes);
    link.sim.clear_log();
    for (int i = 0; i < 3; ++i)
        link.sim.push_fault(sim::Fault::none());
    link.sim.push_fault(sim::Fault::exception(4));
    EXPECT_EQ(Vexo_BXN9_LeerFFT(link.Puerto, 1, f, link.Telefono, link.TCP_Puerto, link.IP), -1);
    EXPECT_EQ(link.sim.request_count(), 4u);
    // Float 61 ends block 0, 131 = 70 + 61 ends block 1, and 201 = 140 + 61 ends block 2. Float
    // 210 = 70 × 3 is where block 3 would have begun.
    EXPECT_EQ(f[61], 61.0f);
    EXPECT_EQ(f[131], 62.0f + 61);
    EXPECT_EQ(f[201], 124.0f + 61);
    EXPECT_EQ(f[210], -7.0f);
}

MODBUS_ON_EVERY_LINK(Bxn9Blocks);

}  // namespace
