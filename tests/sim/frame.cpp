/*
 * Provides the CRC-16 used by Modbus RTU frames and the rule that measures an RTU request from its
 * function code and, where needed, its byte-count field. The link uses rtu_request_length to cut
 * frames out of a byte stream, and crc16 for appending and checking CRCs.
 */
#include "tests/sim/frame.h"

namespace sim {

uint16_t crc16(const uint8_t *bytes, size_t count)
{
    // Each byte is folded into the low end and shifted out one bit at a time, which is the
    // reflected form of the algorithm.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

void append_crc(std::vector<uint8_t> &frame)
{
    uint16_t crc = crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
}

// Running the CRC over a frame that ends with its own low-byte-first CRC gives 0. Four bytes is
// the shortest frame: address, function and two CRC bytes.
bool crc_matches(const uint8_t *frame, size_t count)
{
    return count >= 4 && crc16(frame, count) == 0;
}

int rtu_request_length(const uint8_t *bytes, size_t count)
{
    if (count < 2)
        return kNeedMoreBytes;
    switch (bytes[1]) {
    case kReadCoils:
    case kReadHoldingRegisters:
    case kReadInputRegisters:
    case kWriteCoil:
    case kWriteRegister:
        // Address, function, four bytes of fields and a two-byte CRC.
        return 8;
    case kWriteRegisters:       // address fn first(2) count(2) bytes data CRC
        // Byte 6 is the data byte count; for example, writing two registers gives 4, so the
        // request is 7 + 4 + 2 = 13 bytes.
        return count < 7 ? kNeedMoreBytes : 7 + bytes[6] + 2;
    case kReadFileRecord:       // address fn bytes sub-requests CRC
        return count < 3 ? kNeedMoreBytes : 3 + bytes[2] + 2;
    case kPrivate:
        if (count < 3)
            return kNeedMoreBytes;
        // The sub-function at byte 2 fixes the length; an unlisted sub-function cannot be
        // measured.
        switch (bytes[2]) {
        case kPrivateClear: return 6 + 2;
        case kPrivateGuarded: return 8 + 2;
        case kPrivateClock: return 10 + 2;
        default: return kLengthUnknown;
        }
    default:
        return kLengthUnknown;
    }
}

} // namespace sim
