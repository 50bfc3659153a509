#pragma once
// The JBus exchange: one request/reply with an instrument that speaks JBus/Modbus RTU framing,
// over a direct serial port, a dial-up modem on a serial port, a direct TCP link (RTU frames on a
// socket) or the PC relay. Unlike the Modbus transport it opens and closes its own port or
// connection around every exchange (a modem call stays up between exchanges), retries within
// fixed limits, and reports its failures in words through the link's error popup.

#include "link/byte_link.h"
#include "link/semaforo.h"

// The reply buffer must hold at least this many bytes, and at least the request length + 2:
// header, a byte count of up to 255 data bytes, CRC.
constexpr int JBUS_REPLY_SIZE = 260;

// Two-wire line: read back and discard the echo of each request. 0; nothing in the program turns
// it on. (The trace switches Traza_Decimal and Traza_Hexadecimal are in link/modem.h.)
extern int Quitar_ECO_232;

// Seconds added to the serial reply time-out: for phone numbers that begin with "6" (once per run
// the settings value GSM\Extra_timeout is added to it), for other numbers, and for ports above 3.
extern float Timeout_Extra_GSM;
extern float Timeout_Extra_Modem;
extern float Timeout_Extra_Puerto;

// One exchange. 0 success, 1 failure.
//   port: serial port number (COM1 = 1); passed on to the other PC on the relay link.
//   request: the request from the slave address on, without CRC; the CRC is written behind it,
//     so the buffer holds length + 2 bytes.
//   reply: JBUS_REPLY_SIZE bytes at least. After success: for a write reply (5, 6, 16) the
//     first eight bytes are 1; otherwise the reply as received (on the serial link only the first
//     three bytes for functions other than 3 and 4).
//   baud: baud rate; chooses the time-out and, on a modem link, the speed the modem must report.
//   phone: number to dial, empty for a direct link. Cut in place at its first blank.
//   show: nonzero hands the failure texts to the error popup.
//   extra: nonzero lengthens the time-outs (+2.0 s serial, +2000 ms TCP).
//   ip, tcp_port: a non-empty address selects the TCP link.
int Vexo_TransmitirDatos(int port, unsigned char *request, int length, unsigned char *reply, int baud,
                         char *phone, int show, int extra, char *ip, int tcp_port);

// The relay-client link (empty address, VEXO_CLIENTE on). The relay code installs its client
// exchange here; the arguments are those of Vexo_TransmitirDatos without the address and port.
// While none is installed the relay link fails (1).
typedef int (*JbusRelayClient)(int port, unsigned char *request, int length, unsigned char *reply,
                               int baud, char *phone, int show, int extra);
extern JbusRelayClient jbus_relay_client;

// CRC-16/MODBUS of the first length bytes, written low byte first behind them.
void Vexo_CalculoCRC(unsigned char *bytes, int length);
void Vexo_CalculoCRC_Tipo_3(unsigned char *bytes, int length);

// Reads count bytes (at least 1) one at a time, each call with the whole time-out; stops at the
// first call that does not deliver exactly one byte. The number of bytes stored.
int Vexo_ClientTCPRead(unsigned handle, unsigned char *buffer, int count, unsigned timeout_ms);
// Reads and discards up to 100 pending bytes, waiting at most 200 ms.
void Flush_TCP_Conn(unsigned handle);
// The callback of the exchange's own connections: it reads synchronously, so this does nothing.
int Vexo_Cliente_TCPIP_recibir_de_servidor2(unsigned handle, int event, int error, void *callbackData);

