// The JBus exchange against the simulated instrument over a pseudo-terminal pair and loopback TCP,
// and against a scripted line for the replies the instrument never sends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "link/jbus.h"
#include "link/modbus_transporte.h"
#include "link/modem.h"
#include "link/semaforo.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui_test_hooks.h"
#include "services/utilidades.h"
#include "tests/link/link_test_support.h"
#include "tests/link/serial_peer.h"
#include "tests/sim/sim.h"

namespace {

constexpr int kPort = 1;
constexpr uint8_t kAddress = 5;
constexpr uint16_t kRegister = 100;

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class JbusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_link_test_environment();
        // The static flag survives across tests, so the semaphore-icon setup runs until one call
        // returns non-negative; a negative result makes the next SetUp call it again.
        static bool icon = false;
        if (!icon)
            icon = Vexo_GEN_Presenta_iconos_comunicaciones_solo_semaforo() >= 0;
        sim.set_address(kAddress);
        // These two values are what every successful read expects back, e.g. the counted reply {5,
        // 4, 4, 0x12, 0x34, 0xAB, 0xCD} plus CRC.
        sim.set_input_registers(kRegister, {0x1234, 0xABCD});
        sim.set_holding_registers(kRegister, {0, 0});
        // Reading the log also deletes it, so each test sees only the entries its own exchange
        // writes.
        take_link_log();
    }
    void TearDown() override
    {
        // Closing and unbinding the port, and clearing the echo, trace and relay-client globals,
        // keeps one test's settings out of the next, since all tests share kPort 1.
        CloseCom(kPort);
        rs232_set_device(kPort, nullptr);
        Quitar_ECO_232 = 0;
        Traza_Decimal = Traza_Hexadecimal = 0;
        VEXO_CLIENTE = 0;
        jbus_relay_client = nullptr;
    }

    // Binds port 1 to the simulator's pseudo-terminal path, so the exchange runs over a real tty
    // at the requested baud.
    void use_sim_pty() { rs232_set_device(kPort, sim.start_pty().c_str()); }

    // A read of the two input registers at kRegister.
    int read_registers(int baud = 19200, const char *phone = "")
    {
        // Function 4 reads input registers: start 0x0064 (100, high byte 0), count 2. No CRC is
        // written here; the test that inspects the raw request shows that the exchange adds it.
        const unsigned char read[] = {kAddress, 4, 0, kRegister, 0, 2};
        memcpy(request, read, sizeof read);
        // The phone text goes into a writable buffer because the exchange may rewrite it; a
        // leading blank leaves it empty afterwards.
        snprintf(phone_text, sizeof phone_text, "%s", phone);
        // Request length 6, no TCP address; the tests read 0 as success and 1 as failure.
        return Vexo_TransmitirDatos(kPort, request, 6, reply, baud, phone_text, 1, 0, nullptr, 0);
    }

    sim::Sim sim;
    unsigned char request[16] = {};
    unsigned char reply[JBUS_REPLY_SIZE] = {};
    char phone_text[20] = "";
};

// Runs first: the settings part of the GSM extra is read once per run.
TEST_F(JbusTest, TimeoutsFollowTheBaudTableAndTheExtras)
{
    // Each listed rate has its own base time-out; rates off the table, here 14400 and 115200, get
    // the 5.5 s of 300 baud.
    const struct {
        int baud;
        double seconds;
    } bauds[] = {{19200, 0.5}, {9600, 1.0}, {4800, 1.5}, {2400, 2.5}, {1200, 3.5},
                 {600, 4.5},   {300, 5.5},  {14400, 5.5}, {115200, 5.5}};
    for (const auto &row : bauds)
        EXPECT_DOUBLE_EQ(jbus_base_timeout(row.baud), row.seconds) << row.baud;

    // The extra must be set before any call reads the GSM settings, since they are read only once
    // per run.
    ASSERT_EQ(Vexo_GEN_Escribir_int_REG("GSM", "Extra_timeout", 3), 0);
    // 9600 baud, the extra flag, a GSM number and port 5: 1.0 + 2.0 + (2.0 + 3) + 5.0.
    EXPECT_DOUBLE_EQ(jbus_base_timeout(9600) + 2.0 + jbus_timeout_extras("600111222", 5), 13.0);
    // Writing 9 now changes nothing: the row for "612" on port 1 still expects 2.0 + 3 = 5.0, not
    // 2.0 + 9.
    Vexo_GEN_Escribir_int_REG("GSM", "Extra_timeout", 9);
    const struct {
        const char *phone;
        int port;
        double extra;
    } extras[] = {
        {"", 1, 0.0},     {"", 3, 0.0},  {"", 4, 5.0},         {"912345", 1, 1.0},
        {" 612", 2, 1.0}, // a blank first: a modem number for the time-out, a direct link after the cut
        {"612", 1, 5.0},  // the later change of the setting is not seen
        {"612", 16, 10.0},
    };
    for (const auto &row : extras)
        EXPECT_DOUBLE_EQ(jbus_timeout_extras(row.phone, row.port), row.extra) << row.phone << " " << row.port;
}

