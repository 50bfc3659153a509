#include "link/jbus.h"

#include <cstdio>
#include <cstring>

#include "link/mensajes.h"
#include "link/modbus.h"
#include "link/modbus_codec.h"
#include "link/modbus_rtu.h"
#include "link/modbus_transporte.h"
#include "link/modem.h"
#include "link/semaforo.h"
#include "platform/rs232/rs232.h"
#include "platform/tcp/tcpsupp.h"
#include "platform/utility/utility.h"
#include "services/idioma.h"
#include "services/programa.h"
#include "services/utilidades.h"

int Quitar_ECO_232 = 0;
float Timeout_Extra_GSM = 2.0f;
float Timeout_Extra_Modem = 1.0f;
float Timeout_Extra_Puerto = 5.0f;
JbusRelayClient jbus_relay_client = nullptr;

namespace {

constexpr int kTitleSize = 208;

constexpr int kOpenAttempts = 60;
constexpr int kConnectAttempts = 3;
constexpr double kRetryPause = 0.02;
constexpr int kQueueSize = 512;

constexpr double kSerialExtra = 2.0;
constexpr unsigned kTcpTimeoutMs = 10000;
constexpr unsigned kTcpExtraMs = 2000;
// A TCP request is spaced from what comes before and after it.
constexpr double kTcpWritePause = 0.15;
constexpr double kSuccessPause = 0.2;

struct BaudTimeout {
    int baud;
    double seconds;
};
constexpr BaudTimeout kBaudTimeouts[] = {
    {19200, 0.5}, {9600, 1.0}, {4800, 1.5}, {2400, 2.5}, {1200, 3.5}, {600, 4.5}, {300, 5.5},
};
constexpr double kOtherBaudTimeout = 5.5;

const char kGsmKey[] = "GSM";
const char kGsmValue[] = "Extra_timeout";

// Timeout_Extra_GSM with the stored setting added to it, on the first call of a run only.
float gsm_extra()
{
    static const bool added = [] {
        int extra = 0;
        Vexo_GEN_Leer_int_REG(kGsmKey, kGsmValue, &extra);
        Timeout_Extra_GSM += static_cast<float>(extra);
        return true;
    }();
    (void)added;
    return Timeout_Extra_GSM;
}

void trace_bytes(const char *prefix, const unsigned char *bytes, int count, bool hexadecimal)
{
    printf("%s", prefix);
    for (int i = 0; i < count; ++i)
        printf(hexadecimal ? "%xH+" : "%i+", bytes[i]);
}

// The ending of a failed exchange, before its link is closed: the error picture, the failure's
// text when show is set, the idle picture. The text names the link for a write failure and
// the instrument on it for any other; an exception reply has none (the instrument answered).
void show_failure(int failure, int show, const char *link, const char *instrument)
{
    link_show_picture(ICONO_ERROR);
    if (show && failure != JBUS_EXCEPTION_REPLY) {
        char texto[JBUS_TEXT_SIZE];
        if (failure == JBUS_ECHO_FAILURE)
            snprintf(texto, sizeof texto, "%s (ECHO)\n(%s)", etiqueta[LABEL_NO_ANSWER], instrument);
        else if (failure == JBUS_WRITE_FAILURE)
            snprintf(texto, sizeof texto, "%s\n(%s)", jbus_failure_label(failure), link);
        else
            snprintf(texto, sizeof texto, "%s\n(%s)", jbus_failure_label(failure), instrument);
        jbus_report(texto);
    }
    link_show_picture(ICONO_REPOSO);
}

// The exchange's length rule: an exception is five bytes and a write reply ends with its header;
// on TCP every other reply is read by its byte count, on a serial link only a reply to a read of
// registers, and any other ends with its three header bytes.
int jbus_reply_length(const unsigned char *bytes, bool counted)
{
    if (bytes[1] & kExceptionBit)
        return kRtuExceptionReplyLength;
    if (rtu_is_write_reply(bytes[1]) || !counted)
        return kRtuHeaderLength;
    return rtu_counted_length(bytes);
}
int jbus_serial_length(const unsigned char *bytes, int have, const ModbusRequest &)
{
    return have < kRtuHeaderLength ? 0 : jbus_reply_length(bytes, rtu_is_register_read(bytes[1]));
}
int jbus_tcp_length(const unsigned char *bytes, int have, const ModbusRequest &)
{
    return have < kRtuHeaderLength ? 0 : jbus_reply_length(bytes, true);
}
// Only the length rule is used: the exchange appends its own CRC and checks its replies itself.
const FrameCodec kJbusSerialCodec = {0, kRtuHeaderLength, true, false, nullptr, jbus_serial_length, nullptr};
const FrameCodec kJbusTcpCodec = {0, kRtuHeaderLength, true, false, nullptr, jbus_tcp_length, nullptr};

// What the serial and the TCP link do each their own way around the attempts they share.
class JbusLink {
public:
    virtual ByteLink &bytes() = 0;
    // TCP spaces each request from what comes before and after it.
    virtual void pause_around_write() {}
    // The length rule its replies are read by.
    virtual const FrameCodec &codec() const = 0;
    // The endings: a write reply, any other reply taken, and the failure that ends the exchange.
    virtual int answered_write() = 0;
    virtual int answered() = 0;
    virtual int failed(int failure) = 0;

protected:
    ~JbusLink() = default;
};

// One attempt: JBUS_ANSWERED, with the reply's header at least in reply, or the kind of its
// failure.
int one_attempt(JbusLink &link, const unsigned char *request, int total, unsigned char *reply)
{
    ByteLink &bytes = link.bytes();
    jbus_trace_request(request, total);
    link_show_picture(ICONO_ENVIO);
    link.pause_around_write();
    if (bytes.write_all(request, total) < total)
        return JBUS_WRITE_FAILURE;
    link.pause_around_write();
    if (Quitar_ECO_232) {
        if (bytes.read_exactly(reply, total) < total)
            return JBUS_ECHO_FAILURE;
        link_show_picture(ICONO_RESPUESTA);
    }
    // A reply from another slave is no answer to this request.
    if (bytes.read_exactly(reply, kRtuHeaderLength) < kRtuHeaderLength || reply[0] != request[0])
        return JBUS_HEADER_FAILURE;
    link_show_picture(ICONO_RESPUESTA);
    int length;
    const int got = read_reply_rest(bytes, link.codec(), ModbusRequest{}, reply, kRtuHeaderLength,
                                    JBUS_REPLY_SIZE, &length);
    const unsigned char function = reply[1];
    if (function & kExceptionBit) {
        // Its CRC went too, so that the next exchange does not take it for its reply.
        bytes.flush();
        return JBUS_EXCEPTION_REPLY;
    }
    if (rtu_is_write_reply(function)) {
        link_show_picture(ICONO_RESPUESTA);
        return JBUS_ANSWERED;
    }
    if (length == kRtuHeaderLength)
        return JBUS_ANSWERED;
    jbus_trace_reply(reply, got, length);
    // A reply that counts no data bytes answers no read.
    if (got < length || reply[2] == 0)
        return JBUS_BODY_FAILURE;
    if (!jbus_crc_matches(reply, length - kCrcLength))
        return JBUS_CRC_FAILURE;
    return JBUS_ANSWERED;
}

// The exchange on a link that is up: the CRC behind the request, then attempts by the retry rule.
int exchange(JbusLink &link, unsigned char *request, int length, unsigned char *reply)
{
    Vexo_CalculoCRC(request, length);
    const int total = length + kCrcLength;
    const int outcome = jbus_attempts(link.bytes(), [&] { return one_attempt(link, request, total, reply); });
    if (outcome != JBUS_ANSWERED)
        return link.failed(outcome);
    if (!rtu_is_write_reply(reply[1]))
        return link.answered();
    // The caller learns that the write was answered, not what the instrument sent back.
    memset(reply, 1, kRtuWriteReplyLength);
    return link.answered_write();
}

class SerialJbus final : public JbusLink {
public:
    SerialJbus(int puerto, double timeout, const unsigned char *pregunta, int velocidad, const char *telefono,
               int visualiza, bool modem)
        : link_(puerto, timeout), puerto_(puerto), pregunta_(pregunta), velocidad_(velocidad), telefono_(telefono),
          visualiza_(visualiza), modem_(modem)
    {
    }
    ByteLink &bytes() override { return link_; }
    const FrameCodec &codec() const override { return kJbusSerialCodec; }
    int answered_write() override
    {
        // Unlike any other reply, a write's leaves the modem's inactivity timer as it was.
        link_.flush();
        if (!modem_)
            CloseCom(puerto_);
        link_show_picture(ICONO_REPOSO);
        Delay(kSuccessPause);
        return 0;
    }
    int answered() override { return jbus_serial_done(link_, puerto_, modem_); }
    int failed(int failure) override
    {
        return jbus_serial_failure(puerto_, pregunta_, velocidad_, telefono_, visualiza_, !modem_, failure);
    }

private:
    SerialLink link_;
    int puerto_;
    const unsigned char *pregunta_;
    int velocidad_;
    const char *telefono_;
    int visualiza_;
    bool modem_;
};

int serial_exchange(int port, unsigned char *request, int length, unsigned char *reply, int baud,
                    char *phone, int show, int extra)
{
    const double timeout =
        jbus_base_timeout(baud) + (extra ? kSerialExtra : 0.0) + jbus_timeout_extras(phone, port);
    jbus_cut_phone_number(phone);
    bool modem = false;
    if (const int result = jbus_serial_link_up(port, baud, phone, show, JbusPortSettings{}, &modem))
        return result;
    SerialJbus link(port, timeout, request, baud, phone, show, modem);
    link_show_picture(ICONO_ENVIO);
    link.bytes().flush();
    return exchange(link, request, length, reply);
}

class TcpJbus final : public JbusLink {
public:
    TcpJbus(unsigned handle, unsigned timeout_ms, const unsigned char *pregunta, int visualiza, const char *ip,
            int tcp_puerto)
        : link_(handle, timeout_ms), handle_(handle), pregunta_(pregunta), visualiza_(visualiza), ip_(ip),
          tcp_puerto_(tcp_puerto)
    {
    }
    ByteLink &bytes() override { return link_; }
    void pause_around_write() override { Delay(kTcpWritePause); }
    const FrameCodec &codec() const override { return kJbusTcpCodec; }
    int answered_write() override
    {
        link_show_picture(ICONO_REPOSO);
        Delay(kSuccessPause);
        link_.flush();
        DisconnectFromTCPServer(handle_);
        return 0;
    }
    int answered() override
    {
        Delay(kSuccessPause);
        link_show_picture(ICONO_REPOSO);
        DisconnectFromTCPServer(handle_);
        return 0;
    }
    int failed(int failure) override
    {
        char server[JBUS_TEXT_SIZE], instrument[JBUS_TEXT_SIZE];
        snprintf(server, sizeof server, "%s:%i", ip_, tcp_puerto_);
        snprintf(instrument, sizeof instrument, "%i %s:%i", pregunta_[0], ip_, tcp_puerto_);
        show_failure(failure, visualiza_, server, instrument);
        DisconnectFromTCPServer(handle_);
        return 1;
    }

private:
    SocketLink link_;
    unsigned handle_;
    const unsigned char *pregunta_;
    int visualiza_;
    const char *ip_;
    int tcp_puerto_;
};

int tcp_exchange(unsigned char *request, int length, unsigned char *reply, int show, int extra,
                 const char *ip, int tcp_port)
{
    const unsigned timeout = kTcpTimeoutMs + (extra ? kTcpExtraMs : 0u);
    unsigned handle = 0;
    for (int attempt = 1;; ++attempt) {
        if (ConnectToTCPServer(&handle, static_cast<unsigned>(tcp_port), ip, Vexo_Cliente_TCPIP_recibir_de_servidor2,
                               nullptr, timeout) >= 0)
            break;
        if (attempt == kConnectAttempts) {
            if (show) {
                char texto[JBUS_TEXT_SIZE];
                snprintf(texto, sizeof texto, "%s\n(%s:%i)", etiqueta[LABEL_COM_PORT_ERROR], ip, tcp_port);
                jbus_report(texto);
            }
            return 1;
        }
        Delay(kRetryPause);
    }
    TcpJbus link(handle, timeout, request, show, ip, tcp_port);
    return exchange(link, request, length, reply);
}

} // namespace

