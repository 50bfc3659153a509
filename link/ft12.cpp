#include "link/ft12.h"

#include <cstdio>
#include <cstring>

#include "link/jbus.h"
#include "link/semaforo.h"
#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "services/idioma.h"

int FCB_Tipo_3 = 0;

namespace {

// Control field: from the primary station, frame count bit, frame count valid; function below.
constexpr int kPrm = 0x40;
constexpr int kFcb = 0x20;
constexpr int kFcv = 0x10;
constexpr int kSendConfirm = 3;
// The bytes of a variable frame that its length L does not count: start, L, L, start, and behind
// the user data the checksum, the end byte and (requests only) the carriage return.
constexpr int kVariableHeader = 4;
constexpr int kVariableLinkBytes = 3; // C and the two address bytes, counted in L
constexpr int kReplyHeader = 3;       // start, L, L: what tells the length of a variable reply

constexpr double kLinkReplySettle = 0.05;

struct BaudTimeout {
    int baud;
    double seconds;
};
// Faster rates than the JBus table knows.
constexpr BaudTimeout kFastBauds[] = {
    {14400, 0.5}, {28800, 0.3}, {38400, 0.3}, {56000, 0.3}, {57600, 0.3}, {115200, 0.3},
};
constexpr int kVariableSlowBaud = 9600;
constexpr double kVariableSlowTimeout = 1.2;

unsigned char low_byte(int value) { return static_cast<unsigned char>(value & 0xFF); }

unsigned char address_low(int address) { return low_byte(address); }

unsigned char address_high(int address) { return low_byte(address >> 8); }

unsigned char checksum(const unsigned char *bytes, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    return low_byte(static_cast<int>(sum));
}

// One attempt's reply: JBUS_ANSWERED, or the kind of failure.
typedef int (*ReplyReader)(ByteLink &link, unsigned char *respuesta, int direccion);

int read_link_reply(ByteLink &link, unsigned char *reply, int)
{
    const int got = link.read_exactly(reply, FT12_LINK_REPLY_SIZE);
    link_show_picture(ICONO_RESPUESTA);
    jbus_trace_reply(reply, got, FT12_LINK_REPLY_SIZE);
    if (got < FT12_LINK_REPLY_SIZE)
        return JBUS_HEADER_FAILURE;
    Delay(kLinkReplySettle);
    return JBUS_ANSWERED;
}

// A variable frame from this link address: both start bytes, the repeated length, room for the
// control field and the address, the checksum and the end byte.
bool is_variable_reply_of(const unsigned char *r, int address)
{
    const int l = r[1];
    return r[0] == FT12_VARIABLE_START && r[2] == l && r[3] == FT12_VARIABLE_START && l >= kVariableLinkBytes &&
           r[kVariableHeader + l] == checksum(r + kVariableHeader, l) && r[kVariableHeader + l + 1] == FT12_END &&
           r[kVariableHeader + 1] == address_low(address) && r[kVariableHeader + 2] == address_high(address);
}

int read_variable_reply(ByteLink &link, unsigned char *reply, int address)
{
    int got = link.read_exactly(reply, kReplyHeader);
    if (got < kReplyHeader) {
        jbus_trace_reply(reply, got, kReplyHeader);
        return JBUS_HEADER_FAILURE;
    }
    link_show_picture(ICONO_RESPUESTA);
    const int rest = reply[2] + kReplyHeader;
    got = link.read_exactly(reply + kReplyHeader, rest);
    jbus_trace_reply(reply, kReplyHeader + got, kReplyHeader + rest);
    if (got < rest || !is_variable_reply_of(reply, address))
        return JBUS_BODY_FAILURE;
    return JBUS_ANSWERED;
}

int read_acknowledgement(ByteLink &link, unsigned char *reply, int)
{
    const int got = link.read_exactly(reply, FT12_LINK_REPLY_SIZE);
    jbus_trace_reply(reply, got, FT12_LINK_REPLY_SIZE);
    return got < FT12_LINK_REPLY_SIZE ? JBUS_HEADER_FAILURE : JBUS_ANSWERED;
}

void report_failure(int port, int failure)
{
    char texto[JBUS_TEXT_SIZE];
    if (failure == JBUS_WRITE_FAILURE)
        snprintf(texto, sizeof texto, "%s\n(%i)", etiqueta[LABEL_PORT_WRITE_ERROR], port);
    else
        snprintf(texto, sizeof texto, "%s", etiqueta[LABEL_NO_ANSWER]);
    jbus_report(texto);
}

// The part the three exchanges share: the serial link of the JBus exchange (a direct line with
// RTS cleared and DTR set, or a modem call reused while its number, port and baud rate stay the
// same), then attempts of the same frame by its retry rule.
int exchange(int port, const unsigned char *frame, int length, unsigned char *reply, int address,
             double timeout, int baud, char *phone, int show, const JbusPortSettings &settings,
             ReplyReader read_reply)
{
    char sin_numero[1] = "";
    if (!phone)
        phone = sin_numero;
    timeout += jbus_timeout_extras(phone, port);
    jbus_cut_phone_number(phone);
    bool modem = false;
    if (const int result = jbus_serial_link_up(port, baud, phone, show, settings, &modem))
        return result;

    SerialLink link(port, timeout);
    link_show_picture(ICONO_ENVIO);
    link.flush();
    const int outcome = jbus_attempts(link, [&]() -> int {
        link_show_picture(ICONO_ENVIO);
        jbus_trace_request(frame, length);
        if (link.write_all(frame, length) < length)
            return JBUS_WRITE_FAILURE;
        return read_reply(link, reply, address);
    });
    if (outcome == JBUS_ANSWERED) {
        link_show_picture(ICONO_RESPUESTA);
        return jbus_serial_done(link, port, modem);
    }
    link_show_picture(ICONO_ERROR);
    link.flush();
    if (!modem)
        CloseCom(port);
    if (show)
        report_failure(port, outcome);
    link_show_picture(ICONO_REPOSO);
    return 1;
}

// A direct line of these exchanges has RTS cleared and DTR set once open.
JbusPortSettings port_settings(int parity, int bits, int stops)
{
    JbusPortSettings settings;
    settings.paridad = parity;
    settings.bits = bits;
    settings.stops = stops;
    settings.line_escapes = true;
    return settings;
}

// The control field's frame count bit for this call; the next call gets the other one.
int take_fcb(void)
{
    const int fcb = FCB_Tipo_3 ? kFcb : 0;
    FCB_Tipo_3 = !FCB_Tipo_3;
    return fcb;
}

} // namespace