TEST_F(JbusTest, NoReplyIsTriedTwiceWithTheBaudTimeoutAtRealSpeed)
{
    use_sim_pty();
    // Two no-reply faults use up both attempts; at 9600 baud each waits the 1.0 s base time-out,
    // so the whole call takes at least 2.0 s.
    sim.push_fault(sim::Fault::no_reply());
    sim.push_fault(sim::Fault::no_reply());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read_registers(9600), 1);
    const double elapsed = seconds_since(start);
    EXPECT_GE(elapsed, 2.0);
    // The 0.6 s above the two time-outs allows for the pseudo-terminal and scheduling.
    EXPECT_LT(elapsed, 2.6);
    EXPECT_EQ(sim.request_count(), 2u);
    // Port, address and baud run together; the log turns the line break into a blank.
    EXPECT_EQ(take_link_log(), "[24] (159600)\n");
}

TEST_F(JbusTest, CountedReplyArrivesAsSentAndThePortIsClosed)
{
    use_sim_pty();
    // Both trace switches send the request and reply to stdout, once in decimal and once in hex.
    Traza_Decimal = Traza_Hexadecimal = 1;
    testing::internal::CaptureStdout();
    ASSERT_EQ(read_registers(), 0);
    const std::string trace = testing::internal::GetCapturedStdout();

    const std::vector<uint8_t> expected = with_crc({kAddress, 4, 4, 0x12, 0x34, 0xAB, 0xCD});
    EXPECT_EQ(std::vector<uint8_t>(reply, reply + expected.size()), expected);
    ASSERT_EQ(sim.request_count(), 1u);
    EXPECT_EQ(sim.requests()[0].raw, with_crc({kAddress, 4, 0, kRegister, 0, 2}));
    // A negative queue length means the port is no longer open.
    EXPECT_LT(GetInQLen(kPort), 0) << "a direct port is closed after the exchange";

    std::string dec_request = "Pregunta :", hex_request = "Pregunta :", dec_reply = "Respuesta :",
                hex_reply = "Respuesta :";
    char item[16];
    const std::vector<uint8_t> sent = sim.requests()[0].raw;
    for (uint8_t b : sent) {
        dec_request += std::to_string(b) + "+";
        // "%xH+" writes hex without padding, so 0x05 becomes "5H+" and 0xAB becomes "abH+".
        snprintf(item, sizeof item, "%xH+", b);
        hex_request += item;
    }
    for (uint8_t b : expected) {
        dec_reply += std::to_string(b) + "+";
        snprintf(item, sizeof item, "%xH+", b);
        hex_reply += item;
    }
    // The reply lines end with an extra line feed that the request lines lack.
    EXPECT_EQ(trace, dec_request + "\n" + hex_request + "\n" + dec_reply + "\n\n" + hex_reply + "\n\n");
}

