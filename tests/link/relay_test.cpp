// The PC relay: a relay server and a relay client in one program on loopback, the server's
// exchange going to the simulated instrument on a pseudo-terminal pair; raw peers on sockets of
// their own for the requests and replies no client or server of ours would send.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "link/jbus.h"
#include "link/mensajes.h"
#include "link/modem.h"
#include "link/relay.h"
#include "platform/rs232/rs232.h"
#include "platform/tcp/tcpsupp.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/utility/utility.h"
#include "services/utilidades.h"
#include "tests/link/link_test_support.h"
#include "tests/services/inside_loop.h"
#include "tests/sim/sim.h"
#include "tests/support/loopback.h"
#include "tests/support/wait.h"

namespace {

constexpr int kPort = 1;
constexpr uint8_t kAddress = 5;
constexpr uint16_t kRegister = 100;
const std::string kFailure(15, '0');

using Bytes = std::vector<uint8_t>;

// Three digits per byte, as the reply travels.
std::string digits_of(const Bytes &bytes)
{
    std::string text;
    for (uint8_t b : bytes) {
        char group[4];
        snprintf(group, sizeof group, "%03d", b);
        text += group;
    }
    return text;
}

// A socket connected to the port on loopback, or -1.
int connect_to(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
        return fd;
    close(fd);
    return -1;
}

// A peer on a socket of its own, on a thread of its own, while this thread serves events: sends
// the bytes (in two writes when split_at is given) and reads what comes back until the other side
// falls silent.
std::string raw_exchange(int port, const std::string &bytes, size_t split_at = std::string::npos)
{
    std::atomic<bool> done{false};
    std::string answer;
    std::thread peer([&] {
        const int fd = connect_to(port);
        if (fd >= 0) {
            const size_t first = split_at == std::string::npos ? bytes.size() : split_at;
            send(fd, bytes.data(), first, MSG_NOSIGNAL);
            if (first < bytes.size()) {
                usleep(100000);
                send(fd, bytes.data() + first, bytes.size() - first, MSG_NOSIGNAL);
            }
            for (;;) {
                pollfd p = {fd, POLLIN, 0};
                if (poll(&p, 1, answer.empty() ? 1500 : 200) <= 0)
                    break;
                char buffer[512];
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                answer.append(buffer, (size_t)n);
            }
        }
        close(fd);
        done = true;
    });
    while (!done) {
        ProcessSystemEvents();
        usleep(1000);
    }
    peer.join();
    return answer;
}

class RelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_link_test_environment();
        // The server's client-connected and -disconnected messages, answered as they show.
        closer = std::make_unique<InsideLoop>(
            InsideLoop::Repeating{},
            [this] {
                if (message_popup_panel) {
                    char text[256] = "";
                    ui_test_text(message_popup_panel, message_popup_button - 1, text, sizeof text);
                    messages.push_back(text);
                    ui_test_commit(message_popup_panel, message_popup_button);
                }
                return true;
            },
            0.02);
        sim.set_address(kAddress);
        sim.set_input_registers(kRegister, {0x1234, 0xABCD});
        sim.set_holding_registers(kRegister, {0});
        rs232_set_device(kPort, sim.start_pty().c_str());
        Vexo_GEN_Escribir_char_REG("Relay", "AllowedPorts", "1");
        Vexo_GEN_Escribir_char_REG("Relay", "AllowedClients", "");
        Vexo_GEN_Escribir_int_REG("Relay", "AllowDialling", 0);
        VexoLog_FP = tmpfile();
        port = free_tcp_port();
        ASSERT_EQ(Vexo_Servidor_TCPIP_conectar(port), 0);
        take_link_log();
    }
    void TearDown() override
    {
        if (client > 0)
            Vexo_Cliente_TCPIP_desconectar((unsigned)client);
        Vexo_Servidor_TCPIP_desconectar(port);
        VEXO_CLIENTE = 0;
        utility_set_delay_scale(1.0);
        fclose(VexoLog_FP);
        VexoLog_FP = nullptr;
        CloseCom(kPort);
        rs232_set_device(kPort, nullptr);
        closer.reset();
    }

    void connect_client(int to_port)
    {
        client = Vexo_Cliente_TCPIP_conectar(to_port, "127.0.0.1");
        ASSERT_GT(client, 0);
        VEXO_CLIENTE = 1;
    }
    int exchange(const Bytes &frame, const char *phone_text = "")
    {
        memcpy(request, frame.data(), frame.size());
        snprintf(phone, sizeof phone, "%s", phone_text);
        return Vexo_TransmitirDatos(kPort, request, (int)frame.size(), reply, 19200, phone, 1, 0, nullptr, 0);
    }
    std::string trace_log()
    {
        fflush(VexoLog_FP);
        rewind(VexoLog_FP);
        std::string all;
        char line[1024];
        while (fgets(line, sizeof line, VexoLog_FP))
            all += line;
        return all;
    }
    // A well-formed request for the simulated instrument: a read of its two input registers.
    static std::string read_request_text(int for_port = kPort, const char *phone = "00000000000000000000")
    {
        char text[RELAY_REQUEST_SIZE];
        snprintf(text, sizeof text, "%03d-19200-%s-006-005004000100000002", for_port, phone);
        return std::string(text) + '\0';
    }

    sim::Sim sim;
    std::unique_ptr<InsideLoop> closer;
    std::vector<std::string> messages;
    int port = 0, client = 0;
    unsigned char request[RELAY_MAX_REQUEST_BYTES + 2] = {};
    unsigned char reply[JBUS_REPLY_SIZE] = {};
    char phone[20] = "";
};

