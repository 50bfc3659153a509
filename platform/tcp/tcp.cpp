/*
 * Keeps TCP client and server conversations on non-blocking sockets: conversations sit in a map
 * under handles from a counter, and listening servers sit in a map by port. Readiness reaches
 * check_server and check_conversation in one of two ways: ProcessTCPEvents polls every descriptor,
 * or an outside loop calls tcp_dispatch_fd after tcp_attach_loop has given it add and remove
 * hooks. A conversation is watched only while it is armed, its peer has not closed and no callback
 * is running for it. A data-ready report disarms it until the next read, so unread data is not
 * reported again and again. Reads and writes wait through wait_for up to a monotonic deadline, and
 * each failure records a text for GetTCPSystemErrorString.
 */
#include "platform/tcp/tcpsupp.h"
#include "platform/utility/utility.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// One connected socket: a client one from ConnectToTCPServer, or one accepted on the server at
// serverPort. find_conversation checks the side, so a client call given a server handle fails with
// kTcpInvalidHandle.
struct Conversation {
    int fd = -1;
    bool server_side = false;
    unsigned serverPort = 0;
    tcpFuncPtr callback = nullptr;
    void *callbackData = nullptr;
    // Mirrors whether the descriptor is currently given to the loop's add hook, so set_watched
    // calls add and remove once per change.
    bool watched = false;
    // Data-ready is reported while armed; a data-ready callback disarms it, and a read re-arms.
    bool armed = true;
    // Set by any read; a read made during the data-ready callback re-arms the conversation when
    // the callback returns.
    bool read_since_report = false;
    // While set, the conversation is unwatched and check_conversation skips it, so a callback is
    // never re-entered for the same conversation.
    bool in_callback = false;
    bool peer_closed = false;  // the disconnect has been reported
    // A server conversation kept open for writing after its disconnect, until it is closed.
    bool held = false;
};

// A listening socket; every conversation it accepts gets its callback and data.
struct Server {
    int fd = -1;
    tcpFuncPtr callback = nullptr;
    void *callbackData = nullptr;
    bool watched = false;
};

std::map<unsigned, Conversation> g_conversations;
std::map<unsigned, Server> g_servers;  // by port
// Next handle to hand out; on wrap-around zero is skipped.
unsigned g_nextHandle = 1;
// Hooks of an outside event loop; both null until tcp_attach_loop, leaving ProcessTCPEvents as the
// only dispatcher.
void (*g_loopAdd)(int) = nullptr;
void (*g_loopRemove)(int) = nullptr;
char g_systemError[256] = "No error";

// Records "what: system text" and returns code, so a caller can fail in one statement.
int system_failure(int code, const char *what, int err)
{
    snprintf(g_systemError, sizeof g_systemError, "%s: %s", what, strerror(err));
    return code;
}

// Zero selects kTcpDefaultTimeoutMs; any other value is used as given.
int timeout_of(unsigned ms)
{
    return static_cast<int>(ms == 0 ? kTcpDefaultTimeoutMs : ms);
}

constexpr long long kNsPerMs = 1000000, kNsPerSecond = 1000000000;

// Monotonic, so changes to the wall clock never move a deadline.
long long now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * kNsPerSecond + ts.tv_nsec;
}

// revents of fd by the deadline (monotonic nanoseconds), 0 when the time ran out. The time-out
// is kept to the nanosecond: a wait that is one round of a longer one ends when the round does.
short wait_for(int fd, short events, long long deadline)
{
    // The poll sleeps to the machine's wake-up latency before the deadline and looks at the
    // descriptor without sleeping for the rest, so that the wait ends on time.
    const long long tail = utility_wake_latency_ns();
    // Example: deadline 10 ms away, tail 1 ms. The first ppoll sleeps 9 ms; once 1 ms or less is
    // left, each round polls without sleeping until left reaches 0, and that last empty round
    // returns 0. An EINTR just starts another round.
    for (;;) {
        const long long left = std::max(deadline - now_ns(), 0LL);
        const long long sleep = left > tail ? left - tail : 0;
        const timespec timeout = {static_cast<time_t>(sleep / kNsPerSecond), static_cast<long>(sleep % kNsPerSecond)};
        pollfd p{fd, events, 0};
        int n = ppoll(&p, 1, &timeout, nullptr);
        if (n > 0)
            return p.revents;
        // A poll failure other than an interruption comes back as POLLERR, so callers see an event
        // rather than a time-out.
        if (n < 0 && errno != EINTR)
            return POLLERR;
        if (left == 0)
            return 0;
    }
}

