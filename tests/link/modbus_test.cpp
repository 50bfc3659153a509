// The Modbus transport against the simulated instrument on each of its three links.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "link/modbus.h"
#include "link/modbus_transport.h"
#include "link/modbus_rtu.h"
#include "link/modbus_transporte.h"
#include "link/semaforo.h"
#include "link/tramas.h"
#include "platform/tcp/tcpsupp.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/wintools/wintools.h"
#include "tests/link/modbus_fixture.h"
#include "tests/link/serial_peer.h"
#include "tests/link/tcp_peer.h"
#include "tests/support/wait.h"
#include "tests/support/scoped_setting.h"

using Bytes = std::vector<uint8_t>;

namespace {

Bytes with_crc(Bytes frame)
{
    const unsigned short crc = modbus_crc16(frame.data(), static_cast<int>(frame.size()));
    frame.push_back(crc & 0xFF);
    frame.push_back(crc >> 8);
    return frame;
}

double seconds_of(const std::function<void()> &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> pictures()
{
    std::vector<std::string> seen;
    for (int i = 0; i < ui_test_tray_picture_count(); ++i)
        seen.emplace_back(ui_test_tray_picture(i));
    return seen;
}

// Reads two holding registers at 0x0010 (the simulator holds 0x1234 0x5678 there).
struct ReadTwo {
    unsigned char request[8];
    unsigned char reply[300];
    explicit ReadTwo(unsigned char address = ModbusLink::kSlave)
    {
        Vexo_Comando_Lectura(address, kFnReadHolding, 0x10, 2, request);
    }
    int run(ModbusLink &link, int reply_size = sizeof(reply)) { return link.transact(request, 6, reply, 4, reply_size); }
};

TEST(Crc, AppendsLowByteFirstAndVerifiesToZero)
{
    unsigned char frame[8] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    Vexo_CalculoCRC_2(frame, 6);
    EXPECT_EQ(frame[6], 0x84);
    EXPECT_EQ(frame[7], 0x0A);
    unsigned char check[10];
    std::memcpy(check, frame, 8);
    Vexo_CalculoCRC_2(check, 8);
    EXPECT_EQ(check[8], 0);
    EXPECT_EQ(check[9], 0);
}

// Eight bytes at a time and one at a time must agree: every length up to 40 (each remainder of
// eight, and several whole runs) against the bit-by-bit definition, and the published check value.
TEST(Crc, EveryLengthMatchesTheBitwiseDefinition)
{
    unsigned char check[] = "123456789";
    EXPECT_EQ(modbus_crc16(check, 9), 0x4B37);
    unsigned char data[40];
    for (int i = 0; i < 40; ++i)
        data[i] = static_cast<unsigned char>(i * 37 + 11);
    for (int n = 0; n <= 40; ++n) {
        unsigned short crc = 0xFFFF;
        for (int i = 0; i < n; ++i) {
            crc ^= data[i];
            for (int b = 0; b < 8; ++b)
                crc = (crc & 1) ? static_cast<unsigned short>((crc >> 1) ^ 0xA001) : static_cast<unsigned short>(crc >> 1);
        }
        EXPECT_EQ(modbus_crc16(data, n), crc) << n << " bytes";
    }
}

class Transport : public ModbusLinkTest {
protected:
    void SetUp() override
    {
        ModbusLinkTest::SetUp();
        link.sim.set_holding_registers(0x10, {0x1234, 0x5678});
    }
    bool rtu() const { return GetParam() != Via::ModbusTcp; }
};

TEST_P(Transport, FrameOnTheWireAndReplyAsItCame)
{
    ReadTwo t;
    ASSERT_EQ(t.run(link), 1);
    ASSERT_TRUE(link.sim.wait_requests(1));
    const sim::Request got = link.sim.requests().at(0);
    const Bytes frame = {0x01, 0x03, 0x00, 0x10, 0x00, 0x02};
    if (rtu())
        EXPECT_EQ(got.raw, with_crc(frame));
    else
        EXPECT_EQ(got.raw, (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x10, 0x00, 0x02}));
    const Bytes data = {0x01, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78};
    const Bytes expected = rtu() ? with_crc(data) : data;
    EXPECT_EQ(Bytes(t.reply, t.reply + link.reply_length), expected);
}

TEST_P(Transport, ReplyLengthsByFunction)
{
    link.sim.set_coils(0, {true, false, true});
    link.sim.set_file_record(8, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    link.sim.set_input_registers(2050, {0x1111});
    struct Case {
        const char *what;
        Bytes request;
        int expected;   // the caller's expected length
        int rtu_length; // the reply's length with CRC
        int code;
    } cases[] = {
        {"read coils", {1, 1, 0, 0, 0, 3}, 4, 6, 1},
        {"read two registers", {1, 3, 0, 0x10, 0, 2}, 4, 9, 1},
        {"write coil, whatever expected", {1, 5, 0, 1, 0xFF, 0}, 77, 8, 1},
        {"write register", {1, 6, 0, 0x10, 0, 9}, 8, 8, 1},
        {"write registers", {1, 16, 0, 0x10, 0, 2, 4, 0, 7, 0, 8}, 8, 8, 1},
        {"0x0E A9 clear", {1, 0x0E, 0xA9, 0xA0, 0xFF, 0xFF}, 8, 8, 1},
        {"0x0E AA CC clear", {1, 0x0E, 0xAA, 0xCC, 0x11, 0x11, 1, 0xFF}, 10, 10, 1},
        {"file record", {1, 20, 7, 6, 0, 8, 0, 0, 0, 9}, 18, 25, 1},
        {"exception", {1, 3, 0x40, 0, 0, 1}, 2, 5, -3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char request[32], reply[300];
        std::memcpy(request, c.request.data(), c.request.size());
        EXPECT_EQ(link.transact(request, static_cast<int>(c.request.size()), reply, c.expected, sizeof reply), c.code);
        EXPECT_EQ(link.reply_length, rtu() ? c.rtu_length : c.rtu_length - kCrcLength);
    }
}

TEST_P(Transport, ResultCodes)
{
    ReadTwo t;
    link.sim.push_fault(sim::Fault::bad_crc());
    // On RTU over TCP a gateway passes the instrument's CRC through: it is checked as on serial.
    EXPECT_EQ(t.run(link), rtu() ? -2 : 1);
    link.sim.push_fault(sim::Fault::exception(2));
    EXPECT_EQ(t.run(link), -3);
    link.sim.push_fault(sim::Fault::no_reply());
    EXPECT_EQ(t.run(link), GetParam() == Via::Serial ? -1 : -4);
    EXPECT_EQ(t.run(link), 1);
    if (GetParam() == Via::Serial)
        return;
    link.sim.push_fault(sim::Fault::drop());
    EXPECT_EQ(t.run(link), -5);
    // The next transaction finds the connection closed and connects again.
    EXPECT_EQ(t.run(link), 1);
    EXPECT_EQ(link.sim.connections(), 2);
}

TEST_P(Transport, ReplyOverTheCallersBuffer)
{
    // 20 registers: a 45-byte RTU reply into a 24-byte buffer.
    link.sim.set_holding_registers(0x10, std::vector<uint16_t>(20, 0x1234));
    std::vector<unsigned char> reply(24);
    unsigned char request[8] = {1, 3, 0, 0x10, 0, 20};
    const int code = link.transact(request, 6, reply.data(), 40, static_cast<int>(reply.size()));
    if (rtu()) {
        EXPECT_EQ(code, -2);
        EXPECT_LE(link.reply_length, 22);
    } else {
        EXPECT_EQ(code, 1);
        EXPECT_EQ(link.reply_length, 24);
    }
    // What was left behind on the line does not spoil the next transaction.
    ReadTwo t;
    EXPECT_EQ(t.run(link), 1);
    EXPECT_EQ(t.reply[4], 0x34);
}

// A reply to a read of 60 registers that comes during a read of 2, ahead of its own reply: the
// same address and function, another byte count. Modbus TCP tells it by its transaction, RTU over
// TCP waits past it, a serial line fails; and a reply that carries more than was asked for is no
// answer either.
TEST_P(Transport, AReplyToAnotherReadIsNotTheAnswer)
{
    link.sim.set_holding_registers(0x100, std::vector<uint16_t>(60, 0x0101));
    unsigned char sixty[8] = {1, 3, 1, 0, 0, 60}, reply[300];
    ASSERT_EQ(link.transact(sixty, 6, reply, 120, sizeof reply), 1);
    link.sim.set_holding_registers(0x10, {0x4321, 0x8765});
    ReadTwo t;
    link.sim.push_fault(sim::Fault::stale(0.001));
    EXPECT_EQ(t.run(link), GetParam() == Via::Serial ? -2 : 1);
    if (GetParam() != Via::Serial) {
        EXPECT_EQ(t.reply[3], 0x43);
    }
    EXPECT_EQ(t.run(link), 1);
    EXPECT_EQ(t.reply[3], 0x43);
    EXPECT_EQ(t.reply[2], 4);

    link.sim.push_fault(sim::Fault::over_long(2));
    EXPECT_EQ(t.run(link), GetParam() == Via::Serial ? -2 : -4);
    EXPECT_EQ(t.run(link), 1);
}

TEST_P(Transport, CallerErrorsAreRefusedBeforeAnythingIsWritten)
{
    unsigned char request[300] = {1, 0x0E, 0xA9, 0xA0, 0xFF, 0xFF}, reply[300];
    EXPECT_EQ(link.transact(request, 6, reply, 4, sizeof reply), -1);    // 0x0E below 5
    EXPECT_EQ(link.transact(request, 6, reply, 261, sizeof reply), -1);  // 0x0E above 260
    request[1] = kFnReadFileRecord;
    EXPECT_EQ(link.transact(request, 10, reply, 254, sizeof reply), -1);
    EXPECT_EQ(link.transact(request, 10, reply, -1, sizeof reply), -1);
    request[1] = kFnReadHolding;
    EXPECT_EQ(link.transact(request, 1, reply, 4, sizeof reply), -1);
    EXPECT_EQ(link.transact(request, 255, reply, 4, sizeof reply), -1);
    EXPECT_EQ(link.transact(request, 6, reply, 4, 6), -1);
    EXPECT_EQ(link.sim.request_count(), 0u);
}

TEST_P(Transport, ReplyInSeveralBlocksIsGathered)
{
    if (GetParam() == Via::Serial)
        GTEST_SKIP() << "a serial reply is read by its length";
    ReadTwo t;
    for (int first : {1, 3, 7}) {
        SCOPED_TRACE(first);
        link.sim.push_fault(sim::Fault::split(0.05, first));
        ASSERT_EQ(t.run(link), 1);
        EXPECT_EQ(link.reply_length, rtu() ? 9 : 7);
        EXPECT_EQ(t.reply[6], 0x78);
    }
}

TEST_P(Transport, StaleOrForeignReplyIsNotTheAnswer)
{
    ReadTwo t;
    ASSERT_EQ(t.run(link), 1);
    link.sim.set_holding_registers(0x10, {0x4321, 0x8765});
    if (GetParam() == Via::ModbusTcp) {
        // The earlier reply comes first, with the earlier transaction: it is dropped.
        link.sim.push_fault(sim::Fault::stale(0.02));
        ASSERT_EQ(t.run(link), 1);
        EXPECT_EQ(t.reply[3], 0x43);
        link.sim.push_fault(sim::Fault::other_transaction());
        EXPECT_EQ(t.run(link), -4);
    } else {
        link.sim.push_fault(sim::Fault::other_address(9));
        EXPECT_EQ(t.run(link), GetParam() == Via::Serial ? -2 : -4);
    }
    EXPECT_EQ(t.run(link), 1);
    EXPECT_EQ(t.reply[3], 0x43);
}

// A reply with the request's address (and transaction) but another function, or the exception
// of another function, is not the answer: the TCP links wait past it, a serial line fails.
TEST_P(Transport, AReplyOfAnotherFunctionIsNotTheAnswer)
{
    ReadTwo t;
    for (int function : {int{kFnReadInput}, kFnReadInput | kExceptionBit}) {
        SCOPED_TRACE(function);
        link.sim.push_fault(sim::Fault::other_function(static_cast<uint8_t>(function)));
        EXPECT_EQ(t.run(link), GetParam() == Via::Serial ? -2 : -4);
        EXPECT_EQ(t.run(link), 1);
        EXPECT_EQ(t.reply[1], kFnReadHolding);
        EXPECT_EQ(t.reply[3], 0x12);
    }
}

// A reply that misses its wait and comes while the next read of the same shape is under way is
// not taken for that read's answer: an RTU link lets it settle first, Modbus TCP tells it by its
// transaction.
TEST_P(Transport, ALateReplyIsNotTheNextReadsAnswer)
{
    ReadTwo t;
    // Behind the serial time-out (2.0 s) or the TCP wait (1 s at this speed), before it and the
    // failure's pauses and the settle time have passed.
    link.sim.push_fault(sim::Fault::delay(GetParam() == Via::Serial ? 2.2 : 1.2));
    EXPECT_EQ(t.run(link), GetParam() == Via::Serial ? -1 : -4);
    link.sim.set_holding_registers(0x10, {0x4321, 0x8765});
    ASSERT_EQ(t.run(link), 1);
    EXPECT_EQ(Bytes(t.reply + 3, t.reply + 7), (Bytes{0x43, 0x21, 0x87, 0x65}));
    EXPECT_EQ(t.run(link), 1);
    EXPECT_EQ(t.reply[3], 0x43);
}

TEST_P(Transport, AReplyCutShortOnTcp)
{
    if (GetParam() == Via::Serial)
        GTEST_SKIP() << "a serial reply is read by its length";
    ReadTwo t;
    // The connection closes after the first bytes of the reply.
    link.sim.push_fault(sim::Fault::split(30.0, 4));
    std::thread closer([&] {
        link.sim.wait_requests(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        link.sim.stop();
    });
    EXPECT_EQ(t.run(link), -5);
    closer.join();
    link.close();
    // The rest would come long after the wait has ended.
    ASSERT_EQ(link.open(GetParam()), 0);
    link.sim.set_holding_registers(0x10, {1, 2});
    link.sim.push_fault(sim::Fault::split(30.0, 4));
    EXPECT_EQ(t.run(link), -4);
}

MODBUS_ON_EVERY_LINK(Transport);

TEST(ModbusTcp, TransactionIdentifiersRestartWithEachConnect)
{
    ModbusLink link;
    const ScopedDelayScale pauses(0.1);
    ASSERT_EQ(link.open(Via::ModbusTcp), 0);
    link.sim.set_holding_registers(0x10, {1, 2});
    ReadTwo t;
    ASSERT_EQ(t.run(link), 1);
    ASSERT_EQ(t.run(link), 1);
    link.close();
    ASSERT_GE(Vexo_Abrir_Puerto(link.Puerto, 0, 0, 0, 0, link.TCP_Puerto, link.IP), 0);
    // TCP port 502 selects the same framing with Puerto 99 (the connection itself is made above).
    ASSERT_EQ(Vexo_Transmitir_Modbus(99, t.request, 6, t.reply, 4, 1, link.Telefono, 502, link.IP, sizeof t.reply), 1);
    link.close();
    std::vector<int> ids;
    for (const sim::Request &r : link.sim.requests())
        ids.push_back(r.transaction);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 1}));
}

TEST(TcpLink, EmptyAddressOrNoConnection)
{
    const ScopedDelayScale pauses(0.1);
    ReadTwo t;
    char empty[1] = "", ip[] = "127.0.0.1";
    // Opening reports the library's negative code: a port nobody listens on, a missing device.
    {
        sim::Sim sim;
        const uint16_t closed = sim.start_tcp();
        sim.stop();
        EXPECT_LT(Vexo_Abrir_Puerto(99, 0, 0, 0, 0, closed, ip), 0);
    }
    rs232_set_device(13, "/dev/klv-no-such-device");
    EXPECT_LT(Vexo_Abrir_Puerto(13, 9600, 8, 0, 1, 0, empty), 0);
    rs232_set_device(13, nullptr);
    EXPECT_EQ(Vexo_Transmitir_Modbus(99, t.request, 6, t.reply, 4, 1, empty, 4001, empty, sizeof t.reply), -3);
    EXPECT_EQ(Vexo_Transmitir_Modbus(99, t.request, 6, t.reply, 4, 1, empty, 4001, nullptr, sizeof t.reply), -3);
    Vexo_Cerrar_Puerto(99);
    EXPECT_EQ(Vexo_Transmitir_Modbus(99, t.request, 6, t.reply, 4, 1, empty, 4001, ip, sizeof t.reply), -1);
    // A serial port that was never opened.
    EXPECT_EQ(Vexo_Transmitir_Modbus(12, t.request, 6, t.reply, 4, 1, empty, 0, empty, sizeof t.reply), -1);
}

TEST(TcpLink, AReplyThatArrivedByTheLastRoundIsTaken)
{
    ModbusLink link;
    ASSERT_EQ(link.open(Via::RtuTcp), 0);
    link.sim.set_holding_registers(0x10, {1, 2});
    unsigned char frame[8] = {1, 3, 0, 0x10, 0, 2};
    Vexo_CalculoCRC_2(frame, 6);
    ASSERT_EQ(ClientTCPWrite(TCP_handle, frame, 8, 0), 8);
    ASSERT_TRUE(link.sim.wait_requests(1));
    // The reply is waiting on the socket before the one round of the wait.
    ASSERT_TRUE(wait_readable(socket_connected_to(link.TCP_Puerto)));
    ModbusRequest request;
    request.address = 1;
    request.function = kFnReadHolding;
    unsigned char got[kSocketFrameMax];
    EXPECT_EQ(modbus_transport.test_wait_frame(kRtuCodec, request, 1, got), 9);
    link.close();
}

// A reply that reached the socket after its transaction had given up (here: a request written by
// hand) is still waiting when the next request goes: it is dropped, not taken as the answer.
TEST(TcpLink, RtuBytesWaitingBeforeTheWriteAreDropped)
{
    ModbusLink link;
    const ScopedDelayScale pauses(0.1);
    ASSERT_EQ(link.open(Via::RtuTcp), 0);
    link.sim.set_holding_registers(0x10, {1, 2});
    unsigned char frame[8] = {1, 3, 0, 0x10, 0, 2};
    Vexo_CalculoCRC_2(frame, 6);
    ASSERT_EQ(ClientTCPWrite(TCP_handle, frame, 8, 0), 8);
    ASSERT_TRUE(link.sim.wait_requests(1));
    ASSERT_TRUE(wait_readable(socket_connected_to(link.TCP_Puerto)));  // the reply is on the socket
    link.sim.set_holding_registers(0x10, {3, 4});
    ReadTwo t;
    ASSERT_EQ(t.run(link), 1);
    EXPECT_EQ(Bytes(t.reply + 3, t.reply + 7), (Bytes{0, 3, 0, 4}));
    link.close();
}

// The peer closes the connection: the next transaction connects again, numbered from 1 on Modbus
// TCP. When the peer is gone for good, the transaction fails and the handler hears of it once.
TEST(TcpLink, AClosedLinkReconnectsOnceThenIsLost)
{
    static int lost = 0;
    modbus_on_link_lost([] { ++lost; });
    const ScopedDelayScale pauses(0.1);
    for (Via via : {Via::RtuTcp, Via::ModbusTcp}) {
        SCOPED_TRACE(via_name(via));
        lost = 0;
        ModbusLink link;
        ASSERT_EQ(link.open(via), 0);
        link.sim.set_holding_registers(0x10, {1, 2});
        ReadTwo t;
        ASSERT_EQ(t.run(link), 1);
        link.sim.push_fault(sim::Fault::drop());
        EXPECT_EQ(t.run(link), -5);
        EXPECT_EQ(t.run(link), 1);
        EXPECT_EQ(t.run(link), 1);
        EXPECT_EQ(link.sim.connections(), 2);
        if (via == Via::ModbusTcp) {
            std::vector<int> ids;
            for (const sim::Request &r : link.sim.requests())
                ids.push_back(r.transaction);
            EXPECT_EQ(ids, (std::vector<int>{1, 2, 1, 2}));
        }
        EXPECT_EQ(lost, 0);

        link.sim.stop();
        EXPECT_EQ(t.run(link), -1);
        EXPECT_EQ(lost, 1);
        EXPECT_EQ(t.run(link), -1);
        EXPECT_EQ(lost, 1);
        link.close();
    }
    modbus_on_link_lost(nullptr);
}

// The transport's serial port on a scripted line.
class SerialTransport : public ::testing::Test {
protected:
    SerialPeer peer;
    char none[1] = "";
    void SetUp() override
    {
        utility_set_delay_scale(0.1);
        ASSERT_FALSE(peer.path().empty());
        rs232_set_device(ModbusLink::kCom, peer.path().c_str());
        ASSERT_GE(Vexo_Abrir_Puerto(ModbusLink::kCom, 19200, 8, 0, 1, 0, none), 0);
    }
    void TearDown() override
    {
        Vexo_Cerrar_Puerto(ModbusLink::kCom);
        rs232_set_device(ModbusLink::kCom, nullptr);
        utility_set_delay_scale(1.0);
    }
};

TEST_F(SerialTransport, WhatTheLineAnswers)
{
    struct Case {
        const char *what;
        Bytes reply;
        int code;
    } cases[] = {
        {"exception with a wrong CRC", {1, 0x83, 2, 0, 0}, -3},
        {"another function", with_crc({1, 4, 4, 0, 0, 0, 0}), -2},
        {"the byte count of another read", with_crc({1, 3, 2, 0, 1}), -2},
        {"fewer data bytes than announced", with_crc({1, 3, 4, 0, 0}), -2},
        {"good", with_crc({1, 3, 4, 0, 1, 0, 2}), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        peer.push_reply(c.reply);
        ReadTwo t;
        EXPECT_EQ(Vexo_Transmitir_Modbus(ModbusLink::kCom, t.request, 6, t.reply, 4, 1, none, 0, none,
                                         sizeof t.reply),
                  c.code);
    }
}

// A transaction that fails at a frame that is not the answer lets the line settle before the next
// one writes; opening the port anew owes the next one no settle, and its request goes out at once.
TEST_F(SerialTransport, OpeningThePortAnewClearsTheSettle)
{
    ReadTwo t;
    auto run = [&] {
        return Vexo_Transmitir_Modbus(ModbusLink::kCom, t.request, 6, t.reply, 4, 1, none, 0, none, sizeof t.reply);
    };
    const Bytes good = with_crc({1, 3, 4, 0, 1, 0, 2});
    Bytes spoilt = good;
    spoilt.back() ^= 0xFF;
    for (bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "port opened anew" : "port left open");
        peer.push_reply(spoilt);
        peer.push_reply(good);
        ASSERT_EQ(run(), -2);
        if (reopen) {
            Vexo_Cerrar_Puerto(ModbusLink::kCom);
            ASSERT_GE(Vexo_Abrir_Puerto(ModbusLink::kCom, 19200, 8, 0, 1, 0, none), 0);
        }
        int code = 0;
        const double took = seconds_of([&] { code = run(); });
        EXPECT_EQ(code, 1);
        if (reopen)
            EXPECT_LT(took, kSettleTime);
        else
            EXPECT_GE(took, kSettleTime);
    }
}

// The device goes away under the open port (the far end of the terminal closes, as an unplugged
// adapter would): the transaction that finds it gone fails and the handler hears of it once. A
// reply that does not come is no loss.
TEST_F(SerialTransport, ADeviceThatGoesAwayIsLostOnce)
{
    static int lost = 0;
    lost = 0;
    modbus_on_link_lost([] { ++lost; });
    ReadTwo t;
    auto run = [&] {
        return Vexo_Transmitir_Modbus(ModbusLink::kCom, t.request, 6, t.reply, 4, 1, none, 0, none, sizeof t.reply);
    };
    peer.push_reply(with_crc({1, 3, 4, 0, 1, 0, 2}));
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(lost, 0);

    peer.hang_up();
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(lost, 1);
    modbus_on_link_lost(nullptr);
}

// The instrument's reply to a read of two registers, each register holding `value` twice.
Bytes rtu_reply(uint8_t value) { return with_crc({ModbusLink::kSlave, kFnReadHolding, 4, value, value, value, value}); }

// A line whose answers the test writes: a serial port on a pseudo-terminal, RTU frames over
// loopback TCP, or Modbus TCP over loopback.
class ScriptedLine {
public:
    explicit ScriptedLine(Via via) : via_(via)
    {
        if (via == Via::Serial) {
            rs232_set_device(ModbusLink::kCom, serial_.path().c_str());
            port_ = ModbusLink::kCom;
            opened_ = Vexo_Abrir_Puerto(port_, 19200, 8, 0, 1, 0, none_) >= 0;
        } else {
            port_ = via == Via::RtuTcp ? kTcpLinkSelector : kModbusTcpSelector;
            opened_ = tcp_.port() != 0 && Vexo_Abrir_Puerto(port_, 0, 0, 0, 0, tcp_.port(), ip_) >= 0;
        }
    }
    ~ScriptedLine()
    {
        Vexo_Cerrar_Puerto(port_);
        if (via_ == Via::Serial)
            rs232_set_device(ModbusLink::kCom, nullptr);
    }
    bool opened() const { return opened_; }
    // The next request's answer on an RTU line, in parts sent as given.
    void push(const std::vector<ReplyPart> &parts)
    {
        if (via_ == Via::Serial)
            serial_.push_reply_parts(parts);
        else
            tcp_.push_reply_parts(parts);
    }
    // The next request's answer: frames from the address on, each as this line carries it (with
    // its CRC, or behind a Modbus TCP header with the request's transaction), each after its pause.
    void push_frames(const std::vector<ReplyPart> &frames)
    {
        if (via_ != Via::ModbusTcp) {
            std::vector<ReplyPart> parts;
            for (const ReplyPart &f : frames)
                parts.push_back({f.pause, with_crc(f.bytes)});
            push(parts);
            return;
        }
        tcp_.push_answer([frames](const Bytes &request) {
            std::vector<ReplyPart> parts;
            for (const ReplyPart &f : frames) {
                Bytes frame = {request.at(0), request.at(1), 0, 0, 0, static_cast<uint8_t>(f.bytes.size())};
                frame.insert(frame.end(), f.bytes.begin(), f.bytes.end());
                parts.push_back({f.pause, frame});
            }
            return parts;
        });
    }
    int run(ReadTwo &t) { return transact(t.request, 6, t.reply, sizeof t.reply).code; }
    // The request from the address on, without CRC; the reply as it came is kept in reply.
    int run(const Bytes &request)
    {
        unsigned char frame[kMaxFrameLength + kCrcLength], got[300];
        std::memcpy(frame, request.data(), request.size());
        const ModbusResult result = transact(frame, static_cast<int>(request.size()), got, sizeof got);
        reply.assign(got, got + result.reply_length);
        return result.code;
    }
    Bytes reply;

private:
    ModbusResult transact(unsigned char *frame, int length, unsigned char *into, int size)
    {
        char *ip = via_ == Via::Serial ? none_ : ip_;
        return modbus_transaction(port_, frame, length, into, 0, via_ == Via::Serial ? 0 : tcp_.port(), ip, size);
    }

