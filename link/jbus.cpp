#include "link/jbus.h"

#include <cstdio>
#include <cstring>

#include "link/mensajes.h"
#include "link/modbus.h"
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

constexpr int kTextSize = 304;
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

constexpr int kFlushBytes = 100;
constexpr unsigned kFlushWaitMs = 200;

constexpr int kRetriedKinds = JBUS_CRC_FAILURE + 1;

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

bool is_write_reply(unsigned char function)
{
    return function == kFnWriteCoil || function == kFnWriteRegister || function == kFnWriteRegisters;
}

bool is_counted_reply(unsigned char function)
{
    return function == kFnReadHolding || function == kFnReadInput;
}

void flush_port(int puerto)
{
    FlushInQ(puerto);
    FlushOutQ(puerto);
}

void trace_bytes(const char *prefix, const unsigned char *bytes, int count, bool hexadecimal)
{
    printf("%s", prefix);
    for (int i = 0; i < count; ++i)
        printf(hexadecimal ? "%xH+" : "%i+", bytes[i]);
}

// Success ending of a counted or other reply on the serial link.
int serial_success(int puerto, bool modem)
{
    flush_port(puerto);
    if (!modem)
        CloseCom(puerto);
    else
        Resetea_inactividad_modem();
    link_show_picture(ICONO_REPOSO);
    return 0;
}

int serial_exchange(int puerto, unsigned char *pregunta, int longitud, unsigned char *respuesta, int velocidad,
                    char *telefono, int visualiza, int extra)
{
    const double timeout = jbus_base_timeout(velocidad) + (extra ? kSerialExtra : 0.0) + jbus_timeout_extras(telefono, puerto);

    for (int i = (int)strlen(telefono) - 1; i >= 0; --i)
        if (telefono[i] == ' ')
            telefono[i] = '\0';
    const bool modem = telefono[0] != '\0';

    if (!modem) {
        CloseCom(puerto);
    } else {
        jbus_follow_call(telefono, puerto, velocidad);
    }

    if (!(modem && Modem_Conectado)) {
        if (jbus_open_port(puerto, velocidad) < 0)
            return jbus_port_failure(puerto, visualiza);
        if (modem && jbus_dial(puerto, telefono, velocidad, visualiza) != 0)
            return 1;
    }

    link_show_picture(ICONO_ENVIO);
    flush_port(puerto);
    Vexo_CalculoCRC(pregunta, longitud);
    const int total = longitud + kCrcLength;
    int failures[kRetriedKinds] = {};

    for (;;) {
        int failure;
        jbus_trace_request(pregunta, total);
        link_show_picture(ICONO_ENVIO);
        SetComTime(puerto, timeout);
        if (ComWrt(puerto, (const char *)pregunta, total) < total) {
            failure = JBUS_WRITE_FAILURE;
        } else {
            if (Quitar_ECO_232) {
                SetComTime(puerto, timeout);
                if (ComRd(puerto, (char *)respuesta, total) < total)
                    return jbus_serial_failure(puerto, pregunta, velocidad, telefono, visualiza, !modem, JBUS_ECHO_FAILURE);
                link_show_picture(ICONO_RESPUESTA);
            }
            SetComTime(puerto, timeout);
            // A reply from another slave is no answer to this request.
            if (ComRd(puerto, (char *)respuesta, kRtuHeaderLength) < kRtuHeaderLength || respuesta[0] != pregunta[0]) {
                failure = JBUS_HEADER_FAILURE;
            } else {
                link_show_picture(ICONO_RESPUESTA);
                const unsigned char function = respuesta[1];
                if (function & kExceptionBit) {
                    // The instrument refused the request: asking again gets the same refusal.
                    SetComTime(puerto, timeout);
                    ComRd(puerto, (char *)respuesta + kRtuHeaderLength, kCrcLength);
                    FlushInQ(puerto);
                    return jbus_serial_failure(puerto, pregunta, velocidad, telefono, visualiza, !modem, JBUS_EXCEPTION_REPLY);
                }
                if (is_write_reply(function)) {
                    link_show_picture(ICONO_RESPUESTA);
                    flush_port(puerto);
                    if (!modem)
                        CloseCom(puerto);
                    memset(respuesta, 1, kRtuWriteReplyLength);
                    link_show_picture(ICONO_REPOSO);
                    Delay(kSuccessPause);
                    return 0;
                }
                if (!is_counted_reply(function))
                    return serial_success(puerto, modem);

                const int count = respuesta[2];
                SetComTime(puerto, timeout);
                int got = ComRd(puerto, (char *)respuesta + kRtuHeaderLength, count + kCrcLength);
                if (got < 0)
                    got = 0;
                jbus_trace_reply(respuesta, kRtuHeaderLength + got, kRtuHeaderLength + count + kCrcLength);
                if (got < count + kCrcLength || count == 0)
                    failure = JBUS_BODY_FAILURE;
                else if (!jbus_crc_matches(respuesta, kRtuHeaderLength + count))
                    failure = JBUS_CRC_FAILURE;
                else
                    return serial_success(puerto, modem);
            }
        }
        if (++failures[failure] >= JBUS_TRIES_PER_FAILURE)
            return jbus_serial_failure(puerto, pregunta, velocidad, telefono, visualiza, !modem, failure);
        link_show_picture(ICONO_ERROR);
        flush_port(puerto);
    }
}

