// The simulated instrument itself, spoken to with raw sockets, so that every later test can
// trust the frames it answers with.
#include "tests/sim/frame.h"
#include "tests/sim/maps.h"
#include "tests/sim/sim.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <string>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

Bytes with_crc(Bytes frame)
{
    sim::append_crc(frame);
    return frame;
}

// One client end of a link: writes a request, collects what comes back.
struct Peer {
    int fd = -1;
    ~Peer()
    {
        if (fd >= 0)
            close(fd);
    }
    void send(const Bytes &b) const { ASSERT_EQ(write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
    // Each read as it came (the blocks a TCP client's callback would see), until `want` bytes
    // arrived or `quiet` seconds passed without any.
    std::vector<Bytes> blocks(double quiet = 0.3, size_t want = SIZE_MAX) const
    {
        std::vector<Bytes> out;
        for (size_t total = 0; total < want;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(quiet * 1000)) <= 0)
                break;
            uint8_t buf[512];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            out.emplace_back(buf, buf + n);
            total += static_cast<size_t>(n);
        }
        return out;
    }
    Bytes receive(size_t want = 1000, double quiet = 0.3) const
    {
        Bytes got;
        for (const Bytes &block : blocks(quiet, want))
            got.insert(got.end(), block.begin(), block.end());
        return got;
    }
    bool closed_by_peer() const
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            return false;
        uint8_t b;
        return read(fd, &b, 1) == 0;
    }
};

size_t size_of(const std::vector<Bytes> &blocks)
{
    size_t n = 0;
    for (const Bytes &b : blocks)
        n += b.size();
    return n;
}

void connect_tcp(Peer &peer, uint16_t port)
{
    peer.fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    ASSERT_EQ(connect(peer.fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
}

class SimTcp : public ::testing::Test {
protected:
    sim::Sim s;
    Peer peer;
    uint16_t port = 0;
    void SetUp() override
    {
        s.set_address(7);
        s.set_holding_registers(2049, {0x1234, 0xABCD});
        s.set_input_registers(6, {0x4366, 0x8000});
    }
    void start(sim::Framing framing)
    {
        port = s.start_tcp(0, framing);
        ASSERT_NE(port, 0);
        connect_tcp(peer, port);
    }
};

TEST_F(SimTcp, RtuReadsAnswerWithByteCountAndCrcAndAreLogged)
{
    start(sim::Framing::Rtu);
    Bytes req = with_crc({7, 3, 0x08, 0x01, 0, 2});
    peer.send(req);
    EXPECT_EQ(peer.receive(9), with_crc({7, 3, 4, 0x12, 0x34, 0xAB, 0xCD}));
    peer.send(with_crc({7, 4, 0, 6, 0, 2}));
    EXPECT_EQ(peer.receive(9), with_crc({7, 4, 4, 0x43, 0x66, 0x80, 0x00}));

    ASSERT_TRUE(s.wait_requests(2));
    auto log = s.requests();
    EXPECT_EQ(log[0].raw, req);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].first, 2049);
    EXPECT_EQ(log[0].count, 2);
    EXPECT_EQ(log[0].reply, with_crc({7, 3, 4, 0x12, 0x34, 0xAB, 0xCD}));
    EXPECT_EQ(log[1].function, 4);
    EXPECT_EQ(s.connections(), 1);
}

TEST_F(SimTcp, ModbusTcpKeepsTheTransactionAndCountsTheUnitInTheLength)
{
    start(sim::Framing::Mbap);
    peer.send({0x00, 0x01, 0, 0, 0, 6, 7, 3, 0x08, 0x01, 0, 1});
    EXPECT_EQ(peer.receive(11), (Bytes{0x00, 0x01, 0, 0, 0, 5, 7, 3, 2, 0x12, 0x34}));
    ASSERT_TRUE(s.wait_requests(1));
    EXPECT_EQ(s.requests()[0].transaction, 1);
}

TEST_F(SimTcp, RefusesWhatARealSlaveRefuses)
{
    start(sim::Framing::Rtu);
    struct Case {
        Bytes request;
        Bytes reply;  // empty: none
    } cases[] = {
        {with_crc({7, 3, 0x08, 0x01, 0, 3}), with_crc({7, 0x83, 2})},   // 2051 does not exist
        {with_crc({7, 4, 0, 6, 0, 0}), with_crc({7, 0x84, 3})},         // a count of 0
        {with_crc({7, 0x2B, 0x0E, 1, 0}), with_crc({7, 0xAB, 1})},      // unknown function
        {with_crc({8, 3, 0x08, 0x01, 0, 1}), {}},                      // another slave
        {{7, 3, 0x08, 0x01, 0, 1, 0, 0}, {}},                          // wrong CRC
        {with_crc({0, 3, 0x08, 0x01, 0, 1}), {}},                      // broadcast
    };
    for (const Case &c : cases) {
        peer.send(c.request);
        EXPECT_EQ(peer.receive(c.reply.empty() ? 1 : c.reply.size()), c.reply);
    }
    ASSERT_TRUE(s.wait_requests(6));
    EXPECT_FALSE(s.requests()[4].intact);
}

