#pragma once
// Bytes as they travel: every field on the wire is big-endian (a register high byte first; a
// 32-bit value or an IEEE-754 single in two registers, high word first), whatever the computer's
// own byte order. Everything that assembles or splits such a field goes through these, so the
// order is written down once. Beside them, the char view the port's read and write calls take.

#include <bit>
#include <cstdint>

constexpr unsigned char high_byte(unsigned v) { return static_cast<unsigned char>((v >> 8) & 0xFF); }
constexpr unsigned char low_byte(unsigned v) { return static_cast<unsigned char>(v & 0xFF); }

constexpr uint16_t word_of(unsigned char high, unsigned char low)
{
    return static_cast<uint16_t>(high << 8 | low);
}

constexpr uint16_t read_be16(const unsigned char *b) { return word_of(b[0], b[1]); }

constexpr uint32_t read_be32(const unsigned char *b)
{
    return static_cast<uint32_t>(read_be16(b)) << 16 | read_be16(b + 2);
}

constexpr float read_be_float(const unsigned char *b) { return std::bit_cast<float>(read_be32(b)); }

// Only the value's low 16 bits are written.
constexpr void write_be16(unsigned char *b, unsigned v)
{
    b[0] = high_byte(v);
    b[1] = low_byte(v);
}

constexpr void write_be32(unsigned char *b, uint32_t v)
{
    write_be16(b, v >> 16);
    write_be16(b + 2, v & 0xFFFF);
}

constexpr void write_be_float(unsigned char *b, float v) { write_be32(b, std::bit_cast<uint32_t>(v)); }

inline char *bytes(unsigned char *p) { return reinterpret_cast<char *>(p); }
inline const char *bytes(const unsigned char *p) { return reinterpret_cast<const char *>(p); }
