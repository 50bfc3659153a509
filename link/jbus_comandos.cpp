/*
 * Instrument commands built on the JBus exchange. Each public command packs its port, speed,
 * phone, display flag and TCP address into a Link. read_block or write_registers then builds a
 * read (kFnReadInput) or a function-16 write and runs it through Vexo_TransmitirDatos, which
 * writes the CRC behind it. Reads check the reply's function and byte count before taking a value
 * from fixed reply offsets. Vexo_TransmitirDatos_ASCII runs its own 300-baud serial exchange under
 * the shared retry rule, and two formatters turn numbers into fixed-width digit text.
 */
#include "link/jbus_comandos.h"

#include <cstring>

#include "link/bytes.h"
#include "link/byte_link.h"
#include "link/jbus.h"
#include "link/modbus.h"
#include "link/semaforo.h"
#include "platform/rs232/rs232.h"

namespace {

// A request plus the CRC written behind it must fit here. A write of count registers takes 7 + 2 x
// count + 2 bytes, so at most 3 registers; the float write's 2 registers take 13.
constexpr int kRequestSize = 16;
// Address, function, first register and register count, two bytes each for the last two.
constexpr int kReadRequestLength = 6;
// Address, function, first register, register count, byte count: ahead of a write's data.
constexpr int kWriteHeaderLength = 7;

// Where the commands' values live in the instrument.
constexpr unsigned short kIdentityRegister = 0x32E4;
constexpr unsigned short kSerialRegister = 0x32DA;
constexpr unsigned short kTypeRegister = 0x32E5;
constexpr unsigned short kResetRegister = 0x3930;

// A read: the block asked for, and the reply bytes (counted from the slave address) that hold the
// value wanted.
struct ReadBlock {
    unsigned short first;
    unsigned char count;
    int first_byte;
    int bytes;
};
constexpr ReadBlock kIdentity = {kIdentityRegister, 1, 4, 1};  // the register's low byte
// The first two registers of the serial number block carry nothing the command wants.
constexpr ReadBlock kSerialNumber = {kSerialRegister, 5, 7, 6};
// The whole block: its three registers give the six characters.
constexpr ReadBlock kType = {kTypeRegister, 3, 3, 6};
constexpr unsigned char kFloatRegisters = 2;
constexpr int kFloatBytes = 4;

// The arguments every command forwards to Vexo_TransmitirDatos; the extra time-out flag is always
// passed as 0.
struct Link {
    int puerto;
    int velocidad;
    char *telefono;
    int visualiza;
    char *ip;
    int tcp_puerto;
};

// Runs the read; 0 with the reply in `reply` when it answers this very request and holds the
// bytes wanted, -1 otherwise.
int read_block(const Link &link, unsigned char address, const ReadBlock &block, unsigned char *reply)
{
    // The register count's high byte is fixed at 0, so a block holds at most 255 registers. The
    // exchange writes the CRC into bytes 6 and 7.
    unsigned char pregunta[kRequestSize] = {address, kFnReadInput, high_byte(block.first), low_byte(block.first),
                                            0,         block.count};
    if (Vexo_TransmitirDatos(link.puerto, pregunta, kReadRequestLength, reply, link.velocidad, link.telefono,
                             link.visualiza, 0, link.ip, link.tcp_puerto) != 0)
        return -1;
    // The byte count must reach past the value wanted: for kSerialNumber, kRtuHeaderLength +
    // reply[2] must be at least 7 + 6 = 13.
    if (reply[1] != kFnReadInput || kRtuHeaderLength + reply[2] < block.first_byte + block.bytes)
        return -1;
    return 0;
}

// Writes `count` registers from `data` (2 x count bytes, high byte first) with function 16; the
// exchange's result.
int write_registers(const Link &link, unsigned char address, unsigned short first, unsigned char count,
                    const unsigned char *data)
{
    // The last header byte is the data byte count, 2 x count. The reply of the write lands in a
    // local buffer and is not looked at.
    unsigned char pregunta[kRequestSize] = {address, kFnWriteRegisters, high_byte(first), low_byte(first),
                                            0,         count,             low_byte(2 * count)};
    std::memcpy(pregunta + kWriteHeaderLength, data, 2 * count);
    unsigned char respuesta[JBUS_REPLY_SIZE];
    return Vexo_TransmitirDatos(link.puerto, pregunta, kWriteHeaderLength + 2 * count, respuesta, link.velocidad,
                                link.telefono, link.visualiza, 0, link.ip, link.tcp_puerto);
}

// A text of six characters, ending early at a zero byte.
int read_text(const Link &link, unsigned char address, const ReadBlock &block, char *target)
{
    unsigned char respuesta[JBUS_REPLY_SIZE];
    if (read_block(link, address, block, respuesta) != 0)
        return -1;
    // The copy stops at block.bytes or at the first zero byte, so target needs block.bytes + 1
    // chars (7 for both text blocks) to hold the terminator.
    const unsigned char *text = respuesta + block.first_byte;
    int i = 0;
    for (; i < block.bytes && text[i] != 0; ++i)
        target[i] = static_cast<char>(text[i]);
    target[i] = '\0';
    return 0;
}

constexpr int kAsciiBaud = 300;

// Unchecked: a value out of 0..9 gives the character that far from '0', as the formatters say.
char digit_char(int digit) { return static_cast<char>('0' + digit); }

} // namespace