void jbus_cut_phone_number(char *phone)
{
    // From the end: every blank becomes a terminator, so the text ends at its first blank.
    for (int i = static_cast<int>(strlen(phone)) - 1; i >= 0; --i)
        if (phone[i] == ' ')
            phone[i] = '\0';
}

void jbus_follow_call(const char *phone, int port, int baud)
{
    if (strncmp(phone, Telefono_Anterior, sizeof Telefono_Anterior - 1) == 0 && port == Puerto_Anterior &&
        baud == Velocidad_Anterior)
        return;
    Vexo_Colgar_Modem();
    snprintf(Telefono_Anterior, sizeof Telefono_Anterior, "%s", phone);
    Puerto_Anterior = port;
    Velocidad_Anterior = baud;
}

int jbus_serial_link_up(int port, int baud, const char *phone, int show,
                        const JbusPortSettings &settings, bool *modem)
{
    *modem = phone[0] != '\0';
    if (!*modem) {
        CloseCom(port);
        if (jbus_open_port(port, baud, settings) < 0)
            return jbus_port_failure(port, show);
        if (settings.line_escapes) {
            ComSetEscape(port, CLRRTS);
            ComSetEscape(port, SETDTR);
        }
    } else {
        jbus_follow_call(phone, port, baud);
        if (!Modem_Conectado) {
            if (jbus_open_port(port, baud, settings) < 0)
                return jbus_port_failure(port, show);
            if (jbus_dial(port, phone, baud, show) != 0)
                return 1;
        }
    }
    return 0;
}

