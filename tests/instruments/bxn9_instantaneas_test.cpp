// BXN9 instantaneous measurements against the simulated instrument.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "instruments/bxn9/bxn9_instantaneas.h"
#include "instruments/bxn9/bxn9_registros.h"
#include "tests/instruments/shared_frames.h"
#include "link/modbus_transporte.h"
#include "tests/link/modbus_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Reader = int (*)(int, unsigned char, float *, char *, int, char *);

class Bxn9Instantaneous : public ModbusLinkTest {
protected:
    // Value k of the instantaneous block holds 100 + k, so a misplaced value shows by its number.
    // The six THD words cover the signed 16-bit edges.
    void SetUp() override
    {
        ModbusLinkTest::SetUp();
        std::vector<float> block(kBxn9InstantaneousCount);
        for (int k = 0; k < kBxn9InstantaneousCount; ++k)
            block[k] = 100.0f + k;
        link.sim.set_floats(sim::Table::Input, kBxn9InstantaneousRegister, block);
        link.sim.set_input_registers(kBxn9ThdRegister, {0xFFFF, 0x8000, 0x7FFF, 0x01F4, 0, 1});
    }
    int read(Reader r, float *out) { return r(link.Puerto, 1, out, link.Telefono, link.TCP_Puerto, link.IP); }
};

TEST_P(Bxn9Instantaneous, BlockRead)
{
    // 0x4366 0x8000 is 230.5; 0x7FC0 0x0000 a NaN, passed on as it is.
    link.sim.set_input_registers(6, {0x4366, 0x8000, 0x7FC0, 0x0000});
    float out[30] = {};
    clear_shared_frames();
    ASSERT_EQ(Vexo_BXN9_LeerDatosInstantaneos(link.Puerto, 1, out, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_TRUE(shared_frames_untouched());
    EXPECT_EQ(out[kBxn9ValueV1], 230.5f);
    EXPECT_TRUE(std::isnan(out[kBxn9ValueV2]));
    // The value at kBxn9ValueMeanCurrent is expected to keep SetUp's 100 + k, here 129.
    EXPECT_EQ(out[kBxn9ValueMeanCurrent], 129.0f);
    const sim::Request r = link.sim.requests().at(0);
    // This is function 4 from register 6, with 0x3C = 60 registers for the 30 floats. The
    // transaction is fixed at 1 here rather than taken from the log.
    EXPECT_EQ(r.raw, link.on_wire({1, 4, 0x00, 0x06, 0x00, 0x3C}, 1));

    // A failed read leaves every value as it was.
    float kept[30];
    for (float &v : kept)
        v = -7;
    link.sim.push_fault(sim::Fault::exception(4));
    EXPECT_EQ(Vexo_BXN9_LeerDatosInstantaneos(link.Puerto, 1, kept, link.Telefono, link.TCP_Puerto, link.IP), -1);
    for (float v : kept)
        EXPECT_EQ(v, -7);
}

TEST_P(Bxn9Instantaneous, OneValueReadersWriteTheirElementAlone)
{
    static const Reader kReaders[kBxn9InstantaneousCount] = {
        Vexo_BXN9_Leer_V1,   Vexo_BXN9_Leer_V2,      Vexo_BXN9_Leer_V3,      Vexo_BXN9_Leer_V12,
        Vexo_BXN9_Leer_V23,  Vexo_BXN9_Leer_V31,     Vexo_BXN9_Leer_IL1,     Vexo_BXN9_Leer_IL2,
        Vexo_BXN9_Leer_IL3,  Vexo_BXN9_Leer_IFN,     Vexo_BXN9_Leer_P1,      Vexo_BXN9_Leer_P2,
        Vexo_BXN9_Leer_P3,   Vexo_BXN9_Leer_P123,    Vexo_BXN9_Leer_Q1,      Vexo_BXN9_Leer_Q2,
        Vexo_BXN9_Leer_Q3,   Vexo_BXN9_Leer_Q123,    Vexo_BXN9_Leer_S1,      Vexo_BXN9_Leer_S2,
        Vexo_BXN9_Leer_S3,   Vexo_BXN9_Leer_S123,    Vexo_BXN9_Leer_PF1,     Vexo_BXN9_Leer_PF2,
        Vexo_BXN9_Leer_PF3,  Vexo_BXN9_Leer_PF,      Vexo_BXN9_Leer_FR,      Vexo_BXN9_Leer_VFMEDIA,
        Vexo_BXN9_Leer_VLMEDIA, Vexo_BXN9_Leer_IMEDIA,
    };
    float out[30] = {};
    // out accumulates across readers. Reader k may write only out[k], so after it out[0] to out[k]
    // hold 100 + j and the rest stay 0.
    for (int k = 0; k < kBxn9InstantaneousCount; ++k) {
        SCOPED_TRACE(k);
        clear_shared_frames();
        ASSERT_EQ(read(kReaders[k], &out[k]), 1);
        EXPECT_TRUE(shared_frames_untouched());
        const sim::Request r = link.sim.requests().back();
        // Value k is the two registers starting at 6 + 2k.
        EXPECT_EQ(r.raw, link.on_wire({1, 4, 0, static_cast<uint8_t>(6 + 2 * k), 0, 2}, r.transaction));
        for (int j = 0; j < 30; ++j)
            EXPECT_EQ(out[j], j <= k ? 100.0f + j : 0.0f);
    }
}

TEST_P(Bxn9Instantaneous, DistortionReaders)
{
    static const Reader kReaders[kBxn9ThdCount] = {Vexo_BXN9_Leer_THDV1,  Vexo_BXN9_Leer_THDV2,  Vexo_BXN9_Leer_THDV3,
                                                   Vexo_BXN9_Leer_THDIL1, Vexo_BXN9_Leer_THDIL2, Vexo_BXN9_Leer_THDIL3};
    // Each THD word is read as signed 16-bit and divided by 100: 0xFFFF gives -0.01, 0x8000 gives
    // -327.68, 0x7FFF gives 327.67, and 0x01F4 (500) gives 5.0.
    const float expected[kBxn9ThdCount] = {-0.01f, -327.68f, 327.67f, 5.0f, 0.0f, 0.01f};
    for (int j = 0; j < kBxn9ThdCount; ++j) {
        SCOPED_TRACE(j);
        float out[2] = {-9, -9};
        clear_shared_frames();
        ASSERT_EQ(read(kReaders[j], out), 1);
        EXPECT_TRUE(shared_frames_untouched());
        EXPECT_FLOAT_EQ(out[0], expected[j]);
        // Only out[0] is written, so out[1] keeps -9.
        EXPECT_EQ(out[1], -9);
        const sim::Request r = link.sim.requests().back();
        // Each reader asks for one register at 0x0210 + j, which covers input registers 528 to
        // 533.
        EXPECT_EQ(r.raw, link.on_wire({1, 4, 0x02, static_cast<uint8_t>(0x10 + j), 0, 1}, r.transaction));
    }
    float out = -9;
    // With no reply, the reader returns -1 and leaves the value as it was.
    link.sim.push_fault(sim::Fault::no_reply());
    EXPECT_EQ(read(Vexo_BXN9_Leer_THDV1, &out), -1);
    EXPECT_EQ(out, -9);
}

MODBUS_ON_EVERY_LINK(Bxn9Instantaneous);

}  // namespace
