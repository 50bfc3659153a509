#include "link/jbus.h"

#include <cstdio>
#include <cstring>

#include "link/mensajes.h"
#include "link/modbus.h"
#include "link/modbus_codec.h"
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
int gsm_setting_added = 0;

void trace_bytes(const char *prefix, const unsigned char *bytes, int count, bool hexadecimal)
{
    printf("%s", prefix);
    for (int i = 0; i < count; ++i)
        printf(hexadecimal ? "%xH+" : "%i+", bytes[i]);
}

// The ending of a failed exchange, before its link is closed: the error picture, the failure's
// text when visualiza is set, the idle picture. The text names the link for a write failure and
// the instrument on it for any other; an exception reply has none (the instrument answered).
void show_failure(int failure, int visualiza, const char *link, const char *instrument)
{
    link_show_picture(ICONO_ERROR);
    if (visualiza && failure != JBUS_EXCEPTION_REPLY) {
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

// One attempt: JBUS_ANSWERED, with the reply's header at least in respuesta, or the kind of its
// failure.
int one_attempt(JbusLink &link, const unsigned char *pregunta, int total, unsigned char *respuesta)
{
    ByteLink &bytes = link.bytes();
    jbus_trace_request(pregunta, total);
    link_show_picture(ICONO_ENVIO);
    link.pause_around_write();
    if (bytes.write_all(pregunta, total) < total)
        return JBUS_WRITE_FAILURE;
    link.pause_around_write();
    if (Quitar_ECO_232) {
        if (bytes.read_exactly(respuesta, total) < total)
            return JBUS_ECHO_FAILURE;
        link_show_picture(ICONO_RESPUESTA);
    }
    // A reply from another slave is no answer to this request.
    if (bytes.read_exactly(respuesta, kRtuHeaderLength) < kRtuHeaderLength || respuesta[0] != pregunta[0])
        return JBUS_HEADER_FAILURE;
    link_show_picture(ICONO_RESPUESTA);
    int length;
    const int got = read_reply_rest(bytes, link.codec(), ModbusRequest{}, respuesta, kRtuHeaderLength,
                                    JBUS_REPLY_SIZE, &length);
    const unsigned char function = respuesta[1];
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
    jbus_trace_reply(respuesta, got, length);
    // A reply that counts no data bytes answers no read.
    if (got < length || respuesta[2] == 0)
        return JBUS_BODY_FAILURE;
    if (!jbus_crc_matches(respuesta, length - kCrcLength))
        return JBUS_CRC_FAILURE;
    return JBUS_ANSWERED;
}

// The exchange on a link that is up: the CRC behind the request, then attempts by the retry rule.
int exchange(JbusLink &link, unsigned char *pregunta, int longitud, unsigned char *respuesta)
{
    Vexo_CalculoCRC(pregunta, longitud);
    const int total = longitud + kCrcLength;
    const int outcome = jbus_attempts(link.bytes(), [&] { return one_attempt(link, pregunta, total, respuesta); });
    if (outcome != JBUS_ANSWERED)
        return link.failed(outcome);
    if (!rtu_is_write_reply(respuesta[1]))
        return link.answered();
    // The caller learns that the write was answered, not what the instrument sent back.
    memset(respuesta, 1, kRtuWriteReplyLength);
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

int serial_exchange(int puerto, unsigned char *pregunta, int longitud, unsigned char *respuesta, int velocidad,
                    char *telefono, int visualiza, int extra)
{
    const double timeout =
        jbus_base_timeout(velocidad) + (extra ? kSerialExtra : 0.0) + jbus_timeout_extras(telefono, puerto);
    jbus_cut_phone_number(telefono);
    bool modem = false;
    if (const int result = jbus_serial_link_up(puerto, velocidad, telefono, visualiza, JbusPortSettings{}, &modem))
        return result;
    SerialJbus link(puerto, timeout, pregunta, velocidad, telefono, visualiza, modem);
    link_show_picture(ICONO_ENVIO);
    link.bytes().flush();
    return exchange(link, pregunta, longitud, respuesta);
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

int tcp_exchange(unsigned char *pregunta, int longitud, unsigned char *respuesta, int visualiza, int extra,
                 const char *ip, int tcp_puerto)
{
    const unsigned timeout = kTcpTimeoutMs + (extra ? kTcpExtraMs : 0u);
    unsigned handle = 0;
    for (int attempt = 1;; ++attempt) {
        if (ConnectToTCPServer(&handle, static_cast<unsigned>(tcp_puerto), ip, Vexo_Cliente_TCPIP_recibir_de_servidor2,
                               nullptr, timeout) >= 0)
            break;
        if (attempt == kConnectAttempts) {
            if (visualiza) {
                char texto[JBUS_TEXT_SIZE];
                snprintf(texto, sizeof texto, "%s\n(%s:%i)", etiqueta[LABEL_COM_PORT_ERROR], ip, tcp_puerto);
                jbus_report(texto);
            }
            return 1;
        }
        Delay(kRetryPause);
    }
    TcpJbus link(handle, timeout, pregunta, visualiza, ip, tcp_puerto);
    return exchange(link, pregunta, longitud, respuesta);
}

} // namespace

void jbus_cut_phone_number(char *telefono)
{
    // From the end: every blank becomes a terminator, so the text ends at its first blank.
    for (int i = static_cast<int>(strlen(telefono)) - 1; i >= 0; --i)
        if (telefono[i] == ' ')
            telefono[i] = '\0';
}

void jbus_follow_call(const char *telefono, int puerto, int velocidad)
{
    if (strncmp(telefono, Telefono_Anterior, sizeof Telefono_Anterior - 1) == 0 && puerto == Puerto_Anterior &&
        velocidad == Velocidad_Anterior)
        return;
    Vexo_Colgar_Modem();
    snprintf(Telefono_Anterior, sizeof Telefono_Anterior, "%s", telefono);
    Puerto_Anterior = puerto;
    Velocidad_Anterior = velocidad;
}

int jbus_serial_link_up(int puerto, int velocidad, const char *telefono, int visualiza,
                        const JbusPortSettings &settings, bool *modem)
{
    *modem = telefono[0] != '\0';
    if (!*modem) {
        CloseCom(puerto);
        if (jbus_open_port(puerto, velocidad, settings) < 0)
            return jbus_port_failure(puerto, visualiza);
        if (settings.line_escapes) {
            ComSetEscape(puerto, CLRRTS);
            ComSetEscape(puerto, SETDTR);
        }
    } else {
        jbus_follow_call(telefono, puerto, velocidad);
        if (!Modem_Conectado) {
            if (jbus_open_port(puerto, velocidad, settings) < 0)
                return jbus_port_failure(puerto, visualiza);
            if (jbus_dial(puerto, telefono, velocidad, visualiza) != 0)
                return 1;
        }
    }
    return 0;
}

int jbus_serial_done(SerialLink &link, int puerto, bool modem)
{
    link.flush();
    if (modem)
        Resetea_inactividad_modem();
    else
        CloseCom(puerto);
    link_show_picture(ICONO_REPOSO);
    return 0;
}

int jbus_dial(int puerto, const char *telefono, int velocidad, int visualiza)
{
    const int speed = Vexo_Conectar_con_modem(puerto, telefono);
    if (speed >= 0 && speed == velocidad)
        return 0;
    Vexo_Colgar_Modem();
    if (speed >= 0 && visualiza) {
        char texto[JBUS_TEXT_SIZE];
        snprintf(texto, sizeof texto, "%s\n(%i)", etiqueta[LABEL_SPEED_NOT_POSSIBLE], velocidad);
        jbus_report(texto);
    }
    return 1;
}

int Vexo_TransmitirDatos(int puerto, unsigned char *pregunta, int longitud, unsigned char *respuesta, int velocidad,
                         char *telefono, int visualiza, int extra, char *ip, int tcp_puerto)
{
    char sin_numero[1] = "";
    if (!telefono)
        telefono = sin_numero;
    if (ip && ip[0]) {
        if (VEXO_CLIENTE)
            return 1;
        return tcp_exchange(pregunta, longitud, respuesta, visualiza, extra, ip, tcp_puerto);
    }
    if (VEXO_CLIENTE)
        return jbus_relay_client ? jbus_relay_client(puerto, pregunta, longitud, respuesta, velocidad, telefono,
                                                     visualiza, extra)
                                 : 1;
    return serial_exchange(puerto, pregunta, longitud, respuesta, velocidad, telefono, visualiza, extra);
}

void Vexo_CalculoCRC(unsigned char *bytes, int longitud)
{
    Vexo_CalculoCRC_2(bytes, longitud);
}

void Vexo_CalculoCRC_Tipo_3(unsigned char *bytes, int longitud)
{
    Vexo_CalculoCRC_2(bytes, longitud);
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

double jbus_base_timeout(int velocidad)
{
    for (const BaudTimeout &row : kBaudTimeouts)
        if (row.baud == velocidad)
            return row.seconds;
    return kOtherBaudTimeout;
}

double jbus_timeout_extras(const char *telefono, int puerto)
{
    double seconds = 0.0;
    if (telefono && telefono[0]) {
        if (telefono[0] == '6') {
            if (!gsm_setting_added) {
                int extra = 0;
                Vexo_GEN_Leer_int_REG(kGsmKey, kGsmValue, &extra);
                Timeout_Extra_GSM += static_cast<float>(extra);
                gsm_setting_added = 1;
            }
            seconds += Timeout_Extra_GSM;
        } else {
            seconds += Timeout_Extra_Modem;
        }
    }
    if (puerto > 3)
        seconds += Timeout_Extra_Puerto;
    return seconds;
}

int jbus_open_port(int puerto, int velocidad, const JbusPortSettings &settings)
{
    int result = 0;
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        result = OpenComConfig(puerto, "", velocidad, settings.paridad, settings.bits, settings.stops, kQueueSize,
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

void jbus_trace_reply(const unsigned char *bytes, int leidos, int esperados)
{
    for (int hexadecimal = 0; hexadecimal <= 1; ++hexadecimal) {
        if (!(hexadecimal ? Traza_Hexadecimal : Traza_Decimal))
            continue;
        trace_bytes("Respuesta :", bytes, leidos, hexadecimal);
        if (leidos == esperados)
            printf("\n\n");
        else
            printf("ERROR:Leidos %i-%i\n\n", esperados, leidos);
    }
}

void jbus_report(const char *texto)
{
    char titulo[kTitleSize];
    snprintf(titulo, sizeof titulo, "%s - %s", etiqueta[LABEL_ERROR], NOMBRE_PROGRAMA);
    Vexo_Visualiza_mensaje_de_error(titulo, texto);
}

int jbus_crc_matches(const unsigned char *reply, int longitud)
{
    const unsigned short crc = modbus_crc16(reply, longitud);
    return reply[longitud] == (crc & 0xFF) && reply[longitud + 1] == (crc >> 8);
}

const char *jbus_failure_label(int failure)
{
    switch (failure) {
    case JBUS_WRITE_FAILURE: return etiqueta[LABEL_PORT_WRITE_ERROR];
    case JBUS_CRC_FAILURE: return etiqueta[LABEL_CRC_ERROR];
    default: return etiqueta[LABEL_NO_ANSWER];
    }
}

int jbus_serial_failure(int puerto, const unsigned char *pregunta, int velocidad, const char *telefono, int visualiza,
                        int cerrar, int failure)
{
    char port[JBUS_TEXT_SIZE], instrument[JBUS_TEXT_SIZE];
    snprintf(port, sizeof port, "%i", puerto);
    snprintf(instrument, sizeof instrument, "%i%i%i%s", puerto, pregunta[0], velocidad, telefono);
    show_failure(failure, visualiza, port, instrument);
    if (cerrar)
        CloseCom(puerto);
    return 1;
}

int jbus_port_failure(int puerto, int visualiza)
{
    if (visualiza) {
        char texto[JBUS_TEXT_SIZE];
        snprintf(texto, sizeof texto, "%s\n(%i)", etiqueta[LABEL_COM_PORT_ERROR], puerto);
        jbus_report(texto);
    }
    return 1;
}
