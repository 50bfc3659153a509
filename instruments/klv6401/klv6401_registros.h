#pragma once
// The KLV6401 register map: first registers and counts of its blocks, in register order. Holding
// registers (function 3 to read, 16 to write); a float takes two registers, high word first.
#include "link/modbus.h"

// Status block: the instrument's clock (year - 2000, month, day, hour, minute, second, one byte
// each) and two bytes the program does not use.
constexpr int kKlv6401WholeStatusRegister = 162;
constexpr int kKlv6401WholeStatusRegisterCount = 4;

// Alarm states: one bit per alarm indicator.
constexpr int kKlv6401AlarmStateRegister = 244;
constexpr int kKlv6401AlarmStateRegisterCount = 3;

// Energy totals per tariff: 35 floats from 500, then 30 from 570.
constexpr int kKlv6401TariffRegister = 500;
constexpr int kKlv6401TariffCount1 = 35;
constexpr int kKlv6401TariffRegister2 = 570;
constexpr int kKlv6401TariffCount2 = 30;
constexpr int kKlv6401TariffCount = kKlv6401TariffCount1 + kKlv6401TariffCount2;

// Waveforms: channels U1, U2, U3, I1, I2, I3, 32 samples each, one after the other from 1824.
constexpr int kKlv6401WaveformRegister = 1824;
constexpr int kKlv6401WaveformSamples = 32;
enum {
    kKlv6401WaveformU1, kKlv6401WaveformU2, kKlv6401WaveformU3,
    kKlv6401WaveformI1, kKlv6401WaveformI2, kKlv6401WaveformI3,
};
constexpr int klv6401_waveform_register(int channel)
{
    return kKlv6401WaveformRegister + kKlv6401WaveformSamples * channel;
}

// Maker information: registers 2048-2049 (self-powered flag, input type) into bytes 0-3 of the
// record, the maker's text (16 registers from 0xFF00) into bytes 32-63.
constexpr int kKlv6401MakerInfoRegister = 2048;
constexpr int kKlv6401MakerInfoRegisterCount = 2;
constexpr int kKlv6401MakerTextRegister = 0xFF00;
constexpr int kKlv6401MakerTextRegisterCount = 16;
constexpr int kKlv6401MakerTextByte = 32;

// DO1 configuration: eight registers from 2102 into bytes 0-15 of the record, register 2053 into
// bytes 16-17. 2053 lies inside the KLV6400 map's basic configuration too.
constexpr int kKlv6401Do1ConfigRegister = 2102;
constexpr int kKlv6401Do1ConfigRegisterCount = 8;
constexpr int kKlv6401Do1Config2053Register = 2053;
constexpr int kKlv6401Do1ConfigBytes = 2 * (kKlv6401Do1ConfigRegisterCount + 1);

// The relay output's coil.
constexpr int kKlv6401Do1Coil = 4;
// What a read of the coil is passed as its expected length (the transport takes the reply's own).
constexpr int kKlv6401Do1StateExpectedLength = 4;

// Alarm limits: 56 floats from 2128 (112 registers), then 4 words from 2268.
constexpr int kKlv6401AlarmLimitRegister = 2128;
constexpr int kKlv6401AlarmLimitRegisterCount = 112;
constexpr int kKlv6401AlarmLimitRegister2 = 2268;
constexpr int kKlv6401AlarmLimitRegisterCount2 = 4;
constexpr int kKlv6401AlarmLimitCount = kKlv6401AlarmLimitRegisterCount / 2 + kKlv6401AlarmLimitRegisterCount2;

// Alarm activation words: 24 from 2276, then 7 from 2314.
constexpr int kKlv6401AlarmActivationRegister = 2276;
constexpr int kKlv6401AlarmActivationRegisterCount = 24;
constexpr int kKlv6401AlarmActivationRegister2 = 2314;
constexpr int kKlv6401AlarmActivationRegisterCount2 = 7;
constexpr int kKlv6401AlarmActivationCount =
    kKlv6401AlarmActivationRegisterCount + kKlv6401AlarmActivationRegisterCount2;

// Tariff configuration: 43 words from 2363, read as 24 and 19, written in one request.
constexpr int kKlv6401TariffConfigRegister = 2363;
constexpr int kKlv6401TariffConfigRegisterCount1 = 24;
constexpr int kKlv6401TariffConfigRegisterCount = 43;

// The private function's clock form: address, 0x0E, 0xA3, 0x00 and six date and time bytes.
constexpr unsigned char kKlv6401ClockSubfunction = 0xA3;
constexpr int kKlv6401ClockBytes = 6;
constexpr int kKlv6401ClockRequestLength = 4 + kKlv6401ClockBytes;
// The whole reply, CRC included: as long as the request and its CRC.
constexpr int kKlv6401ClockReplyLength = kKlv6401ClockRequestLength + kCrcLength;
