#pragma once
// What every instrument command shares: the connection arguments, the request kinds, the wire
// forms, the row factories, the multi-block rule, the switch value and the private 0x0E clears.
// A command is one table of register blocks handed to a runner; the runner builds each request,
// runs it through the transport (modbus_transaction, which hands back the code and the reply's
// length), folds the result into 1 or -1 and decodes into the caller's buffer.
//
// A read command (each row is one transaction); the buffer's element type decides what each
// value is stored as:
//
//   int Vexo_BXN9_LeerDatosInstantaneos(int Puerto, unsigned char Identidad, float out[30],
//                                       char *Telefono, int TCP_Puerto, char *IP)
//   {
//       static const RegisterBlock kBlockTable[] = {
//           {.function = kFnReadInput, .first = 6, .count = 60, .form = Decode::Float}};
//       return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBlockTable, out);
//   }
//
// The maps' own reads are built with read_row. Two blocks into one buffer on the shared static
// pair (the KLV6400 tariff energies):
//       read_row(110, 70, Decode::Float),
//       read_row(180, 60, Decode::Float, {.dest = 35}),
//       ... read_blocks(link, kTariffs, out, Frames::Shared);
// A pause after a block (the head of the KLV6400 harmonics):
//       read_row(1410, 6, Decode::Word, {.pause = kHarmonicsPause}),
//
// One transaction decoded in pieces (span rows follow their transaction row, whose form may be
// Decode::None; a span's first/count name registers inside that transaction's request):
//       {.function = kFnReadInput, .first = 32, .count = 36, .form = Decode::None},
//       span_row(32, 2, Decode::Float, 0),
//       span_row(40, 2, Decode::Float, 1),
//
// Where the buffer is an array and the table is constexpr, naming the table as a template
// argument checks at compile time that every row lands inside the array:
//       float out[8];
//       read_blocks<kVirtual>(link, out);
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
#include "link/modbus_transport.h"
#include "link/modbus_transporte.h"

// The request and reply buffers shared by the KLV6400 commands marked as using them and by the
// library's copy of the KLV6401 set. They keep the last request and reply.
constexpr int kSharedFrameSize = 304;
extern unsigned char Trama_Envio[kSharedFrameSize];
extern unsigned char Trama_Respuesta[kSharedFrameSize];

// Sizes of the buffers a command uses within its own call.
constexpr int kCommandRequestSize = 304;
constexpr int kCommandReplySize = 512;

// The connection arguments every command receives and hands on unchanged.
struct LinkArgs {
    int port;               // the link selector (Puerto)
    unsigned char address;  // the instrument's slave address
    char *phone;
    int tcp_port;
    char *ip;
};

// The wire forms of a block's values. The caller's buffer decides the type each value is stored
// as (a float block into doubles, a word block into floats or ints); dest counts elements of
// that buffer. Data bytes b0 b1 b2 b3 are in the order received.
enum class Decode {
    None,          // decode nothing (the span rows that follow decode the reply)
    Float,         // b0..b3 IEEE single, b0 most significant
    Int32,         // b0..b3 two's complement, b0 most significant
    Word,          // b0 * 256 + b1, unsigned
    SignedWord,    // b0 * 256 + b1, two's complement
    Word100,       // Word divided by 100.0
    SignedWord100, // SignedWord divided by 100.0
    Raw,           // the block's bytes unchanged, two per register, one element each
};

// Decodes the first `registers` registers of data (a reply's data bytes, behind its byte count)
// into out, the first value at element dest. The four-byte forms take two registers per value.
// Instantiated for the element types the command sets use: unsigned char, short, unsigned short,
// int, float and double.
template <typename T>
void decode_values(Decode form, const unsigned char *data, int registers, T *out, int dest);

// One row of a command table: one transaction (function 1, 3 or 4), or a span of the preceding
// transaction's reply.
struct RegisterBlock {
    unsigned char function = kFnReadHolding;
    int first = 0;              // first register (or coil)
    int count = 0;              // registers (coils for function 1)
    Decode form = Decode::Raw;  // function 1 replies are Raw: their data bytes as received
    int dest = 0;               // where the first value lands, in elements of the caller's buffer
    double pause = 0;           // Delay after this transaction, seconds
    int expected = -1;          // the expected length passed to the transport; -1: the data bytes
    bool span = false;          // decode part of the previous transaction's reply
};

