// BXN9 user password and its clears, on buffers of each call.
#include "instruments/bxn9/bxn9_password.h"

#include "instruments/bxn9/bxn9_registros.h"
#include "instruments/comandos.h"

// The table row reads one input register, kBxn9UserPasswordRegister, in Raw form, so decode_values
// stores each reply byte as it came, first byte into out[0]. read_blocks returns -1 if the
// transaction fails or the reply is short of that register, and 1 otherwise.
int Vexo_BXN9_LeerPasswordUsuario(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    // The table is static const, so it is built once and shared by every call; its single row
    // makes the read one transaction.
    static const RegisterBlock kPassword[] = {
        {.function = kFnReadInput, .first = kBxn9UserPasswordRegister, .count = 1, .form = Decode::Raw}};
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kPassword, out);
}

// Each clear passes Password unchanged to clear_with_password with its own code, so a caller
// holding out from the read passes out[0] * 256 + out[1].
int Vexo_BXN9_BorrarContadoresEnergia(int Puerto, unsigned char Identidad, unsigned short Password,
                                      char *Telefono, int TCP_Puerto, char *IP)
{
    return clear_with_password({Puerto, Identidad, Telefono, TCP_Puerto, IP}, Password, kClearPwEnergy);
}
int Vexo_BXN9_BorrarMaxDemanda(int Puerto, unsigned char Identidad, unsigned short Password, char *Telefono,
                               int TCP_Puerto, char *IP)
{
    return clear_with_password({Puerto, Identidad, Telefono, TCP_Puerto, IP}, Password, kClearPwMaxDemand);
}
int Vexo_BXN9_BorrarMaxMin(int Puerto, unsigned char Identidad, unsigned short Password, char *Telefono,
                           int TCP_Puerto, char *IP)
{
    return clear_with_password({Puerto, Identidad, Telefono, TCP_Puerto, IP}, Password, kClearPwMaxMin);
}
int Vexo_BXN9_BorrarContadoresPulsos(int Puerto, unsigned char Identidad, unsigned short Password,
                                     char *Telefono, int TCP_Puerto, char *IP)
{
    return clear_with_password({Puerto, Identidad, Telefono, TCP_Puerto, IP}, Password, kClearPwPulseCounters);
}
int Vexo_BXN9_BorrarCuentaHoras(int Puerto, unsigned char Identidad, unsigned short Password, char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return clear_with_password({Puerto, Identidad, Telefono, TCP_Puerto, IP}, Password, kClearPwHourCounter);
}
// Same request as the other clears, with the code kClearPwHistory.
int Vexo_BXN9_XK1BorrarRegistros(int Puerto, unsigned char Identidad, unsigned short Password, char *Telefono,
                                 int TCP_Puerto, char *IP)
{
    return clear_with_password({Puerto, Identidad, Telefono, TCP_Puerto, IP}, Password, kClearPwHistory);
}