TEST_F(JbusTest, WriteReplyLeavesEightBytesOfOne)
{
    use_sim_pty();
    // Function 6 writes one register; function 16 gets the tail {0, 1, 2, 0, 7}: count 1, byte
    // count 2, value 7, nine bytes in all.
    for (uint8_t function : {6, 16}) {
        // The 0xAA fill shows which reply bytes the exchange wrote: the ninth must keep it.
        memset(reply, 0xAA, sizeof reply);
        unsigned char write[16] = {kAddress, function, 0, kRegister, 0, 7};
        int length = 6;
        if (function == 16) {
            const unsigned char tail[] = {0, 1, 2, 0, 7};
            memcpy(write + 4, tail, sizeof tail);
            length = 9;
        }
        ASSERT_EQ(Vexo_TransmitirDatos(kPort, write, length, reply, 19200, phone_text, 1, 0, nullptr, 0), 0);
        // A successful write leaves eight bytes of 1 in place of the slave's echoed frame.
        EXPECT_EQ(std::vector<uint8_t>(reply, reply + 9), std::vector<uint8_t>({1, 1, 1, 1, 1, 1, 1, 1, 0xAA}));
        EXPECT_EQ(sim.get_register(sim::Table::Holding, kRegister), 7);
        // Resetting the register to 0 makes the second pass prove its own write of 7.
        sim.set_holding_registers(kRegister, {0});
    }
}

TEST_F(JbusTest, EachKindOfFailureIsTriedTwice)
{
    use_sim_pty();
    using F = sim::Fault;
    const struct {
        std::vector<F> faults;
        int result;
        size_t attempts;
        const char *log;
    } cases[] = {
        {{F::no_reply()}, 0, 2, ""},
        {{F::bad_crc()}, 0, 2, ""},
        {{F::bad_crc(), F::bad_crc()}, 1, 2, "[25] (1519200)\n"},
        // A reply from another slave answers nothing.
        {{F::other_address(9)}, 0, 2, ""},
        {{F::other_address(9), F::no_reply()}, 1, 2, "[24] (1519200)\n"},
        {{F::no_reply(), F::bad_crc(), F::bad_crc()}, 1, 3, "[25] (1519200)\n"},
        {{F::no_reply(), F::bad_crc(), F::none()}, 0, 3, ""},
    };
    // Each row allows one failure of each kind: one failure then success returns 0 after 2
    // requests, while a second failure of one kind ends with 1 and that kind's label, 25 for CRC
    // and 24 for no reply.
    for (const auto &c : cases) {
        sim.clear_log();
        for (const F &f : c.faults)
            sim.push_fault(f);
        EXPECT_EQ(read_registers(), c.result) << c.log;
        EXPECT_EQ(sim.request_count(), c.attempts) << c.log;
        EXPECT_EQ(take_link_log(), c.log);
        // Faults the exchange did not consume are dropped so they cannot reach the next row.
        sim.clear_faults();
    }
}

TEST_F(JbusTest, ExceptionReplyFailsAtOnceAndLeavesNothingBehind)
{
    use_sim_pty();
    // An exception reply is not retried: one request, no log entry, and the reply's function byte
    // is 0x84, the read function 4 with its high bit set.
    sim.push_fault(sim::Fault::exception(2));
    ui_test_clear_tray_pictures();
    EXPECT_EQ(read_registers(), 1);
    EXPECT_EQ(sim.request_count(), 1u);
    EXPECT_EQ(reply[1], 0x84);
    EXPECT_EQ(take_link_log(), "");
    ASSERT_GE(ui_test_tray_picture_count(), 2);
    EXPECT_STREQ(ui_test_tray_picture(ui_test_tray_picture_count() - 2), ICONO_ERROR);
    EXPECT_STREQ(ui_test_tray_picture(ui_test_tray_picture_count() - 1), ICONO_REPOSO);
    // The next read succeeds only if no byte of the exception reply is left waiting on the line.
    EXPECT_EQ(read_registers(), 0) << "the exception's CRC was not left for the next exchange";
}

