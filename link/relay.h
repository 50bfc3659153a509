#pragma once
// The PC-to-PC relay: a PC with an instrument on its serial line or modem serves it to another PC
// over TCP. The server takes each request as text, runs it through the JBus exchange on its own
// port and answers with the reply as text; a client in relay mode (VEXO_CLIENTE on) sends the
// JBus exchange's requests to the server when it is given no IP address.
//
// Request, client to server, sent with its NUL: "PPP-BBBBB-TTTTTTTTTTTTTTTTTTTT-NNN-" (port,
// baud rate, phone number as a whole number, 0 for a direct line, request length), then three
// digits per request byte. Reply, server to client, without NUL: three digits per reply byte,
// address, function, byte count, data and CRC; fifteen zeros when the server's exchange failed or
// the request was refused.
//
// The server serves only what its settings (under SOFTWARE\KLV6401\Relay) allow: it listens on
// ListenAddress (127.0.0.1 when not set), answers clients whose address AllowedClients lists
// (127.0.0.1 when not set), opens only the serial ports AllowedPorts lists (none when not set)
// and dials only while AllowDialling is 1. Lists are separated by commas or blanks. A client
// that is not allowed is closed as it connects; the server holds at most four conversations and
// closes one that has sent nothing for 30 s, or whose bytes have not made a whole valid request
// within RELAY_VALID_REQUEST_SECONDS of the first of them. When all four are taken, a new client
// takes the place of the one that has gone longest without a whole valid request (one with a
// request or a reply under way keeps its place; with all four so, the new client is closed). A
// request must arrive whole within 1 s of its first byte, or it gets the failure reply; requests
// that come together are answered one after the other, each once the reply before it has gone.
// A client that ends its sending side after whole requests still gets their replies, and the
// conversation closes once they have gone. A reply goes out as the peer takes it, never holding
// the server; a conversation whose reply has not gone whole within 7.5 s, or cannot be written,
// is closed.
#include <cstdint>
#include <cstdio>

enum {
    RELAY_REQUEST_SIZE = 260,      // the client's request text and its NUL
    RELAY_MAX_REQUEST_BYTES = 74,  // what that text can carry
    RELAY_REQUEST_HEADER = 35,     // the text before the request bytes
    RELAY_REPLY_TEXT_SIZE = 300,   // the client's reply text
    RELAY_REPLY_READ = 299,        // the most a client reads
    RELAY_MAX_REPLY_COUNT = 94,    // the largest byte count of a reply the client can take
    RELAY_RECEIVE_SIZE = 304,      // the server's receive text
    RELAY_RECEIVE_READ = 300,      // the most of a request the server reads
    RELAY_SERVER_REPLY_SIZE = 300, // the server's reply buffer
    RELAY_TEXT_SIZE = 304,         // convierte_mensaje_a_texto's text
    RELAY_MESSAGE_SIZE = 112,      // texto_a_mensaje's bytes
};
// A request's port, baud rate and phone number must fit their fields.
constexpr int RELAY_MAX_PORT = 999;
constexpr int RELAY_MAX_BAUD = 99999;
// Time-outs in milliseconds: the client's write and connection, the reads, the time a server's
// reply has to go out whole.
constexpr unsigned RELAY_CLIENT_TIMEOUT_MS = 5000;
constexpr unsigned RELAY_READ_TIMEOUT_MS = 500;
constexpr unsigned RELAY_SERVER_WRITE_TIMEOUT_MS = 7500;
// A conversation whose bytes have made no whole valid request this many seconds after the first
// of them is closed: a peer that trickles bytes, each earning the failure reply, loses its place.
constexpr double RELAY_VALID_REQUEST_SECONDS = 5.0;
// The client gives up waiting for a reply after this many seconds.
constexpr double RELAY_REPLY_WAIT_SECONDS = 15.0;

// Client state: the conversation the requests go on (set by Vexo_Cliente_TCPIP_conectar), the
// reply text gathered so far (emptied after each use), and the wait state: -1 waiting, 0 failed,
// 1 reply received.
extern unsigned int Vexo_handle_tcpip;
extern char rta_del_servidor[RELAY_REPLY_TEXT_SIZE];
extern int recibida_respuesta_de_servidor;

// Server state: the byte counts of its last read and write, its last reply text, and the lock it
// holds around each exchange (created when the server is first registered).
extern int datos_read;
extern int datos_write;
extern const char *p;
extern int Vexo_Lock;

// The relay trace log: one line per event while it is open (null: no trace). Nothing in the
// program opens it.
extern FILE *VexoLog_FP;

// Registers the relay server on the TCP port: 0, or -1 after the registration-error popup.
int Vexo_Servidor_TCPIP_conectar(int tcp_port);
void Vexo_Servidor_TCPIP_desconectar(int tcp_port);
// Connects the relay client and makes it the JBus exchange's relay link: the conversation
// handle (also in Vexo_handle_tcpip), or -1 after two message popups.
int Vexo_Cliente_TCPIP_conectar(int tcp_port, const char *server);
void Vexo_Cliente_TCPIP_desconectar(unsigned int handle);
int Vexo_Servidor_TCPIP_recibir_de_cliente(unsigned handle, int event, int error, void *callbackData);
int Vexo_Cliente_TCPIP_recibir_de_servidor(unsigned handle, int event, int error, void *callbackData);

// Each byte as three digits into a shared text (at most 101 bytes are taken); returns that text.
char *convierte_mensaje_a_texto(const unsigned char *bytes, int count);
// Each group of three characters (a shorter last one as it is) as a byte, into a shared buffer
// of RELAY_MESSAGE_SIZE bytes (the text beyond what it holds is not taken); returns it.
unsigned char *texto_a_mensaje(const char *text);
// The local time now as asctime's text (it ends with a line feed).
char *Dame_la_Hora(void);
int Vexo_Abrir_Puerto_TCPIP(void);
int Vexo_Cerrar_Puerto_TCPIP(void);

// One relay request, as the client formats it and the server accepts it.
struct RelayRequest {
    int puerto;
    int velocidad;
    uint64_t telefono;
    int longitud;
    unsigned char bytes[RELAY_MAX_REQUEST_BYTES];
};
// The request text (its length, the NUL not counted), or -1 when a field does not fit.
int relay_format_request(const RelayRequest &request, char text[RELAY_REQUEST_SIZE]);
// 1 when the text is a whole request: every field of its width in digits, the separators, a
// length of 1 to 74 that matches the digit groups behind it, every group 000 to 255, a phone
// number of at most 19 digits.
int relay_parse_request(const char *text, RelayRequest *request);

// Test hook: the time a request has to arrive whole from its first byte (1 s), and the time
// after which a conversation that sent nothing is closed (30 s).
void relay_server_set_times(double request_time, double idle_time);
// Test hook: the server's conversations age by the given seconds, swept as often as its timer
// sweeps them in that time (once when the request time is 0), without the time going by.
void relay_server_pass_time(double seconds);