TEST(SimPty, CarriesRtuFramesCutByTheirLengthOrBySilence)
{
    sim::Sim s;
    s.set_holding_registers(162, {0x1A0C, 0x0E09});
    std::string path = s.start_pty();
    ASSERT_FALSE(path.empty());
    Peer port;
    port.fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(port.fd, 0);
    Bytes reply = with_crc({1, 3, 4, 0x1A, 0x0C, 0x0E, 0x09});

    // Two requests in one write are two frames; one request in two writes is one.
    Bytes both = with_crc({1, 3, 0, 162, 0, 2});
    both.insert(both.end(), both.begin(), both.end());
    port.send(both);
    Bytes twice = reply;
    twice.insert(twice.end(), reply.begin(), reply.end());
    EXPECT_EQ(port.receive(twice.size()), twice);
    Bytes req = with_crc({1, 3, 0, 162, 0, 2});
    port.send(Bytes(req.begin(), req.begin() + 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    port.send(Bytes(req.begin() + 3, req.end()));
    EXPECT_EQ(port.receive(reply.size()), reply);

    // A frame cut short is dropped after a silence, and the next one is read cleanly.
    port.send(Bytes(req.begin(), req.begin() + 5));
    EXPECT_EQ(port.receive(1), Bytes{});
    port.send(req);
    EXPECT_EQ(port.receive(reply.size()), reply);
    ASSERT_TRUE(s.wait_requests(5));
    auto log = s.requests();
    EXPECT_FALSE(log[3].intact);
    EXPECT_EQ(log[3].raw.size(), 5u);
    EXPECT_TRUE(log[4].intact);

    // The application may close and open the port again.
    close(port.fd);
    port.fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    port.send(req);
    EXPECT_EQ(port.receive(reply.size()), reply);
}

// The same requests over each of the three links answer with the same frames.
enum class LinkKind { RtuTcp, Mbap, Pty };

class SimLinks : public ::testing::TestWithParam<LinkKind> {
protected:
    sim::Sim s;
    Peer peer;
    uint16_t transaction = 0x0100;

    void SetUp() override
    {
        s.set_address(1);
        s.set_holding_registers(2102, {2, 150, 7, 250});
        s.set_input_registers(2050, {0x04D2});  // the user password, 1234
        s.set_coils(4, {true});
        s.set_file_record(8, 0, {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C, 2301, 2302, 2303});
        if (GetParam() == LinkKind::Pty) {
            std::string path = s.start_pty();
            ASSERT_FALSE(path.empty());
            peer.fd = open(path.c_str(), O_RDWR | O_NOCTTY);
            ASSERT_GE(peer.fd, 0);
        } else {
            uint16_t port = s.start_tcp(0, GetParam() == LinkKind::Mbap ? sim::Framing::Mbap : sim::Framing::Rtu);
            ASSERT_NE(port, 0);
            connect_tcp(peer, port);
        }
    }
    Bytes frame(const Bytes &body) const
    {
        if (GetParam() != LinkKind::Mbap)
            return with_crc(body);
        Bytes f{static_cast<uint8_t>(transaction >> 8), static_cast<uint8_t>(transaction), 0, 0, 0,
                static_cast<uint8_t>(body.size())};
        f.insert(f.end(), body.begin(), body.end());
        return f;
    }
    std::vector<Bytes> sent;
    // Sends one request, returns the reply's body (address on; CRC or header checked and gone).
    Bytes exchange(const Bytes &body, size_t reply_size)
    {
        ++transaction;
        sent.push_back(frame(body));
        peer.send(sent.back());
        Bytes got = peer.receive(frame(Bytes(reply_size, 0)).size());
        if (got.empty())
            return got;
        Bytes expected_frame = frame(Bytes(got.begin() + (GetParam() == LinkKind::Mbap ? 6 : 0),
                                           got.end() - (GetParam() == LinkKind::Mbap ? 0 : 2)));
        EXPECT_EQ(got, expected_frame) << "CRC or header of the reply";
        return GetParam() == LinkKind::Mbap ? Bytes(got.begin() + 6, got.end()) : Bytes(got.begin(), got.end() - 2);
    }
};

TEST_P(SimLinks, AnswersEveryFunctionAsARealSlave)
{
    struct Case {
        const char *what;
        Bytes request, reply;
    } cases[] = {
        {"read holding", {1, 3, 0x08, 0x36, 0, 4}, {1, 3, 8, 0, 2, 0, 150, 0, 7, 0, 250}},
        {"read input", {1, 4, 0x08, 0x02, 0, 1}, {1, 4, 2, 0x04, 0xD2}},
        {"write several", {1, 16, 0x08, 0x37, 0, 2, 4, 0, 99, 0, 98}, {1, 16, 0x08, 0x37, 0, 2}},
        {"read them back", {1, 3, 0x08, 0x36, 0, 3}, {1, 3, 6, 0, 2, 0, 99, 0, 98}},
        {"write one", {1, 6, 0x08, 0x39, 0x12, 0x34}, {1, 6, 0x08, 0x39, 0x12, 0x34}},
        {"write past the map", {1, 16, 0x08, 0x38, 0, 3, 6, 0, 1, 0, 2, 0, 3}, {1, 0x90, 2}},
        {"read coil", {1, 1, 0, 4, 0, 1}, {1, 1, 1, 1}},
        {"switch coil off", {1, 5, 0, 4, 0, 0}, {1, 5, 0, 4, 0, 0}},
        {"coil is off", {1, 1, 0, 4, 0, 1}, {1, 1, 1, 0}},
        {"coil value not FF00 or 0", {1, 5, 0, 4, 0x12, 0}, {1, 0x85, 3}},
        {"unknown coil", {1, 1, 0, 5, 0, 1}, {1, 0x81, 2}},
        {"file record", {1, 0x14, 7, 6, 0, 8, 0, 0, 0, 9},
         {1, 0x14, 20, 19, 6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x08, 0xFD, 0x08, 0xFE, 0x08, 0xFF}},
        {"missing record", {1, 0x14, 7, 6, 0, 8, 0, 1, 0, 9}, {1, 0x94, 2}},
        {"A9 clear", {1, 0x0E, 0xA9, 0xA0, 0xFF, 0xFF}, {1, 0x0E, 0xA9, 0xA0, 0xFF, 0xFF}},
        {"A9 unknown code", {1, 0x0E, 0xA9, 0xA4, 0xFF, 0xFF}, {1, 0x8E, 3}},
        {"AA CC clear", {1, 0x0E, 0xAA, 0xCC, 0x04, 0xD2, 7, 0xFF}, {1, 0x0E, 0xAA, 0xCC, 0x04, 0xD2, 7, 0xFF}},
        {"AA CC wrong password", {1, 0x0E, 0xAA, 0xCC, 0x04, 0xD3, 7, 0xFF}, {1, 0x8E, 3}},
        {"clock", {1, 0x0E, 0xA3, 0, 0x1A, 0x0C, 0x0E, 0x09, 0x05, 0x03},
         {1, 0x0E, 0xA3, 0, 0x1A, 0x0C, 0x0E, 0x09, 0x05, 0x03}},
    };
    std::vector<std::pair<uint8_t, uint8_t>> clears;
    s.add_clear_hook([&](sim::Sim &, uint8_t form, uint8_t code) { clears.emplace_back(form, code); });
    for (const Case &c : cases)
        EXPECT_EQ(exchange(c.request, c.reply.size()), c.reply) << c.what;

    EXPECT_EQ(s.get_register(sim::Table::Holding, 2105), 0x1234);
    EXPECT_EQ(clears, (std::vector<std::pair<uint8_t, uint8_t>>{{0xA9, 0xA0}, {0xAA, 7}}));
    auto clock = s.clock();
    EXPECT_EQ(std::vector<int>(clock.begin(), clock.begin() + 5), (std::vector<int>{0x1A, 12, 14, 9, 5}));
    ASSERT_TRUE(s.wait_requests(std::size(cases)));
    auto log = s.requests();
    EXPECT_EQ(log[2].raw, sent[2]);
    EXPECT_EQ(log[2].first, 2103);
    EXPECT_EQ(log[2].words(), (std::vector<uint16_t>{99, 98}));
    EXPECT_EQ(log[11].file, 8);
    EXPECT_EQ(log[11].count, 9);
    EXPECT_EQ(log.back().data, Bytes(cases[std::size(cases) - 1].request.begin() + 2, cases[std::size(cases) - 1].request.end()));
}

std::string link_name(const ::testing::TestParamInfo<LinkKind> &info)
{
    switch (info.param) {
    case LinkKind::RtuTcp: return "RtuOverTcp";
    case LinkKind::Mbap: return "ModbusTcp";
    default: return "Pty";
    }
}

INSTANTIATE_TEST_SUITE_P(EachLink, SimLinks, ::testing::Values(LinkKind::RtuTcp, LinkKind::Mbap, LinkKind::Pty),
                         link_name);

TEST_F(SimTcp, EachFaultShapesTheReplyOfOneRequest)
{
    start(sim::Framing::Rtu);
    Bytes read = with_crc({7, 3, 0x08, 0x01, 0, 1});
    Bytes good = with_crc({7, 3, 2, 0x12, 0x34});
    Bytes bad_crc = good;
    bad_crc[5] ^= 0xFF;
    struct Case {
        const char *what;
        sim::Fault fault;
        std::vector<Bytes> blocks;
    } cases[] = {
        {"no reply", sim::Fault::no_reply(), {}},
        {"split", sim::Fault::split(0.1, 2), {{7, 3}, Bytes(good.begin() + 2, good.end())}},
        {"wrong CRC", sim::Fault::bad_crc(), {bad_crc}},
        {"exception", sim::Fault::exception(4), {with_crc({7, 0x83, 4})}},
        {"over-long", sim::Fault::over_long(3), {with_crc({7, 3, 5, 0x12, 0x34, 0xEE, 0xEE, 0xEE})}},
        {"other function", sim::Fault::other_function(4), {with_crc({7, 4, 2, 0x12, 0x34})}},
        {"other slave", sim::Fault::other_address(9), {with_crc({9, 3, 2, 0x12, 0x34})}},
        {"stale", sim::Fault::stale(0.1), {with_crc({9, 3, 2, 0x12, 0x34}), good}},
        {"none", sim::Fault::none(), {good}},
    };
    for (const Case &c : cases)
        s.push_fault(c.fault);
    for (const Case &c : cases) {
        peer.send(read);
        EXPECT_EQ(peer.blocks(0.3, std::max<size_t>(size_of(c.blocks), 1)), c.blocks) << c.what;
    }
    EXPECT_EQ(s.pending_faults(), 0u);

    // Not before its delay.
    s.push_fault(sim::Fault::delay(0.4));
    peer.send(read);
    EXPECT_EQ(peer.receive(good.size(), 0.2), Bytes{});
    EXPECT_EQ(peer.receive(good.size(), 1.0), good);

    // A request that gets no reply is not carried out either.
    s.push_fault(sim::Fault::no_reply());
    peer.send(with_crc({7, 6, 0x08, 0x01, 0, 5}));
    EXPECT_EQ(peer.receive(1), Bytes{});
    EXPECT_EQ(s.get_register(sim::Table::Holding, 2049), 0x1234);

    // A dropped connection: the next one is served again.
    s.push_fault(sim::Fault::drop());
    peer.send(read);
    EXPECT_TRUE(peer.closed_by_peer());
    Peer again;
    connect_tcp(again, port);
    again.send(read);
    EXPECT_EQ(again.receive(good.size()), good);
    EXPECT_EQ(s.connections(), 2);
}

TEST_F(SimTcp, ModbusTcpFaultsTouchTheTransactionIdentifier)
{
    start(sim::Framing::Mbap);
    s.push_fault(sim::Fault::none());
    s.push_fault(sim::Fault::other_transaction());
    s.push_fault(sim::Fault::stale(0.1));
    s.push_fault(sim::Fault::bad_crc());
    auto request = [](uint8_t id) { return Bytes{0, id, 0, 0, 0, 6, 7, 3, 0x08, 0x01, 0, 1}; };
    auto reply = [](uint8_t id) { return Bytes{0, id, 0, 0, 0, 5, 7, 3, 2, 0x12, 0x34}; };
    peer.send(request(1));
    EXPECT_EQ(peer.blocks(0.3, 11), std::vector<Bytes>{reply(1)});
    peer.send(request(2));
    EXPECT_EQ(peer.blocks(0.3, 11), std::vector<Bytes>{reply(3)});
    peer.send(request(3));
    EXPECT_EQ(peer.blocks(0.3, 22), (std::vector<Bytes>{reply(3), reply(3)}));
    peer.send(request(4));
    EXPECT_EQ(peer.blocks(0.3, 11), std::vector<Bytes>{reply(4)}) << "no CRC to spoil";
}

float float_at(const Bytes &d, size_t at)
{
    uint32_t bits = uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Every model's map in one slave, as klv-sim serves it, read over loopback TCP.
class SimMaps : public ::testing::Test {
protected:
    sim::Sim s;
    Peer peer;
    void SetUp() override
    {
        sim::load_all_models(s);
        connect_tcp(peer, s.start_tcp());
    }
    // The data bytes of a read's reply (zeros when it did not come whole).
    Bytes read(uint8_t fn, uint16_t first, uint8_t count)
    {
        peer.send(with_crc({1, fn, static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first), 0, count}));
        size_t data = fn == 1 ? (count + 7) / 8 : 2 * count;
        Bytes r = peer.receive(5 + data);
        EXPECT_EQ(r.size(), 5 + data) << "function " << int(fn) << " at " << first << " x " << int(count);
        return r.size() == 5 + data ? Bytes(r.begin() + 3, r.end() - 2) : Bytes(data, 0);
    }
    // Registers as words, high byte first.
    std::vector<uint16_t> words(uint8_t fn, uint16_t first, uint8_t count)
    {
        Bytes d = read(fn, first, count);
        std::vector<uint16_t> w;
        for (size_t at = 0; at + 1 < d.size(); at += 2)
            w.push_back(static_cast<uint16_t>(d[at] << 8 | d[at + 1]));
        return w;
    }
    // Floats of two registers each, read 30 at a time.
    std::vector<double> floats(uint8_t fn, uint16_t first, int count)
    {
        std::vector<double> v;
        for (int at = 0; at < count; at += 30) {
            int n = std::min(30, count - at);
            Bytes d = read(fn, static_cast<uint16_t>(first + 2 * at), static_cast<uint8_t>(2 * n));
            for (int i = 0; i < n; ++i)
                v.push_back(float_at(d, 4 * static_cast<size_t>(i)));
        }
        return v;
    }
    // Records 0, 1, ... of a history file until the first refused, as the history screens
    // download them.
    std::vector<std::vector<uint16_t>> history(uint16_t file)
    {
        std::vector<std::vector<uint16_t>> records;
        for (;;) {
            size_t r = records.size();
            peer.send(with_crc({1, 0x14, 7, 6, 0, static_cast<uint8_t>(file), static_cast<uint8_t>(r >> 8),
                                static_cast<uint8_t>(r), 0, 9}));
            // An exception reply is five bytes long, a record's 25.
            Bytes reply = peer.receive(5);
            if (reply.size() < 5 || reply[1] != 0x14)
                break;
            if (reply.size() < 25) {
                Bytes rest = peer.receive(25 - reply.size());
                reply.insert(reply.end(), rest.begin(), rest.end());
            }
            EXPECT_EQ(reply.size(), 25u) << "file " << file << " record " << r;
            if (reply.size() != 25u)
                break;
            std::vector<uint16_t> w;
            for (size_t at = 5; at < 23; at += 2)
                w.push_back(static_cast<uint16_t>(reply[at] << 8 | reply[at + 1]));
            records.push_back(w);
        }
        return records;
    }
};

TEST_F(SimMaps, ServeEveryBlockTheCommandSetsReadWithLiveValues)
{
    struct Block {
        uint8_t fn;
        uint16_t first;
        uint8_t count;
    } blocks[] = {
        // KLV6401
        {3, 2102, 8}, {3, 2053, 1}, {3, 162, 4}, {3, 244, 3}, {3, 2048, 2}, {3, 65280, 16}, {3, 500, 70},
        {3, 570, 60}, {3, 2363, 24}, {3, 2387, 19}, {3, 1824, 32}, {3, 1984, 32}, {3, 2128, 112},
        {3, 2268, 4}, {3, 2276, 24}, {3, 2314, 7}, {1, 4, 1},
        // KLV6400
        {3, 60, 50}, {3, 110, 70}, {3, 180, 60}, {3, 1280, 42}, {3, 1388, 12}, {3, 1403, 7}, {3, 1322, 38},
        {3, 1410, 6}, {3, 1726, 62}, {3, 256, 60}, {3, 436, 60}, {3, 1024, 72}, {4, 32, 36}, {4, 1410, 6},
        {3, 240, 16}, {3, 1792, 16}, {3, 1808, 16}, {3, 2016, 20}, {3, 2036, 10}, {3, 2049, 13},
        {3, 2062, 4}, {3, 2066, 4}, {3, 2070, 8}, {3, 2055, 1}, {3, 2107, 7}, {3, 2116, 24}, {3, 2140, 19},
        {3, 2160, 24}, {3, 2192, 12}, {1, 0, 1},
        // BXN9
        {4, 6, 60}, {4, 528, 18}, {4, 2050, 22}, {4, 2252, 18}, {4, 1287, 1}, {4, 2048, 2}, {4, 1888, 40},
        {4, 496, 4}, {4, 1286, 2}, {4, 1320, 32}, {4, 2144, 64}, {4, 2270, 72}, {4, 2342, 13}, {4, 2355, 85},
        {4, 2440, 20}, {4, 2460, 110}, {3, 66, 44}, {3, 110, 68}, {3, 178, 108}, {3, 286, 44}, {3, 336, 68},
        {3, 404, 68}, {3, 512, 15}, {3, 546, 62}, {3, 856, 62}, {3, 2080, 32}, {3, 2112, 32}, {3, 2224, 4},
        {3, 2236, 8},
    };
    for (const Block &b : blocks)
        read(b.fn, b.first, b.count);

    EXPECT_NEAR(float_at(read(4, 6, 2), 0), 230, 5) << "V1";
    EXPECT_LT(float_at(read(3, 500, 2), 0), 1e6);

    // The status block's clock runs from what the private function set.
    peer.send(with_crc({1, 0x0E, 0xA3, 0, 0x1A, 0x0C, 0x0E, 0x09, 0x05, 0x03}));
    EXPECT_EQ(peer.receive(12).size(), 12u);
    Bytes clock = read(3, 162, 4);
    EXPECT_EQ(Bytes(clock.begin(), clock.begin() + 5), (Bytes{0x1A, 0x0C, 0x0E, 0x09, 0x05}));
    EXPECT_LE(clock[5], 4);

    // Harmonics fall with their order (odd ones, V1).
    Bytes h = read(3, 1416, 62);
    auto v1 = [&](int order) { return h[12 * (order - 2)] << 8 | h[12 * (order - 2) + 1]; };
    EXPECT_GT(v1(3), v1(5));
    EXPECT_GT(v1(5), v1(7));

    // An energy clear starts the counters again from zero; the history clear empties the files.
    peer.send(with_crc({1, 0x0E, 0xA9, 0xA0, 0xFF, 0xFF}));
    EXPECT_EQ(peer.receive(8).size(), 8u);
    EXPECT_LT(float_at(read(3, 60, 2), 0), 1.0f);
    EXPECT_GT(s.file_records(8), 0u);
    Bytes password = read(4, 2050, 1);
    peer.send(with_crc({1, 0x0E, 0xAA, 0xCC, password[0], password[1], 7, 0xFF}));
    EXPECT_EQ(peer.receive(10).size(), 10u);
    EXPECT_EQ(s.file_records(8), 0u);
}

// What the power-quality and harmonics screens show of the simulated instrument, decoded and
// scaled as they do: values of their kind and unit, as a working supply would give them.
TEST_F(SimMaps, QualityAndHarmonicsLookLikeAWorkingSupply)
{
    // Unsigned words divided as doubles.
    auto scaled = [&](uint16_t first, int count, double divisor) {
        std::vector<double> v;
        for (uint16_t w : words(3, first, static_cast<uint8_t>(count)))
            v.push_back(w / divisor);
        return v;
    };
    struct Range {
        const char *what;
        int first, last;  // values of the block
        double low, high;
    };
    auto check = [](const std::vector<double> &v, std::initializer_list<Range> ranges) {
        for (const Range &r : ranges)
            for (int i = r.first; i <= r.last; ++i) {
                EXPECT_GE(v[i], r.low) << r.what << " " << i;
                EXPECT_LE(v[i], r.high) << r.what << " " << i;
            }
    };

    std::vector<double> quality = floats(3, 1280, 21);
    check(quality, {{"flicker Pst", 0, 2, 0.3, 0.5}, {"flicker Plt", 3, 5, 0.3, 0.5},
                    {"voltage unbalance %", 6, 6, 0.1, 3.0}, {"current unbalance %", 7, 7, 0.5, 10.0},
                    {"THD V %", 8, 10, 1.0, 6.0}, {"THD I %", 11, 13, 1.0, 10.0},
                    {"power factor", 14, 20, 0.8, 1.0}});
    check(scaled(1388, 6, 10), {{"voltage", 0, 2, 200, 260}, {"line voltage", 3, 5, 350, 450}});

    std::vector<double> fundamentals = floats(3, 1322, 19);
    check(fundamentals, {{"fundamental voltage", 0, 2, 200, 260}, {"fundamental line voltage", 3, 5, 350, 450},
                         {"fundamental current", 6, 8, 1, 100}, {"power factor", 18, 18, 0.8, 1.0}});

    // The THD row and each later group of six: V1 V2 V3 I1 I2 I3 in hundredths of %.
    std::vector<double> h = scaled(1410, 6, 100);
    for (uint16_t first = 1416; first < 1788; first += 62) {
        std::vector<double> block = scaled(first, 62, 100);
        h.insert(h.end(), block.begin(), block.end());
    }
    ASSERT_EQ(h.size(), 378u);
    check(h, {{"THD V %", 0, 2, 1.0, 6.0}, {"THD I %", 3, 5, 1.0, 10.0}});
    for (int series = 0; series < 6; ++series) {
        SCOPED_TRACE(series);
        double squares = 0;
        for (int order = 2; order <= 63; ++order) {
            double value = h[static_cast<size_t>(6 * (order - 1) + series)];
            squares += value * value;
            EXPECT_LT(value, h[static_cast<size_t>(series)]) << "order " << order;
            // Falling with the odd orders, down to where hundredths of % no longer tell them apart.
            if (order % 2 && order >= 5) {
                EXPECT_LE(value, h[static_cast<size_t>(6 * (order - 3) + series)]) << "order " << order;
            }
            if (order % 2 && order >= 5 && order <= 15) {
                EXPECT_LT(value, h[static_cast<size_t>(6 * (order - 3) + series)]) << "order " << order;
            }
        }
        EXPECT_NEAR(std::sqrt(squares), h[static_cast<size_t>(series)], 0.05) << "THD from its harmonics";
        EXPECT_NEAR(quality[static_cast<size_t>(8 + series)], h[static_cast<size_t>(series)], 1e-5) << "both screens";
    }
}

// The energy screen's totals against its phases and the tariff screen's totals against their
// tariffs; the event-history screen's counts against what each history download brings, as loaded
// and after the history clear.
TEST_F(SimMaps, TotalsAreTheSumsOfTheirPartsAndEachEventCountIsItsHistorysRecords)
{
    std::vector<double> energy = floats(3, 60, 25);
    const char *kinds[] = {"kWh", "kvarh L", "kvarh C", "kVAh"};
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kinds[kind]);
        double phases = energy[13 + 3 * kind] + energy[14 + 3 * kind] + energy[15 + 3 * kind];
        EXPECT_NEAR(energy[kind], phases, 1e-6 * phases) << "consumed total and its phases, as floats";
        EXPECT_LT(energy[4 + kind], energy[kind] / 20) << "generated beside consumed";
    }
    // The tariff screen's rows: the present period, this month and eleven before.
    std::vector<double> tariffs = floats(3, 500, 65);
    for (int row = 0; row < 13; ++row)
        EXPECT_NEAR(tariffs[5 * row],
                    tariffs[5 * row + 1] + tariffs[5 * row + 2] + tariffs[5 * row + 3] + tariffs[5 * row + 4],
                    1e-6 * tariffs[5 * row] + 1e-6)
            << "row " << row;
    EXPECT_NEAR(tariffs[0], energy[0], 0.05) << "the present period's total and the consumed kWh";

    auto expect_counts_match = [&] {
        Bytes counts = read(3, 2036, 10);
        for (uint16_t file = 8; file <= 13; ++file)
            EXPECT_EQ(counts[2 * (file - 8)], history(file).size()) << "file " << file;
    };
    {
        SCOPED_TRACE("as loaded");
        expect_counts_match();
        EXPECT_GT(s.file_records(8), 0u) << "a history to count";
    }
    Bytes password = read(4, 2050, 1);
    peer.send(with_crc({1, 0x0E, 0xAA, 0xCC, password[0], password[1], 7, 0xFF}));
    ASSERT_EQ(peer.receive(10).size(), 10u);
    {
        SCOPED_TRACE("after the history clear");
        expect_counts_match();
    }
}

