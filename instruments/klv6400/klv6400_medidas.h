#pragma once
// KLV6400 measurements: energies, tariff energies, power quality, harmonics, maxima and minima,
// maximum demand, the virtual values and the six THD values; and the clears of the map.
// Each returns 1, or -1 at the first failed transaction: the blocks decoded before it stay in out,
// the rest of out is left as it was. All but the virtual-value and THD readers use the shared
// Trama_Envio/Trama_Respuesta pair.

// Energies (doubles from the instrument's singles), registers 60 to 109.
int Vexo_KLV6400_LeerEnergias(int Puerto, unsigned char Identidad, double out[25], char *Telefono, int TCP_Puerto,
                              char *IP);
// The first nine of the energies, registers 60 to 77.
int Vexo_KLV6400_LeerEnergias_Basicas(int Puerto, unsigned char Identidad, double out[9], char *Telefono,
                                      int TCP_Puerto, char *IP);
// Tariff energies: out[0..34] from registers 110 to 179, out[35..64] from 180 to 239.
int Vexo_KLV6400_LeerTarifas_Total(int Puerto, unsigned char Identidad, float out[65], char *Telefono,
                                   int TCP_Puerto, char *IP);
// Power-quality floats, registers 1280 to 1321.
int Vexo_KLV6400_LeerCalidad_Flotantes(int Puerto, unsigned char Identidad, float out[21], char *Telefono,
                                       int TCP_Puerto, char *IP);
// Power-quality words: out[0..11] registers 1388 to 1399, out[12..18] registers 1403 to 1409.
int Vexo_KLV6400_LeerCalidad_Registros(int Puerto, unsigned char Identidad, unsigned short out[19],
                                       char *Telefono, int TCP_Puerto, char *IP);
// Fundamentals, registers 1322 to 1359.
int Vexo_KLV6400_LeerHarmonicos_Fundamental(int Puerto, unsigned char Identidad, float out[19], char *Telefono,
                                            int TCP_Puerto, char *IP);
// The pause the harmonics readings leave between their requests, seconds.
constexpr double kHarmonicsPause = 0.2;
// Registers 1410 to 1787 in register order as 378 words: 6 registers, then six blocks of 62, each
// after a pause of kHarmonicsPause.
int Vexo_KLV6400_LeerHarmonicos_Total(int Puerto, unsigned char Identidad, unsigned short out[378],
                                      char *Telefono, int TCP_Puerto, char *IP);
// Maxima and minima, registers 256 to 495 in four blocks, into out[0], out[30], out[60], out[90].
int Vexo_KLV6400_LeerMaximosMinimos_Total(int Puerto, unsigned char Identidad, float out[120], char *Telefono,
                                          int TCP_Puerto, char *IP);
// Maximum demand, registers 1024 to 1095.
int Vexo_KLV6400_LeerMaximaDemanda_Total(int Puerto, unsigned char Identidad, float out[36], char *Telefono,
                                         int TCP_Puerto, char *IP);
// Input registers 32 to 67 read at once; out[0..3] the floats at 32, 40, 48, 56 and out[4..7] those
// at 60, 62, 64, 66.
int Vexo_KLV6400_Leer_Virtual(int Puerto, unsigned char Identidad, float out[8], char *Telefono, int TCP_Puerto,
                              char *IP);
// One input register each (1410 to 1415), signed hundredths, into out[0].
int Vexo_KLV6400_Leer_THDV1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6400_Leer_THDV2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6400_Leer_THDV3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6400_Leer_THDIL1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto,
                             char *IP);
int Vexo_KLV6400_Leer_THDIL2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto,
                             char *IP);
int Vexo_KLV6400_Leer_THDIL3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto,
                             char *IP);

// Clears without password (the private function's A9 form); the reply is not decoded.
int Vexo_KLV6400_BorrarContadoresEnergia(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto,
                                         char *IP);
int Vexo_KLV6400_BorrarMaximaDemanda(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6400_BorrarMaximosMinimos(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6400_Event_Record_Borrar(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6400_BorrarContadoresPulsos(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto,
                                        char *IP);
// The hour-counter clear carries the instrument's user password (the AA CC form).
int Vexo_KLV6400_BorrarCuentaHoras(int Puerto, unsigned char Identidad, unsigned short Password, char *Telefono,
                                   int TCP_Puerto, char *IP);