int tcp_failure(unsigned handle, const unsigned char *pregunta, int visualiza, const char *ip, int tcp_puerto,
                int failure)
{
    link_show_picture(ICONO_ERROR);
    if (visualiza && failure != JBUS_EXCEPTION_REPLY) {
        char texto[kTextSize];
        if (failure == JBUS_ECHO_FAILURE)
            snprintf(texto, sizeof texto, "%s (ECHO)\n(%i %s:%i)", etiqueta[LABEL_NO_ANSWER], pregunta[0], ip,
                     tcp_puerto);
        else if (failure == JBUS_WRITE_FAILURE)
            snprintf(texto, sizeof texto, "%s\n(%s:%i)", jbus_failure_label(failure), ip, tcp_puerto);
        else
            snprintf(texto, sizeof texto, "%s\n(%i %s:%i)", jbus_failure_label(failure), pregunta[0], ip,
                     tcp_puerto);
        jbus_report(texto);
    }
    link_show_picture(ICONO_REPOSO);
    DisconnectFromTCPServer(handle);
    return 1;
}

int tcp_exchange(unsigned char *pregunta, int longitud, unsigned char *respuesta, int visualiza, int extra,
                 const char *ip, int tcp_puerto)
{
    const unsigned timeout = kTcpTimeoutMs + (extra ? kTcpExtraMs : 0u);
    unsigned handle = 0;
    for (int attempt = 1;; ++attempt) {
        if (ConnectToTCPServer(&handle, (unsigned)tcp_puerto, ip, Vexo_Cliente_TCPIP_recibir_de_servidor2, nullptr,
                               timeout) >= 0)
            break;
        if (attempt == kConnectAttempts) {
            if (visualiza) {
                char texto[kTextSize];
                snprintf(texto, sizeof texto, "%s\n(%s:%i)", etiqueta[LABEL_COM_PORT_ERROR], ip, tcp_puerto);
                jbus_report(texto);
            }
            return 1;
        }
        Delay(kRetryPause);
    }

    Vexo_CalculoCRC(pregunta, longitud);
    const int total = longitud + kCrcLength;
    int failures[kRetriedKinds] = {};

    for (;;) {
        int failure;
        jbus_trace_request(pregunta, total);
        link_show_picture(ICONO_ENVIO);
        Delay(kTcpWritePause);
        if (ClientTCPWrite(handle, pregunta, (unsigned)total, timeout) < total) {
            failure = JBUS_WRITE_FAILURE;
        } else {
            Delay(kTcpWritePause);
            if (Quitar_ECO_232) {
                if (Vexo_ClientTCPRead(handle, respuesta, total, timeout) < total)
                    return tcp_failure(handle, pregunta, visualiza, ip, tcp_puerto, JBUS_ECHO_FAILURE);
                link_show_picture(ICONO_RESPUESTA);
            }
            if (Vexo_ClientTCPRead(handle, respuesta, kRtuHeaderLength, timeout) < kRtuHeaderLength ||
                respuesta[0] != pregunta[0]) {
                failure = JBUS_HEADER_FAILURE;
            } else {
                link_show_picture(ICONO_RESPUESTA);
                const unsigned char function = respuesta[1];
                if (function & kExceptionBit) {
                    Vexo_ClientTCPRead(handle, respuesta + kRtuHeaderLength, kCrcLength, timeout);
                    Flush_TCP_Conn(handle);
                    return tcp_failure(handle, pregunta, visualiza, ip, tcp_puerto, JBUS_EXCEPTION_REPLY);
                }
                if (is_write_reply(function)) {
                    link_show_picture(ICONO_RESPUESTA);
                    memset(respuesta, 1, kRtuWriteReplyLength);
                    link_show_picture(ICONO_REPOSO);
                    Delay(kSuccessPause);
                    Flush_TCP_Conn(handle);
                    DisconnectFromTCPServer(handle);
                    return 0;
                }
                const int count = respuesta[2];
                const int got = Vexo_ClientTCPRead(handle, respuesta + kRtuHeaderLength, count + kCrcLength, timeout);
                jbus_trace_reply(respuesta, kRtuHeaderLength + got, kRtuHeaderLength + count + kCrcLength);
                if (got < count + kCrcLength || count == 0) {
                    failure = JBUS_BODY_FAILURE;
                } else if (!jbus_crc_matches(respuesta, kRtuHeaderLength + count)) {
                    failure = JBUS_CRC_FAILURE;
                } else {
                    Delay(kSuccessPause);
                    link_show_picture(ICONO_REPOSO);
                    DisconnectFromTCPServer(handle);
                    return 0;
                }
            }
        }
        if (++failures[failure] >= JBUS_TRIES_PER_FAILURE)
            return tcp_failure(handle, pregunta, visualiza, ip, tcp_puerto, failure);
        link_show_picture(ICONO_ERROR);
        Flush_TCP_Conn(handle);
    }
}

} // namespace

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

