#pragma once
// Generic instrument commands over the JBus exchange: the instrument's Modbus address, serial
// number and type, a new address, a reset, and one IEEE-754 float in two registers (optionally in
// the word order of JBus devices). Beside them a 300-baud exchange that always reads back the
// echo of its request, and two text formatters.
//
// Every command takes the link arguments of Vexo_TransmitirDatos (port, baud, phone, IP address,
// TCP port) and the instrument's slave address. Reads return 0 or -1 (a failed exchange, or a
// reply that does not hold what was asked for); on -1 the outputs are left as they were.

int Vexo_LeerIdentidad(int puerto, unsigned char direccion, unsigned char *identidad, int velocidad, char *telefono,
                       char *ip, int tcp_puerto);
// numero_serie and tipo receive six characters and a terminator (7 bytes).
int Vexo_LeerNumeroSerie(int puerto, unsigned char direccion, char *numero_serie, int velocidad, char *telefono,
                         int visualiza, char *ip, int tcp_puerto);
int Vexo_LeerTipoAparato(int puerto, unsigned char direccion, char *tipo, int velocidad, char *telefono,
                         int visualiza, char *ip, int tcp_puerto);
int Vexo_EscribirIdentidad(int puerto, unsigned char direccion, unsigned char nueva_direccion, int velocidad,
                           char *telefono, char *ip, int tcp_puerto);
// The exchange's own result: 0 success, 1 failure.
int Vexo_ResetInstrumento(int puerto, unsigned char direccion, int velocidad, char *telefono, char *ip,
                          int tcp_puerto);
// intercambio: the low word goes first (JBus word order), each word still high byte first.
int Vexo_Escribir_Float(int puerto, unsigned char direccion, int velocidad, char *telefono, unsigned char registro_alto,
                        unsigned char registro_bajo, float valor, int intercambio, char *ip, int tcp_puerto);
int Vexo_Leer_Float(int puerto, unsigned char direccion, int velocidad, char *telefono, unsigned char registro_alto,
                    unsigned char registro_bajo, float *valor, int intercambio, char *ip, int tcp_puerto);

// Exchanges bytes 0 and 2 and bytes 1 and 3 in place.
void Vexo_CambioModbusJbus(unsigned char *bytes);

// The direct serial exchange fixed at 300 baud, reading back the echo of every request and then
// exactly longitud_respuesta bytes (the whole reply with its CRC) whatever the function code.
// respuesta holds at least longitud + 2 and longitud_respuesta bytes. 0 success, 1 failure.
int Vexo_TransmitirDatos_ASCII(int puerto, unsigned char *pregunta, int longitud, unsigned char *respuesta,
                               int visualiza, int longitud_respuesta);

// Ten characters and a terminator (11 bytes): five places before the point (the first always a
// blank, leading zeros as blanks), three after it, every digit truncated. Values from 0 up to
// 100000 fit. 0.
int Vexo_FloatToAscii(float valor, char *texto);
// Two characters, no terminator: the tens and the units of the value as digits (from 100 up the
// first one runs past '9'). 0.
int Vexo_CharTo2Ascii(unsigned char valor, char *texto);