int jbus_serial_done(SerialLink &link, int port, bool modem)
{
    link.flush();
    if (modem)
        Resetea_inactividad_modem();
    else
        CloseCom(port);
    link_show_picture(ICONO_REPOSO);
    return 0;
}

int jbus_dial(int port, const char *phone, int baud, int show)
{
    const int speed = Vexo_Conectar_con_modem(port, phone);
    if (speed >= 0 && speed == baud)
        return 0;
    Vexo_Colgar_Modem();
    if (speed >= 0 && show) {
        char texto[JBUS_TEXT_SIZE];
        snprintf(texto, sizeof texto, "%s\n(%i)", etiqueta[LABEL_SPEED_NOT_POSSIBLE], baud);
        jbus_report(texto);
    }
    return 1;
}

int Vexo_TransmitirDatos(int port, unsigned char *request, int length, unsigned char *reply, int baud,
                         char *phone, int show, int extra, char *ip, int tcp_port)
{
    char sin_numero[1] = "";
    if (!phone)
        phone = sin_numero;
    if (ip && ip[0]) {
        if (VEXO_CLIENTE)
            return 1;
        return tcp_exchange(request, length, reply, show, extra, ip, tcp_port);
    }
    if (VEXO_CLIENTE)
        return jbus_relay_client ? jbus_relay_client(port, request, length, reply, baud, phone,
                                                     show, extra)
                                 : 1;
    return serial_exchange(port, request, length, reply, baud, phone, show, extra);
}