void set_watched(int fd, bool &watched, bool wanted)
{
    if (watched == wanted)
        return;
    watched = wanted;
    if (wanted && g_loopAdd)
        g_loopAdd(fd);
    if (!wanted && g_loopRemove)
        g_loopRemove(fd);
}

// Watched exactly when armed, the disconnect is not yet reported and no callback is running.
void update_watch(Conversation &c)
{
    set_watched(c.fd, c.watched, c.armed && !c.peer_closed && !c.in_callback);
}

// Unwatches before close, so the remove hook gets the descriptor while it still belongs to this
// socket.
void close_conversation(unsigned handle)
{
    auto it = g_conversations.find(handle);
    if (it == g_conversations.end())
        return;
    set_watched(it->second.fd, it->second.watched, false);
    close(it->second.fd);
    g_conversations.erase(it);
}

// Null for an unknown handle or one of the other side.
Conversation *find_conversation(unsigned handle, bool server_side)
{
    auto it = g_conversations.find(handle);
    if (it == g_conversations.end() || it->second.server_side != server_side)
        return nullptr;
    return &it->second;
}

// TCP_NODELAY sends small writes at once; its result is ignored. A new conversation starts armed
// and therefore watched.
unsigned add_conversation(int fd, bool server_side, unsigned serverPort, tcpFuncPtr callback, void *data)
{
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    unsigned handle = g_nextHandle++;
    if (g_nextHandle == 0)
        g_nextHandle = 1;
    Conversation &c = g_conversations[handle];
    c.fd = fd;
    c.server_side = server_side;
    c.serverPort = serverPort;
    c.callback = callback;
    c.callbackData = data;
    update_watch(c);
    return handle;
}

// Reports what a readable conversation holds: data ready, or the peer's close.
void check_conversation(unsigned handle)
{
    Conversation *c = find_conversation(handle, false);
    if (!c)
        c = find_conversation(handle, true);
    if (!c || c->in_callback || !c->armed || c->peer_closed)
        return;
    // A zero-time poll checks again, since the readiness that led here may already be used up.
    pollfd p{c->fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || p.revents == 0)
        return;  // the other loop or a read took this readiness already
    char byte;
    // Peeking one byte tells data from an orderly close without taking anything from the stream:
    // above 0 is data, 0 is the peer's close, and any other error is a lost connection, whose
    // kTcpReadFailed goes to the callback as its error argument.
    ssize_t n = recv(c->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    int event, error = 0;
    if (n > 0) {
        event = TCP_DATAREADY;
        c->armed = false;
        c->read_since_report = false;
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    } else {
        event = TCP_DISCONNECT;
        if (n < 0)
            error = system_failure(kTcpReadFailed, "connection lost", errno);
        c->peer_closed = true;
    }
    // Unwatched for the callback's duration. The callback and data are copied because the callback
    // may erase the entry, which would leave c dangling.
    c->in_callback = true;
    update_watch(*c);
    tcpFuncPtr callback = c->callback;
    void *data = c->callbackData;
    if (callback)
        callback(handle, event, error, data);
    // The callback may have closed the conversation, or anything else.
    auto it = g_conversations.find(handle);
    if (it == g_conversations.end())
        return;
    // The map entry is looked up again because c may no longer point at it.
    c = &it->second;
    c->in_callback = false;
    // Re-armed only if the callback read; otherwise a later read re-arms it through note_read.
    if (event == TCP_DATAREADY && c->read_since_report)
        c->armed = true;
    // A server conversation closes itself after its disconnect is reported unless held; a client
    // one stays until DisconnectFromTCPServer.
    if (event == TCP_DISCONNECT && c->server_side && !c->held) {
        close_conversation(handle);
        return;
    }
    update_watch(*c);
}

// Accepts one connection per call. EAGAIN means another check took it already. Other failures are
// only recorded in the message. The callback cannot be null, since RegisterTCPServerEx refuses a
// null one.
void check_server(unsigned port)
{
    auto it = g_servers.find(port);
    if (it == g_servers.end())
        return;
    int fd = accept4(it->second.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno != EAGAIN && errno != EINTR)
            system_failure(kTcpServerRegisterFailed, "accept", errno);
        return;
    }
    tcpFuncPtr callback = it->second.callback;
    void *data = it->second.callbackData;
    unsigned handle = add_conversation(fd, true, port, callback, data);
    callback(handle, TCP_CONNECT, 0, data);
}

