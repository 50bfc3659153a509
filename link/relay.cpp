#include "link/relay.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "link/byte_link.h"
#include "link/jbus.h"
#include "link/mensajes.h"
#include "link/modem.h"
#include "link/semaforo.h"
#include "platform/locks/locks.h"
#include "platform/tcp/tcpsupp.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "services/idioma.h"
#include "services/utilidades.h"

unsigned int Vexo_handle_tcpip = 0;
char rta_del_servidor[RELAY_REPLY_TEXT_SIZE] = {};
int recibida_respuesta_de_servidor = 0;
int datos_read = 0;
int datos_write = 0;
const char *p = "";
int Vexo_Lock = 0;
FILE *VexoLog_FP = nullptr;

namespace {

const char kTitle[] = "TCP/IP";

// The client waits in rounds of a short rest, each after the pending events.
constexpr double kWaitRound = 0.01;
constexpr double kSuccessPause = 0.2;

constexpr int kDigitsPerByte = 3;
// Widths and places of the request's fields.
constexpr int kPortDigits = 3, kBaudDigits = 5, kPhoneDigits = 20, kLengthDigits = 3;
constexpr int kBaudAt = kPortDigits + 1;
constexpr int kPhoneAt = kBaudAt + kBaudDigits + 1;
constexpr int kLengthAt = kPhoneAt + kPhoneDigits + 1;
static_assert(kLengthAt + kLengthDigits + 1 == RELAY_REQUEST_HEADER, "request header layout");
// A phone text holds at most 19 digits.
constexpr uint64_t kLargestPhone = 9999999999999999999ull;

// The reply: address, function, byte count, data, two CRC bytes.
constexpr int kReplyCountAt = 2;
constexpr int kReplyFrameBytes = 5;
constexpr int kReplyHeaderDigits = (kReplyCountAt + 1) * kDigitsPerByte;
constexpr int kFailureBytes = kReplyFrameBytes;

const char kSettingsKey[] = "Relay";
const char kListenValue[] = "ListenAddress";
const char kClientsValue[] = "AllowedClients";
const char kPortsValue[] = "AllowedPorts";
const char kDiallingValue[] = "AllowDialling";
const char kLoopback[] = "127.0.0.1";

char shared_text[RELAY_TEXT_SIZE];
unsigned char shared_message[RELAY_MESSAGE_SIZE];

// Server buffers.
char server_request[RELAY_RECEIVE_SIZE];
char server_phone[32];
unsigned char server_reply[RELAY_SERVER_REPLY_SIZE];

// How much of rta_del_servidor the client has gathered for the reply it waits for.
int rta_length = 0;

// A conversation handle as the trace prints it.
int number(unsigned handle) { return static_cast<int>(handle); }

void trace(const char *format, ...)
{
    if (!VexoLog_FP)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(VexoLog_FP, format, args);
    va_end(args);
    fflush(VexoLog_FP);
}

// The value of `count` digits (at most 19), or false when one is not a digit.
bool digits_value(const char *text, int count, uint64_t *value)
{
    *value = 0;
    for (int i = 0; i < count; ++i) {
        if (!isdigit(static_cast<unsigned char>(text[i])))
            return false;
        *value = *value * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    return true;
}

int byte_group(const char *text)
{
    uint64_t value = 0;
    return digits_value(text, kDigitsPerByte, &value) && value <= 255 ? static_cast<int>(value) : -1;
}

// Digit groups of three, each 000 to 255.
bool are_byte_groups(const char *text, int groups)
{
    for (int i = 0; i < groups; ++i)
        if (byte_group(text + i * kDigitsPerByte) < 0)
            return false;
    return true;
}

// A settings list (commas or blanks between its items) that holds the item.
bool list_holds(const char *list, const char *item)
{
    const size_t length = strlen(item);
    if (!length)
        return false;
    const char *s = list;
    while (*s) {
        s += strspn(s, ", \t");
        const size_t token = strcspn(s, ", \t");
        if (token == length && strncmp(s, item, length) == 0)
            return true;
        s += token;
    }
    return false;
}

void read_setting(const char *value, const char *fallback, char text[REG_TEXT_SIZE])
{
    if (Vexo_GEN_Leer_char_REG(kSettingsKey, value, text) != 0 || !text[0])
        snprintf(text, REG_TEXT_SIZE, "%s", fallback);
}

bool client_allowed(unsigned handle)
{
    char peer[64] = "";
    if (GetTCPPeerAddr(handle, peer, sizeof peer) < 0)
        return false;
    char list[REG_TEXT_SIZE];
    read_setting(kClientsValue, kLoopback, list);
    return list_holds(list, peer);
}

// What the server's settings let this client ask for; the client is checked again, as the
// settings may have changed since it connected.
bool request_allowed(unsigned handle, const RelayRequest &request)
{
    if (!client_allowed(handle))
        return false;
    char list[REG_TEXT_SIZE];
    read_setting(kPortsValue, "", list);
    char port[16];
    snprintf(port, sizeof port, "%d", request.puerto);
    if (!list_holds(list, port))
        return false;
    int dialling = 0;
    Vexo_GEN_Leer_int_REG(kSettingsKey, kDiallingValue, &dialling);
    return request.telefono == 0 || dialling == 1;
}

// The announced length in digits of the reply text gathered so far: 0 while it cannot be told
// yet, -1 when the text is no reply the client can take.
int announced_reply_digits(const char *text, int length)
{
    if (length < kReplyHeaderDigits)
        return are_byte_groups(text, length / kDigitsPerByte) ? 0 : -1;
    if (!are_byte_groups(text, kReplyCountAt + 1))
        return -1;
    const int count = byte_group(text + kReplyCountAt * kDigitsPerByte);
    if (count > RELAY_MAX_REPLY_COUNT)
        return -1;
    return (count + kReplyFrameBytes) * kDigitsPerByte;
}

void client_reply_read(unsigned handle)
{
    if (recibida_respuesta_de_servidor != -1) {
        // No request waits: what comes now is no answer to the next one.
        unsigned char discarded[RELAY_REPLY_READ];
        SocketLink(handle, RELAY_READ_TIMEOUT_MS).read_some(discarded, RELAY_REPLY_READ);
        return;
    }
    SocketLink link(handle, RELAY_READ_TIMEOUT_MS);
    const int n = link.read_some(rta_del_servidor + rta_length, RELAY_REPLY_READ - rta_length);
    if (n < 0) {
        SetMouseCursor(VAL_DEFAULT_CURSOR);
        MessagePopup(kTitle, etiqueta[LABEL_NO_ANSWER]);
        trace("CLIENTE %d. Recibir de Servidor. Error: %s Hora: %s\n", number(handle), GetTCPErrorString(n),
              Dame_la_Hora());
        recibida_respuesta_de_servidor = 0;
        return;
    }
    rta_length += n;
    rta_del_servidor[rta_length] = '\0';
    trace("CLIENTE %d. Recibidos %d bytes. Datos: %s Hora: %s\n", number(handle),
          static_cast<int>(strlen(rta_del_servidor)), rta_del_servidor, Dame_la_Hora());
    const int expected = announced_reply_digits(rta_del_servidor, rta_length);
    if (expected < 0) {
        recibida_respuesta_de_servidor = 0;
    } else if (expected > 0 && rta_length >= expected) {
        rta_length = expected;
        rta_del_servidor[expected] = '\0';
        if (!are_byte_groups(rta_del_servidor, expected / kDigitsPerByte))
            recibida_respuesta_de_servidor = 0;
        else
            recibida_respuesta_de_servidor = strncmp(rta_del_servidor, "000", kDigitsPerByte) == 0 ? 0 : 1;
    }
}

void empty_reply_text(void)
{
    memset(rta_del_servidor, 0, sizeof rta_del_servidor);
    rta_length = 0;
}

int client_failure(int port, const unsigned char *request, int baud, const char *phone, int show)
{
    link_show_picture(ICONO_ERROR);
    if (show) {
        char texto[RELAY_TEXT_SIZE];
        snprintf(texto, sizeof texto, "%s\n(%i%i%i%s)", etiqueta[LABEL_NO_ANSWER], port, request[0], baud,
                 phone);
        Vexo_Visualiza_mensaje_de_error(kTitle, texto);
    }
    link_show_picture(ICONO_REPOSO);
    empty_reply_text();
    recibida_respuesta_de_servidor = 0;
    return 1;
}

// The whole number at the start of the phone text; 0 for none.
uint64_t phone_number(const char *phone)
{
    const char *s = phone;
    while (*s == ' ' || *s == '\t')
        ++s;
    uint64_t number = 0;
    for (; isdigit(static_cast<unsigned char>(*s)) && number <= kLargestPhone / 10; ++s)
        number = number * 10 + static_cast<uint64_t>(*s - '0');
    return number;
}

// The relay link of the JBus exchange.
int relay_client_exchange(int port, unsigned char *frame, int frame_length, unsigned char *reply, int baud,
                          char *phone, int show, int)
{
    link_show_picture(ICONO_ENVIO);
    RelayRequest request = {};
    request.puerto = port;
    request.velocidad = baud;
    request.telefono = phone_number(phone);
    request.longitud = frame_length;
    char texto[RELAY_REQUEST_SIZE];
    if (frame_length < 1 || frame_length > RELAY_MAX_REQUEST_BYTES)
        return client_failure(port, frame, baud, phone, show);
    memcpy(request.bytes, frame, static_cast<size_t>(frame_length));
    const int length = relay_format_request(request, texto);
    if (length < 0)
        return client_failure(port, frame, baud, phone, show);

    empty_reply_text();
    recibida_respuesta_de_servidor = -1;
    const int written = SocketLink(Vexo_handle_tcpip, RELAY_CLIENT_TIMEOUT_MS).write_all(texto, length + 1);
    trace("CLIENTE: Vexo_TransmitirDatos: %d %s  Hora: %s\n", written, texto, Dame_la_Hora());
    if (written < length + 1)
        return client_failure(port, frame, baud, phone, show);

    const double inicio = Timer();
    while (recibida_respuesta_de_servidor == -1 && Timer() - inicio < RELAY_REPLY_WAIT_SECONDS) {
        ProcessSystemEvents();
        if (recibida_respuesta_de_servidor == -1)
            Delay(kWaitRound);
    }
    if (recibida_respuesta_de_servidor != 1)
        return client_failure(port, frame, baud, phone, show);

    link_show_picture(ICONO_RESPUESTA);
    const int bytes = static_cast<int>(strlen(rta_del_servidor)) / kDigitsPerByte;
    memcpy(reply, texto_a_mensaje(rta_del_servidor), static_cast<size_t>(bytes));
    empty_reply_text();
    Delay(kSuccessPause);
    link_show_picture(ICONO_REPOSO);
    return 0;
}

// The server's conversations. Each gathers its request as its bytes come, one data-ready at a
// time, so that a peer that sends slowly never holds the event loop; a sweep on a timer ends
// the requests that take too long and the conversations that fall quiet. A reply goes out as
// the socket takes it, so that a peer that reads slowly or never does not hold the loop either;
// the sweep sends the rest as room comes. A peer that sends bytes but no whole valid request
// loses its conversation after a while, and when every place is taken a new client takes the
// place of the one that has gone longest without one, so that peers sending nothing useful
// never keep the others out.
constexpr int kMostConversations = 4;
constexpr double kRequestSeconds = 1.0;
constexpr double kIdleSeconds = 30.0;
// Deadlines are swept this many times within a request's time.
constexpr double kSweepsPerRequest = 10.0;
// A data-ready read finds its bytes there already; this only bounds a race with the peer.
constexpr unsigned kQueuedReadMs = 1;

struct Conversation {
    unsigned handle = 0;  // 0: a free place
    unsigned port = 0;
    char text[RELAY_RECEIVE_SIZE] = {};
    int have = 0;
    double started = 0.0;     // when the request now gathering began
    double last_heard = 0.0;  // the last bytes from the peer, or the last reply
    double last_request = 0.0;       // the last whole valid request, or the connection
    double unanswered_since = -1.0;  // the first byte since then; -1: none
    // The peer has ended its sending side with a whole request unanswered: it still reads, and
    // the conversation closes once the replies to its whole requests have gone.
    bool peer_done = false;
    // A data-ready came while a whole request still waited its turn; the bytes stay queued.
    bool unread = false;
    // The reply still going out. The next request waits until it has gone, so at most one reply
    // of a conversation is unsent; one that has not gone whole within the write time closes the
    // conversation.
    char reply[RELAY_TEXT_SIZE] = {};
    int reply_length = 0;  // 0: no reply going out
    int reply_sent = 0;
    double reply_ready = 0.0;
};
Conversation conversations[kMostConversations];
double request_seconds = kRequestSeconds;
double idle_seconds = kIdleSeconds;
int sweep_panel = 0, sweep_timer = 0;
// The conversation being answered (0: none). An answer runs the exchange, which may process
// events; nothing else is answered meanwhile.
unsigned answering = 0;
// A popup processes events while it shows; events that come meanwhile show none of their own.
bool popup_showing = false;

Conversation *conversation_of(unsigned handle)
{
    for (Conversation &c : conversations)
        if (c.handle == handle)
            return &c;
    return nullptr;
}

bool holds_whole_request(const Conversation &c)
{
    return memchr(c.text, '\0', static_cast<size_t>(c.have)) != nullptr;
}

int sweep(int panel, int control, int event, void *, int, int);

void run_sweep(bool on)
{
    if (on && sweep_panel <= 0) {
        sweep_panel = NewPanel(0, "", 0, 0, 100, 100);
        if (sweep_panel <= 0) {
            sweep_panel = 0;
            return;
        }
        sweep_timer = NewCtrl(sweep_panel, CTRL_TIMER, "", 0, 0);
        InstallCtrlCallback(sweep_panel, sweep_timer, sweep, nullptr);
    }
    if (sweep_panel <= 0)
        return;
    SetCtrlAttribute(sweep_panel, sweep_timer, ATTR_INTERVAL, request_seconds / kSweepsPerRequest);
    SetCtrlAttribute(sweep_panel, sweep_timer, ATTR_ENABLED, on ? 1 : 0);
}

void forget(Conversation &c)
{
    c = Conversation{};
    for (const Conversation &other : conversations)
        if (other.handle)
            return;
    run_sweep(false);
}

void show_event(int label)
{
    if (popup_showing)
        return;
    popup_showing = true;
    Vexo_Visualiza_mensaje_de_error(kTitle, etiqueta[label]);
    popup_showing = false;
}

// Takes what the peer has sent, as far as the gathering text holds.
void gather(Conversation &c)
{
    // A full text is answered at its turn first; the layer reports more once this reads again.
    c.unread = c.have >= RELAY_RECEIVE_READ;
    if (c.unread)
        return;
    SocketLink link(c.handle, kQueuedReadMs, SocketLink::kServer);
    const int n = link.read_some(c.text + c.have, RELAY_RECEIVE_READ - c.have);
    trace("SERVIDOR %d: Recibido del CLIENTE. Error: %s Hora: %s\n", number(c.handle), GetTCPErrorString(n < 0 ? n : 0),
          Dame_la_Hora());
    if (n <= 0)
        return;
    const double now = Timer();
    if (c.have == 0)
        c.started = now;
    if (c.unanswered_since < 0)
        c.unanswered_since = now;
    c.have += n;
    c.last_heard = now;
}

// Answers the request in `server_request`: the instrument's reply when it is a whole request that
// the settings allow, the failure reply otherwise. True when it was a whole valid request.
bool answer(unsigned handle, bool whole)
{
    memset(server_reply, 0, sizeof server_reply);
    trace("SERVIDOR %d: Recibidos: %d Mensaje: %s Hora: %s\n", number(handle), datos_read, server_request,
          Dame_la_Hora());

    RelayRequest request;
    int result = 1;
    const bool valid = whole && relay_parse_request(server_request, &request);
    if (valid && request_allowed(handle, request)) {
        if (request.telefono)
            snprintf(server_phone, sizeof server_phone, "%llu", static_cast<unsigned long long>(request.telefono));
        else
            server_phone[0] = '\0';
        char sin_ip[1] = "";
        // The server runs the request on its own port, even where this program is a relay
        // client as well.
        const int cliente = VEXO_CLIENTE;
        VEXO_CLIENTE = 0;
        CmtGetLock(Vexo_Lock);
        result = Vexo_TransmitirDatos(request.puerto, texto_a_mensaje(server_request + RELAY_REQUEST_HEADER),
                                      request.longitud, server_reply, request.velocidad, server_phone, 0, 0, sin_ip, 0);
        CmtReleaseLock(Vexo_Lock);
        VEXO_CLIENTE = cliente;
    }
    // A reply the client could not read whole is no reply either.
    if (result != 0 || server_reply[kReplyCountAt] > RELAY_MAX_REPLY_COUNT)
        memset(server_reply, 0, kFailureBytes);

    p = convierte_mensaje_a_texto(server_reply, server_reply[kReplyCountAt] + kReplyFrameBytes);
    const int length = static_cast<int>(strlen(p));
    trace("SERVIDOR %d. Se van a enviar al CLIENTE %d bytes. Hora: %s\n", number(handle), length, Dame_la_Hora());
    return valid;
}

void close_conversation(Conversation &c)
{
    DisconnectTCPClient(c.handle);
    forget(c);
}

// Sends what the socket takes of the reply going out. Once it has gone, the conversation's quiet
// time and its next request's time start again; a reply that fails, or has not gone whole within
// the write time, closes the conversation (false).
bool send_reply(Conversation &c)
{
    const unsigned left = static_cast<unsigned>(c.reply_length - c.reply_sent);
    const int n = tcp_server_write_now(c.handle, c.reply + c.reply_sent, left);
    if (n > 0)
        c.reply_sent += n;
    const bool gone = c.reply_sent == c.reply_length;
    if (n >= 0 && !gone && Timer() - c.reply_ready < RELAY_SERVER_WRITE_TIMEOUT_MS / 1000.0)
        return true;
    datos_write = n < 0 && c.reply_sent == 0 ? n : c.reply_sent;
    trace("SERVIDOR %d. Se han enviado al CLIENTE %d DATOS: %s Longitud: %d Hora: %s\n", number(c.handle), datos_write,
          c.reply, c.reply_length, Dame_la_Hora());
    if (!gone) {
        close_conversation(c);
        return false;
    }
    c.reply_length = c.reply_sent = 0;
    c.last_heard = c.started = Timer();
    if (c.peer_done && !holds_whole_request(c)) {
        close_conversation(c);
        return false;
    }
    return true;
}

// One turn of a conversation: its first whole request is answered (what follows it waits for the
// next turn); a request that has not ended within its time, or that fills the text without
// ending, gets the failure reply.
void take_turn(Conversation &c)
{
    if (answering || c.reply_length)
        return;
    const char *end = static_cast<const char *>(memchr(c.text, '\0', static_cast<size_t>(c.have)));
    const bool whole = end != nullptr;
    if (!whole && (c.have == 0 || (c.have < RELAY_RECEIVE_READ && Timer() - c.started < request_seconds)))
        return;
    // The request leaves the conversation before the answer, which may process events.
    const int length = whole ? static_cast<int>(end - c.text) + 1 : c.have;
    memcpy(server_request, c.text, static_cast<size_t>(length));
    server_request[length] = '\0';
    datos_read = length;
    c.have -= length;
    memmove(c.text, c.text + length, static_cast<size_t>(c.have));
    c.started = Timer();
    const unsigned handle = c.handle;
    answering = handle;
    const bool valid = answer(handle, whole);
    answering = 0;
    Conversation *again = conversation_of(handle);
    if (!again)
        return;
    if (valid) {
        again->last_request = Timer();
        again->unanswered_since = again->have ? again->started : -1.0;
    }
    snprintf(again->reply, sizeof again->reply, "%s", p);
    again->reply_length = static_cast<int>(strlen(again->reply));
    again->reply_sent = 0;
    again->reply_ready = Timer();
    send_reply(*again);
}

int sweep(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK || answering)
        return 0;
    for (Conversation &c : conversations) {
        if (!c.handle)
            continue;
        const bool waiting = holds_whole_request(c) || c.reply_length;
        if (Timer() - c.last_heard >= idle_seconds ||
            (!waiting && c.unanswered_since >= 0 && Timer() - c.unanswered_since >= RELAY_VALID_REQUEST_SECONDS) ||
            (!waiting && c.peer_done)) {
            close_conversation(c);
            continue;
        }
        if (c.reply_length && !send_reply(c))
            continue;
        const unsigned handle = c.handle;
        take_turn(c);
        Conversation *again = conversation_of(handle);
        if (again && again->unread && !holds_whole_request(*again))
            gather(*again);
    }
    return 0;
}

// The conversation a new client may take the place of: the one that has gone longest without a
// whole valid request, leaving out those with a request or a reply under way.
Conversation *longest_without_request()
{
    Conversation *oldest = nullptr;
    for (Conversation &c : conversations)
        if (c.handle && c.handle != answering && !c.reply_length && !holds_whole_request(c) &&
            (!oldest || c.last_request < oldest->last_request))
            oldest = &c;
    return oldest;
}

void client_connected(unsigned handle, unsigned port)
{
    // Refused peers are closed at once, as are those that find every place busy with a request.
    if (!client_allowed(handle)) {
        DisconnectTCPClient(handle);
        return;
    }
    Conversation *place = conversation_of(0);
    if (!place && (place = longest_without_request()) != nullptr)
        close_conversation(*place);
    if (!place) {
        DisconnectTCPClient(handle);
        return;
    }
    *place = Conversation{};
    place->handle = handle;
    place->port = port;
    place->last_heard = place->last_request = Timer();
    run_sweep(true);
    show_event(LABEL_TCP_CLIENT_CONNECTED);
}

void client_disconnected(unsigned handle)
{
    Conversation *c = conversation_of(handle);
    if (!c)
        return;
    // A client that has only ended its sending side still reads the replies to what it sent.
    if ((holds_whole_request(*c) || c->reply_length || handle == answering) && tcp_server_hold(handle) == 0)
        c->peer_done = true;
    else
        forget(*c);
    show_event(LABEL_TCP_CLIENT_DISCONNECTED);
}

void data_ready(unsigned handle)
{
    Conversation *c = conversation_of(handle);
    if (!c)
        return;
    // While a whole request waits, what comes after it stays queued until that one's turn.
    if (holds_whole_request(*c)) {
        c->unread = true;
        return;
    }
    gather(*c);
    take_turn(*c);
}

} // namespace

