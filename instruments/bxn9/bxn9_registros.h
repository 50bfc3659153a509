#pragma once
// The BXN9 register map: first registers and counts of its blocks, in register order.

// Instantaneous measurements: input registers 6 to 65, thirty IEEE singles of two registers each,
// in the order of the BXN9_VALOR_* indices below.
constexpr int BXN9_REG_INSTANTANEOS = 6;
constexpr int BXN9_NUM_INSTANTANEOS = 30;
constexpr int BXN9_REGS_INSTANTANEOS = 2 * BXN9_NUM_INSTANTANEOS;

// Index of each instantaneous value; value k sits at register BXN9_REG_INSTANTANEOS + 2k.
enum {
    BXN9_VALOR_V1, BXN9_VALOR_V2, BXN9_VALOR_V3, BXN9_VALOR_V12, BXN9_VALOR_V23, BXN9_VALOR_V31,
    BXN9_VALOR_IL1, BXN9_VALOR_IL2, BXN9_VALOR_IL3, BXN9_VALOR_IFN,
    BXN9_VALOR_P1, BXN9_VALOR_P2, BXN9_VALOR_P3, BXN9_VALOR_P123,
    BXN9_VALOR_Q1, BXN9_VALOR_Q2, BXN9_VALOR_Q3, BXN9_VALOR_Q123,
    BXN9_VALOR_S1, BXN9_VALOR_S2, BXN9_VALOR_S3, BXN9_VALOR_S123,
    BXN9_VALOR_PF1, BXN9_VALOR_PF2, BXN9_VALOR_PF3, BXN9_VALOR_PF,
    BXN9_VALOR_FR, BXN9_VALOR_VFMEDIA, BXN9_VALOR_VLMEDIA, BXN9_VALOR_IMEDIA,
};
constexpr int bxn9_instantaneous_register(int k) { return BXN9_REG_INSTANTANEOS + 2 * k; }

// Total harmonic distortion: input registers 528 to 533, signed hundredths, in the order
// THDV1, THDV2, THDV3, THDIL1, THDIL2, THDIL3.
constexpr int BXN9_REG_THD = 528;
constexpr int BXN9_NUM_THD = 6;

// Measurement blocks. Holding registers unless marked input.
constexpr int BXN9_REG_ENERGIAS_TIEMPOS = 66;   // 22 values: singles, and int32 at 9, 10, 20, 21
constexpr int BXN9_REGS_ENERGIAS_TIEMPOS = 44;
constexpr int BXN9_REG_VIRTUAL = 26;            // input: the instantaneous block's totals ...
constexpr int BXN9_REGS_VIRTUAL = 32;
constexpr int BXN9_REG_VIRTUAL_2 = 66;          // ... then four further singles (input)
constexpr int BXN9_REGS_VIRTUAL_2 = 8;
constexpr int BXN9_REG_CONTADORES_TARIFAS = 110;
constexpr int BXN9_REGS_CONTADORES_TARIFAS = 68;
constexpr int BXN9_REG_MAXMIN = 178;
constexpr int BXN9_REGS_MAXMIN = 108;
constexpr int BXN9_REG_MAXIMA_DEMANDA = 286;
constexpr int BXN9_REGS_MAXIMA_DEMANDA = 44;
constexpr int BXN9_REG_COSTES_TARIFAS = 336;
constexpr int BXN9_REGS_COSTES_TARIFAS = 68;
constexpr int BXN9_REG_CO2_TARIFAS = 404;
constexpr int BXN9_REGS_CO2_TARIFAS = 68;
constexpr int BXN9_REG_CALIDAD = 512;           // signed words
constexpr int BXN9_REGS_CALIDAD = 15;
constexpr int BXN9_REGS_HARMONICOS_THD = 18;    // input, from BXN9_REG_THD, unsigned words
constexpr int BXN9_REG_FFT = 546;               // six blocks of 62 unsigned words
constexpr int BXN9_REGS_BLOQUE_FFT = 62;
constexpr int BXN9_BLOQUES_FFT = 6;
constexpr int BXN9_PASO_FFT = 70;               // elements between blocks in the reader's array
constexpr int BXN9_REG_CONFIG_COSTES = 2080;    // unsigned hundredths
constexpr int BXN9_REGS_CONFIG_COSTES = 32;
constexpr int BXN9_REG_CONFIG_CO2 = 2112;       // unsigned hundredths
constexpr int BXN9_REGS_CONFIG_CO2 = 32;
constexpr int BXN9_REG_CONFIG_MAXIMA_DEMANDA = 2224;
constexpr int BXN9_REGS_CONFIG_MAXIMA_DEMANDA = 4;