// The tariff screen's rows (the present period, this month and the eleven months before, each a
// total and then tariffs 1 to 4) read across a band boundary of the configuration the simulator
// serves: in December programme 1 names tariff 2 until 12:00 and tariff 1 from then, in July
// programme 2 names tariff 3 until 17:00 and tariff 2 from then. The clock is set as the clock
// setting sets it, ten minutes before the boundary on the 16th.
TEST_F(SimMaps, EnergyAccruesToTheTariffTheClocksBandNamesAndToThisMonth)
{
    struct Case {
        const char *what;
        uint8_t month, boundary;  // the boundary's hour
        int before, after;        // the tariffs named before and after it
    } cases[] = {
        {"December, programme 1", 12, 12, 2, 1},
        {"July, programme 2", 7, 17, 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        peer.send(with_crc({1, 0x0E, 0xA3, 0, 26, c.month, 16, static_cast<uint8_t>(c.boundary - 1), 50, 0}));
        ASSERT_EQ(peer.receive(12).size(), 12u);
        // Read at 10 and 0 minutes before the boundary, then at 0 and 10 minutes after it.
        std::vector<std::vector<double>> reads;
        for (double step : {0.0, 590.0, 20.0, 590.0}) {
            s.advance(step);
            reads.push_back(floats(3, 500, 65));
        }
        auto grown = [&](int from, int to, int value) { return reads[to][value] - reads[from][value]; };
        for (int row : {0, 1})
            for (int tariff = 1; tariff <= 4; ++tariff) {
                SCOPED_TRACE((row ? "this month, T" : "present period, T") + std::to_string(tariff));
                int value = 5 * row + tariff;
                if (tariff == c.before) {
                    EXPECT_GT(grown(0, 1, value), 1.0) << "before the boundary";
                } else {
                    EXPECT_EQ(grown(0, 1, value), 0.0) << "before the boundary";
                }
                if (tariff == c.after) {
                    EXPECT_GT(grown(2, 3, value), 1.0) << "after the boundary";
                } else {
                    EXPECT_EQ(grown(2, 3, value), 0.0) << "after the boundary";
                }
            }
        EXPECT_NEAR(grown(0, 3, 5), grown(0, 3, 0), 0.02) << "this month grows with the present total";

        // The site's rate, from the present total's growth over the twenty minutes.
        double rate = grown(0, 3, 0) * 3;
        EXPECT_NEAR(rate, 8.3, 0.5) << "kWh an hour";
        // Setting the clock back leaves what was counted in its month: this month's row may hold
        // more than the clock's month so far, but no row more than a whole month.
        double months = 0;
        for (int row = 1; row <= 12; ++row) {
            EXPECT_LE(reads[0][5 * row], rate * 31 * 24 * 1.001) << "row " << row;
            months += reads[0][5 * row];
        }
        EXPECT_GE(reads[0][0], months) << "the present total and the twelve months";
    }
}

// The tariff screen's rows keep what they counted: a programme written later changes where the
// energy goes from then on, not the split of what came before, and setting the clock moves no
// energy, so the present period and this month grow alike across either. The clock runs on
// between the reads, so the rows that grow are compared by their growth: what this month gains
// the present period gains too, within a float's rounding of the present total.
TEST_F(SimMaps, CountedEnergyKeepsItsRowsAcrossAProgrammeWriteAndAClockJump)
{
    auto set_clock = [&](uint8_t hour, uint8_t minute) {
        peer.send(with_crc({1, 0x0E, 0xA3, 0, 26, 12, 10, hour, minute, 0}));
        ASSERT_EQ(peer.receive(12).size(), 12u);
    };
    auto expect_kept = [](const std::vector<double> &before, const std::vector<double> &after) {
        for (int value = 0; value < 5; ++value) {
            SCOPED_TRACE(value ? "T" + std::to_string(value) : std::string("total"));
            EXPECT_NEAR(after[5 + value] - before[5 + value], after[value] - before[value], 0.01) << "this month";
            for (int row = 2; row <= 12; ++row)
                EXPECT_EQ(after[5 * row + value], before[5 * row + value]) << "row " << row;
        }
    };
    set_clock(10, 0);
    std::vector<double> rows = floats(3, 500, 65);
    // December's programme 1, band 9 (18:00 to 21:00): tariff 3 in place of 1.
    peer.send(with_crc({1, 6, 0x09, 0x57, 3, 2}));
    ASSERT_EQ(peer.receive(8).size(), 8u);
    {
        SCOPED_TRACE("after the programme write");
        const std::vector<double> after = floats(3, 500, 65);
        expect_kept(rows, after);
        rows = after;
    }
    set_clock(11, 16);
    {
        SCOPED_TRACE("after the clock is set 1 h 16 min forward");
        expect_kept(rows, floats(3, 500, 65));
    }
    // What comes from now on goes by the written programme.
    set_clock(19, 0);
    const std::vector<double> evening = floats(3, 500, 65);
    s.advance(600);
    const std::vector<double> later = floats(3, 500, 65);
    for (int row : {0, 1})
        for (int tariff = 1; tariff <= 4; ++tariff) {
            SCOPED_TRACE("row " + std::to_string(row) + ", T" + std::to_string(tariff));
            const double grown = later[5 * row + tariff] - evening[5 * row + tariff];
            if (tariff == 3) {
                EXPECT_GT(grown, 1.0);
            } else {
                EXPECT_EQ(grown, 0.0);
            }
        }
}

// Every phase's current lags its voltage, so the capacitive reactive energy stays still while the
// inductive one grows.
TEST_F(SimMaps, OnlyInductiveReactiveEnergyGrowsWhileEveryPhaseLags)
{
    std::vector<double> before = floats(3, 60, 25);
    s.advance(3600);
    std::vector<double> after = floats(3, 60, 25);
    for (int at : {1, 16, 17, 18})
        EXPECT_GT(after[at], before[at]) << "kvarh L, value " << at;
    for (int at : {2, 19, 20, 21})
        EXPECT_EQ(after[at], before[at]) << "kvarh C, value " << at;
}

// The maxima/minima screen shows the block 15 floats a column, a maximum and a minimum column per
// period, and the maximum-demand screen 6 a column: each row one quantity across its columns.
TEST_F(SimMaps, EachRowOfTheExtremesHoldsOneQuantity)
{
    std::vector<float> v;
    for (uint16_t first = 256; first < 496; first += 60) {
        Bytes d = read(3, first, 60);
        for (size_t at = 0; at < d.size(); at += 4)
            v.push_back(float_at(d, at));
    }
    ASSERT_EQ(v.size(), 120u);
    for (int period = 0; period < 4; ++period)
        for (int row = 0; row < 15; ++row) {
            float maximum = v[static_cast<size_t>(30 * period + row)];
            float minimum = v[static_cast<size_t>(30 * period + 15 + row)];
            EXPECT_GT(maximum, minimum) << "period " << period << " row " << row;
            // A consuming site's voltages, currents, powers, power factor and frequency.
            EXPECT_GT(minimum, 0.0f) << "period " << period << " row " << row;
        }
    EXPECT_LE(v[13], 1.0f) << "the power factor's maximum";

    Bytes d = read(3, 1024, 72);
    for (int row = 0; row < 6; ++row)
        for (int column = 1; column < 6; ++column) {
            float first = float_at(d, 4 * static_cast<size_t>(row));
            float other = float_at(d, 4 * static_cast<size_t>(6 * column + row));
            EXPECT_NEAR(other / first, 1.0f, 0.2f) << "row " << row << " column " << column;
        }
    for (int column = 0; column < 6; ++column) {
        auto at = [&](int row) { return double(float_at(d, 4 * static_cast<size_t>(6 * column + row))); };
        EXPECT_GE(at(2), std::hypot(at(0), at(1))) << "apparent demand, column " << column;
    }
}

// Within a relative step of float rounding.
void expect_close(double actual, double expected, const char *what, int phase = 0)
{
    EXPECT_NEAR(actual, expected, 1e-5 * std::abs(expected) + 1e-6) << what << " " << phase;
}

// The data-capture screen's block (input registers 6 to 65, which the KLV6400's virtual values
// share) and the KLV6400's power-quality and fundamental blocks, over a few reads: one set of
// phase voltages, currents and power factors, and all else derived from it.
TEST_F(SimMaps, InstantaneousValuesComeFromOneSetOfPhases)
{
    const double sqrt3 = std::sqrt(3.0);
    for (int reading = 0; reading < 3; ++reading) {
        SCOPED_TRACE("reading " + std::to_string(reading));
        std::vector<double> v = floats(4, 6, 30);
        const double *volts = &v[0], *line = &v[3], *amps = &v[6], *p = &v[10], *q = &v[14], *va = &v[18],
                     *pf = &v[22];
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(volts[k], 200.0) << k;
            EXPECT_GT(amps[k], 1.0) << k;
            EXPECT_GT(pf[k], 0.8) << k;
            EXPECT_LE(pf[k], 1.0) << k;
            EXPECT_GE(q[k], 0.0) << "a lagging load " << k;
            expect_close(va[k], volts[k] * amps[k], "S = V I", k);
            expect_close(p[k], va[k] * pf[k], "P = S PF", k);
            EXPECT_LE(std::hypot(p[k], q[k]), va[k] * (1 + 1e-6)) << k;
            expect_close(std::hypot(p[k], q[k]), va[k], "Q from S and P", k);
            // Phase voltages 120 degrees apart.
            double a = volts[k], b = volts[(k + 1) % 3];
            expect_close(line[k], std::sqrt(a * a + b * b + a * b), "line voltage", k);
        }
        expect_close(p[3], p[0] + p[1] + p[2], "P total");
        expect_close(q[3], q[0] + q[1] + q[2], "Q total");
        expect_close(va[3], va[0] + va[1] + va[2], "S total");
        EXPECT_LE(std::hypot(p[3], q[3]), va[3]);
        expect_close(pf[3], p[3] / va[3], "PF total");
        EXPECT_GE(v[9], 0.0) << "neutral current";
        EXPECT_LT(v[9], *std::min_element(amps, amps + 3)) << "neutral current";
        EXPECT_NEAR(v[26], 50.0, 0.5) << "frequency";
        expect_close(v[27], (volts[0] + volts[1] + volts[2]) / 3, "mean phase voltage");
        expect_close(v[28], (line[0] + line[1] + line[2]) / 3, "mean line voltage");
        expect_close(v[29], (amps[0] + amps[1] + amps[2]) / 3, "mean current");
        EXPECT_NEAR(v[28] / v[27], sqrt3, 1e-4);

        // Read a moment later, the power-quality screen's words and power factors are the same
        // phases', and its cos phi (the fundamentals' power factors) no lower.
        std::vector<uint16_t> rms = words(3, 1388, 6);
        std::vector<double> quality = floats(3, 1280, 21);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(rms[k] / 10.0, volts[k], 0.15) << k;
            EXPECT_NEAR(rms[3 + k] / 10.0, line[k], 0.15) << k;
            EXPECT_NEAR(quality[14 + k], pf[k], 1e-3) << k;
            EXPECT_GE(quality[18 + k], quality[14 + k]) << k;
            EXPECT_LE(quality[18 + k], 1.0) << k;
        }
        EXPECT_NEAR(quality[17], pf[3], 1e-3);

        // The fundamentals: per phase V, line V, I, P (kW) and Q (kvar), then the totals and PF.
        std::vector<double> f = floats(3, 1322, 19);
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(f[k], volts[k] + 0.05) << "fundamental voltage " << k;
            EXPECT_LE(f[6 + k], amps[k] + 0.01) << "fundamental current " << k;
            double a = f[k], b = f[(k + 1) % 3];
            expect_close(f[3 + k], std::sqrt(a * a + b * b + a * b), "fundamental line voltage", k);
            EXPECT_LE(std::hypot(f[9 + k], f[12 + k]), f[k] * f[6 + k] / 1000 * (1 + 1e-6)) << k;
        }
        expect_close(f[15], f[9] + f[10] + f[11], "fundamental P total");
        expect_close(f[16], f[12] + f[13] + f[14], "fundamental Q total");
        EXPECT_LE(std::hypot(f[15], f[16]), f[17] * (1 + 1e-6));
        expect_close(f[18], f[15] / f[17], "fundamental PF");
    }
}

