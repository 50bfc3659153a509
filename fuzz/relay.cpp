// Arbitrary bytes where the PC relay takes them from the network.
//
// Input: byte 0 picks the path. 1: the bytes a peer sends to the relay server, byte 1 pacing
// them (see Pace); the server gathers and answers them over loopback, its allowed requests going
// to a serial far end on a pseudo-terminal. At the end every peer ends its sending side and the
// server is given the time to see each leave, answer what it still holds and close the
// conversation. 3: the same from several peers, byte 2 saying how many and how long a pause is.
// 2: the reply a relay server sends to the relay client's exchange, paced by byte 1 the same
// way. Any other: the whole input as a request text through the strict request check, and as the
// digit groups of a reply.
#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fuzz/scratch.h"
#include "link/jbus.h"
#include "link/mensajes.h"
#include "link/modem.h"
#include "link/relay.h"
#include "platform/rs232/rs232.h"
#include "platform/tcp/tcpsupp.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "services/idioma.h"
#include "services/utilidades.h"

namespace {

enum : uint8_t { kServerPath = 1, kClientPath = 2, kPeersPath = 3 };
// The server's allowed ports: one with a far end, one whose device does not exist.
constexpr int kCom = 9, kMissingCom = 8;
// Short request and quiet times, so that a trickle or a pause runs out of them within a run.
constexpr double kRequestSeconds = 0.02, kIdleSeconds = 0.1;
constexpr size_t kMostPeerBytes = 1024;
// Two more peers than the server has places: a newcomer takes the place of a quiet one, or is
// closed when every place is busy.
constexpr int kMostPeers = 6;
// Past its quiet time the server has closed every conversation, whatever it held.
constexpr double kLeaveSeconds = 2 * kIdleSeconds;
// A pause or the leaving time passes on the server's side at the harness's word
// (relay_server_pass_time), costing only the sweeps in it; the leaving time in steps of about one
// sweep, the peers reading between them.
constexpr double kLeaveStep = kRequestSeconds / 10;

int free_port()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// Each piece leaves as it is sent, not held back until the last one is acknowledged.
int connect_to(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
        return fd;
    close(fd);
    return -1;
}

// The serial far end of the server's exchanges: a write request is echoed (its first six bytes
// for function 16) as the instrument confirms it; anything else is refused with an exception
// reply, so that every exchange ends at once.
void serve_serial(int master)
{
    unsigned char in[512], out[16];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, -1) <= 0)
            continue;
        const ssize_t n = read(master, in, sizeof in);
        if (n < 2)
            continue;
        int length;
        out[0] = in[0];
        out[1] = in[1];
        if ((in[1] == 5 || in[1] == 6 || in[1] == 16) && n >= 8) {
            memcpy(out, in, 6);
            length = 6;
        } else {
            out[1] = static_cast<unsigned char>(in[1] | 0x80);
            out[2] = 2;
            length = 3;
        }
        Vexo_CalculoCRC(out, length);
        (void)!write(master, out, static_cast<size_t>(length) + 2);
    }
}

// Presses the OK of the link's message popup as soon as it shows: the server's connection
// messages would otherwise hold each run for two seconds.
int press_ok(int, int, int event, void *, int, int)
{
    if (event == EVENT_TIMER_TICK && message_popup_panel)
        ui_test_commit(message_popup_panel, message_popup_button);
    return 0;
}

// How the peers' bytes go: in pieces of (pace & 15) + 1 bytes, piece after piece to the next
// peer in turn, each peer connecting before its first piece; (peers & 7) % kMostPeers + 1
// peers. With bit 7 of pace set, one pause after piece ((pace >> 4) & 7) + 1, longer than the
// request time, or with bit 3 of peers set longer than a failure reply to a piece and the quiet
// time after it.
constexpr uint8_t kPauseBit = 0x80, kQuietPauseBit = 0x08;
struct Pace {
    size_t piece;
    int pause_after;
    double pause;
    int peers;
    explicit Pace(uint8_t pace, uint8_t peers_byte = 0)
        : piece((pace & 15u) + 1u), pause_after(pace & kPauseBit ? ((pace >> 4) & 7) + 1 : 0),
          pause(peers_byte & kQuietPauseBit ? kIdleSeconds + 2 * kRequestSeconds : 1.25 * kRequestSeconds),
          peers((peers_byte & 7) % kMostPeers + 1)
    {
    }
};

