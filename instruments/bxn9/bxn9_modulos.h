#pragma once
// BXN9 expansion modules. Types XK2 to XK9 sit in slot X1 to X4 (the _X1 to _X4 commands), types
// XK1 and XK10 to XK13 have one register set each. Readers hand over a record of raw register
// bytes as received, high byte first, except input and relay states, which arrive one byte each
// holding 0 or 1. Every command returns 1 or -1; a reader that fails keeps what its earlier
// requests wrote and leaves the rest of the record as it was. A writer's data is the registers'
// bytes as they go on the wire.

// XK1, the logger (10 bytes): 0-7 registers 496-499 (date and time), 8-9 register 2053.
int Vexo_BXN9_LeerConfigModuloXK1(int Puerto, unsigned char Identidad, unsigned char *out,
                                  char *Telefono, int TCP_Puerto, char *IP);

// XK2 value, XK3 block (4 bytes): the slot's two registers.
int Vexo_BXN9_LeerModuloXK2_X1(int Puerto, unsigned char Identidad, unsigned char *out,
                               char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerModuloXK2_X2(int Puerto, unsigned char Identidad, unsigned char *out,
                               char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerModuloXK2_X3(int Puerto, unsigned char Identidad, unsigned char *out,
                               char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerModuloXK2_X4(int Puerto, unsigned char Identidad, unsigned char *out,
                               char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK3_X1(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK3_X2(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK3_X3(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK3_X4(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);

// XK4 (6 bytes): 0-1 the configuration register, 2-5 the two value registers. Writes the
// configuration register from 2 bytes.
int Vexo_BXN9_LeerConfigModuloXK4_X1(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK4_X2(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK4_X3(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK4_X4(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK4_X1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK4_X2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK4_X3(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK4_X4(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);

// XK5 (36 bytes): 0-31 the 16 configuration registers, 32-35 the two value registers. Writes the
// configuration from 32 bytes.
int Vexo_BXN9_LeerConfigModuloXK5_X1(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK5_X2(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK5_X3(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK5_X4(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK5_X1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK5_X2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK5_X3(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK5_X4(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);

// XK6 inputs (12 bytes): 0-1 the states of inputs 1 and 2, 2-9 the first four counter registers,
// 10-11 the first input configuration register.
int Vexo_BXN9_LeerConfigModuloXK6_DI_X1(int Puerto, unsigned char Identidad, unsigned char *out,
                                        char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK6_DI_X2(int Puerto, unsigned char Identidad, unsigned char *out,
                                        char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK6_DI_X3(int Puerto, unsigned char Identidad, unsigned char *out,
                                        char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK6_DI_X4(int Puerto, unsigned char Identidad, unsigned char *out,
                                        char *Telefono, int TCP_Puerto, char *IP);
// XK6 relays (38 bytes): 0-35 the 18 relay configuration registers, 36-37 the states of DO1 and
// DO2.
int Vexo_BXN9_LeerConfigModuloXK6_DO_X1(int Puerto, unsigned char Identidad, unsigned char *out,
                                        char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK6_DO_X2(int Puerto, unsigned char Identidad, unsigned char *out,
                                        char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK6_DO_X3(int Puerto, unsigned char Identidad, unsigned char *out,
                                        char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK6_DO_X4(int Puerto, unsigned char Identidad, unsigned char *out,
                                        char *Telefono, int TCP_Puerto, char *IP);
// XK6 configuration from 38 bytes: 0-1 to the first input configuration register, then, after
// 1.0 s, 2-37 to the relay configuration. Both writes are sent whatever the first returned; 1
// only when both succeeded.
int Vexo_BXN9_EscribirConfigModuloXK6_X1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK6_X2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK6_X3(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK6_X4(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);

// XK7 (24 bytes): 0-3 the states of inputs 1 to 4, 4-19 the 8 counter registers, 20-23 the two
// input configuration registers. Writes those two registers from 4 bytes.
int Vexo_BXN9_LeerConfigModuloXK7_X1(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK7_X2(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK7_X3(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK7_X4(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK7_X1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK7_X2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK7_X3(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK7_X4(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);

// XK8: the slot's relay configuration (18 registers) from 36 bytes.
int Vexo_BXN9_EscribirConfigModuloXK8_X1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK8_X2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK8_X3(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK8_X4(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);

// XK9 (2 bytes): 0 the state of input 1, 1 the high byte of the first input configuration
// register. Writes that register from 2 bytes.
int Vexo_BXN9_LeerConfigModuloXK9_X1(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK9_X2(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK9_X3(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_LeerConfigModuloXK9_X4(int Puerto, unsigned char Identidad, unsigned char *out,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK9_X1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK9_X2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK9_X3(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK9_X4(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);

// XK10 (2 bytes): register 2355.
int Vexo_BXN9_LeerConfigModuloXK10(int Puerto, unsigned char Identidad, unsigned char *out,
                                   char *Telefono, int TCP_Puerto, char *IP);
// XK11 (26 bytes): registers 2342-2354; writes 2342-2351 from 20 bytes.
int Vexo_BXN9_LeerConfigModuloXK11(int Puerto, unsigned char Identidad, unsigned char *out,
                                   char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK11(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                       char *Telefono, int TCP_Puerto, char *IP);
// XK12 (170 bytes): registers 2355-2439; writes 2355-2388 from 68 bytes (_1) and 2392-2439 from
// 96 bytes (_2).
int Vexo_BXN9_LeerConfigModuloXK12(int Puerto, unsigned char Identidad, unsigned char *out,
                                   char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK12_1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK12_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
// XK13 (260 bytes): registers 2440-2569 in two reads (bytes 0-39, 40-259); writes 2440-2511
// from 144 bytes (_1) and 2512-2569 from 116 bytes (_2).
int Vexo_BXN9_LeerConfigModuloXK13(int Puerto, unsigned char Identidad, unsigned char *out,
                                   char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK13_1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_EscribirConfigModuloXK13_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP);

// The two relays of a slot (coils 2n and 2n + 1): on for a non-zero state, off for 0.
int Vexo_BXN9_Cambia_Estado_DO1_X1(int Puerto, unsigned char Identidad, unsigned char Estado,
                                   char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Cambia_Estado_DO1_X2(int Puerto, unsigned char Identidad, unsigned char Estado,
                                   char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Cambia_Estado_DO1_X3(int Puerto, unsigned char Identidad, unsigned char Estado,
                                   char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Cambia_Estado_DO1_X4(int Puerto, unsigned char Identidad, unsigned char Estado,
                                   char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Cambia_Estado_DO2_X1(int Puerto, unsigned char Identidad, unsigned char Estado,
                                   char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Cambia_Estado_DO2_X2(int Puerto, unsigned char Identidad, unsigned char Estado,
                                   char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Cambia_Estado_DO2_X3(int Puerto, unsigned char Identidad, unsigned char Estado,
                                   char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_Cambia_Estado_DO2_X4(int Puerto, unsigned char Identidad, unsigned char Estado,
                                   char *Telefono, int TCP_Puerto, char *IP);

// One record of a logger history file (function 20): Longitud registers of record Registro of file
// Fichero into out[0] to out[2 * Longitud - 1]. 1 on success; otherwise the transport's own code
// unchanged (-4, a TCP reply time-out, is worth a second attempt), or -1 for a length outside 1 to
// 123 (nothing is sent) or a reply that is not this record's; out is then left as it was.
int Vexo_BXN9_LecturaHistoricosXK1(int Puerto, unsigned char Identidad, unsigned char *out, int Fichero,
                                   int Registro, int Longitud, char *Telefono, int TCP_Puerto, char *IP);
