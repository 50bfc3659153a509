// The Modbus TCP frame codec: a six-byte header (transaction, protocol, length) ahead of the RTU
// frame without its CRC; the unit identifier is the slave address.
#include <cstring>

#include "link/modbus.h"
#include "link/modbus_codec.h"

namespace {

constexpr int kMinPdu = 2;  // unit identifier and function code

unsigned field(const unsigned char *bytes, int at) { return static_cast<unsigned>(bytes[at]) << 8 | bytes[at + 1]; }

int mbap_encode(unsigned char *frame, int length, const ModbusRequest &request, unsigned char *wire)
{
    wire[0] = static_cast<unsigned char>(request.transaction >> 8);
    wire[1] = static_cast<unsigned char>(request.transaction);
    wire[2] = 0;
    wire[3] = 0;
    wire[4] = static_cast<unsigned char>(length >> 8);
    wire[5] = static_cast<unsigned char>(length);
    std::memcpy(wire + kMbapHeaderLength, frame, length);
    return length + kMbapHeaderLength;
}

int mbap_frame_length(const unsigned char *bytes, int have, const ModbusRequest &)
{
    if (have < kMbapHeaderLength)
        return 0;
    // A length that leaves no room for the unit and function, or more than a PDU holds, means
    // these bytes are no Modbus TCP header: nothing after them can be framed either.
    const unsigned length = field(bytes, 4);
    if (length < kMinPdu || length > kMaxFrameLength)
        return -1;
    return kMbapHeaderLength + static_cast<int>(length);
}

// Gateways rewrite the unit identifier, so only the transaction and protocol are compared, and
// the byte count a read asked for.
bool mbap_answers(const unsigned char *frame, int length, const ModbusRequest &request)
{
    return field(frame, 0) == (request.transaction & 0xFFFF) && field(frame, 2) == 0 &&
           carries_requested_count(frame + kMbapHeaderLength, length - kMbapHeaderLength, request);
}

} // namespace

const FrameCodec kMbapCodec = {kMbapHeaderLength, false, true, mbap_encode, mbap_frame_length, mbap_answers};