void drain(int fd)
{
    char buffer[512];
    while (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

// Serves events for a few rounds, taking what the server answers each peer.
void settle(const std::vector<int> &peers, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        ProcessSystemEvents();
        for (int fd : peers)
            if (fd >= 0)
                drain(fd);
    }
}

// The peers keep still for that long of the server's time.
void pause_for(const std::vector<int> &peers, double seconds)
{
    relay_server_pass_time(seconds);
    settle(peers, 1);
}

int server_port = 0;

// Every peer ends its sending side, and events run until the server has closed each
// conversation (the peer reads the end of its stream) or the leaving time is over. True when
// the server let every peer go.
bool leave(std::vector<int> &peers)
{
    for (int fd : peers)
        if (fd >= 0)
            shutdown(fd, SHUT_WR);
    int open = static_cast<int>(std::count_if(peers.begin(), peers.end(), [](int fd) { return fd >= 0; }));
    for (double passed = 0; open > 0 && passed < kLeaveSeconds; passed += kLeaveStep) {
        if (passed > 0)
            relay_server_pass_time(kLeaveStep);
        ProcessSystemEvents();
        for (int &fd : peers) {
            if (fd < 0)
                continue;
            char buffer[512];
            ssize_t n;
            while ((n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                close(fd);
                fd = -1;
                --open;
            }
        }
    }
    for (int fd : peers)
        if (fd >= 0)
            close(fd);
    return open == 0;
}

void server_path(const uint8_t *bytes, size_t size, Pace pace)
{
    std::vector<int> peers(static_cast<size_t>(pace.peers), -1);
    int piece_number = 0;
    for (size_t at = 0; at < size; at += pace.piece, ++piece_number) {
        int &fd = peers[static_cast<size_t>(piece_number % pace.peers)];
        if (fd < 0 && piece_number < pace.peers) {
            fd = connect_to(server_port);
            settle(peers, 3);
        }
        if (fd >= 0)
            (void)send(fd, bytes + at, std::min(pace.piece, size - at), MSG_NOSIGNAL);
        settle(peers, 1);
        if (piece_number + 1 == pace.pause_after)
            pause_for(peers, pace.pause);
    }
    // A request kept behind another is answered on a later turn, at the server's next sweep.
    pause_for(peers, kRequestSeconds / 5);
    // A server that kept a conversation past its times is started afresh, so that the next run
    // finds every place free.
    if (!leave(peers)) {
        Vexo_Servidor_TCPIP_desconectar(server_port);
        Vexo_Servidor_TCPIP_conectar(server_port);
    }
}

int client_listener = -1, client_port = 0;

// The relay client's own end of the peer's conversation, found by its address; -1 when none is.
int client_socket_of(int peer)
{
    sockaddr_in want{};
    socklen_t length = sizeof want;
    if (getpeername(peer, reinterpret_cast<sockaddr *>(&want), &length) != 0)
        return -1;
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in a{};
        length = sizeof a;
        if (fd != peer && getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length) == 0 && a.sin_family == AF_INET &&
            a.sin_port == want.sin_port && a.sin_addr.s_addr == want.sin_addr.s_addr)
            return fd;
    }
    return -1;
}