int jbus_dial(int puerto, const char *telefono, int velocidad, int visualiza)
{
    const int speed = Vexo_Conectar_con_modem(puerto, telefono);
    if (speed >= 0 && speed == velocidad)
        return 0;
    Vexo_Colgar_Modem();
    if (speed >= 0 && visualiza) {
        char texto[kTextSize];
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
    int stored = 0;
    while (stored < count && ClientTCPRead(handle, buffer + stored, 1, timeout_ms) == 1)
        ++stored;
    return stored;
}

void Flush_TCP_Conn(unsigned handle)
{
    unsigned char discarded[kFlushBytes];
    ClientTCPRead(handle, discarded, sizeof discarded, kFlushWaitMs);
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
                Timeout_Extra_GSM += (float)extra;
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

int jbus_open_port(int puerto, int velocidad)
{
    int result = 0;
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        result = OpenComConfig(puerto, "", velocidad, 0, 8, 1, kQueueSize, kQueueSize);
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
    link_show_picture(ICONO_ERROR);
    if (visualiza && failure != JBUS_EXCEPTION_REPLY) {
        char texto[kTextSize];
        if (failure == JBUS_ECHO_FAILURE)
            snprintf(texto, sizeof texto, "%s (ECHO)\n(%i%i%i%s)", etiqueta[LABEL_NO_ANSWER], puerto, pregunta[0],
                     velocidad, telefono);
        else if (failure == JBUS_WRITE_FAILURE)
            snprintf(texto, sizeof texto, "%s\n(%i)", jbus_failure_label(failure), puerto);
        else
            snprintf(texto, sizeof texto, "%s\n(%i%i%i%s)", jbus_failure_label(failure), puerto, pregunta[0],
                     velocidad, telefono);
        jbus_report(texto);
    }
    link_show_picture(ICONO_REPOSO);
    if (cerrar)
        CloseCom(puerto);
    return 1;
}

int jbus_port_failure(int puerto, int visualiza)
{
    if (visualiza) {
        char texto[kTextSize];
        snprintf(texto, sizeof texto, "%s\n(%i)", etiqueta[LABEL_COM_PORT_ERROR], puerto);
        jbus_report(texto);
    }
    return 1;
}