TEST_F(JbusTest, IconFollowsTheExchange)
{
    use_sim_pty();
    ui_test_clear_tray_pictures();
    ASSERT_EQ(read_registers(), 0);
    std::vector<std::string> pictures;
    for (int i = 0; i < ui_test_tray_picture_count(); ++i)
        pictures.push_back(ui_test_tray_picture(i));
    // The send picture is set twice before the reply picture, and the rest picture ends the
    // exchange.
    EXPECT_EQ(pictures, std::vector<std::string>({ICONO_ENVIO, ICONO_ENVIO, ICONO_RESPUESTA, ICONO_REPOSO}));
}

TEST_F(JbusTest, ShortEchoEndsTheExchangeAtTheFirstAttempt)
{
    use_sim_pty();
    Quitar_ECO_232 = 1;
    // No echo on this line: the seven bytes of the reply to a one-register read stand in for the
    // eight echo bytes and fall short.
    unsigned char read[16] = {kAddress, 4, 0, kRegister, 0, 1};
    // The short echo fails with 1 after a single request rather than being retried, and the log
    // adds "(ECHO)".
    EXPECT_EQ(Vexo_TransmitirDatos(kPort, read, 6, reply, 19200, phone_text, 1, 0, nullptr, 0), 1);
    EXPECT_EQ(sim.request_count(), 1u);
    EXPECT_EQ(take_link_log(), "[24] (ECHO) (1519200)\n");
}

TEST_F(JbusTest, BlankPhoneTextIsADirectLink)
{
    use_sim_pty();
    // A phone text that starts with a blank is cleared and no modem connects; the read still
    // succeeds over the direct port.
    EXPECT_EQ(read_registers(19200, " 123"), 0);
    EXPECT_STREQ(phone_text, "");
    EXPECT_EQ(Modem_Conectado, 0);
}

TEST_F(JbusTest, PortThatWillNotOpenIsReportedWithoutIconChange)
{
    rs232_set_device(kPort, "/nonexistent/tty");
    ui_test_clear_tray_pictures();
    EXPECT_EQ(read_registers(), 1);
    // The open failure logs label 22 with the port number, and no tray picture is set, since the
    // exchange never starts.
    EXPECT_EQ(take_link_log(), "[22] (1)\n");
    EXPECT_EQ(ui_test_tray_picture_count(), 0);
}

TEST_F(JbusTest, CutAndEmptyBodiesAreBodyFailures)
{
    // The scripted line sends the pushed replies in order, one per request; an empty reply sends
    // nothing, which fails at the header.
    SerialPeer line;
    rs232_set_device(kPort, line.path().c_str());
    const std::vector<uint8_t> good = with_crc({kAddress, 4, 4, 1, 2, 3, 4});
    // Address, function and a byte count of 4, but only two data bytes and no CRC.
    const std::vector<uint8_t> cut = {kAddress, 4, 4, 1, 2};
    // A zero byte count with a valid CRC still counts as a body failure.
    const std::vector<uint8_t> empty = with_crc({kAddress, 4, 0});
    std::vector<uint8_t> bad_crc = good;
    // Flipping the high CRC byte leaves the header and body whole, so only the CRC check fails.
    bad_crc.back() ^= 0xFF;
    const struct {
        std::vector<std::vector<uint8_t>> replies;
        int result;
        int attempts;
        const char *log;
    } cases[] = {
        {{cut, good}, 0, 2, ""},
        {{empty, empty}, 1, 2, "[24] (1519200)\n"},
        // One failure of each kind, then a second of one kind: header, body, CRC, header.
        {{{}, cut, bad_crc, {}}, 1, 4, "[24] (1519200)\n"},
        {{{}, cut, bad_crc, good}, 0, 4, ""},
    };
    for (const auto &c : cases) {
        line.clear();
        for (const auto &r : c.replies)
            line.push_reply(r);
        EXPECT_EQ(read_registers(), c.result) << c.log;
        EXPECT_EQ(line.requests(), c.attempts) << c.log;
        EXPECT_EQ(take_link_log(), c.log);
    }
}

