#pragma once
// The KLV6400 register map: first registers and counts of its blocks, in register order. Holding
// registers (function 3 to read, 16 to write) unless marked as input registers (function 4).
// A float takes two registers, high word first.

// Input registers: 18 floats from 32 to 67, of which the virtual values keep those at 32, 40, 48,
// 56 and at 60, 62, 64, 66.
constexpr int KLV6400_REG_VIRTUAL = 32;
constexpr int KLV6400_REGS_VIRTUAL = 36;
constexpr int KLV6400_NUM_VIRTUAL = 8;
constexpr int KLV6400_REG_VALORES_VIRTUALES[KLV6400_NUM_VIRTUAL] = {32, 40, 48, 56, 60, 62, 64, 66};

// Energies: 25 floats from 60 to 109; the basic energies are the first nine.
constexpr int KLV6400_REG_ENERGIAS = 60;
constexpr int KLV6400_NUM_ENERGIAS = 25;
constexpr int KLV6400_NUM_ENERGIAS_BASICAS = 9;

// Tariff energies: 35 floats from 110 to 179, then 30 from 180 to 239.
constexpr int KLV6400_REG_TARIFAS = 110;
constexpr int KLV6400_NUM_TARIFAS_1 = 35;
constexpr int KLV6400_REG_TARIFAS_2 = 180;
constexpr int KLV6400_NUM_TARIFAS_2 = 30;
constexpr int KLV6400_NUM_TARIFAS = KLV6400_NUM_TARIFAS_1 + KLV6400_NUM_TARIFAS_2;

// Status block, 240 to 255.
constexpr int KLV6400_REG_ESTADO = 240;
constexpr int KLV6400_REGS_ESTADO = 16;
constexpr int KLV6400_REG_FECHA_HORA = 240;      // 4 registers
constexpr int KLV6400_REGS_FECHA_HORA = 4;
constexpr int KLV6400_REG_ESTADO_DO1 = 244;
constexpr int KLV6400_REG_ESTADO_DI12 = 245;
constexpr int KLV6400_REG_ESTADO_EQUIPO = 246;
constexpr int KLV6400_REG_TIPO_EQUIPO = 247;
constexpr int KLV6400_REG_CONTADORES_DI = 248;   // two 32-bit counters
constexpr int KLV6400_REG_PESO_PULSO = 252;      // two floats
constexpr int KLV6400_NUM_DI = 2;

// Maxima and minima: 120 floats from 256 to 495, read in four blocks of 30.
constexpr int KLV6400_REG_MAXMIN = 256;
constexpr int KLV6400_NUM_MAXMIN = 120;
constexpr int KLV6400_BLOQUES_MAXMIN = 4;

// Maximum demand: 36 floats from 1024.
constexpr int KLV6400_REG_MAXDEMANDA = 1024;
constexpr int KLV6400_NUM_MAXDEMANDA = 36;

// Power quality: 21 floats from 1280, then the fundamentals, 19 floats from 1322.
constexpr int KLV6400_REG_CALIDAD_FLOTANTES = 1280;
constexpr int KLV6400_NUM_CALIDAD_FLOTANTES = 21;
constexpr int KLV6400_REG_FUNDAMENTAL = 1322;
constexpr int KLV6400_NUM_FUNDAMENTAL = 19;

// Power-quality words: 1388 to 1399 and 1403 to 1409 (1400 to 1402 are not read).
constexpr int KLV6400_REG_CALIDAD_REGISTROS = 1388;
constexpr int KLV6400_NUM_CALIDAD_REGISTROS_1 = 12;
constexpr int KLV6400_REG_CALIDAD_REGISTROS_2 = 1403;
constexpr int KLV6400_NUM_CALIDAD_REGISTROS_2 = 7;
constexpr int KLV6400_NUM_CALIDAD_REGISTROS = KLV6400_NUM_CALIDAD_REGISTROS_1 + KLV6400_NUM_CALIDAD_REGISTROS_2;

// Harmonics: 378 words from 1410 to 1787, six interleaved series (word k belongs to series
// k mod 6, point k div 6) of 63 points each.
constexpr int KLV6400_REG_HARMONICOS = 1410;
constexpr int KLV6400_NUM_HARMONICOS = 378;
constexpr int KLV6400_SERIES_HARMONICOS = 6;
constexpr int KLV6400_PUNTOS_HARMONICOS = KLV6400_NUM_HARMONICOS / KLV6400_SERIES_HARMONICOS;

// Input registers: six signed hundredths from 1410, THD of V1, V2, V3, IL1, IL2, IL3.
constexpr int KLV6400_REG_THD = 1410;

