// The generic runners every command set uses.
#include "instruments/comandos.h"

#include <cstdint>

#include "link/bytes.h"
#include "link/modbus_transport.h"
#include "link/modbus_transporte.h"
#include "link/tramas.h"
#include "platform/utility/utility.h"

// The shared pair used by any runner called with Frames::Shared; two such commands running at the
// same time would overwrite each other's frames.
unsigned char Trama_Envio[kSharedFrameSize];
unsigned char Trama_Respuesta[kSharedFrameSize];

namespace {

// Reply data starts three bytes in, so value 0 of a reply is at reply[3].
constexpr int kDataOffset = 3;  // address, function, byte count

// The request and reply buffers of one command: the shared pair, or buffers of the call.
struct FrameBuffers {
    // Both arrays sit inside every FrameBuffers, and so on the runner's stack, even when the
    // shared pair is used instead.
    unsigned char own_request[kCommandRequestSize];
    unsigned char own_reply[kCommandReplySize];
    unsigned char *request;
    unsigned char *reply;
    // The capacity of the chosen reply buffer, handed to the transaction with the buffer.
    int reply_size;

    explicit FrameBuffers(Frames frames)
    {
        if (frames == Frames::Shared) {
            request = Trama_Envio;
            reply = Trama_Respuesta;
            reply_size = sizeof Trama_Respuesta;
        } else {
            request = own_request;
            reply = own_reply;
            reply_size = sizeof own_reply;
        }
    }
};

float single(const unsigned char *b) { return read_be_float(b); }
int32_t int32(const unsigned char *b) { return static_cast<int32_t>(read_be32(b)); }
uint16_t word(const unsigned char *b) { return read_be16(b); }
// Reinterprets the unsigned word, so 0xFFFE gives -2.
int16_t signed_word(const unsigned char *b) { return static_cast<int16_t>(word(b)); }
unsigned char byte(const unsigned char *b) { return *b; }

// Stores values width-byte values of data, each converted to the buffer's type.
template <typename T, typename F>
void store(T *to, int values, int width, const unsigned char *data, F value)
{
    // Value i starts at data + width * i, each converted by value and cast to T.
    for (int i = 0; i < values; ++i)
        to[i] = static_cast<T>(value(data + width * i));
}

// Coil replies pack eight coils a byte, so 10 coils take (10 + 7) / 8 = 2 bytes; registers take
// two bytes each, so 3 registers take 6.
int data_bytes(unsigned char function, int count) { return function == kFnReadCoils ? (count + 7) / 8 : 2 * count; }

// Only code 1 counts as success; any other code, positive ones included, becomes -1.
int fold(int code) { return code == 1 ? 1 : -1; }

} // namespace

template <typename T>
void decode_values(Decode form, const unsigned char *data, int registers, T *out, int dest)
{
    T *to = out + dest;
    const int width = value_width(form);
    // Values come from the register count and the form's width: 4 registers at width 4 give 2
    // values. Word100 turns 1234 into 12.34, and SignedWord100 turns 0xFF9C into -1.0.
    const int values = 2 * registers / width;
    switch (form) {
    case Decode::None: break;
    case Decode::Float: store(to, values, width, data, single); break;
    case Decode::Int32: store(to, values, width, data, int32); break;
    case Decode::Word: store(to, values, width, data, word); break;
    case Decode::SignedWord: store(to, values, width, data, signed_word); break;
    case Decode::Word100:
        store(to, values, width, data, [](const unsigned char *b) { return word(b) / 100.0; });
        break;
    case Decode::SignedWord100:
        store(to, values, width, data, [](const unsigned char *b) { return signed_word(b) / 100.0; });
        break;
    case Decode::Raw: store(to, values, width, data, byte); break;
    }
}

bool reply_holds(const unsigned char *reply, int reply_length, unsigned char function, int count)
{
    const int bytes = data_bytes(function, count);
    // The length must cover the data and the reply's byte count must match: 2 registers need at
    // least 7 bytes and reply[2] == 4.
    return reply_length >= kDataOffset + bytes && reply[2] == bytes;
}

ModbusResult command_transaction(const LinkArgs &link, unsigned char *request, int length, unsigned char *reply,
                                 int reply_size, int expected)
{
    return modbus_transaction(link.port, request, length, reply, expected, link.tcp_port, link.ip, reply_size);
}

