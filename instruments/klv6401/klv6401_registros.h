#pragma once
// The KLV6401 register map: first registers and counts of its blocks, in register order. Holding
// registers (function 3 to read, 16 to write); a float takes two registers, high word first.
#include "link/modbus.h"

// Status block: the instrument's clock (year - 2000, month, day, hour, minute, second, one byte
// each) and two bytes the program does not use.
constexpr int KLV6401_REG_ESTADO_TOTAL = 162;
constexpr int KLV6401_REGS_ESTADO_TOTAL = 4;

// Alarm states: one bit per alarm indicator.
constexpr int KLV6401_REG_ALARMAS_ESTADO = 244;
constexpr int KLV6401_REGS_ALARMAS_ESTADO = 3;

// Energy totals per tariff: 35 floats from 500, then 30 from 570.
constexpr int KLV6401_REG_TARIFAS = 500;
constexpr int KLV6401_NUM_TARIFAS_1 = 35;
constexpr int KLV6401_REG_TARIFAS_2 = 570;
constexpr int KLV6401_NUM_TARIFAS_2 = 30;
constexpr int KLV6401_NUM_TARIFAS = KLV6401_NUM_TARIFAS_1 + KLV6401_NUM_TARIFAS_2;

// Waveforms: channels U1, U2, U3, I1, I2, I3, 32 samples each, one after the other from 1824.
constexpr int KLV6401_REG_FORMA_ONDA = 1824;
constexpr int KLV6401_MUESTRAS_FORMA_ONDA = 32;
enum { KLV6401_ONDA_U1, KLV6401_ONDA_U2, KLV6401_ONDA_U3, KLV6401_ONDA_I1, KLV6401_ONDA_I2, KLV6401_ONDA_I3 };
constexpr int klv6401_waveform_register(int channel)
{
    return KLV6401_REG_FORMA_ONDA + KLV6401_MUESTRAS_FORMA_ONDA * channel;
}

// Maker information: registers 2048-2049 (self-powered flag, input type) into bytes 0-3 of the
// record, the maker's text (16 registers from 0xFF00) into bytes 32-63.
constexpr int KLV6401_REG_INFO_FABRICANTE = 2048;
constexpr int KLV6401_REGS_INFO_FABRICANTE = 2;
constexpr int KLV6401_REG_TEXTO_FABRICANTE = 0xFF00;
constexpr int KLV6401_REGS_TEXTO_FABRICANTE = 16;
constexpr int KLV6401_BYTE_TEXTO_FABRICANTE = 32;

// DO1 configuration: eight registers from 2102 into bytes 0-15 of the record, register 2053 into
// bytes 16-17. 2053 lies inside the KLV6400 map's basic configuration too.
constexpr int KLV6401_REG_CONFIG_DO1 = 2102;
constexpr int KLV6401_REGS_CONFIG_DO1 = 8;
constexpr int KLV6401_REG_CONFIG_DO1_2053 = 2053;
constexpr int KLV6401_BYTES_CONFIG_DO1 = 2 * (KLV6401_REGS_CONFIG_DO1 + 1);

// The relay output's coil.
constexpr int KLV6401_BOBINA_DO1 = 4;
// What a read of the coil is passed as its expected length (the transport takes the reply's own).
constexpr int KLV6401_ESPERADO_ESTADO_DO1 = 4;

// Alarm limits: 56 floats from 2128 (112 registers), then 4 words from 2268.
constexpr int KLV6401_REG_ALARMAS_LIMITES = 2128;
constexpr int KLV6401_REGS_ALARMAS_LIMITES = 112;
constexpr int KLV6401_REG_ALARMAS_LIMITES_2 = 2268;
constexpr int KLV6401_REGS_ALARMAS_LIMITES_2 = 4;
constexpr int KLV6401_NUM_ALARMAS_LIMITES = KLV6401_REGS_ALARMAS_LIMITES / 2 + KLV6401_REGS_ALARMAS_LIMITES_2;

// Alarm activation words: 24 from 2276, then 7 from 2314.
constexpr int KLV6401_REG_ALARMAS_ACTIVACION = 2276;
constexpr int KLV6401_REGS_ALARMAS_ACTIVACION = 24;
constexpr int KLV6401_REG_ALARMAS_ACTIVACION_2 = 2314;
constexpr int KLV6401_REGS_ALARMAS_ACTIVACION_2 = 7;
constexpr int KLV6401_NUM_ALARMAS_ACTIVACION = KLV6401_REGS_ALARMAS_ACTIVACION + KLV6401_REGS_ALARMAS_ACTIVACION_2;

// Tariff configuration: 43 words from 2363, read as 24 and 19, written in one request.
constexpr int KLV6401_REG_TARIFAS_CONFIG = 2363;
constexpr int KLV6401_REGS_TARIFAS_CONFIG_1 = 24;
constexpr int KLV6401_REGS_TARIFAS_CONFIG = 43;

// The private function's clock form: address, 0x0E, 0xA3, 0x00 and six date and time bytes.
constexpr unsigned char KLV6401_FECHAHORA_SUBFUNCION = 0xA3;
constexpr int KLV6401_BYTES_FECHAHORA = 6;
constexpr int KLV6401_LONGITUD_FECHAHORA = 4 + KLV6401_BYTES_FECHAHORA;
// The whole reply, CRC included: as long as the request and its CRC.
constexpr int KLV6401_RESPUESTA_FECHAHORA = KLV6401_LONGITUD_FECHAHORA + kCrcLength;