    Via via_;
    SerialPeer serial_;
    TcpPeer tcp_;
    int port_ = 0;
    bool opened_ = false;
    char none_[1] = "";
    char ip_[16] = "127.0.0.1";
};

// The line first brings a well-formed frame that is not the instrument's answer to the read, and
// 0.3 s later the instrument's real reply. Whatever the read itself gives, each later read of the
// same shape carries its own values, not the real reply that came late.
TEST(RtuLine, TheReplyBehindAFrameThatIsNotTheAnswerIsNotTheNextReads)
{
    const ScopedDelayScale pauses(0.1);
    Bytes spoilt = rtu_reply(0x11);
    spoilt.back() ^= 0xFF;
    struct Case {
        const char *what;
        Bytes first;
        int serial_code, tcp_code;  // of the read itself: a TCP link waits past a frame that is not the answer
    } cases[] = {
        {"a neighbour's reply", with_crc({9, kFnReadHolding, 4, 0xAA, 0xAA, 0xAA, 0xAA}), -2, 1},
        {"a late reply of another function", with_crc({ModbusLink::kSlave, kFnReadInput, 4, 0xAA, 0xAA, 0xAA, 0xAA}),
         -2, 1},
        {"the reply with a wrong CRC", spoilt, -2, -2},
    };
    for (Via via : {Via::Serial, Via::RtuTcp}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(via_name(via)) + ", " + c.what);
            ScriptedLine line(via);
            ASSERT_TRUE(line.opened());
            line.push({{0, c.first}, {0.3, rtu_reply(0x11)}});
            line.push({{0, rtu_reply(0x22)}});
            line.push({{0, rtu_reply(0x33)}});
            ReadTwo t;
            const int code = line.run(t);
            EXPECT_EQ(code, via == Via::Serial ? c.serial_code : c.tcp_code);
            if (code == 1) {
                EXPECT_EQ(t.reply[3], 0x11);
            }
            for (uint8_t value : {0x22, 0x33}) {
                ASSERT_EQ(line.run(t), 1);
                EXPECT_EQ(t.reply[3], value);
            }
        }
    }
}

