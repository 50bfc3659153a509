// The instrument commands over the JBus exchange, against the simulated instrument on a
// pseudo-terminal pair; the 300-baud echo exchange and the replies the instrument never sends
// against a scripted line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link/jbus.h"
#include "link/jbus_comandos.h"
#include "link/modbus_transporte.h"
#include "platform/rs232/rs232.h"
#include "tests/link/link_test_support.h"
#include "tests/link/serial_peer.h"
#include "tests/sim/sim.h"

namespace {

constexpr int kPort = 2;
constexpr uint8_t kAddress = 7;
constexpr int kBaud = 19200;

// Each test runs against a simulated instrument at kAddress, which is served on a pseudo-terminal
// bound to kPort. TearDown closes the port and unbinds the device, so that a test that rebinds the
// port to a scripted line does not leak into the next one.
class JbusCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_link_test_environment();
        sim.set_address(kAddress);
        rs232_set_device(kPort, sim.start_pty().c_str());
        take_link_log();
    }
    void TearDown() override
    {
        CloseCom(kPort);
        rs232_set_device(kPort, nullptr);
    }
    // The data bytes of the last request the instrument took, after the function's header.
    std::vector<uint8_t> last_request() const { return sim.requests().back().raw; }

    sim::Sim sim;
    char phone[20] = "";
};

TEST_F(JbusCommandsTest, ReadersDecodeTheirRegisters)
{
    // The serial-number read asks for all five registers from 0x32DA, yet the text comes only from
    // the three after the two 0xFFFF words. The identity is the low byte of 0x32E4, and the type
    // is read from the three registers at 0x32E5.
    sim.set_input_registers(0x32DA, {0xFFFF, 0xFFFF, 0x3132, 0x3334, 0x3536});  // serial number block
    sim.set_input_registers(0x32E4, {0x0011, 0x4B4C, 0x5636, 0x3430});          // identity, then the type

    unsigned char identity = 0;
    ASSERT_EQ(Vexo_LeerIdentidad(kPort, kAddress, &identity, kBaud, phone, nullptr, 0), 0);
    EXPECT_EQ(identity, 0x11);
    // Function 4 reads input registers: start 0x32E4 high byte first, a count of 1, then the CRC
    // that with_crc appends.
    EXPECT_EQ(last_request(), with_crc({kAddress, 4, 0x32, 0xE4, 0, 1}));

    char text[7] = "??????";
    ASSERT_EQ(Vexo_LeerNumeroSerie(kPort, kAddress, text, kBaud, phone, 1, nullptr, 0), 0);
    EXPECT_STREQ(text, "123456");
    EXPECT_EQ(last_request(), with_crc({kAddress, 4, 0x32, 0xDA, 0, 5}));
    // This overwrites the text registers with '1','2' and then 0x00,'3', so a zero byte falls
    // inside the text.
    sim.set_input_registers(0x32DC, {0x3132, 0x0033});
    ASSERT_EQ(Vexo_LeerNumeroSerie(kPort, kAddress, text, kBaud, phone, 1, nullptr, 0), 0);
    EXPECT_STREQ(text, "12") << "the text ends at a zero byte";

    ASSERT_EQ(Vexo_LeerTipoAparato(kPort, kAddress, text, kBaud, phone, 1, nullptr, 0), 0);
    EXPECT_STREQ(text, "KLV640");
    EXPECT_EQ(last_request(), with_crc({kAddress, 4, 0x32, 0xE5, 0, 3}));
}