// Marks a read on a conversation: the next readiness is reported again.
void note_read(Conversation &c)
{
    c.read_since_report = true;
    if (!c.in_callback && !c.armed) {
        c.armed = true;
        update_watch(c);
    }
}

// Returns what one recv gives, possibly fewer bytes than size; 0 for size 0; otherwise a negative
// code. note_read runs before the attempt, so even a read that times out re-arms reports.
int read_conversation(Conversation *c, void *buffer, unsigned size, long long timeout_ns)
{
    if (!c)
        return kTcpInvalidHandle;
    if (!buffer && size > 0)
        return kTcpInvalidParameter;
    if (size == 0)
        return 0;
    note_read(*c);
    const long long deadline = now_ns() + timeout_ns;
    for (;;) {
        // Buffered data is returned before any wait, so a zero time-out still yields what has
        // already arrived.
        ssize_t n = recv(c->fd, buffer, size, MSG_DONTWAIT);
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0) {
            snprintf(g_systemError, sizeof g_systemError, "the peer closed the connection");
            return kTcpPeerClosed;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return system_failure(kTcpReadFailed, "read", errno);
        if (wait_for(c->fd, POLLIN, deadline) == 0) {
            // The time-out is shown in milliseconds: 2500000 ns prints as "2.5 ms".
            snprintf(g_systemError, sizeof g_systemError, "no data within %g ms",
                     static_cast<double>(timeout_ns) / kNsPerMs);
            return kTcpTimeout;
        }
    }
}

// Without `wait`, sends what the socket takes now and returns that count, 0 included.
int write_conversation(Conversation *c, const void *data, unsigned size, unsigned timeOutMs, bool wait = true)
{
    if (!c)
        return kTcpInvalidHandle;
    if (!data && size > 0)
        return kTcpInvalidParameter;
    if (c->peer_closed && !c->held)
        return kTcpPeerClosed;
    // The system accepts the first write after the peer closed and only refuses the next one;
    // a write to a closed peer fails at once instead. A server's client may have ended only its
    // sending side and still wait for the answer, so there only a connection that is gone
    // refuses the write.
    const short gone = c->server_side ? (POLLHUP | POLLERR) : (POLLRDHUP | POLLHUP | POLLERR);
    // With a zero time-out this only looks; POLLHUP and POLLERR are reported whether requested or
    // not.
    pollfd p{c->fd, POLLRDHUP, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & gone)) {
        snprintf(g_systemError, sizeof g_systemError, "the peer closed the connection");
        return kTcpPeerClosed;
    }
    // One deadline for the whole write, not for each chunk.
    const long long deadline = now_ns() + timeout_of(timeOutMs) * kNsPerMs;
    const char *bytes = static_cast<const char *>(data);
    unsigned done = 0;
    while (done < size) {
        // MSG_NOSIGNAL turns a broken pipe into EPIPE instead of a SIGPIPE.
        ssize_t n = send(c->fd, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<unsigned>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            int code = system_failure(errno == EPIPE || errno == ECONNRESET ? kTcpPeerClosed : kTcpWriteFailed,
                                     "write", errno);
            return done > 0 ? static_cast<int>(done) : code;
        }
        if (!wait)
            return static_cast<int>(done);
        if (wait_for(c->fd, POLLOUT, deadline) == 0) {
            snprintf(g_systemError, sizeof g_systemError, "%u of %u bytes sent within %d ms", done, size,
                     timeout_of(timeOutMs));
            return done > 0 ? static_cast<int>(done) : kTcpTimeout;
        }
    }
    return static_cast<int>(done);
}

}  // namespace