int Vexo_LeerIdentidad(int port, unsigned char address, unsigned char *identity, int baud, char *phone,
                       char *ip, int tcp_port)
{
    unsigned char respuesta[JBUS_REPLY_SIZE];
    // The identity read always shows its failures (show 1), while the text reads take show from
    // their caller.
    if (read_block({port, baud, phone, 1, ip, tcp_port}, address, kIdentity, respuesta) != 0)
        return -1;
    *identity = respuesta[kIdentity.first_byte];
    return 0;
}

int Vexo_LeerNumeroSerie(int port, unsigned char address, char *serial_number, int baud, char *phone,
                         int show, char *ip, int tcp_port)
{
    return read_text({port, baud, phone, show, ip, tcp_port}, address, kSerialNumber, serial_number);
}

int Vexo_LeerTipoAparato(int port, unsigned char address, char *kind, int baud, char *phone,
                         int show, char *ip, int tcp_port)
{
    return read_text({port, baud, phone, show, ip, tcp_port}, address, kType, kind);
}

int Vexo_EscribirIdentidad(int port, unsigned char address, unsigned char new_address, int baud,
                           char *phone, char *ip, int tcp_port)
{
    // The new address is the register's low byte with a high byte of 0, the same byte kIdentity
    // reads back.
    const unsigned char data[2] = {0, new_address};
    return write_registers({port, baud, phone, 1, ip, tcp_port}, address, kIdentityRegister, 1, data) == 0
               ? 0
               : -1;
}

int Vexo_ResetInstrumento(int port, unsigned char address, int baud, char *phone, char *ip,
                          int tcp_port)
{
    const unsigned char data[2] = {0, 0};
    // Unlike the identity and float writes, this returns the exchange's result unchanged, 1 on
    // failure.
    return write_registers({port, baud, phone, 1, ip, tcp_port}, address, kResetRegister, 1, data);
}

int Vexo_Escribir_Float(int port, unsigned char address, int baud, char *phone, unsigned char register_high,
                        unsigned char register_low, float value, int swap, char *ip, int tcp_port)
{
    unsigned char data[kFloatBytes];
    // With swap set, the two 16-bit words trade places before the write, so bytes A B C D go out
    // as C D A B.
    write_be_float(data, value);
    if (swap)
        Vexo_CambioModbusJbus(data);
    return write_registers({port, baud, phone, 1, ip, tcp_port}, address,
                           word_of(register_high, register_low), kFloatRegisters, data) == 0
               ? 0
               : -1;
}

int Vexo_Leer_Float(int port, unsigned char address, int baud, char *phone, unsigned char register_high,
                    unsigned char register_low, float *value, int swap, char *ip, int tcp_port)
{
    // Two registers, whose four data bytes are taken straight after the reply header.
    const ReadBlock block = {word_of(register_high, register_low), kFloatRegisters, kRtuHeaderLength, kFloatBytes};
    unsigned char respuesta[JBUS_REPLY_SIZE];
    if (read_block({port, baud, phone, 1, ip, tcp_port}, address, block, respuesta) != 0)
        return -1;
    unsigned char *data = respuesta + block.first_byte;
    // The swap is made in the reply buffer before decoding, undoing the word order a swapped write
    // used.
    if (swap)
        Vexo_CambioModbusJbus(data);
    *value = read_be_float(data);
    return 0;
}

