#pragma once
// The Modbus link: one object that owns everything a transaction needs, from the connection it
// opened to the reply it hands back. A transaction runs through it from top to bottom:
//   transact()            checks the caller's arguments, picks the framing and the link, and ends
//                         with the shared success or failure sequence of the link-activity icon
//                         (modbus_transport.cpp);
//   serial_transaction()  the RTU codec on the serial port (modbus_transport_serial.cpp);
//   socket_transaction()  a codec (RTU, or the Modbus TCP header) on the socket
//                         (modbus_transport_socket.cpp): the write, then wait_frame(), which reads
//                         the socket through SocketLink in rounds and frames with the codec;
// both read a reply by the codec's length rule (read_reply_rest, modbus_codec.h). The free-format
// exchange runs through it as well, on the same byte links. The names the rest of the program
// knows (Puerto, TCP_handle, TCP_Rx_Status, Contador_TCP, ...) are views of its members
// (modbus_transporte.h), which the object itself never includes.

#include "link/modbus_codec.h"

// The link selector's values that name a TCP link, and the one rule that tells them from a
// serial port's number; the screens take them through the system's names (modbus_transporte.h).
constexpr int kTcpLinkSelector = 99;
constexpr int kModbusTcpSelector = 100;
constexpr bool is_tcp_link(int selector) { return selector >= kTcpLinkSelector; }

// After an RTU transaction that wrote its request and did not end with the instrument's answer
// (no reply, a short one, one of another slave or function, byte count or echo, one that fails its
// CRC), the next one on that link first drops whatever arrives for this long, in seconds, before it
// writes and before it shows the sending picture: RTU frames carry no transaction identifier, so
// the reply still on its way would otherwise be taken for the next request's when that asks for the
// same function and count (a write: the same address and value; a file-record write: the same
// request whole). A reply later than this after its transaction ended is not covered. Opening the
// port again, or a new TCP connection, owes the next transaction no settle.
constexpr double kSettleTime = 0.5;

// What a transaction hands back: its code (modbus_transporte.h), and how many bytes it placed in
// the caller's reply buffer (the CRC included on RTU framings, the Modbus TCP header excluded; 0
// when none). The length tells a reply that holds every value asked for from one that stops short.
struct ModbusResult {
    int code;
    int reply_length;
};

class ModbusTransport {
public:
    int open(int port, int baud, int bits, int parity, int stops, unsigned short tcp_port, const char *ip);
    void close(int port);
    ModbusResult transact(int port, unsigned char *frame, int length, unsigned char *reply, int expected,
                          int tcp_port, const char *ip, int reply_size);
    // The free-format exchange on the link the selector names (Vexo_Transmitir_Datos_Libre,
    // link/tramas.h): the frame goes as given, and the reply comes back as it came.
    int free_exchange(const unsigned char *frame, int length, unsigned char *reply, int trace, const char *ip,
                      int reply_size);
    void on_lost(void (*handler)(void)) { lost_handler_ = handler; }

    // The TCP data callback the object installs when it connects (Vexo_TCP_Cliente hands on to
    // it): a disconnect, or a block to read, for the object its callback data points to; without
    // callback data, for the one Modbus link object. Returns 0.
    static int tcp_callback(unsigned handle, int event, int error, void *data);

    // Test hook: the reply wait on its own, over what was not received yet, for a request written
    // by hand.
    int test_wait_frame(const FrameCodec &codec, const ModbusRequest &request, int rounds, unsigned char *out);

private:
    friend struct ModbusViews;  // the system's names of the state below (modbus_transporte.cpp)

    // Puerto: the link selector (is_tcp_link above).
    int selector_ = 0;

    // The longest request of the free-format exchange, on either path.
    static constexpr int kFreeRequestMax = 2512;

    // The TCP link as the data callback leaves it; the bytes themselves wait in received_.
    struct TcpState {
        unsigned handle = 0;
        int rx_status = 0;          // 0 waiting, 1 data received, 2 disconnected, < 0 read error
        int rx_bytes = 0;           // length of the last block received
        int counter = 1;            // next Modbus TCP transaction identifier
    } tcp_;

    // The two paths: each returns the transaction's code and the length of the reply it placed,
    // and leaves the ending sequence to transact() (the serial path also runs one of its own when
    // the attempt fails before a reply, so a failed attempt shows the error picture twice).
    int serial_transaction(int port, unsigned char *frame, int length, const ModbusRequest &request,
                           unsigned char *reply, int reply_size, int *reply_length);
    // pause_after_write: Modbus TCP spaces its write from the wait by the link pause. A numbered
    // codec takes its transaction identifier from the counter here, after any reconnection.
    int socket_transaction(const FrameCodec &codec, bool pause_after_write, unsigned char *frame, int length,
                           ModbusRequest request, unsigned char *reply, int reply_size, int *reply_length);
    // The free-format exchange's two paths, each with its own ending sequence.
    int free_serial_exchange(int port, const unsigned char *frame, int length, unsigned char *reply, int trace,
                             int reply_size);
    int free_socket_exchange(const unsigned char *frame, int length, unsigned char *reply, int trace,
                             const char *ip, int reply_size);
    // The exchange's trace of what went and came, on standard output.
    static void trace_bytes(const char *title, const unsigned char *bytes, int n, const char *format);
    // When the last RTU transaction on this link (a serial port's number, or kTcpLinkSelector)
    // did not end with the instrument's answer, drops what the link brings for the settle time.
    void settle(ByteLink &link, int link_id);
    // After an RTU transaction that wrote its request: unless its code says it ended with the
    // instrument's answer (its reply, or its exception), the next one on the link settles first.
    void note_rtu_ending(int code, int link_id)
    {
        if (code != 1 && code != -3)
            reply_missed_on_ = link_id;
    }
    // The data callback's work.
    void tcp_event(unsigned handle, int event);
    int connect(unsigned short port, const char *ip);
    // After the peer closed the connection: connects again as the switch did; false when that
    // fails (the link is then lost until the switch opens it again).
    bool reconnect();

    class Reception;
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
    // The link whose last RTU transaction wrote its request and did not end with the
    // instrument's answer, so that the reply may still come on it: a serial port's number,
    // kTcpLinkSelector for the TCP link, or kNoLink.
    static constexpr int kNoLink = -1;
    int reply_missed_on_ = kNoLink;
    // A serial device that went away is lost once; opening the port again starts a new loss.
    bool serial_loss_told_ = false;
    void (*lost_handler_)(void) = nullptr;
};

extern constinit ModbusTransport modbus_transport;

// A transaction as Vexo_Transmitir_Modbus runs it (modbus_transporte.h), handing back the reply's
// length beside its code.
ModbusResult modbus_transaction(int port, unsigned char *frame, int length, unsigned char *reply, int expected,
                                int tcp_port, const char *ip, int reply_size);

// After the peer closed the TCP link, the next transaction connects again once, as
// Vexo_Abrir_Puerto did; when that fails the transaction fails (-1) and, after its ending
// sequence, the handler given here is called (once per loss). A serial device that goes away
// under the open port (hung up, unplugged) is lost the same way, at the transaction that finds
// it gone. nullptr: nobody is told.
void modbus_on_link_lost(void (*handler)(void));
