/*
 * Bundles Puerto, Identidad, Telefono, TCP_Puerto and IP unchanged into the transport's link
 * arguments for every reader here, while out receives the result. The block reader fills the
 * thirty floats from one register block. Each single reader makes its own request for one float of
 * that same block, so reading several costs one exchange each, and their values may come from
 * different moments. The THD readers use a separate area of one-register values, decoded
 * differently from the block.
 */
#pragma once
// BXN9 instantaneous measurements: the whole block, one value at a time, and the six total
// harmonic distortion values. Each returns 1, or -1 leaving out as it was.

int Vexo_BXN9_LeerDatosInstantaneos(int Puerto, unsigned char Identidad, float out[30], char *Telefono,
                                    int TCP_Puerto, char *IP);

// One value of the block into out[0]; nothing else is written.
int Vexo_BXN9_Leer_V1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
// Like V1, each of these reads one two-register float of the block in its own request. The value
// read is fixed by the function itself, never by an argument, so a caller picks a value by
// choosing the function.
int Vexo_BXN9_Leer_V2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_V3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_V12(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_V23(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_V31(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_IL1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_IL2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_IL3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_IFN(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_P1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_P2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_P3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_P123(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_Q1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_Q2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_Q3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_Q123(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_S1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_S2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_S3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_S123(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_PF1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_PF2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_PF3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
// PF, unlike PF1 to PF3, has its own entry in the block and is read as the instrument reports it.
// No arithmetic on the per-phase factors is done on this side.
int Vexo_BXN9_Leer_PF(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_FR(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
// The mean voltages and current come from the instrument's registers like the rest. Nothing
// averages V1 to V3, V12 to V31 or IL1 to IL3 here, so the result is only as fresh as the one
// request that fetched it.
int Vexo_BXN9_Leer_VFMEDIA(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_VLMEDIA(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_IMEDIA(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);

// The signed register divided by 100 into out[0].
int Vexo_BXN9_Leer_THDV1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
// THDV2 to THDIL3 follow THDV1 in consecutive registers, voltages 1 to 3 then currents 1 to 3.
// Each is a single scaled register rather than a float of the block, so its resolution is 0.01.
int Vexo_BXN9_Leer_THDV2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_THDV3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_THDIL1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_THDIL2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Leer_THDIL3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
