#include "link/cz2000.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/byte_link.h"
#include "link/jbus.h"
#include "link/mensajes.h"
#include "link/modem.h"
#include "link/semaforo.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "services/idioma.h"
#include "services/utilidades.h"

namespace {

constexpr double kReplyTimeout = 3.0;
// A reply holds more than this many bytes before its EOT.
constexpr int kShortestReply = 4;
constexpr int kChecksumChars = 4;

// The bus needs the port at rest before and after a read, and time after its wake-up commands.
constexpr double kPortRest = 2.0;
constexpr double kWakePause = 0.5;
constexpr double kCommandPause = 0.1;

// The "FB" reply carries the access token at characters 7 to 11.
constexpr int kTokenStart = 7;
constexpr int kTokenLength = 5;

// Record layout, from the record's first character.
constexpr int kReadingStart = 0, kReadingLength = 9;
constexpr int kMeterStart = 10, kMeterLength = 8;
constexpr int kCheckedLength = 28;

const char kSettingsKey[] = "CZ2000";
const char kAccessValueName[] = "AccessValue";

unsigned short crc16_xmodem(const char *bytes, size_t count)
{
    unsigned crc = 0;
    for (size_t i = 0; i < count; ++i) {
        crc ^= static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    }
    return static_cast<unsigned short>(crc & 0xFFFF);
}

void report_command_failure(int port, int failure)
{
    char texto[JBUS_TEXT_SIZE];
    if (failure == JBUS_WRITE_FAILURE)
        snprintf(texto, sizeof texto, "%s\n(%i)", etiqueta[LABEL_PORT_WRITE_ERROR], port);
    else
        snprintf(texto, sizeof texto, "%s\n(CONTAZARA %i)", etiqueta[LABEL_NO_ANSWER], port);
    jbus_report(texto);
}

// The meter reads' own texts: the error label as title, one label as text.
void report_label(int label)
{
    Vexo_Visualiza_mensaje_de_error(etiqueta[LABEL_ERROR], etiqueta[label]);
}

// One command as CZ_TransmitirDatos sends it: the length of the reply it read (0 when none was
// wanted), or -1 on a failure.
int transmit(int port, char *command, char *reply, int reply_wanted, int show);

// Sends a command from a buffer of its own; with a reply buffer, reads the reply into it. The
// reply's length, or -1 on a failure.
int send(int port, const char *text, char *reply, int show)
{
    char comando[CZ_COMMAND_SIZE];
    snprintf(comando, sizeof comando, "%s", text);
    return transmit(port, comando, reply, reply != nullptr, show);
}

// "FB" with the access value; the token of its reply (kTokenLength characters and a NUL), or 0
// when no reply came or it is too short to hold one.
int request_token(int port, char token[kTokenLength + 1], int show)
{
    char valor[REG_TEXT_SIZE] = "";
    if (Vexo_GEN_Leer_char_REG(kSettingsKey, kAccessValueName, valor) != 0 || !valor[0])
        snprintf(valor, sizeof valor, "%s", CZ_DEFAULT_ACCESS_VALUE);
    char comando[CZ_COMMAND_SIZE];
    snprintf(comando, sizeof comando, "FB%s", valor);
    char respuesta[CZ_REPLY_SIZE];
    if (send(port, comando, respuesta, show) < kTokenStart + kTokenLength)
        return 0;
    memcpy(token, respuesta + kTokenStart, kTokenLength);
    token[kTokenLength] = '\0';
    return 1;
}

// "FD" of one page, its reply into the page text (left empty when none came).
void read_page(int port, int page, const char *token, char text[CZ_PAGE_SIZE], int show)
{
    text[0] = '\0';
    char comando[CZ_COMMAND_SIZE];
    snprintf(comando, sizeof comando, "FD%i%s", page, token);
    send(port, comando, text, show);
}

// The reads start on a closed port. A modem call on it ends here: the commands would otherwise
// hang it up, closing the port under them.
void release_port(int port)
{
    if (Modem_Conectado && Puerto_Anterior == port)
        Vexo_Colgar_Modem();
    CloseCom(port);
}

void finish_bus(int port, int show)
{
    SetMouseCursor(VAL_BUSY_CURSOR);
    send(port, "FE", nullptr, show);
    CloseCom(port);
    Delay(kPortRest);
}

struct Record {
    int lectura, contador;
    bool good;
};

Record take_record(const char *r)
{
    char campo[kReadingLength + 1];
    Record record;
    memcpy(campo, r + kReadingStart, kReadingLength);
    campo[kReadingLength] = '\0';
    record.lectura = atoi(campo);
    memcpy(campo, r + kMeterStart, kMeterLength);
    campo[kMeterLength] = '\0';
    record.contador = atoi(campo);
    char checked[kCheckedLength + kChecksumChars + 1];
    memcpy(checked, r, kCheckedLength);
    checked[kCheckedLength] = '\0';
    CZ_CalculoCRC(checked);
    record.good = memcmp(checked + kCheckedLength, r + kCheckedLength, kChecksumChars) == 0;
    return record;
}

int read_meter(int port, int page, int meter, int *reading, int messages)
{
    *reading = 0;
    release_port(port);
    Delay(kPortRest);
    char pagina_texto[CZ_PAGE_SIZE] = "";
    if (jbus_open_port(port, CZ_BAUD) < 0) {
        if (messages)
            report_label(LABEL_COM_PORT_ERROR);
        return 1;
    }
    send(port, "FC", nullptr, messages);
    Delay(kWakePause);
    char token[kTokenLength + 1];
    if (request_token(port, token, messages)) {
        send(port, "FF", nullptr, messages);
        Delay(kWakePause);
        send(port, "FF", nullptr, messages);
        Delay(kCommandPause);
        read_page(port, page, token, pagina_texto, messages);
    }
    SetMouseCursor(VAL_BUSY_CURSOR);
    send(port, "FC", nullptr, messages);
    Delay(kCommandPause);
    finish_bus(port, messages);

    const int longitud = static_cast<int>(strlen(pagina_texto));
    for (int inicio = longitud - CZ_RECORD_LENGTH; inicio >= 0; inicio -= CZ_RECORD_LENGTH) {
        const Record record = take_record(pagina_texto + inicio);
        if (record.contador != meter)
            continue;
        if (!record.good) {
            if (messages)
                report_label(LABEL_CRC_ERROR);
            return -1;
        }
        *reading = record.lectura;
        return 0;
    }
    if (messages)
        report_label(LABEL_NO_ANSWER);
    return -1;
}

} // namespace