// Maker information: 32 registers from 1792, read in two blocks of 16.
constexpr int KLV6400_REG_INFO_FABRICANTE = 1792;
constexpr int KLV6400_REGS_INFO_FABRICANTE = 32;

// Event record: five entries of four registers from 2016; record counts: 10 from 2036.
constexpr int KLV6400_REG_EVENT_RECORD = 2016;
constexpr int KLV6400_REGS_EVENT_RECORD = 20;
constexpr int KLV6400_REG_NUMERO_RECORDS = 2036;
constexpr int KLV6400_REGS_NUMERO_RECORDS = 10;

// Basic configuration, 2049 to 2061. Register 2055 inside it belongs to the DO1 configuration and
// is written only with it.
constexpr int KLV6400_REG_CONFIG_BASICA = 2049;
constexpr int KLV6400_REGS_CONFIG_BASICA = 13;
constexpr int KLV6400_REG_CONFIG_DO1_NOVENO = 2055;

// Maximum-demand configuration, 2062 to 2065; only 2063 to 2065 are written.
constexpr int KLV6400_REG_CONFIG_MAXDEMANDA = 2062;
constexpr int KLV6400_REGS_CONFIG_MAXDEMANDA = 4;

// Qualify configuration, 2066 to 2069.
constexpr int KLV6400_REG_CONFIG_QUALIFY = 2066;
constexpr int KLV6400_REGS_CONFIG_QUALIFY = 4;

// DO1 configuration: 2070 to 2077, then register 2055.
constexpr int KLV6400_REG_CONFIG_DO1 = 2070;
constexpr int KLV6400_REGS_CONFIG_DO1 = 8;

// DI1/DI2 configuration, 2107 to 2113.
constexpr int KLV6400_REG_CONFIG_DI12 = 2107;
constexpr int KLV6400_REGS_CONFIG_DI12 = 7;

// Tariff configuration: 43 words from 2116, read as 24 and 19, written in one request.
constexpr int KLV6400_REG_TARIFAS_CONFIG = 2116;
constexpr int KLV6400_REGS_TARIFAS_CONFIG = 43;
constexpr int KLV6400_REGS_TARIFAS_CONFIG_1 = 24;

// Alarm limits: 12 floats from 2160, then 6 from 2192.
constexpr int KLV6400_REG_ALARMAS_LIMITES = 2160;
constexpr int KLV6400_NUM_ALARMAS_LIMITES_1 = 12;
constexpr int KLV6400_REG_ALARMAS_LIMITES_2 = 2192;
constexpr int KLV6400_NUM_ALARMAS_LIMITES_2 = 6;
constexpr int KLV6400_NUM_ALARMAS_LIMITES = KLV6400_NUM_ALARMAS_LIMITES_1 + KLV6400_NUM_ALARMAS_LIMITES_2;

// The DO1 output, written with function 5.
constexpr int KLV6400_BOBINA_DO1 = 0;

// Sizes of the raw records handed to the screens, two bytes per register.
constexpr int KLV6400_BYTES_FECHA_HORA = 2 * KLV6400_REGS_FECHA_HORA;
constexpr int KLV6400_BYTES_ESTADO = 2 * KLV6400_REGS_ESTADO;
constexpr int KLV6400_BYTES_INFO_FABRICANTE = 2 * KLV6400_REGS_INFO_FABRICANTE;
constexpr int KLV6400_BYTES_EVENT_RECORD = 2 * KLV6400_REGS_EVENT_RECORD;
constexpr int KLV6400_BYTES_NUMERO_RECORDS = 2 * KLV6400_REGS_NUMERO_RECORDS;
constexpr int KLV6400_BYTES_CONFIG_BASICA = 2 * KLV6400_REGS_CONFIG_BASICA;
constexpr int KLV6400_BYTES_CONFIG_MAXDEMANDA = 2 * KLV6400_REGS_CONFIG_MAXDEMANDA;
constexpr int KLV6400_BYTES_CONFIG_QUALIFY = 2 * KLV6400_REGS_CONFIG_QUALIFY;
constexpr int KLV6400_BYTES_CONFIG_DO1 = 2 * (KLV6400_REGS_CONFIG_DO1 + 1);
constexpr int KLV6400_BYTES_CONFIG_DI12 = 2 * KLV6400_REGS_CONFIG_DI12;
constexpr int KLV6400_BYTES_TARIFAS_CONFIG = 2 * KLV6400_REGS_TARIFAS_CONFIG;
