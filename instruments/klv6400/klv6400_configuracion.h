#pragma once
// KLV6400 configuration, status and events: readers and writers of the configuration blocks and
// alarm limits, readers of the status block, maker information, event record and record counts,
// and the DO1 switch. Each returns 1 or -1. A reader that fails keeps the blocks decoded before the
// failure in out and leaves the rest as it was; a two-request writer whose second request fails
// has already changed the first request's registers. Records are raw: the register bytes as
// received, high byte first, in register order. A writer's data is the registers' bytes as they
// go on the wire, in the layout of the matching read.

// Status block, in parts and whole (registers 240 to 255), raw.
int Vexo_KLV6400_LeerFechaHora(int Puerto, unsigned char Identidad, unsigned char out[8], char *Telefono,
                               int TCP_Puerto, char *IP);
int Vexo_KLV6400_LeerEstadoDO1(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                               int TCP_Puerto, char *IP);
int Vexo_KLV6400_LeerEstado_DO1(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                int TCP_Puerto, char *IP);
int Vexo_KLV6400_LeerEstadoDI12(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                int TCP_Puerto, char *IP);
int Vexo_KLV6400_LeerEstado_DI1_DI2(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                    int TCP_Puerto, char *IP);
int Vexo_KLV6400_LeerEstadoEquipo(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                  int TCP_Puerto, char *IP);
int Vexo_KLV6400_LeerTipoEquipo(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                int TCP_Puerto, char *IP);
// The two DI counters as 32-bit integers.
int Vexo_KLV6400_LeerEstadoDI12_Contadores(int Puerto, unsigned char Identidad, int out[2], char *Telefono,
                                           int TCP_Puerto, char *IP);
// The two pulse weights as floats.
int Vexo_KLV6400_LeerEstadoDI12_PesoPulso(int Puerto, unsigned char Identidad, float out[2], char *Telefono,
                                          int TCP_Puerto, char *IP);
int Vexo_KLV6400_LeerEstado_Total(int Puerto, unsigned char Identidad, unsigned char out[32], char *Telefono,
                                  int TCP_Puerto, char *IP);

// Maker information, registers 1792 to 1823 in two reads, raw.
int Vexo_KLV6400_LeerInfo_Fabricante(int Puerto, unsigned char Identidad, unsigned char out[64], char *Telefono,
                                     int TCP_Puerto, char *IP);
// Event_Record (registers 2016 to 2035) and Numero_Records (2036 to 2045), raw.
int Vexo_KLV6400_Leer_Event_Record(int Puerto, unsigned char Identidad, unsigned char out[40], char *Telefono,
                                   int TCP_Puerto, char *IP);
int Vexo_KLV6400_Leer_Numero_Records(int Puerto, unsigned char Identidad, unsigned char out[20], char *Telefono,
                                     int TCP_Puerto, char *IP);

// Configuration records, raw: Config_Basica (2049 to 2061), Config_MaxDemanda (2062 to 2065),
// Config_Qualify (2066 to 2069), the DO1 configuration (2070 to 2077, then 2055 in bytes 16-17),
// the DI1/DI2 configuration (2107 to 2113).
int Vexo_KLV6400_LeerConfig_Basica(int Puerto, unsigned char Identidad, unsigned char out[26], char *Telefono,
                                   int TCP_Puerto, char *IP);
int Vexo_KLV6400_LeerConfig_MaxDemanda(int Puerto, unsigned char Identidad, unsigned char out[8], char *Telefono,
                                       int TCP_Puerto, char *IP);
int Vexo_KLV6400_LeerConfig_Qualify(int Puerto, unsigned char Identidad, unsigned char out[8], char *Telefono,
                                    int TCP_Puerto, char *IP);
int Vexo_KLV6400_LeerConfig_DO1(int Puerto, unsigned char Identidad, unsigned char out[18], char *Telefono,
                                int TCP_Puerto, char *IP);
int Vexo_KLV6400_LeerConfig_DI1_DI2(int Puerto, unsigned char Identidad, unsigned char out[14], char *Telefono,
                                    int TCP_Puerto, char *IP);
// Tariff configuration, 43 words from 2116 (read as 24 and 19).
int Vexo_KLV6400_LeerTarifas_Config_Total(int Puerto, unsigned char Identidad, unsigned short out[43],
                                          char *Telefono, int TCP_Puerto, char *IP);
// Alarm limits: out[0..11] from 2160, out[12..17] from 2192.
int Vexo_KLV6400_Leer_Alarmas_Limites(int Puerto, unsigned char Identidad, float out[18], char *Telefono,
                                      int TCP_Puerto, char *IP);

// Basic configuration from the 26 bytes of Config_Basica: registers 2049 to 2054 from bytes 0-11,
// then 2056 to 2061 from bytes 14-25. Register 2055 (bytes 12-13) is never written here.
int Vexo_KLV6400_EscribirConfigBasica(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                      char *Telefono, int TCP_Puerto, char *IP);
// Registers 2063 to 2065 from six bytes (bytes 2-7 of Config_MaxDemanda); 2062 is not written.
int Vexo_KLV6400_EscribirMaxDemanda(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                    char *Telefono, int TCP_Puerto, char *IP);
// Registers 2066 to 2069 from eight bytes.
int Vexo_KLV6400_EscribirQualify(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                 int TCP_Puerto, char *IP);
// Registers 2070 to 2077 from bytes 0-15, then 2055 from bytes 16-17.
int Vexo_KLV6400_Escribir_Config_DO1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                     char *Telefono, int TCP_Puerto, char *IP);
// Registers 2107 to 2113 from fourteen bytes.
int Vexo_KLV6400_Escribir_Config_DI1_DI2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
// The 43 tariff-configuration registers from 86 bytes in one request.
int Vexo_KLV6400_EscribirTarifas_Config_Total(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                              char *Telefono, int TCP_Puerto, char *IP);
// Alarm limits 2160 to 2183 from 48 bytes, and 2192 to 2203 from 24 bytes.
int Vexo_KLV6400_Escribir_Alarmas_Limites(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                          char *Telefono, int TCP_Puerto, char *IP);
int Vexo_KLV6400_Escribir_Alarmas_Limites_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                            char *Telefono, int TCP_Puerto, char *IP);

// The DO1 output: on for a non-zero state, off for zero.
int Vexo_KLV6400_Cambia_Estado_DO1(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                   int TCP_Puerto, char *IP);
