#pragma once
// What every framing of the simulated instrument shares: function codes, exception codes, the
// CRC of RTU frames and the rule that tells how long an RTU request is.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

enum : uint8_t {
    kReadCoils = 1,
    kReadHoldingRegisters = 3,
    kReadInputRegisters = 4,
    kWriteCoil = 5,
    kWriteRegister = 6,
    kWriteRegisters = 16,
    kReadFileRecord = 20,
    kPrivate = 0x0E,
    kExceptionBit = 0x80,
};

// The maker's private function: its sub-function bytes.
enum : uint8_t {
    kPrivateClear = 0xA9,      // A9 code FF FF
    kPrivateGuarded = 0xAA,    // AA CC password-high password-low code FF
    kPrivateGuarded2 = 0xCC,
    kPrivateClock = 0xA3,      // A3 00 year month day hour minute second
};

enum : uint8_t {
    kIllegalFunction = 1,
    kIllegalDataAddress = 2,
    kIllegalDataValue = 3,
};

constexpr size_t kMbapHeaderSize = 6;    // transaction, protocol, length; the unit id follows
constexpr size_t kMaxRtuFrame = 256;
constexpr uint8_t kFileReferenceType = 6;

// CRC-16/MODBUS: initial 0xFFFF, reflected polynomial 0xA001, no final inversion.
uint16_t crc16(const uint8_t *bytes, size_t count);
// Appends the CRC, low byte first.
void append_crc(std::vector<uint8_t> &frame);
// A frame followed by its own CRC.
bool crc_matches(const uint8_t *frame, size_t count);

// Length of the RTU request (CRC included) that starts at bytes[0]: a positive count once the
// bytes seen tell it, kNeedMoreBytes until they do, kLengthUnknown for a function whose
// requests carry no length (only a silence on the line ends those).
constexpr int kNeedMoreBytes = 0;
constexpr int kLengthUnknown = -1;
int rtu_request_length(const uint8_t *bytes, size_t count);

} // namespace sim
