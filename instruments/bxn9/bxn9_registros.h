#pragma once
// The BXN9 register map: first registers and counts of its blocks, in register order.

// Instantaneous measurements: input registers 6 to 65, thirty IEEE singles of two registers each,
// in the order of the kBxn9Value* indices below.
constexpr int kBxn9InstantaneousRegister = 6;
constexpr int kBxn9InstantaneousCount = 30;
constexpr int kBxn9InstantaneousRegisterCount = 2 * kBxn9InstantaneousCount;

// Index of each instantaneous value; value k sits at register kBxn9InstantaneousRegister + 2k.
enum {
    kBxn9ValueV1, kBxn9ValueV2, kBxn9ValueV3, kBxn9ValueV12, kBxn9ValueV23, kBxn9ValueV31,
    kBxn9ValueIL1, kBxn9ValueIL2, kBxn9ValueIL3, kBxn9ValueIFN,
    kBxn9ValueP1, kBxn9ValueP2, kBxn9ValueP3, kBxn9ValueP123,
    kBxn9ValueQ1, kBxn9ValueQ2, kBxn9ValueQ3, kBxn9ValueQ123,
    kBxn9ValueS1, kBxn9ValueS2, kBxn9ValueS3, kBxn9ValueS123,
    kBxn9ValuePF1, kBxn9ValuePF2, kBxn9ValuePF3, kBxn9ValuePF,
    kBxn9ValueFrequency, kBxn9ValueMeanPhaseVoltage, kBxn9ValueMeanLineVoltage, kBxn9ValueMeanCurrent,
};
constexpr int bxn9_instantaneous_register(int k) { return kBxn9InstantaneousRegister + 2 * k; }

// Total harmonic distortion: input registers 528 to 533, signed hundredths, in the order
// THDV1, THDV2, THDV3, THDIL1, THDIL2, THDIL3.
constexpr int kBxn9ThdRegister = 528;
constexpr int kBxn9ThdCount = 6;

// Measurement blocks. Holding registers unless marked input.
constexpr int kBxn9EnergyTimeRegister = 66;         // 22 values: singles, and int32 at 9, 10, 20, 21
constexpr int kBxn9EnergyTimeRegisterCount = 44;
constexpr int kBxn9VirtualRegister = 26;            // input: the instantaneous block's totals ...
constexpr int kBxn9VirtualRegisterCount = 32;
constexpr int kBxn9VirtualRegister2 = 66;           // ... then four further singles (input)
constexpr int kBxn9VirtualRegisterCount2 = 8;
constexpr int kBxn9TariffCounterRegister = 110;
constexpr int kBxn9TariffCounterRegisterCount = 68;
constexpr int kBxn9MaxMinRegister = 178;
constexpr int kBxn9MaxMinRegisterCount = 108;
constexpr int kBxn9MaxDemandRegister = 286;
constexpr int kBxn9MaxDemandRegisterCount = 44;
constexpr int kBxn9TariffCostRegister = 336;
constexpr int kBxn9TariffCostRegisterCount = 68;
constexpr int kBxn9TariffCo2Register = 404;
constexpr int kBxn9TariffCo2RegisterCount = 68;
constexpr int kBxn9QualityRegister = 512;           // signed words
constexpr int kBxn9QualityRegisterCount = 15;
constexpr int kBxn9HarmonicsThdRegisterCount = 18;  // input, from kBxn9ThdRegister, unsigned words
constexpr int kBxn9FftRegister = 546;               // six blocks of 62 unsigned words
constexpr int kBxn9FftBlockRegisterCount = 62;
constexpr int kBxn9FftBlocks = 6;
constexpr int kBxn9FftStride = 70;                  // elements between blocks in the reader's array
constexpr int kBxn9CostConfigRegister = 2080;       // unsigned hundredths
constexpr int kBxn9CostConfigRegisterCount = 32;
constexpr int kBxn9Co2ConfigRegister = 2112;        // unsigned hundredths
constexpr int kBxn9Co2ConfigRegisterCount = 32;
constexpr int kBxn9MaxDemandConfigRegister = 2224;
constexpr int kBxn9MaxDemandConfigRegisterCount = 4;

