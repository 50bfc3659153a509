// The big-endian field helpers against bytes written by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "link/bytes.h"

namespace {

TEST(BigEndian, SixteenBits)
{
    struct Case {
        unsigned value;
        unsigned char wire[2];
    } cases[] = {
        {0x0000, {0x00, 0x00}}, {0x1234, {0x12, 0x34}}, {0x00FF, {0x00, 0xFF}},
        {0xFF00, {0xFF, 0x00}}, {0xFFFE, {0xFF, 0xFE}}, {0x8001, {0x80, 0x01}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(read_be16(c.wire), c.value);
        EXPECT_EQ(word_of(c.wire[0], c.wire[1]), c.value);
        EXPECT_EQ(high_byte(c.value), c.wire[0]);
        EXPECT_EQ(low_byte(c.value), c.wire[1]);
        // The 0xEE guard bytes on both sides show that write_be16 writes exactly two bytes at the
        // pointer it is given and leaves both neighbours alone.
        unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        write_be16(out + 1, c.value);
        EXPECT_EQ(out[0], 0xEE);
        EXPECT_EQ(out[1], c.wire[0]);
        EXPECT_EQ(out[2], c.wire[1]);
        EXPECT_EQ(out[3], 0xEE);
    }
    // Only the low 16 bits of a wider value, or of a negative one, reach the wire.
    unsigned char out[2];
    write_be16(out, 0x12345678);
    EXPECT_EQ(out[0], 0x56);
    EXPECT_EQ(out[1], 0x78);
    // A negative value splits by its two's-complement bits: -2 ends in 0xFFFE, so the high byte is
    // 0xFF and the low byte is 0xFE. 300 is 0x012C, so its low byte is 0x2C, which is 44.
    EXPECT_EQ(high_byte(-2), 0xFF);
    EXPECT_EQ(low_byte(-2), 0xFE);
    EXPECT_EQ(low_byte(300), 44);
}

// Each float case is checked by value and by bit pattern. The subnormal cases, denorm_min and
// 0x000186A0, show that such values cross both ways unchanged and are not flushed to zero.
TEST(BigEndian, ThirtyTwoBitsAndFloats)
{
    struct Case {
        uint32_t bits;
        float value;
        unsigned char wire[4];
    } cases[] = {
        {0x41200000u, 10.0f, {0x41, 0x20, 0x00, 0x00}},
        {0xC0490FDBu, -3.14159274f, {0xC0, 0x49, 0x0F, 0xDB}},
        {0x3F800000u, 1.0f, {0x3F, 0x80, 0x00, 0x00}},
        {0x00000001u, std::numeric_limits<float>::denorm_min(), {0x00, 0x00, 0x00, 0x01}},
        {0x80000000u, -0.0f, {0x80, 0x00, 0x00, 0x00}},
        {0x000186A0u, 1.40129846e-40f, {0x00, 0x01, 0x86, 0xA0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(read_be32(c.wire), c.bits);
        const float read = read_be_float(c.wire);
        uint32_t read_bits;
        // The bit pattern has to be compared as well as the value, because EXPECT_EQ treats -0.0f
        // as equal to 0.0f and so could not show a lost sign.
        std::memcpy(&read_bits, &read, sizeof read_bits);
        EXPECT_EQ(read_bits, c.bits);
        EXPECT_EQ(read, c.value);

        unsigned char out[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        write_be32(out + 1, c.bits);
        EXPECT_EQ(std::memcmp(out + 1, c.wire, 4), 0);
        // The buffer is refilled with 0xEE, so the float write is judged on its own and cannot
        // pass on bytes left behind by write_be32.
        std::memset(out, 0xEE, sizeof out);
        write_be_float(out + 1, c.value);
        EXPECT_EQ(std::memcmp(out + 1, c.wire, 4), 0);
        EXPECT_EQ(out[0], 0xEE);
        EXPECT_EQ(out[5], 0xEE);
    }
    // A NaN keeps its payload both ways: a value read goes back as it came.
    const unsigned char nan[4] = {0x7F, 0xC1, 0x23, 0x45};
    // The result is compared with memcmp, because a NaN never compares equal to itself as a float.
    unsigned char back[4];
    write_be_float(back, read_be_float(nan));
    EXPECT_EQ(std::memcmp(back, nan, 4), 0);
}

}  // namespace