// Resolves the host with a numeric service and tries each address in order under one shared
// deadline, keeping the first that connects. A time-out ends the whole attempt rather than moving
// on to the next address. Otherwise result carries the last failure. Ports must be 1 to 65535.
int ConnectToTCPServer(unsigned *conversationHandle, unsigned portNumber, const char serverHostName[],
                       tcpFuncPtr callbackFunction, void *callbackData, unsigned timeOutMs)
{
    if (!conversationHandle || !serverHostName || !serverHostName[0] || portNumber == 0 || portNumber > 65535)
        return kTcpInvalidParameter;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    std::string service = std::to_string(portNumber);
    if (int r = getaddrinfo(serverHostName, service.c_str(), &hints, &found)) {
        snprintf(g_systemError, sizeof g_systemError, "%s: %s", serverHostName, gai_strerror(r));
        return kTcpHostNotFound;
    }
    const long long deadline = now_ns() + timeout_of(timeOutMs) * kNsPerMs;
    int result = kTcpConnectFailed;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            result = system_failure(kTcpConnectFailed, "socket", errno);
            continue;
        }
        int err = 0;
        if (connect(s, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                short revents = wait_for(s, POLLOUT, deadline);
                if (revents == 0) {
                    close(s);
                    snprintf(g_systemError, sizeof g_systemError, "%s:%u: no answer within %d ms",
                             serverHostName, portNumber, timeout_of(timeOutMs));
                    result = kTcpTimeout;
                    break;
                }
                socklen_t len = sizeof err;
                // SO_ERROR holds the outcome of the non-blocking connect; 0 means connected.
                getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
            }
        }
        if (err != 0) {
            close(s);
            result = system_failure(kTcpConnectFailed, (std::string(serverHostName) + ":" + service).c_str(), err);
            continue;
        }
        fd = s;
    }
    freeaddrinfo(found);
    if (fd < 0)
        return result;
    *conversationHandle = add_conversation(fd, false, 0, callbackFunction, callbackData);
    return 0;
}

// Only client handles; server conversations close through DisconnectTCPClient.
int DisconnectFromTCPServer(unsigned conversationHandle)
{
    if (!find_conversation(conversationHandle, false))
        return kTcpInvalidHandle;
    close_conversation(conversationHandle);
    return 0;
}

int ClientTCPWrite(unsigned conversationHandle, const void *dataPointer, unsigned dataSize, unsigned timeOutMs)
{
    return write_conversation(find_conversation(conversationHandle, false), dataPointer, dataSize, timeOutMs);
}

int ClientTCPRead(unsigned conversationHandle, void *dataBuffer, unsigned dataSize, unsigned timeOutMs)
{
    return read_conversation(find_conversation(conversationHandle, false), dataBuffer, dataSize,
                             timeout_of(timeOutMs) * kNsPerMs);
}