int relay_format_request(const RelayRequest &request, char text[RELAY_REQUEST_SIZE])
{
    if (request.puerto < 0 || request.puerto > RELAY_MAX_PORT || request.velocidad < 0 ||
        request.velocidad > RELAY_MAX_BAUD || request.telefono > kLargestPhone || request.longitud < 1 ||
        request.longitud > RELAY_MAX_REQUEST_BYTES)
        return -1;
    const int n = snprintf(text, RELAY_REQUEST_SIZE, "%03d-%05d-%020llu-%03d-%s", request.puerto, request.velocidad,
                           static_cast<unsigned long long>(request.telefono), request.longitud,
                           convierte_mensaje_a_texto(request.bytes, request.longitud));
    return n > 0 && n < RELAY_REQUEST_SIZE ? n : -1;
}

int relay_parse_request(const char *text, RelayRequest *request)
{
    const size_t total = strnlen(text, RELAY_REQUEST_SIZE);
    if (total <= static_cast<size_t>(RELAY_REQUEST_HEADER) || total >= RELAY_REQUEST_SIZE)
        return 0;
    for (int at : {kBaudAt - 1, kPhoneAt - 1, kLengthAt - 1, RELAY_REQUEST_HEADER - 1})
        if (text[at] != '-')
            return 0;
    uint64_t puerto = 0, velocidad = 0, longitud = 0, telefono = 0;
    // A phone text holds at most nineteen digits: the field's first one is a zero.
    if (!digits_value(text, kPortDigits, &puerto) || !digits_value(text + kBaudAt, kBaudDigits, &velocidad) ||
        text[kPhoneAt] != '0' || !digits_value(text + kPhoneAt + 1, kPhoneDigits - 1, &telefono) ||
        !digits_value(text + kLengthAt, kLengthDigits, &longitud))
        return 0;
    const size_t digitos = total - RELAY_REQUEST_HEADER;
    if (longitud < 1 || longitud > RELAY_MAX_REQUEST_BYTES || digitos != longitud * kDigitsPerByte ||
        !are_byte_groups(text + RELAY_REQUEST_HEADER, static_cast<int>(longitud)))
        return 0;
    request->puerto = static_cast<int>(puerto);
    request->velocidad = static_cast<int>(velocidad);
    request->telefono = telefono;
    request->longitud = static_cast<int>(longitud);
    for (int i = 0; i < request->longitud; ++i)
        request->bytes[i] = static_cast<unsigned char>(byte_group(text + RELAY_REQUEST_HEADER + i * kDigitsPerByte));
    return 1;
}

