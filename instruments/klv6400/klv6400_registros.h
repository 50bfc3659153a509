#pragma once
// The KLV6400 register map: first registers and counts of its blocks, in register order. Holding
// registers (function 3 to read, 16 to write) unless marked as input registers (function 4).
// A float takes two registers, high word first.

// Input registers: 18 floats from 32 to 67, of which the virtual values keep those at 32, 40, 48,
// 56 and at 60, 62, 64, 66.
constexpr int kKlv6400VirtualRegister = 32;
constexpr int kKlv6400VirtualRegisterCount = 36;
constexpr int kKlv6400VirtualCount = 8;
constexpr int kKlv6400VirtualValueRegisters[kKlv6400VirtualCount] = {32, 40, 48, 56, 60, 62, 64, 66};

// Energies: 25 floats from 60 to 109; the basic energies are the first nine.
constexpr int kKlv6400EnergyRegister = 60;
constexpr int kKlv6400EnergyCount = 25;
constexpr int kKlv6400BasicEnergyCount = 9;

// Tariff energies: 35 floats from 110 to 179, then 30 from 180 to 239.
constexpr int kKlv6400TariffRegister = 110;
constexpr int kKlv6400TariffCount1 = 35;
constexpr int kKlv6400TariffRegister2 = 180;
constexpr int kKlv6400TariffCount2 = 30;
constexpr int kKlv6400TariffCount = kKlv6400TariffCount1 + kKlv6400TariffCount2;

// Status block, 240 to 255.
constexpr int kKlv6400StatusRegister = 240;
constexpr int kKlv6400StatusRegisterCount = 16;
constexpr int kKlv6400DateTimeRegister = 240;     // 4 registers
constexpr int kKlv6400DateTimeRegisterCount = 4;
constexpr int kKlv6400Do1StateRegister = 244;
constexpr int kKlv6400Di12StateRegister = 245;
constexpr int kKlv6400InstrumentStatusRegister = 246;
constexpr int kKlv6400InstrumentTypeRegister = 247;
constexpr int kKlv6400DiCounterRegister = 248;    // two 32-bit counters
constexpr int kKlv6400PulseWeightRegister = 252;  // two floats
constexpr int kKlv6400DiCount = 2;

// Maxima and minima: 120 floats from 256 to 495, read in four blocks of 30.
constexpr int kKlv6400MaxMinRegister = 256;
constexpr int kKlv6400MaxMinCount = 120;
constexpr int kKlv6400MaxMinBlocks = 4;

// Maximum demand: 36 floats from 1024.
constexpr int kKlv6400MaxDemandRegister = 1024;
constexpr int kKlv6400MaxDemandCount = 36;

// Power quality: 21 floats from 1280, then the fundamentals, 19 floats from 1322.
constexpr int kKlv6400QualityFloatRegister = 1280;
constexpr int kKlv6400QualityFloatCount = 21;
constexpr int kKlv6400FundamentalRegister = 1322;
constexpr int kKlv6400FundamentalCount = 19;

// Power-quality words: 1388 to 1399 and 1403 to 1409 (1400 to 1402 are not read).
constexpr int kKlv6400QualityWordRegister = 1388;
constexpr int kKlv6400QualityWordCount1 = 12;
constexpr int kKlv6400QualityWordRegister2 = 1403;
constexpr int kKlv6400QualityWordCount2 = 7;
constexpr int kKlv6400QualityWordCount = kKlv6400QualityWordCount1 + kKlv6400QualityWordCount2;

// Harmonics: 378 words from 1410 to 1787, six interleaved series (word k belongs to series
// k mod 6, point k div 6) of 63 points each.
constexpr int kKlv6400HarmonicsRegister = 1410;
constexpr int kKlv6400HarmonicsCount = 378;
constexpr int kKlv6400HarmonicsSeries = 6;
constexpr int kKlv6400HarmonicsPoints = kKlv6400HarmonicsCount / kKlv6400HarmonicsSeries;