// Rows run in order; a read row sends one request and decodes its reply into out + dest. A span
// row sends nothing and decodes part of the last read's reply: after a read of 32 registers from
// 26, a span at 30 decodes from reply offset 3 + 2 * 4 = 11. On failure, rows already decoded stay
// in out.
template <typename T>
int read_blocks(const LinkArgs &link, const RegisterBlock *blocks, int n, T *out, Frames frames)
{
    FrameBuffers buffers(frames);
    // Points at the last read row; span rows send no request, so the reply buffer still holds that
    // row's data.
    const RegisterBlock *read = nullptr;  // the transaction the span rows decode
    for (int i = 0; i < n; ++i) {
        const RegisterBlock &b = blocks[i];
        if (b.span) {
            // A span outside its transaction's registers is a fault of the table.
            if (read == nullptr || b.first < read->first || b.first + b.count > read->first + read->count)
                return -1;
            decode_values(b.form, buffers.reply + kDataOffset + 2 * (b.first - read->first), b.count, out, b.dest);
            continue;
        }
        if (b.function == kFnReadCoils)
            Vexo_Comando_0x1(link.address, b.first, b.count, buffers.request);
        else
            Vexo_Comando_Lectura(link.address, b.function, b.first, b.count, buffers.request);
        // A row's expected value of zero or more replaces the length computed from its function
        // and count.
        const int expected = b.expected >= 0 ? b.expected : data_bytes(b.function, b.count);
        const ModbusResult result =
            command_transaction(link, buffers.request, kReadLength, buffers.reply, buffers.reply_size, expected);
        if (result.code != 1)
            return -1;
        // A reply short of the values asked for would show bytes never received.
        if (!reply_holds(buffers.reply, result.reply_length, b.function, b.count))
            return -1;
        if (b.function == kFnReadCoils)
            store(out + b.dest, row_values(b), 1, buffers.reply + kDataOffset, byte);
        else
            decode_values(b.form, buffers.reply + kDataOffset, b.count, out, b.dest);
        // The pause comes after the decode and before the next row's request.
        read = &b;
        if (b.pause > 0)
            Delay(b.pause);
    }
    return 1;
}

// The element types of the command sets' buffers.
template void decode_values<unsigned char>(Decode, const unsigned char *, int, unsigned char *, int);
// Explicit instantiations, so other files can use these element types without seeing the template
// bodies.
template void decode_values<short>(Decode, const unsigned char *, int, short *, int);
template void decode_values<unsigned short>(Decode, const unsigned char *, int, unsigned short *, int);
template void decode_values<int>(Decode, const unsigned char *, int, int *, int);
template void decode_values<float>(Decode, const unsigned char *, int, float *, int);
template void decode_values<double>(Decode, const unsigned char *, int, double *, int);
template int read_blocks<unsigned char>(const LinkArgs &, const RegisterBlock *, int, unsigned char *, Frames);
template int read_blocks<short>(const LinkArgs &, const RegisterBlock *, int, short *, Frames);
template int read_blocks<unsigned short>(const LinkArgs &, const RegisterBlock *, int, unsigned short *, Frames);
template int read_blocks<int>(const LinkArgs &, const RegisterBlock *, int, int *, Frames);
template int read_blocks<float>(const LinkArgs &, const RegisterBlock *, int, float *, Frames);
template int read_blocks<double>(const LinkArgs &, const RegisterBlock *, int, double *, Frames);

int write_registers(const LinkArgs &link, int first, int count, const unsigned char *data, Frames frames)
{
    const WriteBlock block{.first = first, .count = count, .offset = 0, .pause = 0};
    return write_blocks(link, &block, 1, data, frames);
}

// Each block is one function-16 request carrying count registers from data + offset. A count below
// zero or above kMaxWriteRegisters ends the call with -1 before anything is sent, and blocks
// already written stay written.
int write_blocks(const LinkArgs &link, const WriteBlock *blocks, int n, const unsigned char *data, Frames frames)
{
    FrameBuffers buffers(frames);
    for (int i = 0; i < n; ++i) {
        const WriteBlock &b = blocks[i];
        if (b.count < 0 || b.count > kMaxWriteRegisters)
            return -1;
        // The builder gets this data length by address, and the value it holds afterwards is the
        // length of the frame sent.
        int length = 2 * b.count;
        Vexo_Comando_16(link.address, b.first, b.count, data + b.offset, buffers.request, &length);
        if (command_transaction(link, buffers.request, length, buffers.reply, buffers.reply_size,
                                kRtuWriteReplyLength)
                .code != 1)
            return -1;
        if (b.pause > 0)
            Delay(b.pause);
    }
    return 1;
}

int switch_coil(const LinkArgs &link, int coil, unsigned char state, Frames frames)
{
    FrameBuffers buffers(frames);
    // Any nonzero state turns the coil on.
    Vexo_Comando_0x5(link.address, coil, state ? kCoilOn : kCoilOff, buffers.request);
    return fold(command_transaction(link, buffers.request, kCoilLength, buffers.reply, buffers.reply_size,
                                    kRtuWriteReplyLength)
                    .code);
}

// The same private-function clear without a password, expecting a kReplyA9 reply.
int clear_a9(const LinkArgs &link, unsigned char code, Frames frames)
{
    FrameBuffers buffers(frames);
    Vexo_Comando_0x0E_2(link.address, code, buffers.request);
    return fold(command_transaction(link, buffers.request, kLength0x0E_2, buffers.reply, buffers.reply_size,
                                    kReplyA9)
                    .code);
}

int clear_with_password(const LinkArgs &link, unsigned short password, unsigned char code, Frames frames)
{
    FrameBuffers buffers(frames);
    // The request carries the password and the code, and the reply awaited is kReplyAACC.
    Vexo_Comando_0x0E(link.address, password, code, buffers.request);
    return fold(command_transaction(link, buffers.request, kLength0x0E, buffers.reply, buffers.reply_size,
                                    kReplyAACC)
                    .code);
}
