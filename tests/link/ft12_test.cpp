// The FT1.2 link-frame exchanges against a scripted line on a pseudo-terminal pair: the frames on
// the wire, the frame-count bit, the reply checks and the retry rule.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "link/ft12.h"
#include "link/modem.h"
#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "tests/link/link_test_support.h"
#include "tests/link/serial_peer.h"

namespace {

constexpr int kPort = 1;
// The reply time-out for this rate is the fixed-frame figure from ft12_base_timeout, so a missing
// or short reply costs about 0.3 s per attempt.
constexpr int kFast = 115200; // reply time-out 0.3 s
// On the wire the address goes low byte first: 0x0102 is sent as 0x02, 0x01.
constexpr int kAddress = 0x0102;

using Bytes = std::vector<uint8_t>;

// This turns the string captured by the peer into bytes, so it can be compared with frames written
// in hex.
Bytes bytes_of(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// A variable-length reply frame as the instrument sends it (no carriage return).
Bytes variable_reply(int control, int address, const Bytes &data)
{
    // The buffer has one byte more than a reply frame because ft12_variable_frame also writes the
    // carriage return and counts it in its length. The length - 1 drops that byte, so the line
    // sends the frame as the instrument would.
    unsigned char frame[FT12_VARIABLE_REPLY_SIZE + 1];
    const int length = ft12_variable_frame(frame, control, address, data.data(), (int)data.size());
    return Bytes(frame, frame + length - 1);
}

// Each test talks to a scripted SerialPeer through the pseudo-terminal that rs232_set_device binds
// to kPort. TearDown hangs up any modem call and clears the remembered phone, port and speed, so
// that no later test finds a call still up. It also turns the traces off.
class Ft12Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_link_test_environment();
        rs232_set_device(kPort, line.path().c_str());
        // The frame-count bit lives in a global and carries from one call to the next, so each
        // test starts with it clear. With the bit clear, the first frame-count request carries
        // 0x5B and the next one 0x7B.
        FCB_Tipo_3 = 0;
        take_link_log();
    }
    void TearDown() override
    {
        utility_set_delay_scale(1.0);
        Vexo_Colgar_Modem();
        Telefono_Anterior[0] = '\0';
        Puerto_Anterior = Velocidad_Anterior = 0;
        CloseCom(kPort);
        rs232_set_device(kPort, nullptr);
        Traza_Decimal = Traza_Hexadecimal = 0;
    }

    // This runs the fixed-frame exchange at kFast with the fixture's empty phone, which means a
    // direct port, and the fixture's reply buffer. Only the function and the address change from
    // call to call.
    int fixed(int function, int address = kAddress)
    {
        return Vexo_TransmitirDatos_Tipo_3_Fijo(kPort, function, address, reply, kFast, phone, 1, 0, 8, 1, 0.0);
    }

    SerialPeer line;
    char phone[20] = "";
    unsigned char reply[FT12_VARIABLE_REPLY_SIZE] = {};
};

