// What every frame codec shares: the request's function as the reply is checked against it, and
// the reply read by a codec's length rule.
#include "link/modbus_codec.h"

#include <algorithm>
#include <cstring>

#include "link/byte_link.h"
#include "link/bytes.h"
#include "link/modbus.h"

// Quantity of bits or registers is read big-endian from bytes 4 and 5, so a frame shorter than six
// bytes gives -1.
int requested_byte_count(const unsigned char *frame, int length)
{
    constexpr int kQuantityAt = 4;  // address, function, first item, then the quantity
    if (length < kQuantityAt + 2)
        return -1;
    const int quantity = read_be16(frame + kQuantityAt);
    // Bits are packed eight to a byte and rounded up: a read of 10 coils asks for (10 + 7) / 8 = 2
    // data bytes.
    if (rtu_is_bit_read(frame[1]))
        return (quantity + 7) / 8;
    // Two bytes per register: a read of 3 registers asks for 6.
    if (rtu_is_register_read(frame[1]))
        return 2 * quantity;
    return -1;
}

void take_requested_echo(const unsigned char *frame, int length, ModbusRequest &request)
{
    if (length < kWriteEchoAt)
        return;
    // Function 21 echoes everything from kWriteEchoAt on; functions 5, 6 and 16 echo four bytes;
    // any other function takes no echo.
    const int echo_length = frame[1] == kFnWriteFileRecord ? length - kWriteEchoAt
                            : rtu_is_write_reply(frame[1]) ? kWriteEchoLength
                                                           : 0;
    if (echo_length == 0 || length < kWriteEchoAt + echo_length ||
        echo_length > static_cast<int>(sizeof request.echo))
        return;
    std::memcpy(request.echo, frame + kWriteEchoAt, echo_length);
    request.echo_length = echo_length;
}

bool answers_request(const unsigned char *pdu, int length, const ModbusRequest &request)
{
    // The function bits are compared without the exception bit, so an exception reply still
    // matches its request's function.
    if (length < 2 || (pdu[1] & kFunctionBits) != (request.function & kFunctionBits))
        return false;
    // An exception carries neither echo nor byte count, so the function alone accepts it.
    if (pdu[1] & kExceptionBit)
        return true;
    if (request.echo_length > 0)
        return length >= kWriteEchoAt + request.echo_length &&
               std::memcmp(pdu + kWriteEchoAt, request.echo, request.echo_length) == 0;
    return request.byte_count < 0 || (length >= kRtuHeaderLength && pdu[2] == request.byte_count);
}

bool rtu_is_write_reply(unsigned char function)
{
    return function == kFnWriteCoil || function == kFnWriteRegister || function == kFnWriteRegisters;
}

bool rtu_is_register_read(unsigned char function)
{
    return function == kFnReadHolding || function == kFnReadInput;
}

bool rtu_is_bit_read(unsigned char function) { return function == kFnReadCoils || function == kFnReadDiscreteInputs; }

int read_reply_rest(ByteLink &link, const FrameCodec &codec, const ModbusRequest &request, unsigned char *reply,
                    int have, int room, int *length)
{
    *length = codec.frame_length(reply, have, request);
    // A length of 0 or -1 stays at or below have, so nothing more is read.
    const int total = std::min(*length, room);
    if (total > have)
        have += link.read_exactly(reply + have, total - have);
    return have;
}
