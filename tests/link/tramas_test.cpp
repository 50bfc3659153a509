// Request-frame builders, and the link's small exchanges, against the simulated instrument.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "link/modbus_rtu.h"
#include "link/modbus_transporte.h"
#include "link/tramas.h"
#include "tests/link/modbus_fixture.h"
#include "tests/support/scoped_setting.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Runs a frame builder into a 64-byte buffer prefilled with 0xEE and returns the first length
// bytes; the 0xEE byte at out[length] is read as a sentinel, so length must stay below 64.
Bytes built(const std::function<void(unsigned char *)> &build, int length)
{
    unsigned char out[64];
    std::memset(out, 0xEE, sizeof out);
    build(out);
    // Nothing beyond the frame's length is touched.
    EXPECT_EQ(out[length], 0xEE);
    return Bytes(out, out + length);
}

// Each case gives the exact bytes a builder writes. For "read", address 2049 is 0x0801 and goes
// high byte first as 0x08, 0x01, and count 13 goes as 0, 0x0D. In the next case, 300 is 0x012C,
// yet the expected frame carries 0 and then 44 (0x2C).
TEST(Builders, ByteLayouts)
{
    const unsigned char data[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    struct Case {
        const char *what;
        std::function<void(unsigned char *)> build;
        Bytes frame;
    } cases[] = {
        {"read", [](unsigned char *o) { Vexo_Comando_Lectura(1, 3, 2049, 13, o); }, {1, 3, 0x08, 0x01, 0, 0x0D}},
        {"read, count above 255 keeps its low byte", [](unsigned char *o) { Vexo_Comando_Lectura(1, 4, 6, 300, o); },
         {1, 4, 0, 6, 0, 44}},
        {"read coils", [](unsigned char *o) { Vexo_Comando_0x1(2, 0x0102, 0x0304, o); }, {2, 1, 1, 2, 3, 4}},
        {"coil on", [](unsigned char *o) { Vexo_Comando_0x5(1, 3, 0xFF00, o); }, {1, 5, 0, 3, 0xFF, 0}},
        {"file record", [](unsigned char *o) { Vexo_Comando_0x14(1, 8, 0, 9, o); }, {1, 0x14, 7, 6, 0, 8, 0, 0, 0, 9}},
        {"A9 clear", [](unsigned char *o) { Vexo_Comando_0x0E_2(1, 0xA0, o); }, {1, 0x0E, 0xA9, 0xA0, 0xFF, 0xFF}},
        {"AA CC clear", [](unsigned char *o) { Vexo_Comando_0x0E(1, 0x1234, 6, o); },
         {1, 0x0E, 0xAA, 0xCC, 0x12, 0x34, 6, 0xFF}},
        {"E0 E0", [](unsigned char *o) { Vexo_Comando_0x0E_QRT(1, 0x0102, 0xA0B0, o); },
         {1, 0x0E, 0xE0, 0xE0, 1, 2, 0xA0, 0xB0}},
        {"write file record", [&](unsigned char *o) { Vexo_Comando_21(1, 8, 2, 2, data, o); },
         {1, 0x15, 11, 6, 0, 8, 0, 2, 0, 2, 0xDE, 0xAD, 0xBE, 0xEF}},
    };
    // SCOPED_TRACE labels each failure with its case, since every case runs in the same test.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(built(c.build, static_cast<int>(c.frame.size())), c.frame);
    }
    // The builder reports its frame length through the pointer, so it starts at 4 to show it is
    // overwritten: 7 header bytes plus 2 registers of 2 bytes give 11. Address 2063 is 0x080F.
    int length = 4;
    EXPECT_EQ(built([&](unsigned char *o) { Vexo_Comando_16(1, 2063, 2, data, o, &length); }, 11),
              (Bytes{1, 0x10, 0x08, 0x0F, 0, 2, 4, 0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(length, 11);
}

// The CRC is returned and also stored after the data, low byte first. The empty input gives
// 0xFFFFFFFF in four bytes, and the 13-byte text buffer leaves room for 9 characters plus 4 CRC
// bytes.
TEST(Builders, Crc32)
{
    unsigned char empty[4];
    EXPECT_EQ(Vexo_CalculoCRC32(empty, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Bytes(empty, empty + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // "123456789" has the published check value 0x340BC6D9 in this parameter set.
    unsigned char text[13] = "123456789";
    EXPECT_EQ(Vexo_CalculoCRC32(text, 9), 0x340BC6D9u);
    EXPECT_EQ(Bytes(text + 9, text + 13), (Bytes{0xD9, 0xC6, 0x0B, 0x34}));
}

// A fixture on ModbusLinkTest, so that MODBUS_ON_EVERY_LINK below can run its tests through its
// link.
class Exchanges : public ModbusLinkTest {};

TEST_P(Exchanges, RegisterWritesAndTheFloatRead)
{
    // 124 zeroed registers from address 100 leave room for the 123-register write further down.
    link.sim.set_holding_registers(100, std::vector<uint16_t>(124, 0));
    const unsigned char data[248] = {0x12, 0x34, 0x56, 0x78};
    // Two registers from address 100; the bytes 0x12 0x34 0x56 0x78 land as 0x1234 and 0x5678,
    // high byte first, and success gives 1.
    EXPECT_EQ(Vexo_EscribirRegistrosModbus(link.Puerto, 1, data, 16, 2, 100, link.Telefono, link.TCP_Puerto, link.IP),
              1);
    EXPECT_EQ(link.sim.get_registers(sim::Table::Holding, 100, 2), (std::vector<uint16_t>{0x1234, 0x5678}));
    // The byte count travels in one byte: above 123 registers nothing is sent.
    EXPECT_EQ(Vexo_EscribirRegistrosModbus(link.Puerto, 1, data, 16, 124, 100, link.Telefono, link.TCP_Puerto,
                                           link.IP),
              -1);
    // The count still stands at 1, so the refused 124-register write never reached the instrument.
    EXPECT_EQ(link.sim.request_count(), 1u);
    // 123 registers take 246 bytes of the 248-byte data array.
    EXPECT_EQ(Vexo_EscribirRegistrosModbus(link.Puerto, 1, data, 16, 123, 100, link.Telefono, link.TCP_Puerto,
                                           link.IP),
              1);

    EXPECT_EQ(Vexo_Escribir_Comando_6(link.Puerto, 1, 101, 0xBEEF, 0, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_EQ(link.sim.get_register(sim::Table::Holding, 101), 0xBEEF);
    // A failed write folds into -1.
    link.sim.push_fault(sim::Fault::exception(4));
    EXPECT_EQ(Vexo_Escribir_Comando_6(link.Puerto, 1, 101, 1, 0, link.Telefono, link.TCP_Puerto, link.IP), -1);

    // The words 0x4248 and 0x0000 form the IEEE-754 single 0x42480000, which is 50.0.
    link.sim.set_input_registers(40, {0x4248, 0x0000});
    float value = 0;
    EXPECT_EQ(Vexo_Leer_Dato_Flotante(link.Puerto, 1, 40, &value, link.Telefono, link.TCP_Puerto, link.IP), 1);
    EXPECT_EQ(value, 50.0f);
    // The float read uses function 4 with a count of 2, one float in two input registers.
    EXPECT_EQ(link.sim.requests().back().function, 4);
    EXPECT_EQ(link.sim.requests().back().count, 2);
}

MODBUS_ON_EVERY_LINK(Exchanges);

TEST(FreeExchange, SendsTheFrameAsGivenAndBoundsTheCopy)
{
    const ScopedDelayScale pauses(0.1);
    for (Via via : {Via::RtuTcp, Via::Serial}) {
        SCOPED_TRACE(via_name(via));
        ModbusLink link;
        ASSERT_EQ(link.open(via), 0);
        link.sim.set_holding_registers(0, {0x0102, 0x0304});
        // The free exchange is called with port 0 and reads the global Puerto, which is reset at
        // the end so later tests do not inherit it.
        Puerto = link.Puerto;
        // The serial exchange empties the input queue after its write: a reply must not beat it.
        link.sim.push_fault(sim::Fault::delay(0.05));
        // A write of one register: its 8-byte reply suits both links.
        unsigned char frame[8] = {1, 6, 0, 0, 0xAB, 0xCD};
        // Fills bytes 6 and 7 with the CRC of the first six, so the simulator gets a complete
        // 8-byte request.
        Vexo_CalculoCRC_2(frame, 6);
        // Five bytes, less than the 8-byte reply, so the last argument has to bound the copy.
        std::vector<unsigned char> reply(5);
        testing::internal::CaptureStdout();
        const int got = Vexo_Transmitir_Datos_Libre(0, frame, 8, reply.data(), 0, 1, link.Telefono, 0, link.IP,
                                                    static_cast<int>(reply.size()));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Mensaje enviado: 0X1 0X6 0 0 0XAB 0XCD"), std::string::npos) << out;
        EXPECT_NE(out.find("Mensaje Recibido: "), std::string::npos) << out;
        // Over serial the result is the number of bytes copied; over TCP it is 1, and the printout
        // shows the bytes written.
        if (via == Via::Serial) {
            EXPECT_EQ(got, 5);  // as much of the 8-byte reply as the buffer holds
        } else {
            EXPECT_EQ(got, 1);
            EXPECT_NE(out.find("Bytes Escritos: 8 Bytes a escribir: 0"), std::string::npos) << out;
        }
        EXPECT_EQ(Bytes(reply.begin(), reply.end()), (Bytes{1, 6, 0, 0, 0xAB}));
        // The simulator got the frame byte for byte, CRC included.
        EXPECT_EQ(link.sim.requests().at(0).raw, Bytes(frame, frame + 8));
        link.close();
    }
    Puerto = 0;
}

// Above 2512 bytes, or a negative length, the request is refused on either link before anything
// is written: -1 on TCP, 0 on a serial line.
TEST(FreeExchange, RefusesARequestLongerThan2512Bytes)
{
    const ScopedDelayScale pauses(0.1);
    std::vector<unsigned char> request(2513, 0x01), reply(8);
    for (Via via : {Via::RtuTcp, Via::Serial}) {
        SCOPED_TRACE(via_name(via));
        ModbusLink link;
        ASSERT_EQ(link.open(via), 0);
        Puerto = link.Puerto;
        // The two links report a refusal differently.
        const int refused = via == Via::Serial ? 0 : -1;
        for (int length : {2513, -1})
            EXPECT_EQ(Vexo_Transmitir_Datos_Libre(0, request.data(), length, reply.data(), 0, 0, link.Telefono, 0,
                                                  link.IP, static_cast<int>(reply.size())),
                      refused)
                << length;
        // With the simulator stopped, a request count of 0 shows that neither 2513 nor -1 sent
        // anything.
        link.sim.stop();
        EXPECT_EQ(link.sim.request_count(), 0u);
        link.close();
    }
    Puerto = 0;
}

}  // namespace
