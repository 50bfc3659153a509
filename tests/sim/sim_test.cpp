// The simulated instrument itself, spoken to with raw sockets, so that every later test can
// trust the frames it answers with.
#include "tests/sim/frame.h"
#include "tests/sim/sim.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    // Bytes until `want` arrived or `quiet` seconds passed without any.
    Bytes receive(size_t want = 1000, double quiet = 0.3) const
    {
        Bytes got;
        while (got.size() < want) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(quiet * 1000)) <= 0)
                break;
            uint8_t buf[512];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }
    // Each read as it came: the blocks a TCP client's callback would see.
    std::vector<Bytes> blocks(double quiet = 0.3) const
    {
        std::vector<Bytes> out;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(quiet * 1000)) <= 0)
                break;
            uint8_t buf[512];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            out.emplace_back(buf, buf + n);
        }
        return out;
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

void connect_tcp(Peer &peer, uint16_t port)
{
    peer.fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    ASSERT_EQ(connect(peer.fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
}

} // namespace

class SimTcp : public ::testing::Test {
protected:
    sim::Sim s;
    Peer peer;
    void SetUp() override
    {
        s.set_address(7);
        s.set_holding_registers(2049, {0x1234, 0xABCD});
        s.set_input_registers(6, {0x4366, 0x8000});
    }
    void start(sim::Framing framing)
    {
        uint16_t port = s.start_tcp(0, framing);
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