TEST_F(RelayTest, RequestTravelsToTheServersInstrumentAndBack)
{
    connect_client(port);
    ASSERT_EQ(exchange({kAddress, 4, 0, kRegister, 0, 2}), 0);
    const Bytes expected = with_crc({kAddress, 4, 4, 0x12, 0x34, 0xAB, 0xCD});
    EXPECT_EQ(Bytes(reply, reply + expected.size()), expected);
    ASSERT_EQ(sim.request_count(), 1u);
    EXPECT_EQ(sim.requests()[0].raw, with_crc({kAddress, 4, 0, kRegister, 0, 2}));
    EXPECT_EQ(messages, std::vector<std::string>({"[274]"}));

    // A write reply comes back as six bytes of 1.
    memset(reply, 0xAA, sizeof reply);
    ASSERT_EQ(exchange({kAddress, 6, 0, kRegister, 0, 9}), 0);
    EXPECT_EQ(Bytes(reply, reply + 7), Bytes({1, 1, 1, 1, 1, 1, 0xAA}));
    EXPECT_EQ(sim.get_register(sim::Table::Holding, kRegister), 9);

    // The server's exchange fails: fifteen zeros, and the client's exchange fails.
    sim.push_fault(sim::Fault::no_reply());
    sim.push_fault(sim::Fault::no_reply());
    EXPECT_EQ(exchange({kAddress, 4, 0, kRegister, 0, 2}), 1);
    EXPECT_EQ(take_link_log(), "[24] (1519200)\n");
    // So does a reply with more data than a client can read (a byte count of 95).
    sim.push_fault(sim::Fault::over_long(91));
    EXPECT_EQ(exchange({kAddress, 4, 0, kRegister, 0, 2}), 1);
    EXPECT_EQ(sim.request_count(), 5u);
    EXPECT_EQ(sim.requests().back().reply.size(), 100u) << "the instrument answered whole";
    take_link_log();

    const std::string log = trace_log();
    EXPECT_NE(log.find("CLIENTE. CONECTADO AL SERVIDOR. N_CLIENTE = " + std::to_string(client) + "  Hora: "),
              std::string::npos);
    // Six request bytes: the 35-character header, 18 digits and the NUL.
    const std::string text = "001-19200-00000000000000000000-006-005004000100000002";
    EXPECT_NE(log.find("CLIENTE: Vexo_TransmitirDatos: 54 " + text + "  Hora: "), std::string::npos);
    EXPECT_NE(log.find(" Mensaje: " + text + " Hora: "), std::string::npos);
    EXPECT_NE(log.find(" Se van a enviar al CLIENTE 27 bytes. Hora: "), std::string::npos) << log;
    EXPECT_NE(log.find(". Recibidos 27 bytes. Datos: " + digits_of(expected) + " Hora: "), std::string::npos);
    EXPECT_NE(log.find(" Se han enviado al CLIENTE 15 DATOS: " + kFailure + " Longitud: 15 Hora: "), std::string::npos);
    EXPECT_NE(log.find("SERVIDOR CONECTADO. Hora: "), std::string::npos);
}

