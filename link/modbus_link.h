#pragma once
// The Modbus link: one object that owns everything a transaction needs, from the connection it
// opened to the reply it hands back. A transaction runs through it from top to bottom:
//   transact()            checks the caller's arguments, picks the framing and the link, and ends
//                         with the shared success or failure sequence of the link-activity icon;
//   serial_transaction()  the RTU codec on the serial port (modbus_serie.cpp);
//   socket_transaction()  a codec (RTU, or the Modbus TCP header) on the socket
//                         (modbus_socket.cpp): the write, then wait_frame(), which reads the
//                         socket through SocketLink in rounds and frames with the codec;
// both read a reply by the codec's length rule (read_reply_rest, modbus_codec.h). The names the
// rest of the program knows (TCP_handle, TCP_Rx_Status, Contador_TCP, ...) are views of its
// members (modbus_transporte.h).

#include "link/modbus_codec.h"
#include "link/modbus_transporte.h"

// After an RTU transaction that ended without its reply (it did not come, or not all of it, in
// time), the next one first drops whatever arrives for this long, in seconds, before it writes:
// RTU frames carry no transaction identifier, so a reply that missed its wait would otherwise be
// taken for the next request's when that asks for the same function and count.
constexpr double kSettleTime = 0.5;

class ModbusTransport {
public:
    // Puerto: the link selector (below 99 a serial port, 99 and above the TCP link).
    int selector = 0;

    // The TCP link as the data callback leaves it.
    struct TcpState {
        unsigned handle = 0;
        int rx_status = 0;          // 0 waiting, 1 data received, 2 disconnected, < 0 read error
        int rx_bytes = 0;           // length of the last block received
        int counter = 1;            // next Modbus TCP transaction identifier
        unsigned char rx_block[256] = {};  // the last block received
    } tcp;

    int open(int port, int baud, int bits, int parity, int stops, unsigned short tcp_port, const char *ip);
    void close(int port);
    ModbusResult transact(int port, unsigned char *frame, int length, unsigned char *reply, int expected,
                          int tcp_port, const char *ip, int reply_size);
    void on_lost(void (*handler)(void)) { lost_handler_ = handler; }

    // The data callback's work: a disconnect, or a block to read.
    void tcp_event(unsigned handle, int event);

    // The socket, shared with the free-format exchange.
    // Forgets what was received so far; runs before each write.
    void reset_reception();
    // Drops, unread, every byte already waiting on the socket (a late reply to an earlier request).
    void discard_waiting();
    // Waits up to `rounds` rounds for a complete frame that codec says answers request, dropping
    // stale or foreign frames on the way. Moves it into out (kSocketFrameMax bytes) and returns
    // its length; or -4 (no complete reply in time), -5 (the server disconnected), or the TCP
    // library's code of a failed read.
    int wait_frame(const FrameCodec &codec, const ModbusRequest &request, int rounds, unsigned char *out);
    // As wait_frame, taking the first block received as the whole frame, whatever it holds.
    int wait_block(int rounds, unsigned char *out);

private:
    class Reception;

    // The two paths: each returns the transaction's code and the length of the reply it placed,
    // and leaves the ending sequence to transact() (the serial path also runs one of its own when
    // the attempt fails before a reply, so a failed attempt shows the error picture twice).
    int serial_transaction(int port, unsigned char *frame, int length, const ModbusRequest &request,
                           unsigned char *reply, int reply_size, int *reply_length);
    // pause_after_write: Modbus TCP spaces its write from the wait by the link pause. A numbered
    // codec takes its transaction identifier from the counter here, after any reconnection.
    int socket_transaction(const FrameCodec &codec, bool pause_after_write, unsigned char *frame, int length,
                           ModbusRequest request, unsigned char *reply, int reply_size, int *reply_length);
    // Drops what the socket brings for the settle time.
    void settle_socket();
    int connect(unsigned short port, const char *ip);
    // After the peer closed the connection: connects again as the switch did; false when that
    // fails (the link is then lost until the switch opens it again).
    bool reconnect();

    // What the socket delivered and no frame has taken yet: room for a partial reply, the next
    // block and a stale frame ahead of them.
    void take_block(const unsigned char *block, int n);
    void drop_received(int n);
    // Reads more of the socket until the wait's deadline: true when bytes came.
    bool receive();
    void begin_wait(int rounds);
    int wait_failure() const;

    unsigned char received_[4 * 256] = {};
    int received_length_ = 0;
    double wait_start_ = 0, wait_round_ = 0, wait_deadline_ = 0;

    // Where the TCP link was last connected, for a reconnection by the same rules.
    char target_ip_[64] = "";
    unsigned short target_port_ = 0;
    bool lost_ = false;
    // The link whose last RTU transaction ended without its reply, so that a late one may still
    // come on it: a serial port's number, kFirstTcpPort for the TCP link, or kNoLink.
    static constexpr int kNoLink = -1;
    int reply_missed_on_ = kNoLink;
    // A serial device that went away is lost once; opening the port again starts a new loss.
    bool serial_loss_told_ = false;
    void (*lost_handler_)(void) = nullptr;
};

extern ModbusTransport modbus_transport;