// Device configuration (input registers, written with function 16 at the same addresses).
constexpr int kBxn9DateTimeRegister = 496;      // holding 496-498 written; 496-499 read
constexpr int kBxn9DateTimeWrittenRegisterCount = 3;
constexpr int kBxn9DateTimeRegisterCount = 4;
constexpr int kBxn9FirmwareVersionRegister = 1888;
constexpr int kBxn9FirmwareVersionRegisterCount = 40;
constexpr int kBxn9ConnectedModulesRegister = 2048;
constexpr int kBxn9ConnectedModulesRegisterCount = 2;
constexpr int kBxn9BasicConfigRegister = 2050;  // the user password first
constexpr int kBxn9BasicConfigRegisterCount = 22;
// The user password (input register), which the private function's AA CC clears carry.
constexpr int kBxn9UserPasswordRegister = kBxn9BasicConfigRegister;
constexpr int kBxn9PlcbrConfigRegister = 2051;
constexpr int kBxn9PlcbrConfigRegisterCount = 3;
constexpr int kBxn9IdBaudParityConfigRegister = 2054;
constexpr int kBxn9IdBaudParityConfigRegisterCount = 2;
constexpr int kBxn9WiringConfigRegister = 2058;
constexpr int kBxn9ScaleConfigRegister = 2060;
constexpr int kBxn9ScaleConfigRegisterCount = 6;
constexpr int kBxn9AuxVariableConfigRegister = 2066;
constexpr int kBxn9AuxVariableConfigRegisterCount = 6;

// Relays: nine configuration registers each, the first the relay's mode.
constexpr int kBxn9RelayConfigRegisterCount = 9;
constexpr int kBxn9Do1ConfigRegister = 2252;
constexpr int kBxn9Do2ConfigRegister = kBxn9Do1ConfigRegister + kBxn9RelayConfigRegisterCount;
constexpr int kBxn9Do1Coil = 0;
constexpr int kBxn9Do2Coil = 1;
constexpr int kBxn9InputStateRegister = 1286;   // one nibble per slot
constexpr int kBxn9RelayStateRegister = 1287;   // bits 0, 1 the base relays; 2n, 2n+1 slot n

// Expansion modules. A block that repeats per slot X1 to X4 sits at first + stride * (n - 1) for
// slot n; the state bits of slot n in 1286 and 1287 follow the same rule.
struct Bxn9PerSlot {
    int first;
    int stride;
};
constexpr int kBxn9Slots = 4;
constexpr int bxn9_in_slot(Bxn9PerSlot b, int n) { return b.first + b.stride * (n - 1); }

constexpr Bxn9PerSlot kBxn9Xk5Value{1288, 2};           // 2 registers
constexpr Bxn9PerSlot kBxn9Xk2Value{1296, 2};           // 2
constexpr Bxn9PerSlot kBxn9Xk3Block{1304, 2};           // 2
constexpr Bxn9PerSlot kBxn9Xk4Value{1312, 2};           // 2
constexpr Bxn9PerSlot kBxn9InputCounters{1320, 8}; // two registers per input
constexpr Bxn9PerSlot kBxn9Xk5Config{2144, 16};         // 16
constexpr Bxn9PerSlot kBxn9InputConfig{2236, 2};        // holding, 2
constexpr Bxn9PerSlot kBxn9Xk4Config{2248, 1};          // 1
constexpr Bxn9PerSlot kBxn9SlotRelayConfig{2270, 18};   // 18, laid out as the base relays' block
constexpr Bxn9PerSlot kBxn9InputBits{0, 4};             // first input bit in 1286
constexpr Bxn9PerSlot kBxn9RelayBits{2, 2};             // DO1 bit in 1287 and DO1 coil; DO2 next

// The modules with one register set each.
constexpr int kBxn9Xk1ConfigRegister = 2053;        // read with the date and time block
constexpr int kBxn9Xk11Register = 2342;
constexpr int kBxn9Xk11RegisterCount = 13;
constexpr int kBxn9Xk11WrittenRegisterCount = 10;
constexpr int kBxn9Xk12Register = 2355;             // XK10 reads its first register alone
constexpr int kBxn9Xk12RegisterCount = 85;
constexpr int kBxn9Xk12WrittenRegisterCount1 = 34;
constexpr int kBxn9Xk12Register2 = 2392;            // 2389-2391 are read but never written
constexpr int kBxn9Xk12WrittenRegisterCount2 = 48;
constexpr int kBxn9Xk13Register = 2440;
constexpr int kBxn9Xk13RegisterCount1 = 20;         // read in two requests ...
constexpr int kBxn9Xk13RegisterCount2 = 110;
constexpr int kBxn9Xk13WrittenRegisterCount1 = 72;  // ... and written in two others
constexpr int kBxn9Xk13Register2 = 2512;
constexpr int kBxn9Xk13WrittenRegisterCount2 = 58;

// The logger's history files (function 20); the event-history screens read 8 to 13, records of
// nine registers.
constexpr int kBxn9MaxHistoryRegisters = 123;  // registers a 256-byte reply buffer holds