TEST_F(RelayTest, RefusedRequestsReachNoPort)
{
    connect_client(port);
    // A port the server does not serve; a number to dial while dialling is off (the leading zero
    // of the number is lost on the way); a client address the server does not serve.
    Vexo_GEN_Escribir_char_REG("Relay", "AllowedPorts", "2, 3");
    EXPECT_EQ(exchange({kAddress, 4, 0, kRegister, 0, 2}), 1);
    Vexo_GEN_Escribir_char_REG("Relay", "AllowedPorts", "3 1");
    EXPECT_EQ(exchange({kAddress, 4, 0, kRegister, 0, 2}, "0123"), 1);
    EXPECT_NE(trace_log().find("-00000000000000000123-"), std::string::npos);
    Vexo_GEN_Escribir_char_REG("Relay", "AllowedClients", "10.1.2.3");
    EXPECT_EQ(exchange({kAddress, 4, 0, kRegister, 0, 2}), 1);
    EXPECT_EQ(sim.request_count(), 0u);
    EXPECT_EQ(take_link_log(), "[24] (1519200)\n[24] (15192000123)\n[24] (1519200)\n");

    Vexo_GEN_Escribir_char_REG("Relay", "AllowedClients", "10.1.2.3,127.0.0.1");
    EXPECT_EQ(exchange({kAddress, 4, 0, kRegister, 0, 2}), 0);
    EXPECT_EQ(sim.request_count(), 1u);
}

TEST_F(RelayTest, ServerListensOnLoopbackOnly)
{
    EXPECT_EQ(Vexo_Cliente_TCPIP_conectar(port, "127.0.0.2"), -1);
    EXPECT_NE(trace_log().find("CLIENTE. NO SE HA PODIDO CONECTAR AL SERVIDOR. ERROR: "), std::string::npos);
}

TEST_F(RelayTest, MalformedRequestsGetTheFailureReply)
{
    const std::string header = "001-19200-00000000000000000000-";
    const struct {
        std::string text;
        const char *why;
    } cases[] = {
        {header + "002-005004000100" + '\0', "length against the digit groups"},
        {header + "000-" + '\0', "no request bytes"},
        {header + "075-" + std::string(75 * 3, '1') + '\0', "more than a client can send"},
        {header + "002-005256" + '\0', "a group above 255"},
        {header + "002-0050040" + '\0', "a group cut short"},
        {"00a-19200-00000000000000000000-002-005004" + std::string(1, '\0'), "a port that is no number"},
        {"001-19200-10000000000000000000-002-005004" + std::string(1, '\0'), "a number of twenty digits"},
        {"001-19200-00000000000000000000+002-005004" + std::string(1, '\0'), "a separator"},
        {header + "002-005004", "no end"},
        {std::string(400, '1'), "longer than the receive text"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(raw_exchange(port, c.text).substr(0, 15), kFailure) << c.why;
    EXPECT_EQ(sim.request_count(), 0u);

    // A request that comes in two pieces is gathered up to its NUL.
    const std::string whole = read_request_text();
    EXPECT_EQ(raw_exchange(port, whole, 20), digits_of(with_crc({kAddress, 4, 4, 0x12, 0x34, 0xAB, 0xCD})));
}

// A server of the test's own that answers each request with the scripted text, in two pieces.
std::string scripted_first, scripted_second;
unsigned scripted_handle = 0;
int scripted_server(unsigned handle, int event, int, void *)
{
    if (event == TCP_DATAREADY) {
        char request[RELAY_RECEIVE_SIZE];
        ServerTCPRead(handle, request, sizeof request, 500);
        ServerTCPWrite(handle, scripted_first.data(), (unsigned)scripted_first.size(), 500);
        scripted_handle = handle;
    }
    return 0;
}

TEST_F(RelayTest, ClientGathersTheAnnouncedReplyAndRefusesWhatItCannotTake)
{
    const int other = free_tcp_port();
    ASSERT_EQ(RegisterTCPServerEx((unsigned)other, scripted_server, nullptr, "127.0.0.1"), 0);
    connect_client(other);
    const struct {
        std::string first, second;
        int result;
        Bytes bytes;
    } cases[] = {
        {"001003", "002000010001002", 0, {1, 3, 2, 0, 10, 1, 2}},
        {"001003095", "", 1, {}},          // more than a client can read
        {"001003002000x10001002", "", 1, {}},
        {kFailure, "", 1, {}},
    };
    for (const auto &c : cases) {
        scripted_first = c.first;
        scripted_handle = 0;
        memset(reply, 0xAA, sizeof reply);
        // The second piece follows the first, however long the server takes to send that.
        InsideLoop second(InsideLoop::Repeating{}, [&] {
            if (!scripted_handle)
                return true;
            if (!c.second.empty())
                ServerTCPWrite(scripted_handle, c.second.data(), (unsigned)c.second.size(), 500);
            return false;
        }, 0.1);
        EXPECT_EQ(exchange({kAddress, 3, 0, 0, 0, 1}), c.result) << c.first;
        if (c.result == 0) {
            EXPECT_EQ(Bytes(reply, reply + c.bytes.size()), c.bytes);
            EXPECT_EQ(reply[c.bytes.size()], 0xAA);
        }
    }
    take_link_log();
    UnregisterTCPServer((unsigned)other);
}

TEST_F(RelayTest, ClientGivesUpAfterFifteenSecondsAtRealSpeed)
{
    const int other = free_tcp_port();
    scripted_first.clear();
    ASSERT_EQ(RegisterTCPServerEx((unsigned)other, [](unsigned, int, int, void *) { return 0; }, nullptr, "127.0.0.1"),
              0);
    connect_client(other);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange({kAddress, 4, 0, kRegister, 0, 2}), 1);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 15.0);
    EXPECT_LT(elapsed, 17.0);
    EXPECT_EQ(take_link_log(), "[24] (1519200)\n");
    UnregisterTCPServer((unsigned)other);
}