int Vexo_Servidor_TCPIP_conectar(int tcp_port)
{
    if (!Vexo_Lock)
        CmtNewLock(nullptr, 0, &Vexo_Lock);
    char direccion[REG_TEXT_SIZE];
    read_setting(kListenValue, kLoopback, direccion);
    if (tcp_port <= 0 ||
        RegisterTCPServerEx(static_cast<unsigned>(tcp_port), Vexo_Servidor_TCPIP_recibir_de_cliente,
                            reinterpret_cast<void *>(static_cast<uintptr_t>(tcp_port)), direccion) < 0) {
        Vexo_Visualiza_mensaje_de_error(kTitle, etiqueta[LABEL_TCP_SERVER_REGISTER_ERROR]);
        return -1;
    }
    trace("SERVIDOR CONECTADO. Hora: %s\n", Dame_la_Hora());
    return 0;
}

void Vexo_Servidor_TCPIP_desconectar(int tcp_port)
{
    UnregisterTCPServer(static_cast<unsigned>(tcp_port));
    // Its conversations are closed with it, without calling back.
    for (Conversation &c : conversations)
        if (c.handle && c.port == static_cast<unsigned>(tcp_port))
            forget(c);
    trace("SERVIDOR DESCONECTADO. Hora: %s\n", Dame_la_Hora());
}

