#pragma once
// BXN9 device configuration: the connected modules, the basic configuration block and the writers
// of its parts, the base relays DO1 and DO2 (configuration, mode, switching), the clock and the
// firmware versions. Each returns 1 or -1. Records are raw: the register bytes as received, high
// byte first, in register order; a writer's data is the registers' bytes as they go on the wire.

// out[0] = register 2048, out[1] = register 2049.
int Vexo_BXN9_LeerModulosConectados(int Puerto, unsigned char Identidad, unsigned short out[2], char *Telefono,
                                    int TCP_Puerto, char *IP);
// Bytes 0-35: registers 2252 to 2269 (DO1 then DO2, nine each); bytes 36-37: the relay states
// (register 1287), read second. A failed second read keeps bytes 0-35.
int Vexo_BXN9_LeerConfigRelesBXN9(int Puerto, unsigned char Identidad, unsigned char out[38], char *Telefono,
                                  int TCP_Puerto, char *IP);
// Coil 0 (DO1) or 1 (DO2): on for a non-zero state, off for 0.
int Vexo_BXN9_Cambia_Estado_DO1(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                int TCP_Puerto, char *IP);
int Vexo_BXN9_Cambia_Estado_DO2(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                int TCP_Puerto, char *IP);
// The relay's mode, the first of its nine registers (2252, 2261), from two bytes.
int Vexo_BXN9_EscribirModoDO1(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                              int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirModoDO2(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                              int TCP_Puerto, char *IP);
// Registers 2050 to 2071, the user password in bytes 0-1.
int Vexo_BXN9_LeerConfiguracionBasica(int Puerto, unsigned char Identidad, unsigned char out[44], char *Telefono,
                                      int TCP_Puerto, char *IP);
// Sends nothing and returns 1: the block is written in its parts below.
int Vexo_BXN9_EscribirConfiguracionBasica(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                          char *Telefono, int TCP_Puerto, char *IP);
// Parts of the basic configuration: 2051-2053 from 6 bytes, 2054-2055 from 4, 2058 from 2,
// 2060-2065 from 12, 2066-2071 from 12.
int Vexo_BXN9_EscribirConfigPLCBR(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                  int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigIdBaudPar(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                      char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigWiring(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                   int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigEscalas(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                    int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigVarAux(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                   int TCP_Puerto, char *IP);
// Registers 496 to 498 from six bytes, sent as given: the order of the date and time fields in
// them is the caller's.
int Vexo_BXN9_EscribirFechaHora(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                int TCP_Puerto, char *IP);
// Registers 1888 to 1927.
int Vexo_BXN9_LeerVersionesFirmware(int Puerto, unsigned char Identidad, unsigned char out[80], char *Telefono,
                                    int TCP_Puerto, char *IP);