TEST_F(RelayTest, ServerGoingAwayEndsTheClientsEventLoop)
{
    connect_client(port);
    ui_test_record(1);
    ui_test_queue_popup_answer(1);
    InsideLoop stop_server([&] { Vexo_Servidor_TCPIP_desconectar(port); }, 0.1);
    InsideLoop safety([] { QuitUserInterface(-9); }, 5.0);
    EXPECT_EQ(RunUserInterface(), 0);
    ASSERT_GE(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), "TCP/IP");
    EXPECT_STREQ(ui_test_popup_message(0), "[276]");
}

// A peer of the test's own on a plain socket, on this thread: its waits serve this thread's
// events meanwhile, so that the server answers while it waits.
class RawPeer {
public:
    explicit RawPeer(int port)
    {
        fd_ = connect_to(port);
    }
    ~RawPeer()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    bool connected() const { return fd_ >= 0; }
    void send_text(const std::string &text) { send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
    // Ends the sending side only, as `nc -N` does after its input: the peer still reads.
    void shut_write() { shutdown(fd_, SHUT_WR); }
    // Serves events for the seconds, gathering what the server sends; stops early once the
    // server closed the conversation, or once `until` arrived whole.
    void wait(double seconds, size_t until = std::string::npos)
    {
        const double end = Timer() + seconds;
        while (!closed_ && received_.size() < until && Timer() < end) {
            ProcessSystemEvents();
            pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, 1) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                received_.append(buffer, (size_t)n);
            else if (n == 0 || errno != EAGAIN)
                closed_ = true;
        }
    }
    bool closed() const { return closed_; }
    const std::string &received() const { return received_; }

private:
    int fd_ = -1;
    bool closed_ = false;
    std::string received_;
};

// How long the event loop was held: the gaps between the ticks of a timer that asks to run every
// 10 ms; the gaps above 0.1 s count as stalls.
class LoopMeter {
public:
    LoopMeter()
        : timer_(InsideLoop::Repeating{}, [this] {
              const double now = Timer(), gap = now - last_tick_;
              longest_ = std::max(longest_, gap);
              if (gap > 0.1)
                  total_ += gap;
              last_tick_ = now;
              return true;
          }, 0.01)
    {
    }
    double longest() const { return longest_; }
    double total() const { return total_; }

private:
    double last_tick_ = Timer(), longest_ = 0.0, total_ = 0.0;
    InsideLoop timer_;
};

