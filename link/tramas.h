#pragma once
// Request-frame builders: each writes one request frame (slave address and PDU, without CRC) into
// the caller's buffer, multi-byte fields high byte first. A count written as "0, count" carries
// only its low byte. The length of each frame is fixed by its shape (given beside each builder);
// the caller's buffer holds that length plus the two CRC bytes the transport appends.

// Function 3 or 4: address, function, register (2), 0, count. 6 bytes.
void Vexo_Comando_Lectura(unsigned char Direccion, unsigned char Funcion, int Registro, int Cantidad,
                          unsigned char *Trama);
// Function 1: address, 1, coil (2), count (2). 6 bytes.
void Vexo_Comando_0x1(unsigned char Direccion, int Bobina, int Cantidad, unsigned char *Trama);
// Function 5: address, 5, coil (2), value (2): 0xFF00 on, 0x0000 off. 6 bytes.
void Vexo_Comando_0x5(unsigned char Direccion, int Bobina, int Valor, unsigned char *Trama);
// Function 16: address, 0x10, register (2), 0, count, 2 * count (one byte), then *Longitud bytes of
// Datos. *Longitud becomes the frame length, *Longitud + 7.
void Vexo_Comando_16(unsigned char Direccion, int Registro, int Cantidad, const unsigned char *Datos,
                     unsigned char *Trama, int *Longitud);
// Function 20, one sub-request of reference type 6: address, 0x14, 7, 6, file (2), record (2),
// record length in registers (2). 10 bytes.
void Vexo_Comando_0x14(unsigned char Direccion, int Fichero, int Registro, int Longitud_Registro,
                       unsigned char *Trama);
// Function 0x0E, form AA CC: address, 0x0E, 0xAA, 0xCC, value (2), sub-command, 0xFF. 8 bytes.
void Vexo_Comando_0x0E(unsigned char Direccion, unsigned short Valor, unsigned char Subcomando,
                       unsigned char *Trama);
// Function 0x0E, form A9: address, 0x0E, 0xA9, code, 0xFF, 0xFF. 6 bytes.
void Vexo_Comando_0x0E_2(unsigned char Direccion, unsigned char Codigo, unsigned char *Trama);
// Function 0x0E, form E0 E0: address, 0x0E, 0xE0, 0xE0, first (2), second (2). 8 bytes.
void Vexo_Comando_0x0E_QRT(unsigned char Direccion, unsigned short Primero, unsigned short Segundo,
                           unsigned char *Trama);
// Function 21, one sub-request of reference type 6: address, 0x15, 2 * count + 7 (one byte), 6,
// file (2), record (2), count (2), then 2 * count bytes of Datos. 10 + 2 * count bytes.
void Vexo_Comando_21(unsigned char Direccion, int Fichero, int Registro, unsigned short Cantidad,
                     const unsigned char *Datos, unsigned char *Trama);

// Lengths of the fixed-shape frames above.
constexpr int kReadLength = 6;
constexpr int kCoilLength = 6;
constexpr int kLength0x14 = 10;
constexpr int kLength0x0E = 8;
constexpr int kLength0x0E_2 = 6;
constexpr int kLength0x0E_QRT = 8;
constexpr int kHeader16 = 7;   // bytes of a function-16 frame ahead of its data
constexpr int kHeader21 = 10;  // bytes of a function-21 frame ahead of its data

// Writes Cantidad holding registers from Datos (2 * Cantidad bytes, high byte first) with
// function 16 in one transaction. Funcion is accepted and ignored. 1 on success, -1 on any
// failure; a count outside 0 to 123 is refused with -1 and nothing is sent.
int Vexo_EscribirRegistrosModbus(int Puerto, unsigned char Direccion, const unsigned char *Datos,
                                 unsigned char Funcion, int Cantidad, int Registro, char *Telefono, int TCP_Puerto,
                                 char *IP);
// Writes one holding register with function 6. 1 or -1.
int Vexo_Escribir_Comando_6(int Puerto, unsigned char Direccion, int Registro, unsigned short Valor,
                            int Mostrar_Errores, char *Telefono, int TCP_Puerto, char *IP);
// Reads one IEEE single from two input registers (function 4) into *Dato. 1 or -1.
int Vexo_Leer_Dato_Flotante(int Puerto, unsigned char Direccion, short Registro, float *Dato, char *Telefono,
                            int TCP_Puerto, char *IP);
// CRC-32 (reflected 0xEDB88320, initial 0xFFFFFFFF, no final inversion) of the first Longitud bytes,
// stored behind them least significant byte first, and returned.
unsigned int Vexo_CalculoCRC32(unsigned char *Buffer, int Longitud);

// Exchanges a complete frame as given (no CRC added or checked) over the link that the
// process-wide Puerto selects; the port argument, the reply count, Telefono and TCP_Puerto are
// ignored. Tamano_Respuesta is the size of Respuesta: the copy of the reply never goes
// beyond it. TCP: 1, or the transport's codes -1, -3, -4, -5 and the TCP library's. Serial: the
// bytes received (8, fewer when Respuesta is smaller), or 0 after three failed attempts. Traza 1
// prints request and reply.
int Vexo_Transmitir_Datos_Libre(int Puerto_No_Usado, const unsigned char *Trama, int Longitud,
                                unsigned char *Respuesta, int Bytes_Respuesta, int Traza, char *Telefono,
                                int TCP_Puerto, char *IP, int Tamano_Respuesta);
