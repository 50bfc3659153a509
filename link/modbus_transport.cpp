// The Modbus link's own part: opening and closing, the transaction from its arguments to its
// ending, and the free-format exchange's choice of path.
#include "link/modbus_transport.h"

#include <cstdio>

#include "link/byte_link.h"
#include "link/modbus.h"
#include "link/modbus_rtu.h"
#include "link/modbus_tcp.h"
#include "link/semaforo.h"
#include "platform/rs232/rs232.h"
#include "platform/tcp/tcpsupp.h"
#include "platform/utility/utility.h"

constinit ModbusTransport modbus_transport;

namespace {

constexpr int kModbusTcpPort = 502;
constexpr int kQueueSize = 4096;
constexpr int kMinFrameLength = 2;      // slave address and function code
// The smallest reply (an exception) and the two bytes of the CRC check behind it.
constexpr int kMinReplySize = kRtuExceptionReplyLength + kCrcLength;

bool expected_in_range(unsigned char function, int expected)
{
    if (function == kFnPrivate)
        return expected >= kPrivateExpectedMin && expected <= kPrivateExpectedMax;
    if (function == kFnReadFileRecord)
        return expected >= kFileRecordExpectedMin && expected <= kFileRecordExpectedMax;
    return true;
}

bool empty(const char *text) { return text == nullptr || text[0] == '\0'; }

} // namespace

int ModbusTransport::connect(unsigned short port, const char *ip)
{
    tcp_.counter = 1;
    // A new connection brings no reply to a request of the old one.
    if (reply_missed_on_ == kTcpLinkSelector)
        reply_missed_on_ = kNoLink;
    return ConnectToTCPServer(&tcp_.handle, port, ip, tcp_callback, this, 0);
}

bool ModbusTransport::reconnect()
{
    DisconnectFromTCPServer(tcp_.handle);
    if (target_ip_[0] != '\0' && connect(target_port_, target_ip_) >= 0)
        return true;
    lost_ = true;
    return false;
}

int ModbusTransport::open(int port, int baud, int bits, int parity, int stops, unsigned short tcp_port,
                          const char *ip)
{
    if (!is_tcp_link(port)) {
        serial_loss_told_ = false;
        // A port the user opens anew, as a new connection, owes no reply to a request made before.
        if (reply_missed_on_ == port)
            reply_missed_on_ = kNoLink;
        return OpenComConfig(port, "", baud, parity, bits, stops, kQueueSize, kQueueSize);
    }
    const int status = connect(tcp_port, ip);
    if (status >= 0) {
        std::snprintf(target_ip_, sizeof target_ip_, "%s", ip);
        target_port_ = tcp_port;
    }
    return status;
}

void ModbusTransport::close(int port)
{
    if (is_tcp_link(port))
        DisconnectFromTCPServer(tcp_.handle);
    else
        CloseCom(port);
}

ModbusResult ModbusTransport::transact(int port, unsigned char *frame, int length, unsigned char *reply,
                                       int expected, int tcp_port, const char *ip, int reply_size)
{
    link_show_picture(ICONO_REPOSO);
    const bool tcp_link = is_tcp_link(port);
    if (tcp_link && empty(ip))
        return {-3, 0};
    if (frame == nullptr || reply == nullptr || length < kMinFrameLength || length > kMaxFrameLength ||
        reply_size < kMinReplySize || !expected_in_range(frame[1], expected))
        return {link_end_failure(-1), 0};

    ModbusRequest request;
    request.address = frame[0];
    request.function = frame[1];
    request.expected = expected;
    request.byte_count = requested_byte_count(frame, length);
    take_requested_echo(frame, length, request);
    int reply_length = 0;
    int code;
    if (!tcp_link) {
        code = serial_transaction(port, frame, length, request, reply, reply_size, &reply_length);
        // The device went away under the open port: no later transaction can reach it.
        if (code != 1 && !serial_loss_told_ && rs232_device_gone(port) == 1)
            lost_ = serial_loss_told_ = true;
    } else if (tcp_port == kModbusTcpPort || port == kModbusTcpSelector) {
        code = socket_transaction(kMbapCodec, true, frame, length, request, reply, reply_size, &reply_length);
    } else {
        code = socket_transaction(kRtuCodec, false, frame, length, request, reply, reply_size, &reply_length);
    }
    const int result = code == 1 ? link_end_success() : link_end_failure(code);
    // Told after the ending sequence, so that whatever the handler shows comes after the
    // transaction, as the link switch's own messages do.
    if (lost_) {
        lost_ = false;
        if (lost_handler_)
            lost_handler_();
    }
    return {result, reply_length};
}

int ModbusTransport::free_exchange(const unsigned char *frame, int length, unsigned char *reply, int trace,
                                   const char *ip, int reply_size)
{
    link_show_picture(ICONO_REPOSO);
    if (is_tcp_link(selector_))
        return free_socket_exchange(frame, length, reply, trace, ip, reply_size);
    return free_serial_exchange(selector_, frame, length, reply, trace, reply_size);
}

void ModbusTransport::settle(ByteLink &link, int link_id)
{
    if (reply_missed_on_ != link_id)
        return;
    reply_missed_on_ = kNoLink;
    unsigned char dropped[256];
    const double end = Timer() + kSettleTime;
    // Nothing came by the end, or the link failed: there is nothing more to wait for.
    for (double left = kSettleTime; left > 0; left = end - Timer())
        if (link.read_within(dropped, sizeof dropped, left) == 0)
            break;
}

void ModbusTransport::trace_bytes(const char *title, const unsigned char *bytes, int n, const char *format)
{
    std::printf("%s", title);
    for (int i = 0; i < n; ++i)
        std::printf(format, bytes[i]);
}

void modbus_on_link_lost(void (*handler)(void)) { modbus_transport.on_lost(handler); }

ModbusResult modbus_transaction(int port, unsigned char *frame, int length, unsigned char *reply, int expected,
                                int tcp_port, const char *ip, int reply_size)
{
    return modbus_transport.transact(port, frame, length, reply, expected, tcp_port, ip, reply_size);
}