TEST_F(Ft12Test, FixedRequestWithoutFrameCountTakesAnySixBytes)
{
    // The six bytes are no valid frame, yet they are taken: this exchange checks only how many
    // bytes arrive.
    line.push_reply({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(Vexo_TransmitirDatos_Tipo_3_Fijo_rta_enlace(kPort, 9, kAddress, reply, kFast, phone, 1, 0, 8, 1), 0);
    // The request is start 0x10, control 0x49 (function 9 with 0x40), address 0x02 0x01, checksum
    // 0x49+0x02+0x01 = 0x4C, end 0x16, then a carriage return.
    EXPECT_EQ(bytes_of(line.received()), Bytes({0x10, 0x49, 0x02, 0x01, 0x4C, 0x16, 0x0D}));
    EXPECT_EQ(Bytes(reply, reply + 6), Bytes({1, 2, 3, 4, 5, 6}));
    EXPECT_LT(GetInQLen(kPort), 0) << "a direct port is closed after the exchange";
}

// Five bytes come where six are expected, on both attempts. Each attempt waits out the full 0.3 s
// time-out, so the call takes at least 0.6 s. The 1.1 s bound rules out a third attempt.
TEST_F(Ft12Test, ShortLinkReplyIsSentTwiceWithTheReplyTimeoutAtRealSpeed)
{
    line.push_reply({1, 2, 3, 4, 5});
    line.push_reply({1, 2, 3, 4, 5});
    Traza_Decimal = 1;
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Vexo_TransmitirDatos_Tipo_3_Fijo_rta_enlace(kPort, 9, kAddress, reply, kFast, phone, 1, 0, 8, 1), 1);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_GE(elapsed, 0.6);
    EXPECT_LT(elapsed, 1.1);
    EXPECT_EQ(line.requests(), 2);
    EXPECT_EQ(take_link_log(), "[24]\n");
    // The decimal trace of each attempt is the same request frame as in hex above:
    // 16+73+2+1+76+22+13 is 10 49 02 01 4C 16 0D.
    const std::string attempt = "Pregunta :16+73+2+1+76+22+13+\nRespuesta :1+2+3+4+5+ERROR:Leidos 6-5\n\n";
    EXPECT_EQ(trace, attempt + attempt);
}

TEST_F(Ft12Test, FrameCountBitAlternatesFromCallToCallFailedOnesIncluded)
{
    for (int i = 0; i < 2; ++i)
        line.push_reply(variable_reply(0x08, kAddress, {0xAA, 0xBB}));
    ASSERT_EQ(fixed(11), 0);
    EXPECT_EQ(Bytes(reply, reply + 11), variable_reply(0x08, kAddress, {0xAA, 0xBB}));
    ASSERT_EQ(fixed(11), 0);
    const std::string sent = line.received();
    // Two seven-byte requests make 14 bytes. Bytes 1 and 8 are their control bytes, and they
    // differ only in the 0x20 bit: 0x5B, then 0x7B.
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_EQ((uint8_t)sent[1], 0x5B);
    EXPECT_EQ((uint8_t)sent[8], 0x7B);

    // A port that will not open makes the call fail with 1. The next good call still sends 0x7B
    // rather than 0x5B, so the failed call used up the 0x5B turn.
    rs232_set_device(kPort, "/nonexistent/tty");
    EXPECT_EQ(fixed(11), 1);
    EXPECT_EQ(take_link_log(), "[22] (1)\n");
    rs232_set_device(kPort, line.path().c_str());
    line.clear();
    line.push_reply(variable_reply(0x08, kAddress, {}));
    ASSERT_EQ(fixed(11), 0);
    EXPECT_EQ((uint8_t)line.received()[1], 0x7B) << "the failed call took the other bit";
}

TEST_F(Ft12Test, VariableReplyMustBeAWholeFrameOfTheLinkAddress)
{
    // With three data bytes the frame is 68 06 06 68, control, address low, address high, data,
    // checksum at index 10 and end at index 11. Each bad copy spoils one field: the checksum, the
    // end byte, the second start byte or the second length.
    const Bytes good = variable_reply(0x08, kAddress, {1, 2, 3});
    Bytes bad_sum = good, bad_end = good, bad_start = good, bad_length = good;
    bad_sum[10] ^= 0xFF;
    bad_end[11] = 0x17;
    bad_start[3] = 0x10;
    bad_length[2] ^= 1;
    const Bytes other_address = variable_reply(0x08, 0x0103, {1, 2, 3});
    // The length here is 1, so the frame holds a control byte but no address field.
    const Bytes no_address = {0x68, 0x01, 0x01, 0x68, 0x08, 0x08, 0x16};
    const struct {
        std::vector<Bytes> replies;
        int result;
        int attempts;
        const char *log;
    } cases[] = {
        {{bad_sum, good}, 0, 2, ""},
        {{other_address, good}, 0, 2, ""},
        {{bad_end, bad_start}, 1, 2, "[24]\n"},
        {{no_address, bad_length}, 1, 2, "[24]\n"},
        // A header and a body failure are counted apart: a third attempt.
        {{{0x68}, bad_sum, good}, 0, 3, ""},
    };
    // Each refused reply costs one more request. Two refusals in a row end the call with 1 and log
    // [24].
    for (const auto &c : cases) {
        line.clear();
        for (const Bytes &r : c.replies)
            line.push_reply(r);
        EXPECT_EQ(fixed(3), c.result) << c.attempts;
        EXPECT_EQ(line.requests(), c.attempts);
        EXPECT_EQ(take_link_log(), c.log);
    }
}

TEST_F(Ft12Test, VariableRequestIsAcknowledgedByteForByte)
{
    const unsigned char data[] = {1, 2, 3};
    const struct {
        Bytes ack;
        int result;
        const char *log;
    } cases[] = {
        {{0x10, 0x00, 0x05, 0x00, 0x05, 0x16}, 0, ""},
        {{0x10, 0x20, 0x05, 0x00, 0x05, 0x16}, -1, "[24]\n"}, // ACD set
        {{0x10, 0x00, 0x06, 0x00, 0x06, 0x16}, -1, "[24]\n"},
        {{0x10, 0x00, 0x05, 0x00, 0x05, 0x17}, -1, "[24]\n"},
    };
    for (const auto &c : cases) {
        // The bit is cleared before each case, so every case sends the same control byte, 0x53.
        // Without this the expected frame would alternate between cases.
        FCB_Tipo_3 = 0;
        line.clear();
        line.push_reply(c.ack);
        EXPECT_EQ(Vexo_TransmitirDatos_Tipo_3_Variable(kPort, 5, data, 3, kFast, phone, 1, 0, 8, 1), c.result);
        // The checksum is the sum of control, address and data: 0x53+0x05+0x00+0x01+0x02+0x03 =
        // 0x5E.
        EXPECT_EQ(bytes_of(line.received()),
                  Bytes({0x68, 0x06, 0x06, 0x68, 0x53, 0x05, 0x00, 0x01, 0x02, 0x03, 0x5E, 0x16, 0x0D}));
        EXPECT_EQ(take_link_log(), c.log);
    }

    // One byte more than FT12_MAX_USER_DATA is refused with 1 before anything is written to the
    // line. The frame-count bit stays at 1, where the last acknowledged exchange above left it.
    unsigned char too_long[FT12_MAX_USER_DATA + 1] = {};
    line.clear();
    EXPECT_EQ(Vexo_TransmitirDatos_Tipo_3_Variable(kPort, 5, too_long, sizeof too_long, kFast, phone, 1, 0, 8, 1), 1);
    EXPECT_EQ(line.received(), "");
    EXPECT_EQ(FCB_Tipo_3, 1) << "a refused call is no exchange";
}

TEST_F(Ft12Test, ModemCallIsDialledOnceAndKeptUp)
{
    // The scale shortens the modem's pauses. The modem peer answers a dial with CONNECT and any
    // other AT line with OK, and then passes bytes through to the scripted line.
    utility_set_delay_scale(0.01);
    SerialPeer modem;
    modem.on_line("ATD", "\r\nCONNECT 115200\r\n");
    modem.on_line("AT", "\r\nOK\r\n");
    modem.bridge_to(line.path());
    rs232_set_device(kPort, modem.path().c_str());
    line.push_reply({1, 2, 3, 4, 5, 6});
    line.push_reply({6, 5, 4, 3, 2, 1});
    snprintf(phone, sizeof phone, "555 1");
    ASSERT_EQ(Vexo_TransmitirDatos_Tipo_3_Fijo_rta_enlace(kPort, 9, kAddress, reply, kFast, phone, 1, 0, 8, 1), 0);
    // The call leaves "555" in the caller's phone text in place of "555 1".
    EXPECT_STREQ(phone, "555");
    EXPECT_EQ(Bytes(reply, reply + 6), Bytes({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Modem_Conectado, 1);
    const size_t lines = modem.lines().size();
    ASSERT_EQ(Vexo_TransmitirDatos_Tipo_3_Fijo_rta_enlace(kPort, 9, kAddress, reply, kFast, phone, 1, 0, 8, 1), 0);
    EXPECT_EQ(Bytes(reply, reply + 6), Bytes({6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(modem.lines().size(), lines) << "no second dial while the call is up";
    EXPECT_GE(GetInQLen(kPort), 0) << "the call keeps its port open";
}

// The second argument selects fixed (0) or variable (1) frames. Only 9600 baud differs between the
// two, at 1.0 s against 1.2 s. A rate that is not in the list, 12345 here, gets the slowest
// figure, 5.5 s.
TEST_F(Ft12Test, ReplyTimeoutsByBaudRate)
{
    const struct {
        int baud;
        double fixed, variable;
    } rows[] = {{300, 5.5, 5.5},   {1200, 3.5, 3.5},   {2400, 2.5, 2.5},   {9600, 1.0, 1.2},
                {14400, 0.5, 0.5}, {19200, 0.5, 0.5},  {28800, 0.3, 0.3},  {38400, 0.3, 0.3},
                {56000, 0.3, 0.3}, {57600, 0.3, 0.3},  {115200, 0.3, 0.3}, {12345, 5.5, 5.5}};
    for (const auto &row : rows) {
        EXPECT_DOUBLE_EQ(ft12_base_timeout(row.baud, 0), row.fixed) << row.baud;
        EXPECT_DOUBLE_EQ(ft12_base_timeout(row.baud, 1), row.variable) << row.baud;
    }
}

} // namespace