// The tariff-configuration screen's words, in each model's copy, as the screen splits them: the
// band starts of two programmes (hour, minute; band 1 at midnight), their tariffs two to a word,
// and the programme of each month two to a word. The KLV6401's alarm limits cover part of the
// KLV6400's copy where every model shares one slave, so that copy is read from a KLV6400 alone.
TEST_F(SimMaps, TheTariffConfigurationIsOneTheScreenCanShow)
{
    sim::Sim klv6400;
    sim::load_klv6400(klv6400);
    for (uint16_t first : {uint16_t{2363}, uint16_t{2116}}) {
        SCOPED_TRACE(first);
        if (first == 2116) {
            close(peer.fd);
            connect_tcp(peer, klv6400.start_tcp());
        }
        std::vector<uint16_t> w = words(3, first, 24);
        std::vector<uint16_t> rest = words(3, static_cast<uint16_t>(first + 24), 19);
        w.insert(w.end(), rest.begin(), rest.end());
        ASSERT_EQ(w.size(), 43u);
        for (int programme = 0; programme < 2; ++programme) {
            EXPECT_EQ(w[12 * programme], 0) << "band 1 of programme " << programme + 1;
            int previous = 0;
            for (int band = 1; band < 12; ++band) {
                int hour = w[12 * programme + band] >> 8, minute = w[12 * programme + band] & 0xFF;
                EXPECT_LT(hour, 24) << "programme " << programme + 1 << " band " << band + 1;
                EXPECT_LT(minute, 60) << "programme " << programme + 1 << " band " << band + 1;
                EXPECT_GT(60 * hour + minute, previous) << "programme " << programme + 1 << " band " << band + 1;
                previous = 60 * hour + minute;
            }
        }
        for (int word = 24; word < 36; ++word)
            for (int tariff : {w[word] >> 8, w[word] & 0xFF}) {
                EXPECT_GE(tariff, 1) << "word " << word;
                EXPECT_LE(tariff, 4) << "word " << word;
            }
        std::vector<int> months;
        for (int word = 36; word < 42; ++word)
            months.insert(months.end(), {w[word] >> 8, w[word] & 0xFF});
        for (int month = 0; month < 12; ++month)
            EXPECT_TRUE(months[month] == 0 || months[month] == 1) << "month " << month + 1;
        auto second = std::count(months.begin(), months.end(), 1);
        EXPECT_TRUE(second > 0 && second < 12) << "each programme serves some months";
        EXPECT_EQ(w[42], 0) << "reserved";
    }
}