// Input registers: six signed hundredths from 1410, THD of V1, V2, V3, IL1, IL2, IL3.
constexpr int kKlv6400ThdRegister = 1410;

// Maker information: 32 registers from 1792, read in two blocks of 16.
constexpr int kKlv6400MakerInfoRegister = 1792;
constexpr int kKlv6400MakerInfoRegisterCount = 32;

// Event record: five entries of four registers from 2016; record counts: 10 from 2036.
constexpr int kKlv6400EventRecordRegister = 2016;
constexpr int kKlv6400EventRecordRegisterCount = 20;
constexpr int kKlv6400RecordCountRegister = 2036;
constexpr int kKlv6400RecordCountRegisterCount = 10;

// Basic configuration, 2049 to 2061. Register 2055 inside it belongs to the DO1 configuration and
// is written only with it.
constexpr int kKlv6400BasicConfigRegister = 2049;
constexpr int kKlv6400BasicConfigRegisterCount = 13;
constexpr int kKlv6400Do1ConfigNinthRegister = 2055;

// Maximum-demand configuration, 2062 to 2065; only 2063 to 2065 are written.
constexpr int kKlv6400MaxDemandConfigRegister = 2062;
constexpr int kKlv6400MaxDemandConfigRegisterCount = 4;

// Qualify configuration, 2066 to 2069.
constexpr int kKlv6400QualifyConfigRegister = 2066;
constexpr int kKlv6400QualifyConfigRegisterCount = 4;

// DO1 configuration: 2070 to 2077, then register 2055.
constexpr int kKlv6400Do1ConfigRegister = 2070;
constexpr int kKlv6400Do1ConfigRegisterCount = 8;

// DI1/DI2 configuration, 2107 to 2113.
constexpr int kKlv6400Di12ConfigRegister = 2107;
constexpr int kKlv6400Di12ConfigRegisterCount = 7;

// Tariff configuration: 43 words from 2116, read as 24 and 19, written in one request.
constexpr int kKlv6400TariffConfigRegister = 2116;
constexpr int kKlv6400TariffConfigRegisterCount = 43;
constexpr int kKlv6400TariffConfigRegisterCount1 = 24;

// Alarm limits: 12 floats from 2160, then 6 from 2192.
constexpr int kKlv6400AlarmLimitRegister = 2160;
constexpr int kKlv6400AlarmLimitCount1 = 12;
constexpr int kKlv6400AlarmLimitRegister2 = 2192;
constexpr int kKlv6400AlarmLimitCount2 = 6;
constexpr int kKlv6400AlarmLimitCount = kKlv6400AlarmLimitCount1 + kKlv6400AlarmLimitCount2;

// The DO1 output, written with function 5.
constexpr int kKlv6400Do1Coil = 0;

// Sizes of the raw records handed to the screens, two bytes per register.
constexpr int kKlv6400DateTimeBytes = 2 * kKlv6400DateTimeRegisterCount;
constexpr int kKlv6400StatusBytes = 2 * kKlv6400StatusRegisterCount;
constexpr int kKlv6400MakerInfoBytes = 2 * kKlv6400MakerInfoRegisterCount;
constexpr int kKlv6400EventRecordBytes = 2 * kKlv6400EventRecordRegisterCount;
constexpr int kKlv6400RecordCountBytes = 2 * kKlv6400RecordCountRegisterCount;
constexpr int kKlv6400BasicConfigBytes = 2 * kKlv6400BasicConfigRegisterCount;
constexpr int kKlv6400MaxDemandConfigBytes = 2 * kKlv6400MaxDemandConfigRegisterCount;
constexpr int kKlv6400QualifyConfigBytes = 2 * kKlv6400QualifyConfigRegisterCount;
constexpr int kKlv6400Do1ConfigBytes = 2 * (kKlv6400Do1ConfigRegisterCount + 1);
constexpr int kKlv6400Di12ConfigBytes = 2 * kKlv6400Di12ConfigRegisterCount;
constexpr int kKlv6400TariffConfigBytes = 2 * kKlv6400TariffConfigRegisterCount;
