#pragma once
// BXN9 user password and the clears that carry it. The password is read from the instrument and
// goes from the read straight into a clear request; it is never kept, shown or logged here.

// The user password's two bytes as received, high byte first, into out[0] and out[1]. 1, or -1
// leaving out as it was. A caller hands it to a clear as out[0] * 256 + out[1].
int Vexo_BXN9_LeerPasswordUsuario(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                  int TCP_Puerto, char *IP);

// The clears, each one private-function request carrying the password (high byte first) and its
// code. 1 when the instrument answered, -1 otherwise (an exception reply, a wrong password among
// them).
int Vexo_BXN9_BorrarContadoresEnergia(int Puerto, unsigned char Identidad, unsigned short Password,
                                      char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_BorrarMaxDemanda(int Puerto, unsigned char Identidad, unsigned short Password, char *Telefono,
                               int TCP_Puerto, char *IP);
int Vexo_BXN9_BorrarMaxMin(int Puerto, unsigned char Identidad, unsigned short Password, char *Telefono,
                           int TCP_Puerto, char *IP);
int Vexo_BXN9_BorrarContadoresPulsos(int Puerto, unsigned char Identidad, unsigned short Password,
                                     char *Telefono, int TCP_Puerto, char *IP);
int Vexo_BXN9_BorrarCuentaHoras(int Puerto, unsigned char Identidad, unsigned short Password, char *Telefono,
                                int TCP_Puerto, char *IP);
// The history records of the logger module XK1.
int Vexo_BXN9_XK1BorrarRegistros(int Puerto, unsigned char Identidad, unsigned short Password, char *Telefono,
                                 int TCP_Puerto, char *IP);