TEST_F(RelayTest, TricklingAndFloodingPeersNeverHoldTheEventLoop)
{
    LoopMeter meter;

    // A hundred peers, each with the first byte of a request; once the server has taken them in
    // (each new client taking the place of an older one, so that the last four hold the places),
    // a peer that sends one byte of a request every 0.45 s, on a thread of its own.
    std::vector<std::unique_ptr<RawPeer>> flood;
    for (int j = 0; j < 100; ++j) {
        flood.push_back(std::make_unique<RawPeer>(port));
        flood.back()->send_text("0");
    }
    const double taken_in = Timer() + 10.0;
    for (size_t j = 0; j + 4 < flood.size(); ++j)
        flood[j]->wait(std::max(0.0, taken_in - Timer()));
    const std::string text = read_request_text();
    std::atomic<bool> done{false};
    std::string trickled_answer;
    std::thread trickler([&] {
        const int fd = connect_to(port);
        if (fd >= 0)
            for (size_t i = 0; i < 8; ++i) {
                send(fd, text.data() + i, 1, MSG_NOSIGNAL);
                const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(450);
                for (auto now = std::chrono::steady_clock::now(); now < next; now = std::chrono::steady_clock::now()) {
                    pollfd p = {fd, POLLIN, 0};
                    const int wait = (int)std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
                    char buffer[512];
                    ssize_t n = 0;
                    if (poll(&p, 1, wait) > 0 && (n = recv(fd, buffer, sizeof buffer, 0)) > 0)
                        trickled_answer.append(buffer, (size_t)n);
                }
            }
        close(fd);
        done = true;
    });
    while (!done) {
        ProcessSystemEvents();
        usleep(1000);
    }
    trickler.join();
    EXPECT_LT(meter.longest(), 1.1);
    // What has not ended within a second of its first byte is answered as a failure.
    EXPECT_EQ(trickled_answer.substr(0, 15), kFailure);
    EXPECT_EQ(sim.request_count(), 0u);
}

// This process's end of the server's conversation with the peer on local_port, or -1.
int server_side_of(int server_port, int local_port)
{
    for (int fd = 3; fd < 1024; ++fd) {
        sockaddr_in mine{}, theirs{};
        socklen_t mine_size = sizeof mine, theirs_size = sizeof theirs;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&mine), &mine_size) == 0 && mine.sin_family == AF_INET &&
            ntohs(mine.sin_port) == server_port &&
            getpeername(fd, reinterpret_cast<sockaddr *>(&theirs), &theirs_size) == 0 &&
            ntohs(theirs.sin_port) == local_port)
            return fd;
    }
    return -1;
}

TEST_F(RelayTest, PeerThatNeverReadsIsClosedWithoutHoldingTheEventLoop)
{
    // Requests for the largest reply a client can take: 47 registers, 297 digits.
    sim.set_input_registers(kRegister, std::vector<uint16_t>(47, 0x0102));
    const std::string text =
        std::string("001-19200-00000000000000000000-006-005004000100000047") + '\0';
    // Small buffers on both ends, so that the replies soon find no room.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    int small = 2048;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr));
    sockaddr_in local{};
    socklen_t local_size = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr *>(&local), &local_size);
    int server_fd = -1;
    wait_until([&] {
        ProcessSystemEvents();
        server_fd = server_side_of(port, ntohs(local.sin_port));
        return server_fd >= 0;
    }, 2.0);
    ASSERT_GE(server_fd, 0);
    const int send_buffer = 4096;
    setsockopt(server_fd, SOL_SOCKET, SO_SNDBUF, &send_buffer, sizeof send_buffer);

    // The peer sends requests as fast as they go, and reads nothing.
    LoopMeter meter;
    std::string outgoing;
    bool closed = false;
    const double start = Timer();
    while (!closed && Timer() - start < 25.0) {
        ProcessSystemEvents();
        if (outgoing.size() < text.size())
            outgoing += text;
        const ssize_t n = send(fd, outgoing.data(), outgoing.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            outgoing.erase(0, (size_t)n);
        pollfd p = {fd, POLLRDHUP, 0};
        closed = (n < 0 && errno != EAGAIN) || (poll(&p, 1, 1) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)));
    }
    const double took = Timer() - start;
    close(fd);
    EXPECT_TRUE(closed);
    // Closed once a reply has waited 7.5 s for room.
    EXPECT_GT(took, 7.5);
    EXPECT_LT(took, 20.0);
    EXPECT_LT(meter.longest(), 1.0);
    EXPECT_LT(meter.total(), 1.0);
    EXPECT_GT(sim.request_count(), 5u) << "replies went while there was room";
}

TEST_F(RelayTest, RefusedClientIsClosedAtOnceWithoutAPopup)
{
    Vexo_GEN_Escribir_char_REG("Relay", "AllowedClients", "10.1.2.3");
    RawPeer peer(port);
    ASSERT_TRUE(peer.connected());
    const double start = Timer();
    peer.wait(1.0);
    EXPECT_TRUE(peer.closed());
    EXPECT_LT(Timer() - start, 0.5);
    peer.send_text(read_request_text());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(sim.request_count(), 0u);
}