void CZ_CalculoCRC(char *text)
{
    const size_t longitud = strlen(text);
    for (size_t i = 0; i < longitud; ++i) {
        char c = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 7);
        text[i] = c;
    }
    const unsigned short crc = crc16_xmodem(text, longitud);
    for (int i = 0; i < kChecksumChars; ++i)
        text[longitud + i] = static_cast<char>('0' + ((crc >> (12 - 4 * i)) & 0x0F));
    text[longitud + kChecksumChars] = '\0';
}

namespace {

int transmit(int port, char *command, char *reply, int reply_wanted, int show)
{
    if (reply)
        memset(reply, 0, CZ_REPLY_SIZE);
    if (strnlen(command, CZ_COMMAND_MAX + 1) > CZ_COMMAND_MAX || (reply_wanted && !reply))
        return -1;
    if (Telefono_Anterior[0] || Puerto_Anterior != port || Velocidad_Anterior != CZ_BAUD) {
        Vexo_Colgar_Modem();
        Telefono_Anterior[0] = '\0';
        Puerto_Anterior = port;
        Velocidad_Anterior = CZ_BAUD;
    }

    SerialLink link(port, kReplyTimeout);
    link_show_picture(ICONO_ENVIO);
    link.flush();
    CZ_CalculoCRC(command);
    char enmarcado[CZ_COMMAND_SIZE];
    snprintf(enmarcado, sizeof enmarcado, "%c%s%c", CZ_STX, command, CZ_EOT);
    memcpy(command, enmarcado, strlen(enmarcado) + 1);
    const int total = static_cast<int>(strlen(command));

    int length = 0;
    const int outcome = jbus_attempts(link, [&]() -> int {
        link_show_picture(ICONO_ENVIO);
        link.flush();
        if (link.write_all(command, total) < total)
            return JBUS_WRITE_FAILURE;
        if (!reply_wanted)
            return JBUS_ANSWERED;
        int got = link.read_through(reply, CZ_REPLY_MAX, CZ_EOT);
        if (got > 0 && reply[got - 1] == CZ_EOT)
            --got;
        reply[got] = '\0';
        if (got <= kShortestReply)
            return JBUS_HEADER_FAILURE;
        link_show_picture(ICONO_RESPUESTA);
        link.flush();
        length = got;
        return JBUS_ANSWERED;
    });
    if (outcome == JBUS_ANSWERED) {
        link_show_picture(ICONO_REPOSO);
        return length;
    }
    link_show_picture(ICONO_ERROR);
    link.flush();
    // What came of a failed read is no reply.
    if (reply)
        reply[0] = '\0';
    if (show)
        report_command_failure(port, outcome);
    link_show_picture(ICONO_REPOSO);
    return -1;
}

} // namespace