// A reply of the request's slave and function that echoes another write (another coil or
// register, another value or quantity; for a file record another file, record, length or data),
// or that counts the data of another read, is not the answer: a serial line fails at it, the TCP
// links wait past it and take the answer behind it.
TEST(ScriptedLines, AnotherWritesEchoOrAnotherReadsCountIsNotTheAnswer)
{
    const ScopedDelayScale pauses(0.1);
    // File 8, record 2, one register holding 0x1234.
    const Bytes write_record = {1, 21, 9, 6, 0, 8, 0, 2, 0, 1, 0x12, 0x34};
    struct Case {
        const char *what;
        Bytes request, foreign, answer;  // from the address on, without CRC
    } cases[] = {
        {"write coil, another coil", {1, 5, 0, 1, 0xFF, 0}, {1, 5, 0, 2, 0xFF, 0}, {1, 5, 0, 1, 0xFF, 0}},
        {"write coil, another value", {1, 5, 0, 1, 0xFF, 0}, {1, 5, 0, 1, 0, 0}, {1, 5, 0, 1, 0xFF, 0}},
        {"write register, another register", {1, 6, 0, 0x10, 0, 9}, {1, 6, 0, 0x11, 0, 9}, {1, 6, 0, 0x10, 0, 9}},
        {"write register, another value", {1, 6, 0, 0x10, 0, 9}, {1, 6, 0, 0x10, 0, 8}, {1, 6, 0, 0x10, 0, 9}},
        {"write registers, another first register", {1, 16, 0, 0x10, 0, 2, 4, 0, 7, 0, 8}, {1, 16, 0, 0x11, 0, 2},
         {1, 16, 0, 0x10, 0, 2}},
        {"write registers, another quantity", {1, 16, 0, 0x10, 0, 2, 4, 0, 7, 0, 8}, {1, 16, 0, 0x10, 0, 1},
         {1, 16, 0, 0x10, 0, 2}},
        // Nine inputs take two data bytes.
        {"read inputs, another read's byte count", {1, 2, 0, 0, 0, 9}, {1, 2, 1, 0x55}, {1, 2, 2, 0x55, 0x01}},
        {"write file record, another file", write_record, {1, 21, 9, 6, 0, 9, 0, 2, 0, 1, 0x12, 0x34}, write_record},
        {"write file record, another record", write_record, {1, 21, 9, 6, 0, 8, 0, 3, 0, 1, 0x12, 0x34},
         write_record},
        {"write file record, another length and data", write_record,
         {1, 21, 11, 6, 0, 8, 0, 2, 0, 2, 0x12, 0x34, 0x56, 0x78}, write_record},
        {"write file record, another value", write_record, {1, 21, 9, 6, 0, 8, 0, 2, 0, 1, 0x12, 0x35},
         write_record},
    };
    for (Via via : {Via::Serial, Via::RtuTcp, Via::ModbusTcp}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(via_name(via)) + ", " + c.what);
            ScriptedLine line(via);
            ASSERT_TRUE(line.opened());
            line.push_frames({{0, c.foreign}, {0, c.answer}});
            if (via == Via::Serial) {
                EXPECT_EQ(line.run(c.request), -2);
            } else {
                EXPECT_EQ(line.run(c.request), 1);
                EXPECT_EQ(line.reply, via == Via::RtuTcp ? with_crc(c.answer) : c.answer);
            }
        }
    }
}