TEST_F(RelayTest, AtMostFourConversationsAndQuietOnesClose)
{
    relay_server_set_times(1.0, 3.0);
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 6; ++i)
        peers.push_back(std::make_unique<RawPeer>(port));
    // The fifth and sixth take the places of the first two, which have gone longest without a
    // request.
    for (int i = 0; i < 6; ++i)
        peers[(size_t)i]->wait(i < 2 ? 3.0 : 0.1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(peers[(size_t)i]->closed(), i < 2) << "peer " << i;
    // Popups for new clients only, and one at a time.
    EXPECT_LE(messages.size(), 6u);
    EXPECT_EQ((size_t)std::count(messages.begin(), messages.end(), "[274]"), messages.size());

    // A whole request keeps the place of the one that sent it, though it came first.
    const std::string reply = digits_of(with_crc({kAddress, 4, 4, 0x12, 0x34, 0xAB, 0xCD}));
    peers[2]->send_text(read_request_text());
    peers[2]->wait(1.0, reply.size());
    EXPECT_EQ(peers[2]->received(), reply);
    RawPeer replacing(port);
    peers[3]->wait(3.0);
    EXPECT_TRUE(peers[3]->closed());
    for (size_t i : {2, 4, 5}) {
        peers[i]->wait(0.05);
        EXPECT_FALSE(peers[i]->closed()) << "peer " << i;
    }

    // A conversation that ends frees its place, and the next client takes it, closing none.
    peers[4].reset();
    peers[2]->wait(0.1);
    RawPeer late(port);
    late.wait(0.2);
    EXPECT_FALSE(late.closed());
    for (RawPeer *peer : {peers[2].get(), peers[5].get(), &replacing}) {
        peer->wait(0.05);
        EXPECT_FALSE(peer->closed());
    }

    // Those that say nothing are closed after the quiet time; the one that asks, a quiet time
    // after its last request.
    peers[2]->send_text(read_request_text());
    peers[2]->wait(1.0, 2 * reply.size());
    EXPECT_EQ(peers[2]->received(), reply + reply);
    peers[5]->wait(4.0);
    EXPECT_TRUE(peers[5]->closed());
    EXPECT_FALSE(peers[2]->closed());
    peers[2]->wait(4.0);
    EXPECT_TRUE(peers[2]->closed());
    relay_server_set_times(1.0, 30.0);
}

// The test hook passes time with no request time as well: one sweep then takes all of it.
TEST_F(RelayTest, PassingTimeWithNoRequestTimeSweepsOnce)
{
    RawPeer quiet(port);
    quiet.wait(0.5);
    ASSERT_FALSE(quiet.closed());
    relay_server_set_times(0.0, 3.0);
    relay_server_pass_time(5.0);
    relay_server_set_times(1.0, 30.0);
    quiet.wait(3.0);
    EXPECT_TRUE(quiet.closed());
}

TEST_F(RelayTest, SecondRequestInTheSameSegmentIsServedNext)
{
    RawPeer peer(port);
    const std::string reply = digits_of(with_crc({kAddress, 4, 4, 0x12, 0x34, 0xAB, 0xCD}));
    peer.send_text(read_request_text() + read_request_text());
    peer.wait(3.0, 2 * reply.size());
    EXPECT_EQ(peer.received(), reply + reply);
    EXPECT_EQ(sim.request_count(), 2u);
}

TEST_F(RelayTest, HalfClosedClientGetsTheRepliesToItsWholeRequests)
{
    const std::string reply = digits_of(with_crc({kAddress, 4, 4, 0x12, 0x34, 0xAB, 0xCD}));
    // One request; two in one segment, the second of which waits its turn behind the first reply.
    for (int requests : {1, 2}) {
        RawPeer peer(port);
        std::string text;
        for (int i = 0; i < requests; ++i)
            text += read_request_text();
        peer.send_text(text);
        peer.shut_write();
        const std::string expected = requests == 1 ? reply : reply + reply;
        peer.wait(5.0, expected.size() + 1);
        EXPECT_EQ(peer.received(), expected) << requests << " requests";
        // Once it has its replies, the server closes the conversation.
        EXPECT_TRUE(peer.closed()) << requests << " requests";
    }
    EXPECT_EQ(sim.request_count(), 3u);
}

