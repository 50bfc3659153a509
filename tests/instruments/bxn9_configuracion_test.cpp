// BXN9 device configuration and base relays against the simulated instrument.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "instruments/bxn9/bxn9_configuracion.h"
#include "tests/instruments/shared_frames.h"
#include "tests/link/modbus_fixture.h"

using Bytes = std::vector<uint8_t>;
using RawReader = int (*)(int, unsigned char, unsigned char *, char *, int, char *);
using Writer = int (*)(int, unsigned char, const unsigned char *, char *, int, char *);
using Switch = int (*)(int, unsigned char, unsigned char, char *, int, char *);

namespace {

// Builds a read PDU for first and count. The count's high byte is always 0, so only counts below
// 256 fit.
Bytes read_request(uint8_t fn, int first, int count)
{
    return {ModbusLink::kSlave, fn, static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first), 0,
            static_cast<uint8_t>(count)};
}

// The words as they travel, high byte first.
Bytes bytes_of(const std::vector<uint16_t> &words)
{
    Bytes b;
    for (uint16_t w : words) {
        b.push_back(static_cast<uint8_t>(w >> 8));
        b.push_back(static_cast<uint8_t>(w));
    }
    return b;
}

// Gives words base, base + 0x101, and so on; each step changes both bytes, e.g. 0x1234, 0x1335,
// 0x1436, so a swapped byte pair shows up. Sums past 0xFFFF wrap around.
std::vector<uint16_t> counting(int n, int base)
{
    std::vector<uint16_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(static_cast<uint16_t>(base + 0x101 * i));
    return v;
}

class Bxn9Configuration : public ModbusLinkTest {
protected:
    // Seeds what the tests below use: four words at 496 (where FechaHora writes), the relay states
    // at 1287, firmware text in 40 registers, the module words at 2048, and 22 basic-configuration
    // words. It also seeds 18 relay-configuration words at 2252, and the two base coils start off.
    void SetUp() override
    {
        ModbusLinkTest::SetUp();
        link.sim.set_input_registers(496, {0, 0, 0, 0});
        link.sim.set_input_registers(1287, {0x0002});
        link.sim.set_text(sim::Table::Input, 1888, "BXN9 3.12", 40);
        link.sim.set_input_registers(2048, {0x0102, 0x0304});
        link.sim.set_input_registers(2050, counting(22, 0x1234));
        link.sim.set_input_registers(2252, counting(18, 0x2000));
        link.sim.set_coils(0, {false, false});
    }
    // Calls any reader or writer with the fixture's link fields and slave.
    template <typename F, typename D>
    int call(F f, D data)
    {
        return f(link.Puerto, ModbusLink::kSlave, data, link.Telefono, link.TCP_Puerto, link.IP);
    }
};

TEST_P(Bxn9Configuration, ReadersHandTheRegistersOver)
{
    unsigned short modules[2] = {};
    // The modules reader hands over register values as unsigned shorts, not as byte pairs.
    ASSERT_EQ(call(Vexo_BXN9_LeerModulosConectados, modules), 1);
    EXPECT_EQ(modules[0], 0x0102);
    EXPECT_EQ(modules[1], 0x0304);
    const sim::Request r = link.sim.requests().back();
    EXPECT_EQ(r.raw, link.on_wire(read_request(4, 2048, 2), r.transaction));

    struct RawCase {
        const char *name;
        RawReader read;
        std::vector<std::pair<int, int>> requests;  // first, count
        Bytes record;
    };
    // 40 registers are 80 bytes, and the test expects the text followed by zero bytes.
    Bytes firmware(80, 0);
    std::memcpy(firmware.data(), "BXN9 3.12", 9);
    // The relay record is the 18 configuration words followed by the raw state word of register
    // 1287, 38 bytes in all.
    Bytes relays = bytes_of(counting(18, 0x2000));
    relays.insert(relays.end(), {0x00, 0x02});
    const RawCase cases[] = {
        {"ConfigRelesBXN9", Vexo_BXN9_LeerConfigRelesBXN9, {{2252, 18}, {1287, 1}}, relays},
        // The password register comes over in bytes 0-1 like any other.
        {"ConfiguracionBasica", Vexo_BXN9_LeerConfiguracionBasica, {{2050, 22}}, bytes_of(counting(22, 0x1234))},
        {"VersionesFirmware", Vexo_BXN9_LeerVersionesFirmware, {{1888, 40}}, firmware},
    };
    for (const RawCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Two guard bytes of 0xEE behind the record reveal any write past its end.
        Bytes out(c.record.size() + 2, 0xEE);
        link.sim.clear_log();
        clear_shared_frames();
        ASSERT_EQ(call(c.read, out.data()), 1);
        EXPECT_TRUE(shared_frames_untouched());
        EXPECT_EQ(Bytes(out.begin(), out.end() - 2), c.record);
        EXPECT_EQ(out[c.record.size()], 0xEE);
        const std::vector<sim::Request> log = link.sim.requests();
        ASSERT_EQ(log.size(), c.requests.size());
        for (size_t i = 0; i < log.size(); ++i)
            EXPECT_EQ(log[i].raw,
                      link.on_wire(read_request(4, c.requests[i].first, c.requests[i].second), log[i].transaction));

        // Failed or over-long: the record stays as it was.
        for (const sim::Fault &f : {sim::Fault::exception(2), sim::Fault::over_long(2)}) {
            // A fresh 0xEE buffer is used for each fault; an over-long reply must fail like an
            // exception and copy nothing.
            Bytes kept(c.record.size(), 0xEE);
            link.sim.push_fault(f);
            EXPECT_EQ(call(c.read, kept.data()), -1);
            EXPECT_EQ(kept, Bytes(c.record.size(), 0xEE));
        }
    }

    // The relay states fail after the configuration is in.
    Bytes out(38, 0xEE);
    // The configuration block is answered and the relay-state read refused. The first 36 bytes are
    // in, while the last two, which would hold register 1287, are not.
    link.sim.push_fault(sim::Fault::none());
    link.sim.push_fault(sim::Fault::exception(4));
    EXPECT_EQ(call(Vexo_BXN9_LeerConfigRelesBXN9, out.data()), -1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 36), Bytes(relays.begin(), relays.begin() + 36));
    EXPECT_EQ(out[36], 0xEE);
    EXPECT_EQ(out[37], 0xEE);
}