// A write whose line first brings the echo of an earlier write (to another register) and 0.3 s
// later the instrument's exception to this one is no success. A TCP link waits past the echo and
// reports the exception; a serial line fails at the echo and lets the exception behind it settle,
// so that the next write takes its own echo.
TEST(ScriptedLines, AStaleEchoThenTheExceptionIsNoSuccess)
{
    const ScopedDelayScale pauses(0.1);
    const Bytes write = {1, 6, 0, 0x10, 0, 9};
    for (Via via : {Via::Serial, Via::RtuTcp, Via::ModbusTcp}) {
        SCOPED_TRACE(via_name(via));
        ScriptedLine line(via);
        ASSERT_TRUE(line.opened());
        line.push_frames({{0, {1, 6, 0, 0x20, 0, 5}}, {0.3, {1, 6 | kExceptionBit, 2}}});
        line.push_frames({{0, write}});
        EXPECT_EQ(line.run(write), via == Via::Serial ? -2 : -3);
        EXPECT_EQ(line.run(write), 1);
        EXPECT_EQ(line.reply, via == Via::ModbusTcp ? write : with_crc(write));
    }
}

// A Modbus TCP reply whose header's length frames other than what the reply says it holds, or
// than a write's echo, is not the answer (it is waited past, so the transaction times out);
// one it frames exactly is.
TEST(ModbusTcp, TheHeaderFramesExactlyWhatTheReplyCounts)
{
    const ScopedDelayScale pauses(0.01);
    TcpPeer peer;
    char ip[] = "127.0.0.1";
    ASSERT_GE(Vexo_Abrir_Puerto(kModbusTcpSelector, 0, 0, 0, 0, peer.port(), ip), 0);
    const Bytes read_two = {1, kFnReadHolding, 0, 0x10, 0, 2}, read_nine_inputs = {1, 2, 0, 0, 0, 9},
                write = {1, 6, 0, 0x10, 0, 9}, write_record = {1, 21, 9, 6, 0, 8, 0, 2, 0, 1, 0x12, 0x34};
    struct Case {
        const char *what;
        Bytes request;
        Bytes pdu;  // from the unit identifier on; the header's length is its size
        int code, reply_length;
    } cases[] = {
        {"one short: three data bytes of four", read_two, {1, kFnReadHolding, 4, 0x12, 0x34, 0x56}, -4, 0},
        {"one long: five data bytes of four", read_two, {1, kFnReadHolding, 4, 0x12, 0x34, 0x56, 0x78, 0x9A}, -4, 0},
        {"an exception with a byte more", read_two, {1, kFnReadHolding | kExceptionBit, 2, 0}, -4, 0},
        {"an exception", read_two, {1, kFnReadHolding | kExceptionBit, 2}, -3, 3},
        {"exact", read_two, {1, kFnReadHolding, 4, 0x12, 0x34, 0x56, 0x78}, 1, 7},
        {"inputs, one short: one data byte of two", read_nine_inputs, {1, 2, 2, 0x55}, -4, 0},
        {"inputs, exact", read_nine_inputs, {1, 2, 2, 0x55, 0x01}, 1, 5},
        {"a write's reply of unit and function only", write, {1, 6}, -4, 0},
        {"a write's echo with a byte more", write, {1, 6, 0, 0x10, 0, 9, 0}, -4, 0},
        {"a write's echo", write, {1, 6, 0, 0x10, 0, 9}, 1, 6},
        {"a file-record write's echo with a byte more", write_record, {1, 21, 9, 6, 0, 8, 0, 2, 0, 1, 0x12, 0x34, 0},
         -4, 0},
        {"a file-record write's echo", write_record, write_record, 1, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        peer.push_answer([&c](const Bytes &request) {
            Bytes reply = {request.at(0), request.at(1), 0, 0, 0, static_cast<uint8_t>(c.pdu.size())};
            reply.insert(reply.end(), c.pdu.begin(), c.pdu.end());
            return std::vector<ReplyPart>{{0, reply}};
        });
        unsigned char request[16], reply[300];
        std::memcpy(request, c.request.data(), c.request.size());
        const ModbusResult result = modbus_transaction(kModbusTcpSelector, request, static_cast<int>(c.request.size()),
                                                       reply, 4, peer.port(), ip, sizeof reply);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.reply_length, c.reply_length);
    }
    Vexo_Cerrar_Puerto(kModbusTcpSelector);
}