void Vexo_CalculoCRC(unsigned char *bytes, int length)
{
    Vexo_CalculoCRC_2(bytes, length);
}

void Vexo_CalculoCRC_Tipo_3(unsigned char *bytes, int length)
{
    Vexo_CalculoCRC_2(bytes, length);
}

int Vexo_ClientTCPRead(unsigned handle, unsigned char *buffer, int count, unsigned timeout_ms)
{
    return SocketLink(handle, timeout_ms).read_exactly(buffer, count);
}

void Flush_TCP_Conn(unsigned handle)
{
    // The flush waits its own time, whatever the conversation's time-out.
    SocketLink(handle, 0).flush();
}

int Vexo_Cliente_TCPIP_recibir_de_servidor2(unsigned, int, int, void *)
{
    return 0;
}

double jbus_base_timeout(int baud)
{
    for (const BaudTimeout &row : kBaudTimeouts)
        if (row.baud == baud)
            return row.seconds;
    return kOtherBaudTimeout;
}

double jbus_timeout_extras(const char *phone, int port)
{
    double seconds = 0.0;
    if (phone && phone[0]) {
        if (phone[0] == '6')
            seconds += gsm_extra();
        else
            seconds += Timeout_Extra_Modem;
    }
    if (port > 3)
        seconds += Timeout_Extra_Puerto;
    return seconds;
}

