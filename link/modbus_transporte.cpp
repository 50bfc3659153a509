// The Modbus link's own part: opening and closing, and the transaction from its arguments to its
// ending; the views the program knows it by; the system's calls into it.
#include "link/modbus_transporte.h"

#include <cstdio>

#include "link/bytes.h"
#include "link/modbus.h"
#include "link/modbus_codec.h"
#include "link/modbus_link.h"
#include "link/semaforo.h"
#include "platform/rs232/rs232.h"
#include "platform/tcp/tcpsupp.h"

ModbusTransport modbus_transport;

unsigned int &TCP_handle = modbus_transport.tcp.handle;
int &TCP_Rx_Status = modbus_transport.tcp.rx_status;
int &TCP_Bytes_Rx = modbus_transport.tcp.rx_bytes;
int &Contador_TCP = modbus_transport.tcp.counter;
unsigned char (&Buffer_TCP_Rx)[256] = modbus_transport.tcp.rx_block;
int &Puerto = modbus_transport.selector;

namespace {

constexpr int kModbusTcpPort = 502;
constexpr int kModbusTcpSelector = 100; // Puerto that selects Modbus TCP on any TCP port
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

int requested_byte_count(const unsigned char *frame, int length)
{
    constexpr int kQuantityAt = 4;  // address, function, first item, then the quantity
    if (length < kQuantityAt + 2)
        return -1;
    const int quantity = read_be16(frame + kQuantityAt);
    if (frame[1] == kFnReadCoils)
        return (quantity + 7) / 8;
    if (rtu_is_register_read(frame[1]))
        return 2 * quantity;
    return -1;
}

bool answers_request(const unsigned char *pdu, int length, const ModbusRequest &request)
{
    if (length < 2 || (pdu[1] & kFunctionBits) != (request.function & kFunctionBits))
        return false;
    if (request.byte_count < 0 || (pdu[1] & kExceptionBit))
        return true;
    return length >= kRtuHeaderLength && pdu[2] == request.byte_count;
}

int ModbusTransport::connect(unsigned short port, const char *ip)
{
    tcp.counter = 1;
    // A new connection brings no reply to a request of the old one.
    if (reply_missed_on_ == kFirstTcpPort)
        reply_missed_on_ = kNoLink;
    return ConnectToTCPServer(&tcp.handle, port, ip, Vexo_TCP_Cliente, nullptr, 0);
}

bool ModbusTransport::reconnect()
{
    DisconnectFromTCPServer(tcp.handle);
    if (target_ip_[0] != '\0' && connect(target_port_, target_ip_) >= 0)
        return true;
    lost_ = true;
    return false;
}

int ModbusTransport::open(int port, int baud, int bits, int parity, int stops, unsigned short tcp_port,
                          const char *ip)
{
    if (port < kFirstTcpPort) {
        serial_loss_told_ = false;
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
    if (port >= kFirstTcpPort)
        DisconnectFromTCPServer(tcp.handle);
    else
        CloseCom(port);
}

ModbusResult ModbusTransport::transact(int port, unsigned char *frame, int length, unsigned char *reply,
                                       int expected, int tcp_port, const char *ip, int reply_size)
{
    link_show_picture(ICONO_REPOSO);
    const bool tcp_link = port >= kFirstTcpPort;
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

void modbus_on_link_lost(void (*handler)(void)) { modbus_transport.on_lost(handler); }

int Vexo_Abrir_Puerto(int Puerto, int Velocidad, int Bits, int Paridad, int Stops, unsigned short TCP_Puerto,
                      char *IP)
{
    return modbus_transport.open(Puerto, Velocidad, Bits, Paridad, Stops, TCP_Puerto, IP);
}

int Vexo_Cerrar_Puerto(int Puerto)
{
    modbus_transport.close(Puerto);
    return 0;
}

ModbusResult modbus_transaction(int Puerto, unsigned char *Trama, int Longitud, unsigned char *Respuesta,
                                int Longitud_Esperada, int TCP_Puerto, const char *IP, int Tamano_Respuesta)
{
    return modbus_transport.transact(Puerto, Trama, Longitud, Respuesta, Longitud_Esperada, TCP_Puerto, IP,
                                     Tamano_Respuesta);
}

int Vexo_Transmitir_Modbus(int Puerto, unsigned char *Trama, int Longitud, unsigned char *Respuesta,
                           int Longitud_Esperada, int, char *, int TCP_Puerto, char *IP, int Tamano_Respuesta)
{
    return modbus_transaction(Puerto, Trama, Longitud, Respuesta, Longitud_Esperada, TCP_Puerto, IP,
                              Tamano_Respuesta)
        .code;
}
