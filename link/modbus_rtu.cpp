// The RTU frame codec: CRC-16 behind the frame, the reply's length read from its function code.
#include <cstring>

#include "link/modbus.h"
#include "link/modbus_codec.h"
#include "link/modbus_transporte.h"

namespace {

// CRC-16/MODBUS by table: the reflected polynomial 0xA001, one lookup per byte.
struct CrcTable {
    unsigned short v[256];
    constexpr CrcTable() : v()
    {
        for (int i = 0; i < 256; ++i) {
            unsigned short c = static_cast<unsigned short>(i);
            for (int b = 0; b < 8; ++b)
                c = (c & 1) ? static_cast<unsigned short>((c >> 1) ^ 0xA001) : static_cast<unsigned short>(c >> 1);
            v[i] = c;
        }
    }
};
constexpr CrcTable kCrc;

int rtu_encode(unsigned char *frame, int length, const ModbusRequest &, unsigned char *wire)
{
    Vexo_CalculoCRC_2(frame, length);
    std::memcpy(wire, frame, length + kCrcLength);
    return length + kCrcLength;
}

// The serial length rule: the reply's own function code decides, except that every
// non-exception reply to a read of coils is read by its byte count.
int rtu_frame_length(const unsigned char *bytes, int have, const ModbusRequest &request)
{
    if (have < 2)
        return 0;
    const unsigned char function = bytes[1];
    int length;
    if (function & kExceptionBit)
        return kRtuExceptionReplyLength;
    if (request.function != kFnReadCoils &&
        (function == kFnWriteCoil || function == kFnWriteRegister || function == kFnWriteRegisters))
        return kRtuWriteReplyLength;
    if (request.function != kFnReadCoils && function == kFnPrivate)
        length = request.expected;
    else if (request.function != kFnReadCoils && function == kFnReadFileRecord)
        length = kRtuHeaderLength + request.expected + 4;
    else if (have < kRtuHeaderLength)
        return 0;
    else
        length = kRtuHeaderLength + bytes[2] + kCrcLength;
    // A length the caller's expected value makes impossible begins no reply.
    return length < kRtuExceptionReplyLength || length > kMaxRtuReplyLength ? -1 : length;
}

bool rtu_answers(const unsigned char *frame, int length, const ModbusRequest &request)
{
    return length >= 2 && frame[0] == request.address &&
           (frame[1] & kFunctionBits) == (request.function & kFunctionBits) &&
           carries_requested_count(frame, length, request);
}

} // namespace

const FrameCodec kRtuCodec = {0, true, false, rtu_encode, rtu_frame_length, rtu_answers};

unsigned short modbus_crc16(const unsigned char *bytes, int length)
{
    unsigned short crc = 0xFFFF;
    for (int i = 0; i < length; ++i)
        crc = static_cast<unsigned short>((crc >> 8) ^ kCrc.v[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}

void Vexo_CalculoCRC_2(unsigned char *Buffer, int Longitud)
{
    const unsigned short crc = modbus_crc16(Buffer, Longitud);
    Buffer[Longitud] = static_cast<unsigned char>(crc & 0xFF);
    Buffer[Longitud + 1] = static_cast<unsigned char>(crc >> 8);
}

int rtu_verdict(unsigned char *reply, int n)
{
    // An exception is reported as such even when its CRC is wrong.
    if (n >= 2 && (reply[1] & kExceptionBit))
        return -3;
    Vexo_CalculoCRC_2(reply, n);
    return reply[n] == 0 && reply[n + 1] == 0 ? 1 : -2;
}