int CZ_TransmitirDatos(int port, char *command, char *reply, int reply_wanted, int show, int, int)
{
    return transmit(port, command, reply, reply_wanted, show) < 0 ? 1 : 0;
}

int CZ_CZ2000_LeerContador(int port, int page, int meter, int *reading, int, int, int)
{
    return read_meter(port, page, meter, reading, 1);
}

int CZ_CZ2000_LeerContadorCont(int port, int page, int meter, int *reading, int, int, int)
{
    return read_meter(port, page, meter, reading, 0);
}

int CZ_CZ2000_LeerBUS(int port, int meters[CZ_BUS_METERS], int readings[CZ_BUS_METERS], int, int)
{
    release_port(port);
    Delay(kPortRest);
    char bus[CZ_BUS_SIZE] = "";
    size_t bus_length = 0;
    memset(meters, 0, sizeof(int) * CZ_BUS_METERS);
    memset(readings, 0, sizeof(int) * CZ_BUS_METERS);
    if (jbus_open_port(port, CZ_BAUD) < 0) {
        report_label(LABEL_COM_PORT_ERROR);
        return 1;
    }
    send(port, "FC", nullptr, 0);
    Delay(kWakePause);
    char token[kTokenLength + 1];
    if (request_token(port, token, 0)) {
        send(port, "FF", nullptr, 0);
        Delay(kWakePause);
        send(port, "FF", nullptr, 0);
        Delay(kCommandPause);
        for (int pagina = 0; pagina < CZ_PAGES; ++pagina) {
            char texto[CZ_PAGE_SIZE];
            read_page(port, pagina, token, texto, 0);
            SetMouseCursor(VAL_BUSY_CURSOR);
            send(port, "FC", nullptr, 0);
            Delay(kCommandPause);
            // Records are counted from the end of the text: a page is kept whole or not at all,
            // so that the pages before it keep their places.
            const size_t longitud = strlen(texto);
            if (bus_length + longitud < sizeof bus) {
                memcpy(bus + bus_length, texto, longitud + 1);
                bus_length += longitud;
            }
        }
    }
    finish_bus(port, 0);

    if (bus_length < CZ_RECORD_LENGTH)
        return -1;
    int guardados = 0;
    bool bad = false;
    for (int inicio = static_cast<int>(bus_length) - CZ_RECORD_LENGTH; inicio >= 0; inicio -= CZ_RECORD_LENGTH) {
        const Record record = take_record(bus + inicio);
        if (!record.good) {
            bad = true;
            continue;
        }
        if (guardados < CZ_BUS_METERS) {
            meters[guardados] = record.contador;
            readings[guardados] = record.lectura;
            ++guardados;
        }
    }
    if (bad)
        report_label(LABEL_CRC_ERROR);
    return 0;
}