TEST_F(JbusCommandsTest, FloatsTravelHighWordFirstOrSwapped)
{
    // Registers 0x1000 and 0x1001 hold 10.0f high word first (0x4120, 0x0000). The pair at 0x1002
    // holds the same words swapped, and the last flag of 1 reads it that way.
    sim.set_input_registers(0x1000, {0x4120, 0x0000, 0x0000, 0x4120});
    float value = 0;
    ASSERT_EQ(Vexo_Leer_Float(kPort, kAddress, kBaud, phone, 0x10, 0x00, &value, 0, nullptr, 0), 0);
    EXPECT_EQ(value, 10.0f);
    value = 0;
    ASSERT_EQ(Vexo_Leer_Float(kPort, kAddress, kBaud, phone, 0x10, 0x02, &value, 1, nullptr, 0), 0);
    EXPECT_EQ(value, 10.0f);

    sim.set_holding_registers(0x2000, {0, 0});
    ASSERT_EQ(Vexo_Escribir_Float(kPort, kAddress, kBaud, phone, 0x20, 0x00, 10.0f, 1, nullptr, 0), 0);
    // With the swap flag set, the write sends the low word first: function 16, start 0x2000, two
    // registers, four bytes 00 00 41 20.
    EXPECT_EQ(last_request(), with_crc({kAddress, 16, 0x20, 0x00, 0, 2, 4, 0x00, 0x00, 0x41, 0x20}));
    // With the flag clear, the high word goes first, which is the order the simulator's get_float
    // reads back as 10.0f.
    ASSERT_EQ(Vexo_Escribir_Float(kPort, kAddress, kBaud, phone, 0x20, 0x00, 10.0f, 0, nullptr, 0), 0);
    EXPECT_EQ(sim.get_float(sim::Table::Holding, 0x2000), 10.0f);
}

TEST_F(JbusCommandsTest, WritesAndTheReset)
{
    sim.set_input_registers(0x32E4, {0x0007});
    sim.set_holding_registers(0x3930, {5});
    ASSERT_EQ(Vexo_EscribirIdentidad(kPort, kAddress, 0x21, kBaud, phone, nullptr, 0), 0);
    // The identity goes out as one register written with function 16, with its byte in the low
    // half: 0x0021.
    EXPECT_EQ(last_request(), with_crc({kAddress, 16, 0x32, 0xE4, 0, 1, 2, 0, 0x21}));

    ASSERT_EQ(Vexo_ResetInstrumento(kPort, kAddress, kBaud, phone, nullptr, 0), 0);
    EXPECT_EQ(last_request(), with_crc({kAddress, 16, 0x39, 0x30, 0, 1, 2, 0, 0}));

    // The reset passes the exchange's failure on as it is.
    sim.push_fault(sim::Fault::no_reply());
    sim.push_fault(sim::Fault::no_reply());
    // The same two no-reply faults give 1 from the reset but -1 from the identity write, which
    // turns the exchange's failure into its own code.
    EXPECT_EQ(Vexo_ResetInstrumento(kPort, kAddress, kBaud, phone, nullptr, 0), 1);
    sim.push_fault(sim::Fault::no_reply());
    sim.push_fault(sim::Fault::no_reply());
    EXPECT_EQ(Vexo_EscribirIdentidad(kPort, kAddress, 0x21, kBaud, phone, nullptr, 0), -1);
}

TEST_F(JbusCommandsTest, FailedReadsLeaveTheOutputsAlone)
{
    sim.set_input_registers(0x32E4, {0x0011});
    unsigned char identity = 0x99;
    // An exception reply fails the read with -1 and leaves the identity at the caller's 0x99.
    sim.push_fault(sim::Fault::exception(2));
    EXPECT_EQ(Vexo_LeerIdentidad(kPort, kAddress, &identity, kBaud, phone, nullptr, 0), -1);
    EXPECT_EQ(identity, 0x99);
    // A missing reply and then a bad CRC are both got past: the read still returns 0 with the
    // register's 0x11.
    sim.push_fault(sim::Fault::no_reply());
    sim.push_fault(sim::Fault::bad_crc());
    EXPECT_EQ(Vexo_LeerIdentidad(kPort, kAddress, &identity, kBaud, phone, nullptr, 0), 0);
    EXPECT_EQ(identity, 0x11);

    sim.push_fault(sim::Fault::exception(2));
    float value = 1.5f;
    EXPECT_EQ(Vexo_Leer_Float(kPort, kAddress, kBaud, phone, 0x32, 0xE4, &value, 0, nullptr, 0), -1);
    EXPECT_EQ(value, 1.5f);
}

