// The instrument's clock from the computer's. The date is taken from the broken-down local time,
// never from the locale's date text: that text's field order and year width vary with the locale
// (the C locale writes month/day/two-digit year), and read back as day/month/year they would set
// a wrong date.
#include "instruments/reloj.h"

#include "instruments/comandos.h"
#include "instruments/klv6401/klv6401_registros.h"
#include "link/bytes.h"
#include "platform/ui/userint.h"
#include "services/idioma.h"

namespace {

enum { kSecond, kMinute, kHour, kDay, kMonth, kYear };
constexpr int kYearBase = 2000;
constexpr int kByteValues = 256;

} // namespace

void clock_fields(const std::tm &local, int fields[6])
{
    fields[kSecond] = low_byte(local.tm_sec);
    fields[kMinute] = low_byte(local.tm_min);
    fields[kHour] = low_byte(local.tm_hour);
    fields[kDay] = low_byte(local.tm_mday);
    fields[kMonth] = low_byte(local.tm_mon + 1);
    const int year = local.tm_year + 1900;
    fields[kYear] = ((year - kYearBase) % kByteValues + kByteValues) % kByteValues + kYearBase;
}

void clock_date_bytes(const int fields[6], unsigned char date[6])
{
    date[0] = low_byte(fields[kYear] - kYearBase);
    date[1] = low_byte(fields[kMonth]);
    date[2] = low_byte(fields[kDay]);
    date[3] = low_byte(fields[kHour]);
    date[4] = low_byte(fields[kMinute]);
    date[5] = low_byte(fields[kSecond]);
}

void Obtener_FechaHora_Servidor(int fields[6])
{
    const std::time_t now = std::time(nullptr);
    clock_fields(*std::localtime(&now), fields);
}

void Vexo_Comando_FechaHora(unsigned char Identidad, const unsigned char date[6], unsigned char *out)
{
    out[0] = Identidad;
    out[1] = kFnPrivate;
    out[2] = kKlv6401ClockSubfunction;
    out[3] = 0x00;
    for (int i = 0; i < kKlv6401ClockBytes; ++i)
        out[4 + i] = date[i];
}

int Vexo2_KLV6401_Escribir_Hora(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto, char *IP)
{
    unsigned char request[kCommandRequestSize];
    unsigned char reply[kCommandReplySize];
    int fields[6];
    unsigned char date[kKlv6401ClockBytes];
    Obtener_FechaHora_Servidor(fields);
    clock_date_bytes(fields, date);
    Vexo_Comando_FechaHora(Identidad, date, request);
    if (command_transaction({Puerto, Identidad, Telefono, TCP_Puerto, IP}, request, kKlv6401ClockRequestLength,
                            reply, sizeof reply, kKlv6401ClockReplyLength)
            .code != 1)
        return -1;
    MessagePopup("", translated("Fecha Actualizada"));
    return 1;
}
