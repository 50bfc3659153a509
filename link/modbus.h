#pragma once
// What every Modbus framing shares: function codes, fixed lengths and the sizes that bound a frame.
// The transport, the request builders and the command sets name these; no bare numbers in the logic.

enum : unsigned char {
    kFnReadCoils = 1,
    kFnReadDiscreteInputs = 2,
    kFnReadHolding = 3,
    kFnReadInput = 4,
    kFnWriteCoil = 5,
    kFnWriteRegister = 6,
    kFnPrivate = 0x0E,        // the maker's own function (clears, password, clock)
    kFnWriteRegisters = 16,
    kFnReadFileRecord = 20,
    kFnWriteFileRecord = 21,
};

// An exception reply carries the request's function code with this bit set.
constexpr unsigned char kExceptionBit = 0x80;
constexpr unsigned char kFunctionBits = 0x7F;

constexpr int kCrcLength = 2;
// Address, function code, byte count: the part of a serial reply read before its length is known.
constexpr int kRtuHeaderLength = 3;
// What a reply to a write (functions 5, 6 and 16) echoes of its request, behind the address and
// function code: the coil's or register's address and the value, or the first register and the
// quantity. A reply to a file-record write (21) echoes the whole request from there on.
constexpr int kWriteEchoAt = 2;
constexpr int kWriteEchoLength = 4;
// Replies whose length the function code fixes, CRC included.
// Functions 5, 6 and 16: address, function, the echo, CRC.
constexpr int kRtuWriteReplyLength = kWriteEchoAt + kWriteEchoLength + kCrcLength;
constexpr int kRtuExceptionReplyLength = 5;  // address, function | 0x80, exception code, CRC
// Ahead of a file-record reply's data: byte count, sub-reply length and reference type follow the
// address and function code.
constexpr int kFileRecordReplyOverhead = 5;
// The reference type of every file-record sub-request and sub-reply.
constexpr unsigned char kFileRecordReference = 6;

// The Modbus TCP header ahead of the unit identifier: transaction, protocol, length.
constexpr int kMbapHeaderLength = 6;

// Longest frame from the slave address on, without CRC: address plus the protocol's 253-byte PDU.
constexpr int kMaxFrameLength = 254;
// Longest serial reply: header, 255 data bytes, CRC.
constexpr int kMaxRtuReplyLength = kRtuHeaderLength + 255 + kCrcLength;

// The caller's expected length is read only for these two functions; outside these ranges it is a
// caller error.
constexpr int kPrivateExpectedMin = 5, kPrivateExpectedMax = 260;       // whole reply, CRC included
constexpr int kFileRecordExpectedMin = 0, kFileRecordExpectedMax = 253; // record-data bytes

// One request may write at most this many registers, and read at most this many.
constexpr int kMaxWriteRegisters = 123;
constexpr int kMaxReadRegisters = 125;
