/*
 * Tests the TCP layer against plain loopback sockets the test drives itself. ClientLink connects
 * the layer to a local listener and accepts the test's end, and the server tests connect raw
 * sockets to ports the layer registers. Callbacks run only inside ProcessTCPEvents or
 * tcp_dispatch_fd. record_event logs each event, its handle and any bytes it read into a Seen, and
 * process_until pumps events until a count is reached or 2 s pass. The last test attaches
 * set-based watch functions to check that one readiness runs one callback, whichever of the two
 * dispatch paths sees it.
 */
#include "platform/tcp/tcpsupp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>
#include "tests/support/loopback.h"
#include "tests/support/wait.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A plain socket listening on loopback, as the far end of the layer's client connections.
int listen_loopback(unsigned *port, int backlog = 8)
{
    // The port is left at 0, so bind picks a free one and getsockname reads it back into *port. On
    // any failure the function returns -1.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return -1;
    *port = ntohs(a.sin_port);
    return fd;
}

unsigned free_port() { return static_cast<unsigned>(free_tcp_port()); }

// A blocking connect that returns -1 when refused, which the tests use to check that nothing
// listens at an address.
int connect_raw(const char *address, unsigned port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Waits up to 2 s for one read. The result is "" for a time-out, an error or end of stream, so
// tests use "" to detect a closed conversation.
std::string read_raw(int fd)
{
    char buf[256];
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0)
        return "";
    ssize_t n = read(fd, buf, sizeof buf);
    return n > 0 ? std::string(buf, n) : "";
}

void send_raw(int fd, const std::string &s)
{
    ASSERT_EQ(write(fd, s.data(), s.size()), (ssize_t)s.size());
}

// A client connection of the layer to a plain socket on loopback.
struct ClientLink {
    int listener = -1, peer = -1;
    unsigned handle = 0;
    // Holds ConnectToTCPServer's result; handle is meaningful only when this is 0.
    int connected = -1;
    explicit ClientLink(tcpFuncPtr callback = nullptr, void *data = nullptr)
    {
        unsigned port = 0;
        listener = listen_loopback(&port);
        // The layer connects before the test accepts: the connection completes against the listen
        // backlog, and accept then yields the test's end.
        connected = ConnectToTCPServer(&handle, port, "127.0.0.1", callback, data, 0);
        peer = accept(listener, nullptr, nullptr);
    }
    ~ClientLink()
    {
        // Runs even when a test already disconnected (that call then just fails). peer may be -1
        // after std::exchange.
        DisconnectFromTCPServer(handle);
        close(peer);
        close(listener);
    }
};

// What the callbacks saw: the events in order and the bytes they read.
struct Seen {
    std::vector<int> events;
    std::vector<unsigned> handles;
    std::string data;
    bool read = true;  // the data-ready callback reads
    // Picks ServerTCPRead or ClientTCPRead, since the handle belongs to a server conversation or a
    // client connection.
    bool server = false;
    std::string reply;  // a server callback answers each request with this
};

int record_event(unsigned handle, int event, int, void *data)
{
    // data is the pointer given when the callback was registered.
    Seen &seen = *static_cast<Seen *>(data);
    seen.events.push_back(event);
    seen.handles.push_back(handle);
    if (event == TCP_DATAREADY) {
        // Nested processing must not report the same readiness again.
        ProcessTCPEvents();
        if (seen.read) {
            char buf[256];
            // A time-out of 0 takes only what is already there, at most 256 bytes.
            int n = seen.server ? ServerTCPRead(handle, buf, sizeof buf, 0) : ClientTCPRead(handle, buf, sizeof buf, 0);
            if (n > 0)
                seen.data.append(buf, n);
            if (!seen.reply.empty())
                ServerTCPWrite(handle, seen.reply.data(), (unsigned)seen.reply.size(), 0);
        }
    }
    return 0;
}