// Shared with the other serial exchanges of the link (FT1.2 frames).
// The reply time-out of this exchange's baud table (300 to 19200; any other rate 5.5 s).
double jbus_base_timeout(int baud);
// The seconds the phone text (as given, before it is cut) and the port add to a serial time-out:
// GSM or modem extra when the text is not empty, port extra above port 3. Reads the settings part
// of the GSM extra on the first number that begins with "6".
double jbus_timeout_extras(const char *phone, int port);
// How a serial exchange opens its port: the framing, and whether a direct line clears RTS and
// sets DTR once open.
struct JbusPortSettings {
    int paridad = 0;
    int bits = 8;
    int stops = 1;
    bool line_escapes = false;
};
// Opens a serial port (queues of 512 bytes), trying up to 60 times 0.02 s apart. The serial
// library's result of the last try (negative: not opened).
int jbus_open_port(int port, int baud, const JbusPortSettings &settings = {});
// Brings up the serial link of an exchange, phone already cut at its first blank: a direct
// line (no number) has its port closed and opened again; a modem line hangs up a call that
// differs in number, port or speed, then opens the port and dials unless its call is up. 0 with
// *modem telling which line it is; otherwise the exchange's result (1), its failure reported.
int jbus_serial_link_up(int port, int baud, const char *phone, int show,
                        const JbusPortSettings &settings, bool *modem);
// Ends a serial exchange that was answered: both queues emptied, a direct port closed or the
// modem's inactivity timer restarted, the idle picture. 0.
int jbus_serial_done(SerialLink &link, int port, bool modem);
// Traces, while a trace switch is on: the request bytes, and a reply of `received` bytes of which
// `expected` were expected (an error line when fewer arrived).
void jbus_trace_request(const unsigned char *bytes, int count);
void jbus_trace_reply(const unsigned char *bytes, int received, int expected);
// Hands a failure text to the error popup with the title "<error label> - <program name>". The
// exchanges format their texts into buffers of this size.
void jbus_report(const char *text);
constexpr int JBUS_TEXT_SIZE = 304;
// What an attempt of an exchange came to: a reply, or a kind of failure. The first four kinds are
// retried once; a short echo and an exception reply (the instrument refused the request: asking
// again gets the same refusal) end the exchange at once.
constexpr int JBUS_TRIES_PER_FAILURE = 2;
enum { JBUS_ANSWERED = -1, JBUS_WRITE_FAILURE, JBUS_HEADER_FAILURE, JBUS_BODY_FAILURE, JBUS_CRC_FAILURE,
       JBUS_ECHO_FAILURE, JBUS_EXCEPTION_REPLY };
// The retry rule of the serial and TCP exchanges of the link. attempt() writes the request and
// reads its reply, and returns JBUS_ANSWERED or the kind of its failure. After a kind's first
// failure the error picture shows, the link is emptied and the next attempt starts from the write;
// a kind's second failure, or one that is never retried, ends the exchange. JBUS_ANSWERED, or
// the failure that ended it (the caller's ending shows it).
template <typename Attempt>
int jbus_attempts(ByteLink &link, Attempt &&attempt)
{
    int failures[JBUS_CRC_FAILURE + 1] = {};
    for (;;) {
        const int outcome = attempt();
        if (outcome == JBUS_ANSWERED || outcome > JBUS_CRC_FAILURE || ++failures[outcome] >= JBUS_TRIES_PER_FAILURE)
            return outcome;
        link_show_picture(ICONO_ERROR);
        link.flush();
    }
}
// The label that opens the text of a failure of that kind.
const char *jbus_failure_label(int failure);
// Ends a serial exchange after a failure: error picture, the failure's text when show is set
// ("<label>\n(<port>)" for a write, otherwise "<label>\n(<port><address><baud><phone>)" run
// together; none for an exception reply), idle picture, the port closed when cerrar is set. 1.
int jbus_serial_failure(int port, const unsigned char *request, int baud, const char *phone, int show,
                        int close_port, int failure);
// A serial port that would not open: its text when show is set. 1.
int jbus_port_failure(int port, int show);
// Cuts a phone number in place at its first blank; an empty text then means a direct line.
void jbus_cut_phone_number(char *phone);
// A modem link: hangs up the remembered call when the number, the port or the speed differ from
// it, and remembers these.
void jbus_follow_call(const char *phone, int port, int baud);
// Dials on an open port: 0 when the modem connected at the link's speed; otherwise the call is hung
// up (a refused speed reported when show is set) and the result is 1.
int jbus_dial(int port, const char *phone, int baud, int show);
// 1 when the two bytes behind the first `length` bytes of the reply are their CRC, low byte first.
int jbus_crc_matches(const unsigned char *reply, int length);