// The KLV6400's event record (five entries: day, month, year, hour, minute, event class, value)
// lists the latest records of the six histories, newest first, with each record's extreme.
TEST_F(SimMaps, TheEventRecordListsTheLatestHistoryRecords)
{
    struct Entry {
        std::vector<int> when;  // year, month, day, hour, minute, second
        std::vector<uint16_t> words;
    };
    std::vector<Entry> events;
    for (uint16_t file = 8; file <= 13; ++file)
        for (const std::vector<uint16_t> &r : history(file)) {
            int day = r[0] >> 8, month = r[0] & 0xFF, year = r[1] >> 8, hour = r[1] & 0xFF;
            int minute = r[2] >> 8, second = r[2] & 0xFF;
            events.push_back({{year, month, day, hour, minute, second},
                              {r[0], r[1], static_cast<uint16_t>(minute << 8 | (file - 7)), r[6]}});
        }
    ASSERT_GE(events.size(), 5u);
    std::stable_sort(events.begin(), events.end(), [](const Entry &a, const Entry &b) { return a.when > b.when; });
    std::vector<uint16_t> expected;
    for (int k = 0; k < 5; ++k)
        expected.insert(expected.end(), events[k].words.begin(), events[k].words.end());
    EXPECT_EQ(words(3, 2016, 20), expected);
}

}  // namespace