// Processes TCP events until the callbacks saw `count` events or 2 s passed.
void process_until(const Seen &seen, size_t count)
{
    auto start = Clock::now();
    // Pumps events every 2 ms; the 2 s limit keeps a missing event from hanging the test.
    while (seen.events.size() < count && seconds_since(start) < 2.0) {
        ProcessTCPEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(Tcp, ConnectFailuresAreQuickOrBoundedByTheTimeOut)
{
    unsigned handle = 0;
    auto start = Clock::now();
    // A port with no listener refuses at once, so the failure is quick and leaves a system error
    // text set.
    EXPECT_EQ(ConnectToTCPServer(&handle, free_port(), "127.0.0.1", nullptr, nullptr, 0), kTcpConnectFailed);
    EXPECT_LT(seconds_since(start), 1.0);
    EXPECT_STRNE(GetTCPSystemErrorString(), "No error");

    // A listener whose queue is full never answers the handshake.
    unsigned port;
    int full = listen_loopback(&port, 0);
    int queued = connect_raw("127.0.0.1", port);
    ASSERT_GE(queued, 0);
    start = Clock::now();
    // A 300 ms time-out; the elapsed time must fall between 0.15 and 0.45 s.
    EXPECT_EQ(ConnectToTCPServer(&handle, port, "127.0.0.1", nullptr, nullptr, 300), kTcpTimeout);
    EXPECT_NEAR(seconds_since(start), 0.3, 0.15);
    close(queued);
    close(full);

    // Port 0 and an empty address are rejected before any connect.
    EXPECT_EQ(ConnectToTCPServer(&handle, 0, "127.0.0.1", nullptr, nullptr, 0), kTcpInvalidParameter);
    EXPECT_EQ(ConnectToTCPServer(&handle, 502, "", nullptr, nullptr, 0), kTcpInvalidParameter);
}

TEST(Tcp, UnknownHandlesFail)
{
    char buf[4];
    const unsigned none = 999999;
    EXPECT_EQ(ClientTCPWrite(none, "x", 1, 0), kTcpInvalidHandle);
    EXPECT_EQ(ClientTCPRead(none, buf, 4, 0), kTcpInvalidHandle);
    EXPECT_EQ(tcp_client_read_within(none, buf, 4, 0.001), kTcpInvalidHandle);
    EXPECT_EQ(ServerTCPWrite(none, "x", 1, 0), kTcpInvalidHandle);
    EXPECT_EQ(ServerTCPRead(none, buf, 4, 0), kTcpInvalidHandle);
    EXPECT_EQ(DisconnectFromTCPServer(none), kTcpInvalidHandle);
    EXPECT_EQ(DisconnectTCPClient(none), kTcpInvalidHandle);
    EXPECT_EQ(GetTCPPeerAddr(none, buf, 4), kTcpInvalidHandle);
    // An unregistered port reports kTcpInvalidParameter, not kTcpInvalidHandle.
    EXPECT_EQ(UnregisterTCPServer(free_port()), kTcpInvalidParameter);
    EXPECT_STREQ(GetTCPErrorString(kTcpTimeout), "Timeout error");
}

TEST(Tcp, ClientSeesDataThenDisconnectInsideProcessTCPEvents)
{
    Seen seen;
    ClientLink link(record_event, &seen);
    ASSERT_EQ(link.connected, 0);
    const unsigned handle = link.handle;

    // Contains zero bytes, so the explicit length carries the frame.
    EXPECT_EQ(ClientTCPWrite(handle, "\x00\x01\x00\x00\x00\x06", 6, 0), 6);
    EXPECT_EQ(read_raw(link.peer), std::string("\x00\x01\x00\x00\x00\x06", 6));

    send_raw(link.peer, "reply");
    // Waits until the reply reaches the layer's socket, so the empty check below shows that no
    // callback ran on its own.
    ASSERT_TRUE(wait_readable(other_end_of(link.peer)));
    EXPECT_TRUE(seen.events.empty());  // nothing runs outside event processing
    process_until(seen, 1);
    ASSERT_EQ(seen.events, std::vector<int>{TCP_DATAREADY});
    EXPECT_EQ(seen.handles[0], handle);
    EXPECT_EQ(seen.data, "reply");

    // std::exchange sets peer to -1, so ClientLink's destructor doesn't close the descriptor a
    // second time.
    close(std::exchange(link.peer, -1));
    process_until(seen, 2);
    // Extra rounds show the disconnect is reported only once.
    for (int i = 0; i < 5; ++i)
        ProcessTCPEvents();
    EXPECT_EQ(seen.events, (std::vector<int>{TCP_DATAREADY, TCP_DISCONNECT}));
    EXPECT_LT(ClientTCPWrite(handle, "x", 1, 0), 0);
    char buf[4];
    // After the disconnect event the handle still exists: reads report kTcpPeerClosed until
    // DisconnectFromTCPServer frees it, and a second call then fails.
    EXPECT_EQ(ClientTCPRead(handle, buf, 4, 100), kTcpPeerClosed);
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
    EXPECT_EQ(DisconnectFromTCPServer(handle), kTcpInvalidHandle);
}

TEST(Tcp, WriteToAClosedPeerIsNegativeWithoutEventProcessing)
{
    ClientLink link;
    ASSERT_EQ(link.connected, 0);
    const int layer_end = other_end_of(link.peer);
    close(std::exchange(link.peer, -1));
    ASSERT_TRUE(wait_readable(layer_end));
    // No ProcessTCPEvents ran, yet the write detects the closed peer directly.
    EXPECT_EQ(ClientTCPWrite(link.handle, "abc", 3, 0), kTcpPeerClosed);  // and no SIGPIPE
    EXPECT_EQ(ClientTCPWrite(link.handle, "abc", 3, 0), kTcpPeerClosed);
}

TEST(Tcp, ClientReadWaitsForTheTimeOut)
{
    ClientLink link;
    ASSERT_EQ(link.connected, 0);
    char buf[8];
    auto start = Clock::now();
    EXPECT_EQ(ClientTCPRead(link.handle, buf, sizeof buf, 200), kTcpTimeout);
    // 200 ms, with 100 ms slack either way.
    EXPECT_NEAR(seconds_since(start), 0.2, 0.1);
    std::thread late([peer = link.peer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        send_raw(peer, "ab");
    });
    EXPECT_EQ(ClientTCPRead(link.handle, buf, sizeof buf, 1000), 2);  // what is there, not the full size
    late.join();
    // The same with a time-out in seconds, below a millisecond and above.
    EXPECT_EQ(tcp_client_read_within(link.handle, buf, sizeof buf, 0.0005), kTcpTimeout);
    send_raw(link.peer, "cd");
    EXPECT_EQ(tcp_client_read_within(link.handle, buf, sizeof buf, 1.0), 2);
}

TEST(Tcp, ServerAcceptsReadsWritesAndSeesTheClientLeave)
{
    const unsigned port = free_port();
    Seen seen;
    seen.server = true;
    seen.reply = "010-003";
    ASSERT_EQ(RegisterTCPServer(port, record_event, &seen), 0);
    // A port can be registered only once.
    EXPECT_EQ(RegisterTCPServer(port, record_event, &seen), kTcpServerRegisterFailed);

    int client = connect_raw("127.0.0.1", port);
    ASSERT_GE(client, 0);
    process_until(seen, 1);
    ASSERT_EQ(seen.events, std::vector<int>{TCP_CONNECT});
    // The conversation's handle comes from the TCP_CONNECT event and is the one later events
    // report.
    const unsigned conversation = seen.handles[0];
    char addr[16];
    EXPECT_EQ(GetTCPPeerAddr(conversation, addr, sizeof addr), 0);
    EXPECT_STREQ(addr, "127.0.0.1");
    EXPECT_EQ(GetTCPPeerAddr(conversation, addr, 4), kTcpInvalidParameter);

    send_raw(client, "001-09600");
    process_until(seen, 2);
    EXPECT_EQ(seen.data, "001-09600");
    // record_event wrote this reply inside the data-ready callback.
    EXPECT_EQ(read_raw(client), "010-003");

    close(client);
    process_until(seen, 3);
    EXPECT_EQ(seen.events, (std::vector<int>{TCP_CONNECT, TCP_DATAREADY, TCP_DISCONNECT}));
    // Without a hold, the conversation's handle is freed after its disconnect event.
    EXPECT_EQ(ServerTCPWrite(conversation, "x", 1, 0), kTcpInvalidHandle);  // the conversation is gone

    EXPECT_EQ(UnregisterTCPServer(port), 0);
    // Unregistering closes the listener, so a new connect is refused.
    EXPECT_LT(connect_raw("127.0.0.1", port), 0);
}

// A server callback that holds each conversation whose client leaves.
int hold_on_disconnect(unsigned handle, int event, int error, void *data)
{
    record_event(handle, event, error, data);
    if (event == TCP_DISCONNECT)
        tcp_server_hold(handle);
    return 0;
}

TEST(Tcp, ServerWritesToAClientThatEndedOnlyItsSendingSide)
{
    const unsigned port = free_port();
    Seen seen;
    seen.server = true;
    ASSERT_EQ(RegisterTCPServer(port, hold_on_disconnect, &seen), 0);
    int client = connect_raw("127.0.0.1", port);
    ASSERT_GE(client, 0);
    send_raw(client, "001");
    // A half-close: the layer sees end of stream and reports a disconnect, but the client can
    // still read.
    shutdown(client, SHUT_WR);
    process_until(seen, 3);
    ASSERT_EQ(seen.events, (std::vector<int>{TCP_CONNECT, TCP_DATAREADY, TCP_DISCONNECT}));
    // Held past its disconnect, the conversation still takes writes until it is closed.
    const unsigned conversation = seen.handles[0];
    EXPECT_EQ(ServerTCPWrite(conversation, "010", 3, 0), 3);
    EXPECT_EQ(read_raw(client), "010");
    EXPECT_EQ(DisconnectTCPClient(conversation), 0);
    // Closing the held conversation gives the client end of stream.
    EXPECT_EQ(read_raw(client), "");
    EXPECT_EQ(ServerTCPWrite(conversation, "x", 1, 0), kTcpInvalidHandle);
    close(client);
    EXPECT_EQ(UnregisterTCPServer(port), 0);
}

TEST(Tcp, ServerBoundToOneAddressIgnoresTheOthers)
{
    const unsigned port = free_port();
    Seen seen;
    ASSERT_EQ(RegisterTCPServerEx(port, record_event, &seen, "127.0.0.1"), 0);
    EXPECT_LT(connect_raw("127.0.0.2", port), 0);
    int client = connect_raw("127.0.0.1", port);
    EXPECT_GE(client, 0);
    process_until(seen, 1);
    EXPECT_EQ(seen.events, std::vector<int>{TCP_CONNECT});
    // Unregistering closes the conversations it holds.
    EXPECT_EQ(UnregisterTCPServer(port), 0);
    EXPECT_EQ(read_raw(client), "");
    close(client);
    // 256 is out of range for a dotted address part, so registration fails.
    EXPECT_EQ(RegisterTCPServerEx(port, record_event, &seen, "256.1.1.1"), kTcpServerRegisterFailed);
}

// A stand-in for the user-interface loop's socket notifiers.
std::set<int> g_watched;
// Watching a descriptor twice fails the test.
void watch(int fd) { EXPECT_TRUE(g_watched.insert(fd).second); }
// Unwatching a descriptor that isn't watched fails the test.
void unwatch(int fd) { EXPECT_EQ(g_watched.erase(fd), 1u); }

TEST(Tcp, OneReadinessRunsItsCallbackOnceWhicheverLoopSeesIt)
{
    Seen seen;
    ClientLink link(record_event, &seen);
    ASSERT_EQ(link.connected, 0);
    const unsigned handle = link.handle;
    // Attaching hands the watch function the one open client socket, so the set holds one
    // descriptor.
    tcp_attach_loop(watch, unwatch);
    ASSERT_EQ(g_watched.size(), 1u);
    const int fd = *g_watched.begin();

    // Seen by the loop first, then by ProcessTCPEvents: one callback.
    send_raw(link.peer, "one");
    ASSERT_TRUE(wait_readable(fd));
    // Dispatch, ProcessTCPEvents and dispatch again run one callback in total, because one
    // readiness is reported once.
    tcp_dispatch_fd(fd);
    ProcessTCPEvents();
    tcp_dispatch_fd(fd);
    EXPECT_EQ(seen.events.size(), 1u);
    EXPECT_EQ(seen.data, "one");

    // A callback that reads nothing: the data waits, unreported and unwatched, until a read.
    seen.read = false;
    send_raw(link.peer, "two");
    ASSERT_TRUE(wait_readable(fd));
    // The callback reads nothing, so the layer unwatches the socket and reports nothing more until
    // a read.
    ProcessTCPEvents();
    EXPECT_EQ(seen.events.size(), 2u);
    EXPECT_TRUE(g_watched.empty());
    tcp_dispatch_fd(fd);
    ProcessTCPEvents();
    EXPECT_EQ(seen.events.size(), 2u);
    char buf[2];
    // Reading 2 of the 3 bytes ("tw") watches the socket again, so the remaining "o" is reported
    // on the next dispatch and read into data.
    EXPECT_EQ(ClientTCPRead(handle, buf, 2, 0), 2);  // part of it: the rest is reported again
    EXPECT_EQ(g_watched.count(fd), 1u);
    seen.read = true;
    tcp_dispatch_fd(fd);
    EXPECT_EQ(seen.events.size(), 3u);
    EXPECT_EQ(seen.data, "oneo");

    // Disconnecting unwatches the socket.
    EXPECT_EQ(DisconnectFromTCPServer(handle), 0);
    EXPECT_TRUE(g_watched.empty());
    // Null functions detach the loop.
    tcp_attach_loop(nullptr, nullptr);
}

}  // namespace