int ft12_fixed_frame(unsigned char frame[FT12_FIXED_FRAME_SIZE], int control, int address)
{
    frame[0] = FT12_FIXED_START;
    frame[1] = low_byte(control);
    frame[2] = address_low(address);
    frame[3] = address_high(address);
    frame[4] = checksum(frame + 1, 3);
    frame[5] = FT12_END;
    frame[6] = FT12_CARRIAGE_RETURN;
    return FT12_FIXED_FRAME_SIZE;
}

int ft12_variable_frame(unsigned char *frame, int control, int address, const unsigned char *data, int n)
{
    const int l = n + kVariableLinkBytes;
    frame[0] = FT12_VARIABLE_START;
    frame[1] = low_byte(l);
    frame[2] = low_byte(l);
    frame[3] = FT12_VARIABLE_START;
    frame[4] = low_byte(control);
    frame[5] = address_low(address);
    frame[6] = address_high(address);
    if (n > 0)
        memcpy(frame + kVariableHeader + kVariableLinkBytes, data, static_cast<size_t>(n));
    frame[kVariableHeader + l] = checksum(frame + kVariableHeader, l);
    frame[kVariableHeader + l + 1] = FT12_END;
    frame[kVariableHeader + l + 2] = FT12_CARRIAGE_RETURN;
    return kVariableHeader + l + 3;
}

double ft12_base_timeout(int baud, int variable)
{
    if (variable && baud == kVariableSlowBaud)
        return kVariableSlowTimeout;
    for (const BaudTimeout &row : kFastBauds)
        if (row.baud == baud)
            return row.seconds;
    return jbus_base_timeout(baud);
}

int Vexo_TransmitirDatos_Tipo_3_Fijo_rta_enlace(int port, int function, int address, unsigned char *reply,
                                                int baud, char *phone, int show, int parity, int bits,
                                                int stops)
{
    take_fcb();
    unsigned char frame[FT12_FIXED_FRAME_SIZE];
    const int length = ft12_fixed_frame(frame, kPrm + function, address);
    return exchange(port, frame, length, reply, address, ft12_base_timeout(baud, 0), baud, phone,
                    show, port_settings(parity, bits, stops), read_link_reply);
}

int Vexo_TransmitirDatos_Tipo_3_Fijo(int port, int function, int address, unsigned char *reply, int baud,
                                     char *phone, int show, int parity, int bits, int stops, double extra)
{
    const int fcb = take_fcb();
    unsigned char frame[FT12_FIXED_FRAME_SIZE];
    const int length = ft12_fixed_frame(frame, kPrm + kFcv + fcb + function, address);
    return exchange(port, frame, length, reply, address, ft12_base_timeout(baud, 0) + extra, baud,
                    phone, show, port_settings(parity, bits, stops), read_variable_reply);
}

int Vexo_TransmitirDatos_Tipo_3_Variable(int port, int address, const unsigned char *data, int n, int baud,
                                         char *phone, int show, int parity, int bits, int stops)
{
    if (n < 0 || n > FT12_MAX_USER_DATA || (n > 0 && !data))
        return 1;
    const int fcb = take_fcb();
    unsigned char frame[FT12_MAX_USER_DATA + kVariableHeader + kVariableLinkBytes + 3];
    const int length = ft12_variable_frame(frame, kPrm + kFcv + fcb + kSendConfirm, address, data, n);
    unsigned char ack[FT12_LINK_REPLY_SIZE] = {};
    const int result = exchange(port, frame, length, ack, address, ft12_base_timeout(baud, 1), baud,
                                phone, show, port_settings(parity, bits, stops), read_acknowledgement);
    if (result != 0)
        return result;
    const unsigned char expected[FT12_LINK_REPLY_SIZE] = {
        FT12_FIXED_START, 0, address_low(address), address_high(address),
        low_byte(address_low(address) + address_high(address)), FT12_END};
    if (memcmp(ack, expected, sizeof expected) != 0) {
        if (show)
            report_failure(port, JBUS_HEADER_FAILURE);
        return -1;
    }
    return 0;
}