void client_path(const uint8_t *bytes, size_t size, Pace pace)
{
    const int handle = Vexo_Cliente_TCPIP_conectar(client_port, "127.0.0.1");
    if (handle < 0)
        return;
    const int peer = accept(client_listener, nullptr, nullptr);
    if (peer < 0) {
        Vexo_Cliente_TCPIP_desconectar(static_cast<unsigned>(handle));
        return;
    }
    const int one = 1;
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int client = client_socket_of(peer);
    std::atomic<bool> exchanged{false};
    // The reply, in pieces, then zeros: whatever the reply announced is then complete, so the
    // exchange ends without its long wait. Each piece goes once the client has read the one
    // before, so that it reads them one by one; what is left once the exchange is over goes at
    // once.
    std::thread server([&] {
        for (size_t at = 0; at < size;) {
            const size_t piece = exchanged ? size - at : std::min(pace.piece, size - at);
            (void)send(peer, bytes + at, piece, MSG_NOSIGNAL);
            at += piece;
            int unread = 0;
            while (!exchanged && client >= 0 && ioctl(client, FIONREAD, &unread) == 0 && unread > 0)
                std::this_thread::yield();
        }
        const std::string zeros(RELAY_REPLY_TEXT_SIZE, '0');
        (void)send(peer, zeros.data(), zeros.size(), MSG_NOSIGNAL);
    });
    unsigned char request[RELAY_MAX_REQUEST_BYTES + 2] = {1, 3, 0, 0, 0, 1};
    // An exact-size reply buffer: any write beyond it is a finding.
    std::vector<unsigned char> reply(JBUS_REPLY_SIZE);
    char telefono[] = "", ip[] = "";
    VEXO_CLIENTE = 1;
    Vexo_TransmitirDatos(1, request, 6, reply.data(), 19200, telefono, 0, 0, ip, 0);
    exchanged = true;
    VEXO_CLIENTE = 0;
    server.join();
    ProcessSystemEvents();
    Vexo_Cliente_TCPIP_desconectar(static_cast<unsigned>(handle));
    close(peer);
}

void text_path(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    RelayRequest request;
    if (relay_parse_request(text.c_str(), &request) == 1) {
        // What the server accepts, the client's formatter writes back the same.
        char again[RELAY_REQUEST_SIZE];
        int n = relay_format_request(request, again);
        if (n < 0 || std::strncmp(again, text.c_str(), static_cast<size_t>(n)) != 0)
            __builtin_trap();
    }
    texto_a_mensaje(text.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static char *argv[] = {const_cast<char *>("fuzz_relay"), nullptr};
    InitCVIRTEEx(1, argv);
    static const char *labels[LABEL_TABLE_MIN_SLOTS];
    for (const char *&label : labels)
        label = "";
    etiqueta = labels;
    utility_set_delay_scale(0);
    relay_server_set_times(kRequestSeconds, kIdleSeconds);

    setenv("KLV_CONFIG_HOME", fuzz::make_scratch_folder("relay").c_str(), 1);
    char ports[32];
    snprintf(ports, sizeof ports, "%d %d", kCom, kMissingCom);
    Vexo_GEN_Escribir_char_REG("Relay", "AllowedPorts", ports);

    int master, slave;
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        abort();
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    // The slave stays open here too, so that the far end never sees the line hang up between
    // the exchanges, which open and close the port each.
    std::thread(serve_serial, master).detach();
    rs232_set_device(kCom, name);
    rs232_set_device(kMissingCom, "/nonexistent/tty");

    const int panel = NewPanel(0, "", 0, 0, 10, 10);
    const int timer = NewCtrl(panel, CTRL_TIMER, "", 0, 0);
    SetCtrlAttribute(panel, timer, ATTR_INTERVAL, 0.001);
    InstallCtrlCallback(panel, timer, press_ok, nullptr);
    SetCtrlAttribute(panel, timer, ATTR_ENABLED, 1);

    server_port = free_port();
    if (Vexo_Servidor_TCPIP_conectar(server_port) != 0)
        abort();

    client_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(client_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(client_listener, 4) != 0)
        abort();
    socklen_t len = sizeof a;
    getsockname(client_listener, reinterpret_cast<sockaddr *>(&a), &len);
    client_port = ntohs(a.sin_port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= 2 && data[0] == kServerPath)
        server_path(data + 2, std::min(size - 2, kMostPeerBytes), Pace(data[1]));
    else if (size >= 3 && data[0] == kPeersPath)
        server_path(data + 3, std::min(size - 3, kMostPeerBytes), Pace(data[1], data[2]));
    else if (size >= 2 && data[0] == kClientPath)
        client_path(data + 2, std::min(size - 2, kMostPeerBytes), Pace(data[1]));
    else
        text_path(data, size);
    // What the input's popups discarded is freed with it, so that memory does not pile up across
    // inputs and the leak check finds the input's own allocations freed.
    ui_test_free_discarded();
    return 0;
}
