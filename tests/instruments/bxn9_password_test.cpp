// The BXN9 user password and the clears that carry it, against the simulated instrument, which
// accepts a clear only with the password its register holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "instruments/bxn9/bxn9_password.h"
#include "tests/instruments/shared_frames.h"
#include "tests/link/modbus_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clear = int (*)(int, unsigned char, unsigned short, char *, int, char *);

constexpr unsigned char kSlave = ModbusLink::kSlave;
constexpr int kPasswordRegister = 2050;

const struct {
    const char *name;
    Clear clear;
    uint8_t code;
} kClears[] = {
    {"BorrarContadoresEnergia", Vexo_BXN9_BorrarContadoresEnergia, 1},
    {"BorrarMaxDemanda", Vexo_BXN9_BorrarMaxDemanda, 2},
    {"BorrarMaxMin", Vexo_BXN9_BorrarMaxMin, 3},
    {"BorrarContadoresPulsos", Vexo_BXN9_BorrarContadoresPulsos, 5},
    {"BorrarCuentaHoras", Vexo_BXN9_BorrarCuentaHoras, 6},
    {"XK1BorrarRegistros", Vexo_BXN9_XK1BorrarRegistros, 7},
};

class Bxn9Password : public ModbusLinkTest {
protected:
    int read_password(unsigned char out[2])
    {
        return Vexo_BXN9_LeerPasswordUsuario(link.Puerto, kSlave, out, link.Telefono, link.TCP_Puerto, link.IP);
    }
    int clear(Clear c, unsigned short password)
    {
        return c(link.Puerto, kSlave, password, link.Telefono, link.TCP_Puerto, link.IP);
    }
};

// As the screens do it: the password read first, then each clear with it, high byte first; a
// zero password goes like any other. Nothing reaches standard output or error.
TEST_P(Bxn9Password, ReadThenClear)
{
    for (uint16_t password : {0xA55Au, 0x0000u}) {
        link.sim.set_input_registers(kPasswordRegister, {password});
        for (const auto &c : kClears) {
            SCOPED_TRACE(c.name);
            link.sim.clear_log();
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            unsigned char bytes[2] = {0xEE, 0xEE};
            clear_shared_frames();
            ASSERT_EQ(read_password(bytes), 1);
            EXPECT_EQ(bytes[0] << 8 | bytes[1], password);
            EXPECT_EQ(clear(c.clear, static_cast<unsigned short>(bytes[0] * 256 + bytes[1])), 1);
            EXPECT_TRUE(shared_frames_untouched());
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            const std::vector<sim::Request> log = link.sim.requests();
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[0].raw, link.on_wire({kSlave, 4, 0x08, 0x02, 0, 1}, log[0].transaction));
            EXPECT_EQ(log[1].raw, link.on_wire({kSlave, 0x0E, 0xAA, 0xCC, bytes[0], bytes[1], c.code, 0xFF},
                                               log[1].transaction));
        }
    }
}

MODBUS_ON_EVERY_LINK(Bxn9Password);

// A failed read leaves the caller's bytes alone; so does a reply whose byte count is not one
// register's. A refused clear (the instrument's exception reply, here to a wrong password) is -1.
class Bxn9PasswordFailures : public Bxn9Password {};

TEST_P(Bxn9PasswordFailures, FailuresAreMinusOne)
{
    link.sim.set_input_registers(kPasswordRegister, {0x1234});
    for (sim::Fault fault : {sim::Fault::exception(2), sim::Fault::over_long(2)}) {
        link.sim.push_fault(fault);
        unsigned char bytes[2] = {0xEE, 0xEE};
        EXPECT_EQ(read_password(bytes), -1);
        EXPECT_EQ(bytes[0], 0xEE);
        EXPECT_EQ(bytes[1], 0xEE);
    }
    for (const auto &c : kClears) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clear(c.clear, 0x1235), -1);
        link.sim.push_fault(sim::Fault::exception(4));
        EXPECT_EQ(clear(c.clear, 0x1234), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Tcp, Bxn9PasswordFailures, ::testing::Values(Via::RtuTcp),
                         [](const ::testing::TestParamInfo<Via> &i) { return std::string(via_name(i.param)); });

}  // namespace