// Seconds instead of milliseconds; NaN and infinity count as 0, and values are clamped to
// 0..86400. Example: 0.25 s becomes 250000000 ns. Unlike ClientTCPRead, zero here means no
// waiting, not the default.
int tcp_client_read_within(unsigned conversationHandle, void *dataBuffer, unsigned dataSize, double timeOutSeconds)
{
    // Beyond a day is as good as for ever, and stays within the clock's range.
    const double seconds = std::isfinite(timeOutSeconds) ? std::clamp(timeOutSeconds, 0.0, 86400.0) : 0.0;
    return read_conversation(find_conversation(conversationHandle, false), dataBuffer, dataSize,
                             static_cast<long long>(seconds * kNsPerSecond));
}

// Accepts at most one connection per server per call, then checks every conversation; always
// returns 0.
int ProcessTCPEvents(void)
{
    // Callbacks may open and close connections: walk a copy of the keys.
    std::vector<unsigned> ports, handles;
    for (const auto &[port, server] : g_servers)
        ports.push_back(port);
    for (const auto &[handle, conversation] : g_conversations)
        handles.push_back(handle);
    for (unsigned port : ports) {
        auto it = g_servers.find(port);
        if (it == g_servers.end())
            continue;
        pollfd p{it->second.fd, POLLIN, 0};
        if (poll(&p, 1, 0) > 0)
            check_server(port);
    }
    for (unsigned handle : handles)
        check_conversation(handle);
    return 0;
}

int RegisterTCPServer(unsigned portNumber, tcpFuncPtr callbackFunction, void *callbackData)
{
    return RegisterTCPServerEx(portNumber, callbackFunction, callbackData, nullptr);
}

// Without bindAddress it listens on every IPv4 address; with one, the address must be numeric and
// may be of either family. Only the first result is used. SO_REUSEADDR lets the port be bound
// again while old connections linger. errno is saved before freeaddrinfo can change it.
int RegisterTCPServerEx(unsigned portNumber, tcpFuncPtr callbackFunction, void *callbackData,
                        const char *bindAddress)
{
    if (portNumber == 0 || portNumber > 65535 || !callbackFunction)
        return kTcpInvalidParameter;
    if (g_servers.count(portNumber)) {
        snprintf(g_systemError, sizeof g_systemError, "port %u is registered already", portNumber);
        return kTcpServerRegisterFailed;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    if (bindAddress && bindAddress[0]) {
        hints.ai_family = AF_UNSPEC;
        hints.ai_flags |= AI_NUMERICHOST;
    }
    addrinfo *found = nullptr;
    std::string service = std::to_string(portNumber);
    if (int r = getaddrinfo(bindAddress && bindAddress[0] ? bindAddress : nullptr, service.c_str(), &hints, &found)) {
        snprintf(g_systemError, sizeof g_systemError, "%s: %s", bindAddress, gai_strerror(r));
        return kTcpServerRegisterFailed;
    }
    int fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
    int one = 1;
    bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
              bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0;
    int err = errno;
    freeaddrinfo(found);
    if (!ok) {
        if (fd >= 0)
            close(fd);
        return system_failure(kTcpServerRegisterFailed, ("port " + service).c_str(), err);
    }
    Server &s = g_servers[portNumber];
    s.fd = fd;
    s.callback = callbackFunction;
    s.callbackData = callbackData;
    set_watched(fd, s.watched, true);
    return 0;
}

// Closes the port's conversations first, held ones included, then the listening socket; an unknown
// port gives kTcpInvalidParameter.
int UnregisterTCPServer(unsigned portNumber)
{
    auto it = g_servers.find(portNumber);
    if (it == g_servers.end())
        return kTcpInvalidParameter;
    std::vector<unsigned> handles;
    for (const auto &[handle, c] : g_conversations)
        if (c.server_side && c.serverPort == portNumber)
            handles.push_back(handle);
    for (unsigned handle : handles)
        close_conversation(handle);
    set_watched(it->second.fd, it->second.watched, false);
    close(it->second.fd);
    g_servers.erase(it);
    return 0;
}

int ServerTCPRead(unsigned conversationHandle, void *dataBuffer, unsigned dataSize, unsigned timeOutMs)
{
    return read_conversation(find_conversation(conversationHandle, true), dataBuffer, dataSize,
                             timeout_of(timeOutMs) * kNsPerMs);
}

int ServerTCPWrite(unsigned conversationHandle, const void *dataPointer, unsigned dataSize, unsigned timeOutMs)
{
    return write_conversation(find_conversation(conversationHandle, true), dataPointer, dataSize, timeOutMs);
}

// Never waits: returns the count the socket took, 0 included.
int tcp_server_write_now(unsigned conversationHandle, const void *dataPointer, unsigned dataSize)
{
    return write_conversation(find_conversation(conversationHandle, true), dataPointer, dataSize, 0, false);
}

// Keeps a server conversation open after its disconnect report so that an answer can still be
// written; until DisconnectTCPClient, such writes fail only on POLLHUP or POLLERR.
int tcp_server_hold(unsigned conversationHandle)
{
    Conversation *c = find_conversation(conversationHandle, true);
    if (!c)
        return kTcpInvalidHandle;
    c->held = true;
    return 0;
}

int DisconnectTCPClient(unsigned conversationHandle)
{
    if (!find_conversation(conversationHandle, true))
        return kTcpInvalidHandle;
    close_conversation(conversationHandle);
    return 0;
}

int GetTCPPeerAddr(unsigned conversationHandle, char buffer[], int bufferSize)
{
    auto it = g_conversations.find(conversationHandle);
    if (it == g_conversations.end())
        return kTcpInvalidHandle;
    if (!buffer || bufferSize <= 0)
        return kTcpInvalidParameter;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(it->second.fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return system_failure(kTcpNotConnected, "peer address", errno);
    char text[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(&addr)->sin_addr, text, sizeof text);
    } else {
        const in6_addr &a6 = reinterpret_cast<sockaddr_in6 *>(&addr)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&a6))
            inet_ntop(AF_INET, &a6.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &a6, text, sizeof text);
    }
    if (static_cast<int>(strlen(text)) >= bufferSize)
        return kTcpInvalidParameter;
    strcpy(buffer, text);
    return 0;
}