TEST_P(Bxn9Configuration, WritersSendTheirRegisters)
{
    struct WriteCase {
        const char *name;
        Writer write;
        int first;
        int count;
    };
    // The DO1 and DO2 modes sit at 2252 and 2261, inside the 18 relay-configuration words read in
    // the test above.
    const WriteCase cases[] = {
        {"ModoDO1", Vexo_BXN9_EscribirModoDO1, 2252, 1},
        {"ModoDO2", Vexo_BXN9_EscribirModoDO2, 2261, 1},
        {"PLCBR", Vexo_BXN9_EscribirConfigPLCBR, 2051, 3},
        {"IdBaudPar", Vexo_BXN9_EscribirConfigIdBaudPar, 2054, 2},
        {"Wiring", Vexo_BXN9_EscribirConfigWiring, 2058, 1},
        {"Escalas", Vexo_BXN9_EscribirConfigEscalas, 2060, 6},
        {"VarAux", Vexo_BXN9_EscribirConfigVarAux, 2066, 6},
        {"FechaHora", Vexo_BXN9_EscribirFechaHora, 496, 3},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // counting with base 0xA1B2 gives distinct bytes in every word, which are sent high byte
        // first.
        const std::vector<uint16_t> values = counting(c.count, 0xA1B2);
        const Bytes data = bytes_of(values);
        link.sim.clear_log();
        clear_shared_frames();
        ASSERT_EQ(call(c.write, data.data()), 1);
        EXPECT_TRUE(shared_frames_untouched());
        // Write Multiple Registers (0x10): slave, function, first register, register count, byte
        // count 2 × count, then the data.
        Bytes frame{ModbusLink::kSlave, 0x10, static_cast<uint8_t>(c.first >> 8), static_cast<uint8_t>(c.first), 0,
                    static_cast<uint8_t>(c.count), static_cast<uint8_t>(2 * c.count)};
        frame.insert(frame.end(), data.begin(), data.end());
        ASSERT_EQ(link.sim.request_count(), 1u);
        const sim::Request r = link.sim.requests().back();
        EXPECT_EQ(r.raw, link.on_wire(frame, r.transaction));
        // The simulator is expected to hold the written words in its input table, the same table
        // the readers are seeded from.
        EXPECT_EQ(link.sim.get_registers(sim::Table::Input, static_cast<uint16_t>(c.first), c.count), values);

        // A writer returns -1 when the instrument answers with an exception.
        link.sim.push_fault(sim::Fault::exception(2));
        EXPECT_EQ(call(c.write, data.data()), -1);
    }

    // The mode of DO2, byte for byte.
    const unsigned char mode[2] = {0x00, 0x03};
    ASSERT_EQ(call(Vexo_BXN9_EscribirModoDO2, mode), 1);
    const sim::Request r = link.sim.requests().back();
    // 2261 is 0x08D5, and the mode's two bytes go out unchanged.
    EXPECT_EQ(r.raw, link.on_wire({1, 0x10, 0x08, 0xD5, 0x00, 0x01, 0x02, 0x00, 0x03}, r.transaction));
}

TEST_P(Bxn9Configuration, TheEmptyBasicWriteSendsNothing)
{
    const unsigned char data[44] = {};
    // For this zeroed 44-byte buffer, the writer returns 1 without sending any request.
    ASSERT_EQ(call(Vexo_BXN9_EscribirConfiguracionBasica, data), 1);
    EXPECT_EQ(link.sim.request_count(), 0u);
    // Whatever the link: nothing is there to answer.
    char none[1] = "";
    // Port 42 with an empty phone and IP still returns 1 and sends nothing.
    EXPECT_EQ(Vexo_BXN9_EscribirConfiguracionBasica(42, 1, data, none, 0, none), 1);
    EXPECT_EQ(link.sim.request_count(), 0u);
}

TEST_P(Bxn9Configuration, RelaySwitchesWriteTheirCoil)
{
    const struct {
        Switch fn;
        int coil;
    } relays[] = {{Vexo_BXN9_Cambia_Estado_DO1, 0}, {Vexo_BXN9_Cambia_Estado_DO2, 1}};
    for (const auto &relay : relays) {
        SCOPED_TRACE(relay.coil);
        for (unsigned char state : {0x01, 0x80, 0x00}) {
            // Any nonzero state switches the coil on, so 0x01 and 0x80 both send 0xFF00 and 0
            // sends 0x0000.
            const uint8_t on = state ? 0xFF : 0x00;
            ASSERT_EQ(call(relay.fn, state), 1);
            const sim::Request r = link.sim.requests().back();
            // Write Single Coil (5): coil number as two bytes, then 0xFF 0x00 or 0x00 0x00.
            EXPECT_EQ(r.raw, link.on_wire({1, 5, 0, static_cast<uint8_t>(relay.coil), on, 0}, r.transaction));
            EXPECT_EQ(link.sim.get_coil(static_cast<uint16_t>(relay.coil)), state != 0);
        }
        link.sim.push_fault(sim::Fault::exception(4));
        EXPECT_EQ(call(relay.fn, 1), -1);
    }
}

MODBUS_ON_EVERY_LINK(Bxn9Configuration);

}  // namespace