int Vexo_Cliente_TCPIP_conectar(int tcp_port, const char *server)
{
    unsigned handle = 0;
    const int status = ConnectToTCPServer(&handle, static_cast<unsigned>(tcp_port), server,
                                          Vexo_Cliente_TCPIP_recibir_de_servidor, nullptr, RELAY_CLIENT_TIMEOUT_MS);
    if (status < 0) {
        SetMouseCursor(VAL_DEFAULT_CURSOR);
        MessagePopup(kTitle, etiqueta[LABEL_TCP_SERVER_CONNECT_ERROR]);
        MessagePopup("Error: ", GetTCPErrorString(status));
        trace("CLIENTE. NO SE HA PODIDO CONECTAR AL SERVIDOR. ERROR: %s Hora: %s\n", GetTCPErrorString(status),
              Dame_la_Hora());
        return -1;
    }
    Vexo_handle_tcpip = handle;
    jbus_relay_client = relay_client_exchange;
    trace("CLIENTE. CONECTADO AL SERVIDOR. N_CLIENTE = %d  Hora: %s\n", number(handle), Dame_la_Hora());
    return static_cast<int>(handle);
}

void Vexo_Cliente_TCPIP_desconectar(unsigned int handle)
{
    DisconnectFromTCPServer(handle);
    if (handle == Vexo_handle_tcpip)
        Vexo_handle_tcpip = 0;
    trace("CLIENTE. DESONECTADO DEL SERVIDOR. N_CLIENTE: %d  Hora: %s\n", number(handle), Dame_la_Hora());
}

