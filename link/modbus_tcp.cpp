// The Modbus TCP frame codec: a six-byte header (transaction, protocol, length) ahead of the RTU
// frame without its CRC; the unit identifier is the slave address.
#include "link/modbus_tcp.h"

#include <cstring>

#include "link/bytes.h"
#include "link/modbus.h"

namespace {

constexpr int kMinPdu = 2;  // unit identifier and function code
// The header's fields behind the transaction identifier.
constexpr int kProtocolAt = 2, kLengthAt = 4;
constexpr unsigned kProtocol = 0;  // Modbus

int mbap_encode(unsigned char *frame, int length, const ModbusRequest &request, unsigned char *wire)
{
    write_be16(wire, request.transaction);
    write_be16(wire + kProtocolAt, kProtocol);
    write_be16(wire + kLengthAt, length);
    std::memcpy(wire + kMbapHeaderLength, frame, length);
    return length + kMbapHeaderLength;
}

int mbap_frame_length(const unsigned char *bytes, int have, const ModbusRequest &)
{
    if (have < kMbapHeaderLength)
        return 0;
    // A length that leaves no room for the unit and function, or more than a PDU holds, means
    // these bytes are no Modbus TCP header: nothing after them can be framed either.
    const unsigned length = read_be16(bytes + kLengthAt);
    if (length < kMinPdu || length > kMaxFrameLength)
        return -1;
    return kMbapHeaderLength + static_cast<int>(length);
}

// A reply that says how much it holds (a read's byte count, an exception's one code, a write's
// echo, a file-record write's byte count, as the RTU length rule reads it) is framed by the
// header to exactly that: a header that frames less would hand back bytes that never came, one
// that frames more bytes nobody accounts for.
bool framed_as_it_counts(const unsigned char *pdu, int length)
{
    constexpr int kExceptionPdu = kRtuExceptionReplyLength - kCrcLength;
    constexpr int kWritePdu = kRtuWriteReplyLength - kCrcLength;
    if (pdu[1] & kExceptionBit)
        return length == kExceptionPdu;
    if (rtu_is_write_reply(pdu[1]))
        return length == kWritePdu;
    if (rtu_is_bit_read(pdu[1]) || rtu_is_register_read(pdu[1]) || pdu[1] == kFnWriteFileRecord)
        return length >= kRtuHeaderLength && length == kRtuHeaderLength + pdu[2];
    return true;
}

// Gateways rewrite the unit identifier, so only the transaction and protocol are compared, and
// the function and the byte count a read asked for or the echo of a write: a reply of another
// function that carries this transaction is no answer to it, nor is one its header frames
// otherwise than it counts.
bool mbap_answers(const unsigned char *frame, int length, const ModbusRequest &request)
{
    const unsigned char *pdu = frame + kMbapHeaderLength;
    const int pdu_length = length - kMbapHeaderLength;
    return read_be16(frame) == (request.transaction & 0xFFFF) && read_be16(frame + kProtocolAt) == kProtocol &&
           answers_request(pdu, pdu_length, request) && framed_as_it_counts(pdu, pdu_length);
}

} // namespace

const FrameCodec kMbapCodec = {kMbapHeaderLength, kMbapHeaderLength, false, true, mbap_encode, mbap_frame_length, mbap_answers};
