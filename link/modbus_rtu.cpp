// The RTU frame codec: CRC-16 behind the frame, the reply's length read from its function code.
#include <algorithm>
#include <cstring>

#include "link/byte_link.h"

#include "link/modbus.h"
#include "link/modbus_codec.h"
#include "link/modbus_transporte.h"

namespace {

// CRC-16/MODBUS (reflected polynomial 0xA001) sliced by eight: table k gives the CRC of a byte
// followed by k zero bytes, so eight bytes fold into the CRC with eight independent lookups.
constexpr int kSlices = 8;
struct CrcTables {
    unsigned short v[kSlices][256];
    constexpr CrcTables() : v()
    {
        for (int i = 0; i < 256; ++i) {
            unsigned short c = static_cast<unsigned short>(i);
            for (int b = 0; b < 8; ++b)
                c = (c & 1) ? static_cast<unsigned short>((c >> 1) ^ 0xA001) : static_cast<unsigned short>(c >> 1);
            v[0][i] = c;
        }
        for (int k = 1; k < kSlices; ++k)
            for (int i = 0; i < 256; ++i)
                v[k][i] = static_cast<unsigned short>((v[k - 1][i] >> 8) ^ v[0][v[k - 1][i] & 0xFF]);
    }
};
constexpr CrcTables kCrc;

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
    if (request.function != kFnReadCoils && rtu_is_write_reply(function))
        return kRtuWriteReplyLength;
    if (request.function != kFnReadCoils && function == kFnPrivate)
        length = request.expected;
    else if (request.function != kFnReadCoils && function == kFnReadFileRecord)
        length = kRtuHeaderLength + request.expected + 4;
    else if (have < kRtuHeaderLength)
        return 0;
    else
        length = rtu_counted_length(bytes);
    // A length the caller's expected value makes impossible begins no reply.
    return length < kRtuExceptionReplyLength || length > kMaxRtuReplyLength ? -1 : length;
}

bool rtu_answers(const unsigned char *frame, int length, const ModbusRequest &request)
{
    return length >= 2 && frame[0] == request.address && answers_request(frame, length, request);
}

} // namespace

bool rtu_is_write_reply(unsigned char function)
{
    return function == kFnWriteCoil || function == kFnWriteRegister || function == kFnWriteRegisters;
}

bool rtu_is_register_read(unsigned char function)
{
    return function == kFnReadHolding || function == kFnReadInput;
}

int rtu_counted_length(const unsigned char *header) { return kRtuHeaderLength + header[2] + kCrcLength; }

const FrameCodec kRtuCodec = {0, kRtuHeaderLength, true, false, rtu_encode, rtu_frame_length, rtu_answers};

int read_reply_rest(ByteLink &link, const FrameCodec &codec, const ModbusRequest &request, unsigned char *reply,
                    int have, int room, int *length)
{
    *length = codec.frame_length(reply, have, request);
    const int total = std::min(*length, room);
    if (total > have)
        have += link.read_exactly(reply + have, total - have);
    return have;
}

unsigned short modbus_crc16(const unsigned char *bytes, int length)
{
    const auto &t = kCrc.v;
    unsigned short crc = 0xFFFF;
    int i = 0;
    for (; i + kSlices <= length; i += kSlices) {
        const unsigned char *b = bytes + i;
        const unsigned low = (crc ^ b[0]) & 0xFF, high = ((crc >> 8) ^ b[1]) & 0xFF;
        crc = static_cast<unsigned short>(t[7][low] ^ t[6][high] ^ t[5][b[2]] ^ t[4][b[3]] ^ t[3][b[4]] ^
                                          t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]]);
    }
    for (; i < length; ++i)
        crc = static_cast<unsigned short>((crc >> 8) ^ t[0][(crc ^ bytes[i]) & 0xFF]);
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