int Vexo_Servidor_TCPIP_recibir_de_cliente(unsigned handle, int event, int error, void *callbackData)
{
    switch (event) {
    case TCP_CONNECT:
        client_connected(handle, static_cast<unsigned>(reinterpret_cast<uintptr_t>(callbackData)));
        break;
    case TCP_DISCONNECT:
        client_disconnected(handle);
        break;
    case TCP_DATAREADY:
        data_ready(handle);
        break;
    default:
        trace("SERVIDOR %d: Recibido del CLIENTE. Error: %s Hora: %s\n", number(handle), GetTCPErrorString(error),
              Dame_la_Hora());
        break;
    }
    return 0;
}

int Vexo_Cliente_TCPIP_recibir_de_servidor(unsigned handle, int event, int, void *)
{
    if (event == TCP_DATAREADY) {
        client_reply_read(handle);
    } else if (event == TCP_DISCONNECT) {
        // A request still waiting will get no answer now.
        if (recibida_respuesta_de_servidor == -1)
            recibida_respuesta_de_servidor = 0;
        SetMouseCursor(VAL_DEFAULT_CURSOR);
        MessagePopup(kTitle, etiqueta[LABEL_TCP_SERVER_DISCONNECTED]);
        RemovePopup(1);
        QuitUserInterface(0);
    }
    return 0;
}