// Device configuration (input registers, written with function 16 at the same addresses).
constexpr int BXN9_REG_FECHA_HORA = 496;        // holding 496-498 written; 496-499 read
constexpr int BXN9_REGS_FECHA_HORA_ESCRITA = 3;
constexpr int BXN9_REGS_FECHA_HORA = 4;
constexpr int BXN9_REG_VERSIONES_FIRMWARE = 1888;
constexpr int BXN9_REGS_VERSIONES_FIRMWARE = 40;
constexpr int BXN9_REG_MODULOS_CONECTADOS = 2048;
constexpr int BXN9_REGS_MODULOS_CONECTADOS = 2;
constexpr int BXN9_REG_CONFIG_BASICA = 2050;    // the user password first
constexpr int BXN9_REGS_CONFIG_BASICA = 22;
// The user password (input register), which the private function's AA CC clears carry.
constexpr int BXN9_REG_PASSWORD_USUARIO = BXN9_REG_CONFIG_BASICA;
constexpr int BXN9_REG_CONFIG_PLCBR = 2051;
constexpr int BXN9_REGS_CONFIG_PLCBR = 3;
constexpr int BXN9_REG_CONFIG_ID_BAUD_PAR = 2054;
constexpr int BXN9_REGS_CONFIG_ID_BAUD_PAR = 2;
constexpr int BXN9_REG_CONFIG_WIRING = 2058;
constexpr int BXN9_REG_CONFIG_ESCALAS = 2060;
constexpr int BXN9_REGS_CONFIG_ESCALAS = 6;
constexpr int BXN9_REG_CONFIG_VARAUX = 2066;
constexpr int BXN9_REGS_CONFIG_VARAUX = 6;

// Relays: nine configuration registers each, the first the relay's mode.
constexpr int BXN9_REGS_CONFIG_RELE = 9;
constexpr int BXN9_REG_CONFIG_DO1 = 2252;
constexpr int BXN9_REG_CONFIG_DO2 = BXN9_REG_CONFIG_DO1 + BXN9_REGS_CONFIG_RELE;
constexpr int BXN9_BOBINA_DO1 = 0;
constexpr int BXN9_BOBINA_DO2 = 1;
constexpr int BXN9_REG_ESTADO_ENTRADAS = 1286;  // one nibble per slot
constexpr int BXN9_REG_ESTADO_RELES = 1287;     // bits 0, 1 the base relays; 2n, 2n+1 slot n

// Expansion modules. A block that repeats per slot X1 to X4 sits at first + stride * (n - 1) for
// slot n; the state bits of slot n in 1286 and 1287 follow the same rule.
struct Bxn9PerSlot {
    int first;
    int stride;
};
constexpr int BXN9_SLOTS = 4;
constexpr int bxn9_in_slot(Bxn9PerSlot b, int n) { return b.first + b.stride * (n - 1); }

constexpr Bxn9PerSlot BXN9_XK5_VALOR{1288, 2};          // 2 registers
constexpr Bxn9PerSlot BXN9_XK2_VALOR{1296, 2};          // 2
constexpr Bxn9PerSlot BXN9_XK3_BLOQUE{1304, 2};         // 2
constexpr Bxn9PerSlot BXN9_XK4_VALOR{1312, 2};          // 2
constexpr Bxn9PerSlot BXN9_CONTADORES_ENTRADAS{1320, 8}; // two registers per input
constexpr Bxn9PerSlot BXN9_XK5_CONFIG{2144, 16};        // 16
constexpr Bxn9PerSlot BXN9_CONFIG_ENTRADAS{2236, 2};    // holding, 2
constexpr Bxn9PerSlot BXN9_XK4_CONFIG{2248, 1};         // 1
constexpr Bxn9PerSlot BXN9_CONFIG_RELES_SLOT{2270, 18}; // 18, laid out as the base relays' block
constexpr Bxn9PerSlot BXN9_BITS_ENTRADAS{0, 4};         // first input bit in 1286
constexpr Bxn9PerSlot BXN9_BITS_RELES{2, 2};            // DO1 bit in 1287 and DO1 coil; DO2 next

// The modules with one register set each.
constexpr int BXN9_REG_XK1_CONFIG = 2053;       // read with the date and time block
constexpr int BXN9_REG_XK11 = 2342;
constexpr int BXN9_REGS_XK11 = 13;
constexpr int BXN9_REGS_XK11_ESCRITOS = 10;
constexpr int BXN9_REG_XK12 = 2355;             // XK10 reads its first register alone
constexpr int BXN9_REGS_XK12 = 85;
constexpr int BXN9_REGS_XK12_ESCRITOS_1 = 34;
constexpr int BXN9_REG_XK12_2 = 2392;           // 2389-2391 are read but never written
constexpr int BXN9_REGS_XK12_ESCRITOS_2 = 48;
constexpr int BXN9_REG_XK13 = 2440;
constexpr int BXN9_REGS_XK13_1 = 20;            // read in two requests ...
constexpr int BXN9_REGS_XK13_2 = 110;
constexpr int BXN9_REGS_XK13_ESCRITOS_1 = 72;   // ... and written in two others
constexpr int BXN9_REG_XK13_2 = 2512;
constexpr int BXN9_REGS_XK13_ESCRITOS_2 = 58;

// The logger's history files (function 20); the event-history screens read 8 to 13, records of
// nine registers.
constexpr int BXN9_MAX_REGISTRO_HISTORICO = 123;  // registers a 256-byte reply buffer holds
