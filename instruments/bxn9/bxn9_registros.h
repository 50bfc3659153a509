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
constexpr int bxn9_registro_instantaneo(int k) { return BXN9_REG_INSTANTANEOS + 2 * k; }

// Total harmonic distortion: input registers 528 to 533, signed hundredths, in the order
// THDV1, THDV2, THDV3, THDIL1, THDIL2, THDIL3.
constexpr int BXN9_REG_THD = 528;
constexpr int BXN9_NUM_THD = 6;