TEST_F(RelayTest, TricklersAreClosedAndANewClientIsServedWhileTheyTrickle)
{
    // Four peers, each sending one byte every 0.9 s on a thread of its own until the server
    // closes it (each byte earns a failure reply, never a whole request); a bounded loop.
    constexpr int kTricklers = 4, kMostBytes = 30;
    std::atomic<int> answered{0}, closed{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> tricklers;
    for (int t = 0; t < kTricklers; ++t)
        tricklers.emplace_back([&] {
            const int fd = connect_to(port);
            bool got_answer = false, gone = fd < 0;
            for (int i = 0; i < kMostBytes && !gone && !stop; ++i) {
                send(fd, "0", 1, MSG_NOSIGNAL);
                const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
                for (auto now = std::chrono::steady_clock::now(); !gone && now < next;
                     now = std::chrono::steady_clock::now()) {
                    pollfd p = {fd, POLLIN, 0};
                    const int wait = (int)std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
                    char buffer[512];
                    if (poll(&p, 1, wait) <= 0)
                        continue;
                    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                    if (n > 0 && !got_answer) {
                        got_answer = true;
                        ++answered;
                    }
                    gone = n <= 0;
                }
            }
            if (gone)
                ++closed;
            if (fd >= 0)
                close(fd);
        });
    // All four hold their places: each has had a failure reply.
    wait_until([&] { ProcessSystemEvents(); return answered >= kTricklers; }, 5.0);
    EXPECT_EQ(answered, kTricklers);

    // A fifth client takes the place of one of them and is served.
    RawPeer fifth(port);
    fifth.wait(0.2);
    EXPECT_FALSE(fifth.closed());
    const std::string reply = digits_of(with_crc({kAddress, 4, 4, 0x12, 0x34, 0xAB, 0xCD}));
    fifth.send_text(read_request_text());
    fifth.wait(3.0, reply.size());
    EXPECT_EQ(fifth.received(), reply);

    // The others are closed too, as they never send a whole request.
    wait_until([&] { ProcessSystemEvents(); return closed >= kTricklers; }, 15.0);
    EXPECT_EQ(closed, kTricklers);
    stop = true;
    for (std::thread &t : tricklers)
        t.join();
    // The client that asks keeps its conversation.
    fifth.wait(0.2);
    EXPECT_FALSE(fifth.closed());
}

TEST(RelayTexts, RequestAndReplyTexts)
{
    RelayRequest request = {1, 9600, 0, 6, {kAddress, 4, 0, 100, 0, 2}};
    char text[RELAY_REQUEST_SIZE];
    ASSERT_EQ(relay_format_request(request, text), 53);
    EXPECT_STREQ(text, "001-09600-00000000000000000000-006-005004000100000002");
    RelayRequest back = {};
    ASSERT_EQ(relay_parse_request(text, &back), 1);
    EXPECT_EQ(Bytes(back.bytes, back.bytes + back.longitud), Bytes({kAddress, 4, 0, 100, 0, 2}));
    EXPECT_EQ(back.velocidad, 9600);

    request.telefono = 9999999999999999999ull;
    request.longitud = RELAY_MAX_REQUEST_BYTES;
    ASSERT_EQ(relay_format_request(request, text), RELAY_REQUEST_HEADER + 3 * RELAY_MAX_REQUEST_BYTES);
    ASSERT_EQ(relay_parse_request(text, &back), 1);
    EXPECT_EQ(back.telefono, 9999999999999999999ull);
    request.longitud = RELAY_MAX_REQUEST_BYTES + 1;
    EXPECT_EQ(relay_format_request(request, text), -1);

    const unsigned char reply[] = {1, 3, 2, 0, 10, 255, 7};
    EXPECT_STREQ(convierte_mensaje_a_texto(reply, 7), "001003002000010255007");
    const unsigned char *bytes = texto_a_mensaje("0010027");
    EXPECT_EQ(Bytes(bytes, bytes + 3), Bytes({1, 2, 7}));
    // Longer texts are taken as far as the buffer holds.
    // Each "999" keeps its low byte, 231.
    bytes = texto_a_mensaje(std::string(3 * RELAY_MESSAGE_SIZE + 30, '9').c_str());
    EXPECT_EQ(Bytes(bytes, bytes + RELAY_MESSAGE_SIZE), Bytes(RELAY_MESSAGE_SIZE, 231));
}

} // namespace