char *convierte_mensaje_a_texto(const unsigned char *bytes, int count)
{
    const int most = (RELAY_TEXT_SIZE - 1) / kDigitsPerByte;
    if (count > most)
        count = most;
    shared_text[0] = '\0';
    for (int i = 0; i < count; ++i)
        snprintf(shared_text + i * kDigitsPerByte, sizeof shared_text - static_cast<size_t>(i * kDigitsPerByte), "%03d",
                 bytes[i]);
    return shared_text;
}

unsigned char *texto_a_mensaje(const char *text)
{
    const size_t length = strlen(text);
    for (size_t i = 0, at = 0; at < length && i < sizeof shared_message; ++i, at += kDigitsPerByte) {
        char group[kDigitsPerByte + 1] = {};
        strncpy(group, text + at, kDigitsPerByte);
        shared_message[i] = static_cast<unsigned char>(atoi(group));
    }
    return shared_message;
}

char *Dame_la_Hora(void)
{
    const time_t now = time(nullptr);
    return asctime(localtime(&now));
}

void relay_server_set_times(double request_time, double idle_time)
{
    request_seconds = request_time;
    idle_seconds = idle_time;
    if (sweep_panel > 0)
        SetCtrlAttribute(sweep_panel, sweep_timer, ATTR_INTERVAL, request_seconds / kSweepsPerRequest);
}

void relay_server_pass_time(double seconds)
{
    // Without a request time to divide there is no sweep time: one sweep takes all the time.
    const double sweep_seconds = request_seconds > 0 ? request_seconds / kSweepsPerRequest : seconds;
    for (double passed = 0; passed < seconds; passed += sweep_seconds) {
        const double step = std::min(sweep_seconds, seconds - passed);
        for (Conversation &c : conversations) {
            if (!c.handle)
                continue;
            for (double *at : {&c.started, &c.last_heard, &c.last_request, &c.reply_ready})
                *at -= step;
            if (c.unanswered_since >= 0)
                c.unanswered_since -= step;
        }
        sweep(0, 0, EVENT_TIMER_TICK, nullptr, 0, 0);
    }
}

int Vexo_Abrir_Puerto_TCPIP(void)
{
    return 0;
}

int Vexo_Cerrar_Puerto_TCPIP(void)
{
    return 0;
}