// The system's data callback installed by hand, as its interface describes it, without callback
// data: it acts for the one Modbus link object.
TEST(TcpLink, TheDataCallbackWithoutCallbackDataServesTheLinkObject)
{
    TcpPeer peer;
    peer.push_reply_parts({{0, {1, 2, 3}}});
    unsigned handle = 0;
    ASSERT_EQ(ConnectToTCPServer(&handle, peer.port(), "127.0.0.1", Vexo_TCP_Cliente, nullptr, 0), 0);
    TCP_Rx_Status = 0;
    const unsigned char request[] = {9};
    ASSERT_EQ(ClientTCPWrite(handle, request, 1, 0), 1);
    EXPECT_TRUE(wait_until([] {
        ProcessTCPEvents();
        return TCP_Rx_Status != 0;
    }));
    EXPECT_EQ(TCP_Rx_Status, 1);
    EXPECT_EQ(TCP_Bytes_Rx, 3);
    DisconnectFromTCPServer(handle);
}

// Scaled to nothing, the pauses vanish but the reply wait does not: a read with no reply waits a
// tenth of a second for it (not a single round of the wait, nor the wait's real ten seconds).
// The wait is timed on a reply that never comes, as a late one would race the busy machine.
TEST(TcpLink, WithThePausesScaledToNothingAReplyStillHasTimeToCome)
{
    const ScopedDelayScale pauses(0);
    ModbusLink link;
    ASSERT_EQ(link.open(Via::RtuTcp), 0);
    link.sim.set_holding_registers(0x10, {0x1234, 0x5678});
    ReadTwo t;
    EXPECT_EQ(t.run(link), 1);
    EXPECT_EQ(t.reply[3], 0x12);
    link.sim.push_fault(sim::Fault::no_reply());
    int code = 0;
    const double took = seconds_of([&] { code = t.run(link); });
    EXPECT_EQ(code, -4);
    EXPECT_GE(took, 0.1);
    EXPECT_LT(took, 5.0);
    link.close();
}