// The parts of a read_row row that differ from a plain holding-register read from element 0.
struct ReadOptions {
    int dest = 0;
    double pause = 0;
    int expected = -1;
    unsigned char function = kFnReadHolding;
};
// A read row of the command sets' maps.
constexpr RegisterBlock read_row(int first, int count, Decode form, ReadOptions options = {})
{
    return {.function = options.function, .first = first, .count = count, .form = form, .dest = options.dest,
            .pause = options.pause, .expected = options.expected};
}
// Registers first..first+count-1 of the transaction row above, decoded from element dest.
constexpr RegisterBlock span_row(int first, int count, Decode form, int dest)
{
    return {.first = first, .count = count, .form = form, .dest = dest, .span = true};
}

// Data bytes per value of a form.
constexpr int value_width(Decode form)
{
    return form == Decode::Float || form == Decode::Int32 ? 4 : form == Decode::Raw ? 1 : 2;
}
// The elements a row stores: its values, or for function 1 its data bytes.
constexpr int row_values(const RegisterBlock &b)
{
    if (b.function == kFnReadCoils)
        return (b.count + 7) / 8;
    return b.form == Decode::None ? 0 : 2 * b.count / value_width(b.form);
}
// The elements of the caller's buffer a table writes into: the furthest any of its rows reaches.
constexpr int buffer_extent(const RegisterBlock *blocks, int n)
{
    int extent = 0;
    for (int i = 0; i < n; ++i) {
        const int values = row_values(blocks[i]);
        if (values > 0 && blocks[i].dest + values > extent)
            extent = blocks[i].dest + values;
    }
    return extent;
}
template <int N>
constexpr int buffer_extent(const RegisterBlock (&blocks)[N])
{
    return buffer_extent(blocks, N);
}

// Which request and reply buffers a command uses.
enum class Frames { Own, Shared };

// Runs the blocks in order: builds each request, runs it, stops with -1 at the first failure
// (earlier blocks stay decoded, this one and the later ones leave out as it was), else decodes it
// and pauses where the row names a pause. 1 when every block succeeded. Instantiated for the
// element types decode_values takes.
template <typename T>
int read_blocks(const LinkArgs &link, const RegisterBlock *blocks, int n, T *out, Frames frames = Frames::Own);
template <int N, typename T>
int read_blocks(const LinkArgs &link, const RegisterBlock (&blocks)[N], T *out, Frames frames = Frames::Own)
{
    return read_blocks(link, blocks, N, out, frames);
}
// A constexpr table into an array: refused at compile time when a row would land outside it.
template <const auto &blocks, typename T, int N>
    requires(buffer_extent(blocks) <= N)
int read_blocks(const LinkArgs &link, T (&out)[N], Frames frames = Frames::Own)
{
    return read_blocks(link, blocks, out, frames);
}

// Writes count holding registers from data (2 * count bytes as they go on the wire) with
// function 16, the frame built in the command's buffer. 1 or -1; a count outside 0 to 123 is
// refused with -1 and nothing is sent.
int write_registers(const LinkArgs &link, int first, int count, const unsigned char *data, Frames frames = Frames::Own);

// One write of a multi-block writer: registers first..first+count-1 from data + offset.
struct WriteBlock {
    int first = 0;
    int count = 0;
    int offset = 0;   // byte offset of this block's data in the command's data
    double pause = 0; // Delay after this write, seconds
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
int switch_coil(const LinkArgs &link, int coil, unsigned char state, Frames frames = Frames::Own);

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
int clear_a9(const LinkArgs &link, unsigned char code, Frames frames = Frames::Own);
int clear_with_password(const LinkArgs &link, unsigned short password, unsigned char code, Frames frames = Frames::Own);

// One transaction with the command's connection arguments: the transport's own code (for the few
// commands that pass it on) and the length of the reply it placed. reply_size is the size of the
// reply buffer.
ModbusResult command_transaction(const LinkArgs &link, unsigned char *request, int length, unsigned char *reply,
                                 int reply_size, int expected);
// Whether a reply of reply_length bytes holds the byte count a read of count registers (coils for
// function 1) asks for, and every data byte it announces.
bool reply_holds(const unsigned char *reply, int reply_length, unsigned char function, int count);
