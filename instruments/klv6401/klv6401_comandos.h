#pragma once
// The KLV6401 command set: the relay output DO1 (configuration, state, switch), the status block
// with the instrument's clock, the alarm states, the maker information, the energy totals per
// tariff and the tariff configuration, the six waveform channels, the alarm limits and the alarm
// activation words. Each returns 1 when every request succeeded, -1 at the first that failed: the
// blocks decoded before it stay in out, the rest of out is as it was, and a two-request writer
// whose second request fails has already changed the first request's registers.
//
// Records are raw: the register bytes as received, high byte first, in register order. A writer's
// data is the registers' bytes as they go on the wire, in the layout of the matching read.
//
// Two sets send the same requests and decode the same replies. Vexo2_KLV6401_ builds its frames in
// buffers of its own call; the library's copy Vexo_KLV6401_ builds them in the shared
// Trama_Envio/Trama_Respuesta pair and is not reentrant. The alarm writers of both go through
// Vexo_EscribirRegistrosModbus, with its own buffers.

// Config_DO1, 18 bytes: registers 2102 to 2109, then 2053 in bytes 16-17.
int Vexo2_KLV6401_LeerConfig_DO1(int Puerto, unsigned char Identidad, unsigned char out[18], char *Telefono,
                                 int TCP_Puerto, char *IP);
int Vexo2_KLV6401_Escribir_Config_DO1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                      char *Telefono, int TCP_Puerto, char *IP);
// The DO1 state: the one data byte of the coil read, bit 0 the relay (1 closed).
int Vexo2_KLV6401_LeerEstado_DO1(int Puerto, unsigned char Identidad, unsigned char *out, char *Telefono,
                                 int TCP_Puerto, char *IP);
// On for a non-zero state, off for zero.
int Vexo2_KLV6401_Cambia_Estado_DO1(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                    int TCP_Puerto, char *IP);
// Estado_Total, registers 162 to 165: bytes 0-5 the clock (year - 2000, month, day, hour, minute,
// second).
int Vexo2_KLV6401_LeerEstado_Total(int Puerto, unsigned char Identidad, unsigned char out[8], char *Telefono,
                                   int TCP_Puerto, char *IP);
// Alarmas_Estado, registers 244 to 246.
int Vexo2_KLV6401_LeerAlarmas_Estado(int Puerto, unsigned char Identidad, unsigned char out[6], char *Telefono,
                                     int TCP_Puerto, char *IP);
// Info_Fabricante: registers 2048-2049 in bytes 0-3, the maker's text (0xFF00 to 0xFF0F) in bytes
// 32-63, not terminated when all 32 characters are used. Bytes 4-31 are never written.
int Vexo2_KLV6401_LeerInfo_Fabricante(int Puerto, unsigned char Identidad, unsigned char out[64], char *Telefono,
                                      int TCP_Puerto, char *IP);
// Energy totals per tariff, 65 floats (registers 500 to 629).
int Vexo2_KLV6401_LeerTarifas_Total(int Puerto, unsigned char Identidad, float out[65], char *Telefono,
                                    int TCP_Puerto, char *IP);
// Tariff configuration: 43 words from 2363 (read as 24 and 19), written from 86 bytes in one request.
int Vexo2_KLV6401_LeerTarifas_Config_Total(int Puerto, unsigned char Identidad, unsigned short out[43],
                                           char *Telefono, int TCP_Puerto, char *IP);
int Vexo2_KLV6401_EscribirTarifas_Config_Total(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                               char *Telefono, int TCP_Puerto, char *IP);
// One waveform channel: 32 samples, each register's 16 bits unchanged.
int Vexo2_KLV6401_LeerFormaOnda_U1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP);
int Vexo2_KLV6401_LeerFormaOnda_U2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP);
int Vexo2_KLV6401_LeerFormaOnda_U3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP);
int Vexo2_KLV6401_LeerFormaOnda_I1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP);
int Vexo2_KLV6401_LeerFormaOnda_I2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP);
int Vexo2_KLV6401_LeerFormaOnda_I3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP);
// Alarm limits: out[0..55] the singles of registers 2128 to 2239, out[56..59] the unsigned words
// of 2268 to 2271 as floats. Written as 224 bytes (2128 to 2239) and 8 bytes (2268 to 2271).
int Vexo2_KLV6401_Leer_Alarmas_Limites(int Puerto, unsigned char Identidad, float out[60], char *Telefono,
                                       int TCP_Puerto, char *IP);
int Vexo2_KLV6401_Escribir_Alarmas_Limites(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                           char *Telefono, int TCP_Puerto, char *IP);
int Vexo2_KLV6401_Escribir_Alarmas_Limites_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                             char *Telefono, int TCP_Puerto, char *IP);
// Alarm activation words: out[0..23] registers 2276 to 2299, out[24..30] 2314 to 2320, each the
// unsigned word. Written as 48 bytes (2276 to 2299) and 14 bytes (2314 to 2320).
int Vexo2_KLV6401_Leer_Alarmas_Activacion(int Puerto, unsigned char Identidad, int out[31], char *Telefono,
                                          int TCP_Puerto, char *IP);
int Vexo2_KLV6401_Escribir_Alarmas_Activacion(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                              char *Telefono, int TCP_Puerto, char *IP);
int Vexo2_KLV6401_Escribir_Alarmas_Activacion_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                                char *Telefono, int TCP_Puerto, char *IP);

// The library's copy, over Trama_Envio/Trama_Respuesta.
int Vexo_KLV6401_LeerConfig_DO1(int Puerto, unsigned char Identidad, unsigned char out[18], char *Telefono,
                                int TCP_Puerto, char *IP);
int Vexo_KLV6401_Escribir_Config_DO1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerEstado_DO1(int Puerto, unsigned char Identidad, unsigned char *out, char *Telefono,
                                int TCP_Puerto, char *IP);
int Vexo_KLV6401_Cambia_Estado_DO1(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                   int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerEstado_Total(int Puerto, unsigned char Identidad, unsigned char out[8], char *Telefono,
                                  int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerAlarmas_Estado(int Puerto, unsigned char Identidad, unsigned char out[6], char *Telefono,
                                    int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerInfo_Fabricante(int Puerto, unsigned char Identidad, unsigned char out[64], char *Telefono,
                                     int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerTarifas_Total(int Puerto, unsigned char Identidad, float out[65], char *Telefono,
                                   int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerTarifas_Config_Total(int Puerto, unsigned char Identidad, unsigned short out[43],
                                          char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6401_EscribirTarifas_Config_Total(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                              char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerFormaOnda_U1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerFormaOnda_U2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerFormaOnda_U3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerFormaOnda_I1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerFormaOnda_I2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP);
int Vexo_KLV6401_LeerFormaOnda_I3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP);
int Vexo_KLV6401_Leer_Alarmas_Limites(int Puerto, unsigned char Identidad, float out[60], char *Telefono,
                                      int TCP_Puerto, char *IP);
int Vexo_KLV6401_Escribir_Alarmas_Limites(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                          char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6401_Escribir_Alarmas_Limites_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                            char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6401_Leer_Alarmas_Activacion(int Puerto, unsigned char Identidad, int out[31], char *Telefono,
                                         int TCP_Puerto, char *IP);
int Vexo_KLV6401_Escribir_Alarmas_Activacion(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                             char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6401_Escribir_Alarmas_Activacion_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                               char *Telefono, int TCP_Puerto, char *IP);