class Pictures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitCVIRTEEx(0, nullptr);
        Vexo_GEN_Presenta_iconos_comunicaciones_solo_semaforo();
    }
    void SetUp() override
    {
        utility_set_delay_scale(0.1);
        ui_test_record(1);
    }
    void TearDown() override { utility_set_delay_scale(1.0); }
};

TEST_F(Pictures, TheIconFollowsEachTransaction)
{
    using P = std::vector<std::string>;
    const std::string A = ICONO_REPOSO, B = ICONO_RESPUESTA, C = ICONO_ENVIO, D = ICONO_ERROR;
    for (Via via : {Via::Serial, Via::RtuTcp, Via::ModbusTcp}) {
        SCOPED_TRACE(via_name(via));
        ModbusLink link;
        ASSERT_EQ(link.open(via), 0);
        link.sim.set_holding_registers(0x10, {1, 2});
        ReadTwo t;
        ui_test_clear_tray_pictures();
        ASSERT_EQ(t.run(link), 1);
        EXPECT_EQ(pictures(), (P{A, C, B, A}));
        link.sim.push_fault(sim::Fault::exception(2));
        ui_test_clear_tray_pictures();
        ASSERT_EQ(t.run(link), -3);
        EXPECT_EQ(pictures(), (P{A, C, B, D, A}));
        link.close();
    }
    ReadTwo t;
    char empty[1] = "";
    ui_test_clear_tray_pictures();
    EXPECT_EQ(Vexo_Transmitir_Modbus(99, t.request, 6, t.reply, 4, 1, empty, 4001, empty, sizeof t.reply), -3);
    EXPECT_EQ(pictures(), (P{A}));
    // Clicks on the icon change nothing.
    for (int event : {EVENT_TRAY_LEFT_CLICK, EVENT_TRAY_RIGHT_CLICK, EVENT_TRAY_LEFT_DOUBLE_CLICK})
        EXPECT_EQ(Hace_nada_con_el_icono_de_tareas(icono_comunicaciones_barra_tareas, event, 0), 0);
    EXPECT_EQ(pictures(), (P{A}));
}

