#pragma once
// What every instrument command shares: the connection arguments, the request kinds, the
// decoding forms, the multi-block rule, the switch value and the private 0x0E clears. A command is
// one table of register blocks handed to a runner; the runner builds each request, runs it
// through Vexo_Transmitir_Modbus, folds the result into 1 or -1 and decodes into the caller's
// buffer.
//
// A read command (each row is one transaction):
//
//   int Vexo_BXN9_LeerDatosInstantaneos(int Puerto, unsigned char Identidad, float out[30],
//                                       char *Telefono, int TCP_Puerto, char *IP)
//   {
//       static const RegisterBlock kBloques[] = {
//           {.function = kFnReadInput, .first = 6, .count = 60, .form = Decode::Float},
//       };
//       return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBloques, out);
//   }
//
// Two blocks into one buffer, a pause after the first, the shared static pair:
//       {.function = kFnReadHolding, .first = 110, .count = 70, .form = Decode::Float, .pause = 0.1},
//       {.function = kFnReadHolding, .first = 180, .count = 60, .form = Decode::Float, .dest = 35},
//       ... read_blocks(link, kBloques, out, Frames::Shared);
//
// One transaction decoded in pieces (span rows follow their transaction row, whose form may be
// Decode::None; a span's first/count name registers inside that transaction's request):
//       {.function = kFnReadInput, .first = 32, .count = 36, .form = Decode::None},
//       {.first = 32, .count = 2, .form = Decode::Float, .dest = 0, .span = true},
//       {.first = 40, .count = 2, .form = Decode::Float, .dest = 1, .span = true},
//
// Writes, switches and clears are one call each:
//       return write_registers(link, 2063, 3, data);
//       return switch_coil(link, 0, state);
//       return clear_a9(link, kClearA9Energy);
//       return clear_with_password(link, password, kClearPwEnergy);
//
// Every read checks that the reply's byte count is the one its request asks for and that the
// reply holds those bytes; a reply that falls short fails the command (-1) and leaves that
// block's place in the caller's buffer as it was.

#include "link/modbus.h"

// The request and reply buffers shared by the KLV6400 commands marked as using them and by the
// library's copy of the KLV6401 set. They keep the last request and reply.
constexpr int kTramaCompartida = 304;
extern unsigned char Trama_Envio[kTramaCompartida];
extern unsigned char Trama_Respuesta[kTramaCompartida];

// Sizes of the buffers a command uses within its own call.
constexpr int kCommandRequestSize = 304;
constexpr int kCommandReplySize = 512;

// The connection arguments every command receives and hands on unchanged.
struct LinkArgs {
    int Puerto;
    unsigned char Identidad;
    char *Telefono;
    int TCP_Puerto;
    char *IP;
};

// Decoding forms. Each names the element type it stores into the caller's buffer; a block's dest
// counts elements of that type (bytes for Raw). Data bytes b0 b1 b2 b3 are in the order received.
enum class Decode {
    None,            // decode nothing (the span rows that follow decode the reply)
    Float,           // b0..b3 IEEE single, b0 most significant -> float
    Double,          // as Float, widened -> double
    Word,            // b0 * 256 + b1 -> 16 bits (uint16_t; a short buffer reads it signed)
    Int32,           // b0..b3 two's complement, b0 most significant -> int32_t
    Word100,         // signed b0 * 256 + b1 divided by 100.0 -> float
    Raw,             // the block's bytes unchanged, two per register -> unsigned char
    // The ways the command sets store values in other types, in the terms above:
    Int32Double,     // Int32 -> double
    SignedWordFloat, // signed word -> float
    WordFloat,       // unsigned word -> float
    WordInt32,       // unsigned word -> int32_t
    WordDouble,      // unsigned word -> double
    UWord100,        // unsigned word divided by 100.0 -> float
};

// Decodes the first `registers` registers of data (a reply's data bytes, behind its byte count)
// into out, the first value at element dest of the form's type (byte dest for Raw). The
// four-byte forms take two registers per value.
void decode_values(Decode form, const unsigned char *data, int registers, void *out, int dest);
// The unsigned 16-bit register i of a reply's data bytes.
inline unsigned register_word(const unsigned char *data, int i)
{
    return static_cast<unsigned>(data[2 * i]) << 8 | data[2 * i + 1];
}

