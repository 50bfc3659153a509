#pragma once
// BXN9 measurement blocks beside the instantaneous values: one reader per block, each decoding
// into the caller's array in register order. Each returns 1, or -1 at the first failed request:
// a one-request reader then leaves out as it was, the virtual-values and FFT readers keep what
// their earlier requests decoded.

// Energies and times: 22 values; 0-8 and 11-19 singles, 9, 10, 20 and 21 signed 32-bit integers,
// all stored as doubles.
int Vexo_BXN9_LeerEnergias_Tiempos(int Puerto, unsigned char Identidad, double out[22], char *Telefono,
                                   int TCP_Puerto, char *IP);
// out[0..3]: P123, Q123, S123 and PF of the instantaneous block; out[4..7]: the four singles from
// input register 66.
int Vexo_BXN9_Leer_Virtual(int Puerto, unsigned char Identidad, float out[8], char *Telefono, int TCP_Puerto,
                           char *IP);
// Singles.
int Vexo_BXN9_LeerContadoresTarifas(int Puerto, unsigned char Identidad, float out[34], char *Telefono,
                                    int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerMaxMin(int Puerto, unsigned char Identidad, float out[54], char *Telefono, int TCP_Puerto,
                         char *IP);
int Vexo_BXN9_LeerMaximaDemanda(int Puerto, unsigned char Identidad, float out[22], char *Telefono, int TCP_Puerto,
                                char *IP);
int Vexo_BXN9_LeerCostesTarifas(int Puerto, unsigned char Identidad, float out[34], char *Telefono, int TCP_Puerto,
                                char *IP);
int Vexo_BXN9_LeerEmisionesCO2Tarifas(int Puerto, unsigned char Identidad, float out[34], char *Telefono,
                                      int TCP_Puerto, char *IP);
// Signed words as floats.
int Vexo_BXN9_LeerCalidad(int Puerto, unsigned char Identidad, float out[15], char *Telefono, int TCP_Puerto,
                          char *IP);
// Unsigned words as floats, not scaled.
int Vexo_BXN9_LeerHarmonicosTHD(int Puerto, unsigned char Identidad, float out[18], char *Telefono, int TCP_Puerto,
                                char *IP);
// Six blocks of 62 unsigned words; block k lands in out[70k] to out[70k + 61], and the eight
// elements behind each block are not written.
int Vexo_BXN9_LeerFFT(int Puerto, unsigned char Identidad, float out[412], char *Telefono, int TCP_Puerto,
                      char *IP);
// Unsigned words divided by 100.
int Vexo_BXN9_LeerConfigCostesTarifas(int Puerto, unsigned char Identidad, float out[32], char *Telefono,
                                      int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigEmisionesCO2Tarifas(int Puerto, unsigned char Identidad, float out[32], char *Telefono,
                                            int TCP_Puerto, char *IP);
// The four registers unchanged.
int Vexo_BXN9_LeerConfigMaximaDemanda(int Puerto, unsigned char Identidad, unsigned short out[4], char *Telefono,
                                      int TCP_Puerto, char *IP);