int jbus_open_port(int port, int baud, const JbusPortSettings &settings)
{
    int result = 0;
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        result = OpenComConfig(port, "", baud, settings.paridad, settings.bits, settings.stops, kQueueSize,
                               kQueueSize);
        if (result >= 0 || attempt == kOpenAttempts)
            break;
        Delay(kRetryPause);
    }
    return result;
}

void jbus_trace_request(const unsigned char *bytes, int count)
{
    for (int hexadecimal = 0; hexadecimal <= 1; ++hexadecimal) {
        if (!(hexadecimal ? Traza_Hexadecimal : Traza_Decimal))
            continue;
        trace_bytes("Pregunta :", bytes, count, hexadecimal);
        printf("\n");
    }
}

void jbus_trace_reply(const unsigned char *bytes, int received, int expected)
{
    for (int hexadecimal = 0; hexadecimal <= 1; ++hexadecimal) {
        if (!(hexadecimal ? Traza_Hexadecimal : Traza_Decimal))
            continue;
        trace_bytes("Respuesta :", bytes, received, hexadecimal);
        if (received == expected)
            printf("\n\n");
        else
            printf("ERROR:Leidos %i-%i\n\n", expected, received);
    }
}

void jbus_report(const char *text)
{
    char titulo[kTitleSize];
    snprintf(titulo, sizeof titulo, "%s - %s", etiqueta[LABEL_ERROR], NOMBRE_PROGRAMA);
    Vexo_Visualiza_mensaje_de_error(titulo, text);
}

int jbus_crc_matches(const unsigned char *reply, int length)
{
    const unsigned short crc = modbus_crc16(reply, length);
    return reply[length] == (crc & 0xFF) && reply[length + 1] == (crc >> 8);
}

const char *jbus_failure_label(int failure)
{
    switch (failure) {
    case JBUS_WRITE_FAILURE: return etiqueta[LABEL_PORT_WRITE_ERROR];
    case JBUS_CRC_FAILURE: return etiqueta[LABEL_CRC_ERROR];
    default: return etiqueta[LABEL_NO_ANSWER];
    }
}

int jbus_serial_failure(int port, const unsigned char *request, int baud, const char *phone, int show,
                        int close_port, int failure)
{
    char port_text[JBUS_TEXT_SIZE], instrument[JBUS_TEXT_SIZE];
    snprintf(port_text, sizeof port_text, "%i", port);
    snprintf(instrument, sizeof instrument, "%i%i%i%s", port, request[0], baud, phone);
    show_failure(failure, show, port_text, instrument);
    if (close_port)
        CloseCom(port);
    return 1;
}

int jbus_port_failure(int port, int show)
{
    if (show) {
        char texto[JBUS_TEXT_SIZE];
        snprintf(texto, sizeof texto, "%s\n(%i)", etiqueta[LABEL_COM_PORT_ERROR], port);
        jbus_report(texto);
    }
    return 1;
}
