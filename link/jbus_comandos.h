#pragma once
// Generic instrument commands over the JBus exchange: the instrument's Modbus address, serial
// number and type, a new address, a reset, and one IEEE-754 float in two registers (optionally in
// the word order of JBus devices). Beside them a 300-baud exchange that always reads back the
// echo of its request, and two text formatters.
//
// Every command takes the link arguments of Vexo_TransmitirDatos (port, baud, phone, IP address,
// TCP port) and the instrument's slave address. Reads return 0 or -1 (a failed exchange, or a
// reply that does not hold what was asked for); on -1 the outputs are left as they were.

int Vexo_LeerIdentidad(int port, unsigned char address, unsigned char *identity, int baud, char *phone,
                       char *ip, int tcp_port);
// serial_number and kind receive six characters and a terminator (7 bytes).
int Vexo_LeerNumeroSerie(int port, unsigned char address, char *serial_number, int baud, char *phone,
                         int show, char *ip, int tcp_port);
int Vexo_LeerTipoAparato(int port, unsigned char address, char *kind, int baud, char *phone,
                         int show, char *ip, int tcp_port);
int Vexo_EscribirIdentidad(int port, unsigned char address, unsigned char new_address, int baud,
                           char *phone, char *ip, int tcp_port);
// The exchange's own result: 0 success, 1 failure.
int Vexo_ResetInstrumento(int port, unsigned char address, int baud, char *phone, char *ip,
                          int tcp_port);
// swap: the low word goes first (JBus word order), each word still high byte first.
int Vexo_Escribir_Float(int port, unsigned char address, int baud, char *phone, unsigned char register_high,
                        unsigned char register_low, float value, int swap, char *ip, int tcp_port);
int Vexo_Leer_Float(int port, unsigned char address, int baud, char *phone, unsigned char register_high,
                    unsigned char register_low, float *value, int swap, char *ip, int tcp_port);

// Exchanges bytes 0 and 2 and bytes 1 and 3 in place.
void Vexo_CambioModbusJbus(unsigned char *bytes);

// The direct serial exchange fixed at 300 baud, reading back the echo of every request and then
// exactly reply_length bytes (the whole reply with its CRC) whatever the function code.
// reply holds at least length + 2 and reply_length bytes. 0 success, 1 failure.
int Vexo_TransmitirDatos_ASCII(int port, unsigned char *request, int length, unsigned char *reply,
                               int show, int reply_length);

// Ten characters and a terminator (11 bytes): five places before the point (the first always a
// blank, leading zeros as blanks), three after it, every digit truncated. Values from 0 up to
// 100000 fit. 0.
int Vexo_FloatToAscii(float value, char *text);
// Two characters, no terminator: the tens and the units of the value as digits (from 100 up the
// first one runs past '9'). 0.
int Vexo_CharTo2Ascii(unsigned char value, char *text);