// The text of the last recorded failure; a success does not clear it.
const char *GetTCPSystemErrorString(void)
{
    return g_systemError;
}

const char *GetTCPErrorString(int errorCode)
{
    switch (errorCode) {
    case 0: return "No error";
    case kTcpTimeout: return "Timeout error";
    case kTcpNotConnected: return "Not connected";
    case kTcpConnectFailed: return "Unable to connect to the server";
    case kTcpHostNotFound: return "Host not found";
    case kTcpInvalidHandle: return "Invalid conversation handle";
    case kTcpWriteFailed: return "Write failed";
    case kTcpReadFailed: return "Read failed";
    case kTcpServerRegisterFailed: return "Unable to register the server";
    case kTcpInvalidParameter: return "Invalid parameter";
    case kTcpPeerClosed: return "The peer closed the connection";
    default: return "Unknown TCP error";
    }
}

// Removes every descriptor through the old hooks, then adds them through the new ones, so each
// loop sees a matching add and remove. Null hooks detach.
void tcp_attach_loop(void (*add)(int fd), void (*remove)(int fd))
{
    for (auto &[port, s] : g_servers)
        set_watched(s.fd, s.watched, false);
    for (auto &[handle, c] : g_conversations)
        set_watched(c.fd, c.watched, false);
    g_loopAdd = add;
    g_loopRemove = remove;
    for (auto &[port, s] : g_servers)
        set_watched(s.fd, s.watched, true);
    for (auto &[handle, c] : g_conversations)
        update_watch(c);
}

// Servers are searched before conversations; an unknown descriptor is ignored.
void tcp_dispatch_fd(int fd)
{
    for (const auto &[port, s] : g_servers)
        if (s.fd == fd) {
            check_server(port);
            return;
        }
    for (const auto &[handle, c] : g_conversations)
        if (c.fd == fd) {
            check_conversation(handle);
            return;
        }
}