// One row of a command table: one transaction (function 1, 3 or 4), or a span of the preceding
// transaction's reply.
struct RegisterBlock {
    unsigned char function = kFnReadHolding;
    int first = 0;              // first register (or coil)
    int count = 0;              // registers (coils for function 1)
    Decode form = Decode::Raw;  // function 1 replies are Raw: their data bytes as received
    int dest = 0;               // where the first value lands, in elements of the form's type
    double pause = 0;           // Delay after this transaction, seconds
    int expected = -1;          // the expected length passed to the transport; -1: the data bytes
    int show_errors = 1;        // passed to the transport (no visible effect)
    bool span = false;          // decode part of the previous transaction's reply
};

// Which request and reply buffers a command uses.
enum class Frames { Own, Shared };

// Runs the blocks in order: builds each request, runs it, stops with -1 at the first failure
// (earlier blocks stay decoded, this one and the later ones leave out as it was), else decodes it
// and pauses where the row names a pause. 1 when every block succeeded.
int read_blocks(const LinkArgs &link, const RegisterBlock *blocks, int n, void *out, Frames frames = Frames::Own);
template <int N>
int read_blocks(const LinkArgs &link, const RegisterBlock (&blocks)[N], void *out, Frames frames = Frames::Own)
{
    return read_blocks(link, blocks, N, out, frames);
}

// Writes count holding registers from data (2 * count bytes as they go on the wire) with
// function 16, the frame built in the command's buffer. 1 or -1; a count outside 0 to 123 is
// refused with -1 and nothing is sent.
int write_registers(const LinkArgs &link, int first, int count, const unsigned char *data, int show_errors = 1,
                    Frames frames = Frames::Own);

// One write of a multi-block writer: registers first..first+count-1 from data + offset.
struct WriteBlock {
    int first = 0;
    int count = 0;
    int offset = 0;   // byte offset of this block's data in the command's data
    double pause = 0; // Delay after this write, seconds
    int show_errors = 1;
};
int write_blocks(const LinkArgs &link, const WriteBlock *blocks, int n, const unsigned char *data,
                 Frames frames = Frames::Own);
template <int N>
int write_blocks(const LinkArgs &link, const WriteBlock (&blocks)[N], const unsigned char *data,
                 Frames frames = Frames::Own)
{
    return write_blocks(link, blocks, N, data, frames);
}

// Switch value: a non-zero state writes 0xFF00 to the coil (function 5), zero writes 0x0000.
constexpr int kCoilOn = 0xFF00, kCoilOff = 0x0000;
int switch_coil(const LinkArgs &link, int coil, unsigned char state, int show_errors = 1,
                Frames frames = Frames::Own);

// Private function 0x0E clears. The reply is not decoded: the transaction's result decides.
// A9 form (no password), codes of the KLV6400 map:
enum : unsigned char {
    kClearA9Energy = 0xA0,
    kClearA9MaxDemand = 0xA1,
    kClearA9MaxMin = 0xA2,
    kClearA9EventRecord = 0xA3,
    kClearA9PulseCounters = 0xA6,
};
// AA CC form, carrying the instrument's user password:
enum : unsigned char {
    kClearPwEnergy = 1,
    kClearPwMaxDemand = 2,
    kClearPwMaxMin = 3,
    kClearPwPulseCounters = 5,
    kClearPwHourCounter = 6,
    kClearPwHistory = 7,
};
// The whole replies, CRC included, passed as the expected length.
constexpr int kReplyA9 = 8;
constexpr int kReplyAACC = 10;
int clear_a9(const LinkArgs &link, unsigned char code, int show_errors = 1, Frames frames = Frames::Own);
int clear_with_password(const LinkArgs &link, unsigned short password, unsigned char code, int show_errors = 1,
                        Frames frames = Frames::Own);

// One transaction with the command's connection arguments, returning the transport's own code
// (for the few commands that pass it on). reply_size is the size of the reply buffer.
int command_transaction(const LinkArgs &link, unsigned char *request, int length, unsigned char *reply,
                        int reply_size, int expected, int show_errors);
// Whether the last reply (in reply) holds the byte count a read of count registers (coils for
// function 1) asks for, and every data byte it announces.
bool reply_holds(const unsigned char *reply, unsigned char function, int count);
