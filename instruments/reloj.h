#pragma once
// Setting the instrument's clock from the computer's local date and time, with the private
// function's clock form.
#include <ctime>

// Fills fields with the computer's local time now, from one reading of the clock: second, minute,
// hour, day of the month, month (1 to 12), year (four digits, see clock_fields).
void Obtener_FechaHora_Servidor(int fields[6]);
// The 10-byte request into out: Identidad, 0x0E, 0xA3, 0x00, then the six date bytes in order
// (year - 2000, month, day, hour, minute, second).
void Vexo_Comando_FechaHora(unsigned char Identidad, const unsigned char date[6], unsigned char *out);
// Sends the computer's local time to the instrument. On success shows "Fecha Actualizada" and
// returns 1 once the user has closed it; otherwise returns -1 and shows nothing.
int Vexo2_KLV6401_Escribir_Hora(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto, char *IP);

// The fields of Obtener_FechaHora_Servidor from a broken-down local time. The year keeps what its
// one byte on the wire can carry: ((year - 2000) modulo 256) + 2000.
void clock_fields(const std::tm &local, int fields[6]);
// The six date bytes of the request from those fields.
void clock_date_bytes(const int fields[6], unsigned char date[6]);