// Exchanges the two 16-bit halves of four bytes in place. Each half keeps its own byte order, so
// applying it twice restores the input.
void Vexo_CambioModbusJbus(unsigned char *bytes)
{
    unsigned char swap = bytes[0];
    bytes[0] = bytes[2];
    bytes[2] = swap;
    swap = bytes[1];
    bytes[1] = bytes[3];
    bytes[3] = swap;
}

int Vexo_TransmitirDatos_ASCII(int port, unsigned char *request, int length, unsigned char *reply,
                               int show, int reply_length)
{
    // Opens at the fixed 300 baud with default framing; the time-out is that rate's entry in the
    // baud table.
    if (jbus_open_port(port, kAsciiBaud) < 0)
        return jbus_port_failure(port, show);
    SerialLink link(port, jbus_base_timeout(kAsciiBaud));
    link.flush();
    // The request buffer needs room for the two CRC bytes written behind length.
    Vexo_CalculoCRC(request, length);
    const int total = length + kCrcLength;
    // Write, body and CRC failures get one more try each. A short echo ends the exchange at once.
    const int outcome = jbus_attempts(link, [&] {
        jbus_trace_request(request, total);
        link_show_picture(ICONO_ENVIO);
        if (link.write_all(request, total) < total)
            return JBUS_WRITE_FAILURE;
        // The line echoes what was sent; a short echo means no instrument, and is not retried.
        if (link.read_exactly(reply, total) < total)
            return JBUS_ECHO_FAILURE;
        link_show_picture(ICONO_RESPUESTA);
        // reply_length counts the whole reply including its CRC, and the reply overwrites the
        // echo, so reply must hold both total and reply_length bytes. A reply_length of 2 or less
        // always fails as a body failure.
        const int got = reply_length > 0 ? link.read_exactly(reply, reply_length) : 0;
        jbus_trace_reply(reply, got, reply_length);
        if (got < reply_length || reply_length <= kCrcLength)
            return JBUS_BODY_FAILURE;
        if (!jbus_crc_matches(reply, reply_length - kCrcLength))
            return JBUS_CRC_FAILURE;
        return JBUS_ANSWERED;
    });
    // jbus_serial_failure closes the port (close_port 1), shows no phone number and returns 1.
    if (outcome != JBUS_ANSWERED)
        return jbus_serial_failure(port, request, kAsciiBaud, "", show, 1, outcome);
    CloseCom(port);
    link_show_picture(ICONO_REPOSO);
    return 0;
}

// Writes 11 bytes: a blank at text[0], four places for 10000 down to 10 left blank until the first
// nonzero digit, the units, a point, three decimals and a terminator. For 123.5 this gives "
// 123.500". A value of 100000 or more puts a character beyond '9' in text[1].
int Vexo_FloatToAscii(float value, char *text)
{
    static const float kPlaces[] = {10000.0f, 1000.0f, 100.0f, 10.0f};
    std::memset(text, ' ', 5);
    bool written = false;
    for (int i = 0; i < 4; ++i) {
        const int digit = static_cast<int>(value / kPlaces[i]);
        if (digit != 0 || written) {
            text[i + 1] = digit_char(digit);
            written = true;
        }
        value -= static_cast<float>(digit) * kPlaces[i];
    }
    int digit = static_cast<int>(value);
    text[5] = digit_char(digit);
    value -= static_cast<float>(digit);
    text[6] = '.';
    // Each decimal is cut off, not rounded.
    for (int i = 7; i <= 9; ++i) {
        value *= 10.0f;
        digit = static_cast<int>(value);
        text[i] = digit_char(digit);
        value -= static_cast<float>(digit);
    }
    text[10] = '\0';
    return 0;
}

// Two characters, tens then units, with no terminator: 7 gives "07". Values of 100 or more give a
// first character beyond '9'.
int Vexo_CharTo2Ascii(unsigned char value, char *text)
{
    text[0] = digit_char(value / 10);
    text[1] = digit_char(value % 10);
    return 0;
}
