// Decoding a 60-register block of singles, beside a plain copy of the same 120 bytes.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "instruments/comandos.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 2000000;
// Each value is a 32-bit float spread over two 16-bit registers, so 60 registers hold 30 values in
// 120 bytes.
constexpr int kRegisters = 60, kValues = kRegisters / 2;

// Keeps the compiler from dropping work whose result nothing reads.
void keep(void *p) { asm volatile("" : : "g"(p) : "memory"); }

template <typename F>
double seconds_of(F f)
{
    // Times all kRounds calls together on the steady clock and returns the total in seconds.
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i)
        f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main()
{
    unsigned char data[2 * kRegisters];
    for (int i = 0; i < kValues; ++i) {
        const float v = 230.0f + i;
        unsigned bits;
        std::memcpy(&bits, &v, 4);
        // Writes the float's bits most significant byte first, so value i fills data[4*i] to
        // data[4*i+3].
        for (int b = 0; b < 4; ++b)
            data[4 * i + b] = static_cast<unsigned char>(bits >> (24 - 8 * b));
    }
    float out[kValues];
    unsigned char copy[sizeof data];
    const double decode = seconds_of([&] {
        // Marking the buffers read and written on every call keeps the compiler from hoisting the
        // work out of the loop.
        keep(data);
        decode_values(Decode::Float, data, kRegisters, out, 0);
        keep(out);
    });
    const double plain = seconds_of([&] {
        keep(data);
        std::memcpy(copy, data, sizeof data);
        keep(copy);
    });
    // 2,000,000 rounds of 30 values each gives 60 million values per timed loop.
    const double values = static_cast<double>(kRounds) * kValues;
    std::printf("float block of %d registers: %.1f M values/s decoded, %.1f M values/s copied, ratio %.2f\n",
                kRegisters, values / decode / 1e6, values / plain / 1e6, plain / decode);
    return 0;
}