// Real-time rules: the closing pause, the pause after a Modbus TCP write and the serial time-out.
TEST_F(Pictures, TimingAtRealSpeed)
{
    utility_set_delay_scale(1.0);
    const std::string A = ICONO_REPOSO, C = ICONO_ENVIO, D = ICONO_ERROR;
    struct Case {
        Via via;
        double low, high;
    } cases[] = {{Via::RtuTcp, 0.15, 0.45}, {Via::ModbusTcp, 0.30, 0.60}};
    for (const Case &c : cases) {
        SCOPED_TRACE(via_name(c.via));
        ModbusLink link;
        ASSERT_EQ(link.open(c.via), 0);
        link.sim.set_holding_registers(0x10, {1, 2});
        ReadTwo t;
        int code = 0;
        const double took = seconds_of([&] { code = t.run(link); });
        EXPECT_EQ(code, 1);
        EXPECT_GE(took, c.low);
        EXPECT_LE(took, c.high);
        link.close();
    }
    // No serial reply: 2.0 s of time-out, then the error picture twice for 0.15 s each.
    ModbusLink link;
    ASSERT_EQ(link.open(Via::Serial), 0);
    link.sim.push_fault(sim::Fault::no_reply());
    ReadTwo t;
    ui_test_clear_tray_pictures();
    int code = 0;
    const double took = seconds_of([&] { code = t.run(link); });
    EXPECT_EQ(code, -1);
    EXPECT_GE(took, 2.30);
    EXPECT_LE(took, 2.80);
    EXPECT_EQ(pictures(), (std::vector<std::string>{A, C, D, A, D, A}));
    link.close();
}

} // namespace
