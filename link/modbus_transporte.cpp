// One Modbus transaction: checks the caller's arguments, picks the framing and the link, and ends
// with the shared success or failure sequence of the link-activity icon.
#include "link/modbus_transporte.h"

#include <cstdio>

#include "link/bytes.h"
#include "link/modbus.h"
#include "link/modbus_codec.h"
#include "link/semaforo.h"
#include "platform/rs232/rs232.h"
#include "platform/tcp/tcpsupp.h"

unsigned int TCP_handle = 0;
int TCP_Rx_Status = 0;
int TCP_Bytes_Rx = 0;
int Contador_TCP = 1;
unsigned char Buffer_TCP_Rx[256];
int Puerto = 0;
int modbus_reply_length = 0;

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

// Where the TCP link was last connected, for a reconnection by the same rules.
char connected_ip[64] = "";
unsigned short connected_port = 0;
bool link_lost = false;
void (*link_lost_handler)(void) = nullptr;
// A serial device that went away is lost once; opening the port again starts a new loss.
bool serial_loss_told = false;

int connect_tcp(unsigned short port, const char *ip)
{
    Contador_TCP = 1;
    return ConnectToTCPServer(&TCP_handle, port, ip, Vexo_TCP_Cliente, nullptr, 0);
}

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

bool carries_requested_count(const unsigned char *pdu, int length, const ModbusRequest &request)
{
    if (request.byte_count < 0 || (length >= 2 && (pdu[1] & kExceptionBit)))
        return true;
    return length >= kRtuHeaderLength && pdu[2] == request.byte_count;
}

bool socket_reconnect(void)
{
    DisconnectFromTCPServer(TCP_handle);
    if (connected_ip[0] != '\0' && connect_tcp(connected_port, connected_ip) >= 0)
        return true;
    link_lost = true;
    return false;
}

bool socket_take_link_lost(void)
{
    const bool lost = link_lost;
    link_lost = false;
    return lost;
}

void modbus_on_link_lost(void (*handler)(void)) { link_lost_handler = handler; }

int Vexo_Abrir_Puerto(int Puerto, int Velocidad, int Bits, int Paridad, int Stops, unsigned short TCP_Puerto,
                      char *IP)
{
    if (Puerto < kFirstTcpPort) {
        serial_loss_told = false;
        return OpenComConfig(Puerto, "", Velocidad, Paridad, Bits, Stops, kQueueSize, kQueueSize);
    }
    const int status = connect_tcp(TCP_Puerto, IP);
    if (status >= 0) {
        std::snprintf(connected_ip, sizeof connected_ip, "%s", IP);
        connected_port = TCP_Puerto;
    }
    return status;
}

int Vexo_Cerrar_Puerto(int Puerto)
{
    if (Puerto >= kFirstTcpPort)
        DisconnectFromTCPServer(TCP_handle);
    else
        CloseCom(Puerto);
    return 0;
}

int Vexo_Transmitir_Modbus(int Puerto, unsigned char *Trama, int Longitud, unsigned char *Respuesta,
                           int Longitud_Esperada, int, char *, int TCP_Puerto, char *IP, int Tamano_Respuesta)
{
    modbus_reply_length = 0;
    link_show_picture(ICONO_REPOSO);
    const bool tcp = Puerto >= kFirstTcpPort;
    if (tcp && empty(IP))
        return -3;
    if (Trama == nullptr || Respuesta == nullptr || Longitud < kMinFrameLength || Longitud > kMaxFrameLength ||
        Tamano_Respuesta < kMinReplySize || !expected_in_range(Trama[1], Longitud_Esperada))
        return link_end_failure(-1);

    ModbusRequest request;
    request.address = Trama[0];
    request.function = Trama[1];
    request.expected = Longitud_Esperada;
    request.byte_count = requested_byte_count(Trama, Longitud);
    int code;
    if (!tcp) {
        code = serial_transaction(Puerto, Trama, Longitud, request, Respuesta, Tamano_Respuesta);
        // The device went away under the open port: no later transaction can reach it.
        if (code != 1 && !serial_loss_told && rs232_device_gone(Puerto) == 1)
            link_lost = serial_loss_told = true;
    } else if (TCP_Puerto == kModbusTcpPort || Puerto == kModbusTcpSelector) {
        code = socket_transaction(kMbapCodec, true, Trama, Longitud, request, Respuesta, Tamano_Respuesta);
    } else {
        code = socket_transaction(kRtuCodec, false, Trama, Longitud, request, Respuesta, Tamano_Respuesta);
    }
    const int result = code == 1 ? link_end_success() : link_end_failure(code);
    // Told after the ending sequence, so that whatever the handler shows comes after the
    // transaction, as the link switch's own messages do.
    if (socket_take_link_lost() && link_lost_handler)
        link_lost_handler();
    return result;
}