TEST_F(JbusTest, TcpLinkConnectsForEachExchange)
{
    // Port 0 lets the simulator pick a free TCP port and return it; RTU framing keeps the CRC on
    // each frame, as the expected reply shows.
    const uint16_t port = sim.start_tcp(0, sim::Framing::Rtu);
    ASSERT_NE(port, 0);
    char ip[] = "127.0.0.1";
    unsigned char read[16] = {kAddress, 4, 0, kRegister, 0, 2};
    ASSERT_EQ(Vexo_TransmitirDatos(kPort, read, 6, reply, 19200, phone_text, 1, 0, ip, port), 0);
    const std::vector<uint8_t> expected = with_crc({kAddress, 4, 4, 0x12, 0x34, 0xAB, 0xCD});
    EXPECT_EQ(std::vector<uint8_t>(reply, reply + expected.size()), expected);

    unsigned char write[16] = {kAddress, 6, 0, kRegister, 0, 9};
    ASSERT_EQ(Vexo_TransmitirDatos(kPort, write, 6, reply, 19200, phone_text, 1, 0, ip, port), 0);
    EXPECT_EQ(std::vector<uint8_t>(reply, reply + 8), std::vector<uint8_t>(8, 1));
    // Two exchanges give two connections: the link is not kept open between calls.
    EXPECT_EQ(sim.connections(), 2);

    using F = sim::Fault;
    // Over TCP the log names the address 5 and then ip:port where the serial log has port, address
    // and baud.
    const std::string where = " 127.0.0.1:" + std::to_string(port);
    const struct {
        std::vector<F> faults;
        int result;
        size_t attempts;
        std::string log;
    } cases[] = {
        {{F::bad_crc()}, 0, 2, ""},
        {{F::bad_crc(), F::bad_crc()}, 1, 2, "[25] (5" + where + ")\n"},
        {{F::other_address(9), F::other_address(9)}, 1, 2, "[24] (5" + where + ")\n"},
        {{F::exception(2)}, 1, 1, ""},
    };
    for (const auto &c : cases) {
        sim.clear_log();
        for (const F &f : c.faults)
            sim.push_fault(f);
        unsigned char again[16] = {kAddress, 4, 0, kRegister, 0, 2};
        EXPECT_EQ(Vexo_TransmitirDatos(kPort, again, 6, reply, 19200, phone_text, 1, 0, ip, port), c.result) << c.log;
        EXPECT_EQ(sim.request_count(), c.attempts) << c.log;
        EXPECT_EQ(take_link_log(), c.log);
        sim.clear_faults();
    }

    sim.stop();
    unsigned char refused[16] = {kAddress, 4, 0, kRegister, 0, 2};
    // With the simulator stopped the connection is refused, and label 22 names ip:port.
    EXPECT_EQ(Vexo_TransmitirDatos(kPort, refused, 6, reply, 19200, phone_text, 1, 0, ip, port), 1);
    EXPECT_EQ(take_link_log(), "[22] (127.0.0.1:" + std::to_string(port) + ")\n");
}

int relay_calls = 0;
// Stands in for the relay client: it counts its calls and always returns 0.
int fake_relay(int, unsigned char *, int, unsigned char *, int, char *, int, int)
{
    ++relay_calls;
    return 0;
}

TEST_F(JbusTest, RelayClientModeTakesTheLinkWithoutAnAddress)
{
    VEXO_CLIENTE = 1;
    char ip[] = "127.0.0.1";
    unsigned char read[16] = {kAddress, 4, 0, kRegister, 0, 2};
    // In relay-client mode with no relay set, both the TCP and the serial exchange fail with 1,
    // and neither one uses the link.
    EXPECT_EQ(Vexo_TransmitirDatos(kPort, read, 6, reply, 19200, phone_text, 1, 0, ip, 1), 1);
    EXPECT_EQ(Vexo_TransmitirDatos(kPort, read, 6, reply, 19200, phone_text, 1, 0, nullptr, 0), 1);
    jbus_relay_client = fake_relay;
    // Once the relay is set, the exchange goes to it and its 0 is returned.
    EXPECT_EQ(Vexo_TransmitirDatos(kPort, read, 6, reply, 19200, phone_text, 1, 0, nullptr, 0), 0);
    EXPECT_EQ(relay_calls, 1);
}

} // namespace