TEST_F(JbusCommandsTest, ReplyThatDoesNotHoldTheValuesIsRefused)
{
    SerialPeer line;
    rs232_set_device(kPort, line.path().c_str());
    float value = 1.5f;
    char text[7] = "same";
    const struct {
        std::vector<uint8_t> reply;
        const char *why;
    } cases[] = {
        {with_crc({kAddress, 4, 2, 0x41, 0x20}), "byte count short of a float"},
        {with_crc({kAddress, 3, 4, 0x41, 0x20, 0, 0}), "another function"},
    };
    for (const auto &c : cases) {
        line.push_reply(c.reply);
        EXPECT_EQ(Vexo_Leer_Float(kPort, kAddress, kBaud, phone, 0x10, 0x00, &value, 0, nullptr, 0), -1) << c.why;
        EXPECT_EQ(value, 1.5f) << c.why;
    }
    // Six data bytes answer a request for five registers, which need ten, so the reply is refused
    // and the text is left as it was.
    line.push_reply(with_crc({kAddress, 4, 6, '1', '2', '3', '4', '5', '6'}));
    EXPECT_EQ(Vexo_LeerNumeroSerie(kPort, kAddress, text, kBaud, phone, 1, nullptr, 0), -1);
    EXPECT_STREQ(text, "same");
}

TEST_F(JbusCommandsTest, EchoExchangeAtThreeHundredBaud)
{
    SerialPeer line;
    rs232_set_device(kPort, line.path().c_str());
    const std::vector<uint8_t> request = {kAddress, 4, 0, 1, 0, 1};
    const std::vector<uint8_t> echo = with_crc(request);
    // The line echoes the request with its CRC before each answer. The answer frame is seven
    // bytes: address, function, a count of 2, two data bytes and two CRC bytes.
    const std::vector<uint8_t> answer = with_crc({kAddress, 4, 2, 0xBE, 0xEF});
    std::vector<uint8_t> bad = answer;
    bad.back() ^= 0xFF;
    auto both = [](std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    const struct {
        std::vector<std::vector<uint8_t>> replies;
        int reply_length;
        int result;
        int attempts;
        const char *log;
    } cases[] = {
        {{both(echo, answer)}, 7, 0, 1, ""},
        {{both(echo, bad), both(echo, answer)}, 7, 0, 2, ""},
        {{both(echo, bad), both(echo, bad)}, 7, 1, 2, "[25] (27300)\n"},
        {{both(echo, answer), both(echo, answer)}, 2, 1, 2, "[24] (27300)\n"},
    };
    // A bad CRC costs one retry, and two in a row fail with 1 and log [25]. A reply_length of 2
    // against the seven bytes that come fails with [24].
    for (const auto &c : cases) {
        line.clear();
        for (const auto &r : c.replies)
            line.push_reply(r);
        unsigned char frame[16];
        memcpy(frame, request.data(), request.size());
        unsigned char reply[JBUS_REPLY_SIZE] = {};
        EXPECT_EQ(Vexo_TransmitirDatos_ASCII(kPort, frame, (int)request.size(), reply, 1, c.reply_length), c.result)
            << c.log;
        EXPECT_EQ(line.requests(), c.attempts) << c.log;
        EXPECT_EQ(take_link_log(), c.log);
        if (c.result == 0) {
            EXPECT_EQ(std::vector<uint8_t>(reply, reply + 7), answer);
        }
        EXPECT_LT(GetInQLen(kPort), 0) << "the port is closed at every exit";
    }
}

TEST(JbusFormatters, FloatAndByteTexts)
{
    const struct {
        float value;
        const char *text;
    } floats[] = {
        {12.5f, "    12.500"}, {0.0f, "     0.000"}, {7.125f, "     7.125"},
        {100.25f, "   100.250"}, {99999.5f, " 99999.500"}, {10203.0f, " 10203.000"},
    };
    for (const auto &row : floats) {
        char text[11];
        EXPECT_EQ(Vexo_FloatToAscii(row.value, text), 0);
        EXPECT_STREQ(text, row.text) << row.value;
    }

    const struct {
        unsigned char value;
        const char *text;
    } bytes[] = {{7, "07"}, {42, "42"}, {105, ":5"}};
    for (const auto &row : bytes) {
        char text[3] = {0, 0, 0};
        EXPECT_EQ(Vexo_CharTo2Ascii(row.value, text), 0);
        EXPECT_STREQ(text, row.text) << int(row.value);
    }

    unsigned char words[4] = {1, 2, 3, 4};
    // The two 16-bit words of the four bytes trade places, and each word keeps its own byte order.
    Vexo_CambioModbusJbus(words);
    EXPECT_EQ(std::vector<uint8_t>(words, words + 4), std::vector<uint8_t>({3, 4, 1, 2}));
}

} // namespace
