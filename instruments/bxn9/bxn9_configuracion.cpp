// BXN9 device configuration and base relays: one table per reader, one call per writer, with
// buffers of the call.
#include "instruments/bxn9/bxn9_configuracion.h"

#include "instruments/bxn9/bxn9_registros.h"
#include "instruments/comandos.h"

namespace {

// One read covers both outputs' settings, so DO2's configuration registers must follow DO1's
// directly.
constexpr int kRelayRegs = 2 * kBxn9RelayConfigRegisterCount;  // DO1 then DO2

// Unsigned words into out, one element per register.
constexpr RegisterBlock kConnectedModules[] = {
    {.function = kFnReadInput, .first = kBxn9ConnectedModulesRegister, .count = kBxn9ConnectedModulesRegisterCount,
     .form = Decode::Word}};
// Two requests into one byte array: the relay settings first, then the relay-state register at
// dest 2 * kRelayRegs. That dest counts bytes of out, since each register fills two of them. If
// kRelayRegs is 18, the settings fill out[0..35] and the state fills out[36..37].
constexpr RegisterBlock kRelaySettings[] = {
    {.function = kFnReadInput, .first = kBxn9Do1ConfigRegister, .count = kRelayRegs},
    {.function = kFnReadInput, .first = kBxn9RelayStateRegister, .count = 1, .dest = 2 * kRelayRegs},
};
// Read from input registers into out from byte 0; the caller's 44-byte array bounds how many
// registers this row may ask for.
constexpr RegisterBlock kBasicConfiguration[] = {
    {.function = kFnReadInput, .first = kBxn9BasicConfigRegister, .count = kBxn9BasicConfigRegisterCount}};
constexpr RegisterBlock kFirmwareVersions[] = {
    {.function = kFnReadInput, .first = kBxn9FirmwareVersionRegister, .count = kBxn9FirmwareVersionRegisterCount}};

} // namespace

// Each function builds the link from its five connection arguments. Readers return the result of
// read_blocks, and writers return that of switch_coil or write_registers.
int Vexo_BXN9_LeerModulosConectados(int Puerto, unsigned char Identidad, unsigned short out[2], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConnectedModules, out);
}
// Returns -1 if either request fails; after a failure of the second one, out holds the settings
// without the state.
int Vexo_BXN9_LeerConfigRelesBXN9(int Puerto, unsigned char Identidad, unsigned char out[38], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kRelaySettings, out);
}
// Switches DO1's coil to Estado in one call; the DO2 function differs only in its coil.
int Vexo_BXN9_Cambia_Estado_DO1(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return switch_coil({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9Do1Coil, Estado);
}
int Vexo_BXN9_Cambia_Estado_DO2(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return switch_coil({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9Do2Coil, Estado);
}
// Writes one register from Datos, so Datos must hold that register's two bytes.
int Vexo_BXN9_EscribirModoDO1(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                              int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9Do1ConfigRegister, 1, Datos);
}
int Vexo_BXN9_EscribirModoDO2(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                              int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9Do2ConfigRegister, 1, Datos);
}
int Vexo_BXN9_LeerConfiguracionBasica(int Puerto, unsigned char Identidad, unsigned char out[44], char *Telefono,
                                      int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBasicConfiguration, out);
}
int Vexo_BXN9_EscribirConfiguracionBasica(int, unsigned char, const unsigned char *, char *, int, char *)
{
    return 1;
}
// Datos must hold two bytes for each of the kBxn9PlcbrConfigRegisterCount registers, in register
// order.
int Vexo_BXN9_EscribirConfigPLCBR(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9PlcbrConfigRegister,
                           kBxn9PlcbrConfigRegisterCount, Datos);
}
int Vexo_BXN9_EscribirConfigIdBaudPar(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                      char *Telefono, int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9IdBaudParityConfigRegister,
                           kBxn9IdBaudParityConfigRegisterCount, Datos);
}
// One register, like the relay modes.
int Vexo_BXN9_EscribirConfigWiring(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9WiringConfigRegister, 1, Datos);
}
int Vexo_BXN9_EscribirConfigEscalas(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ScaleConfigRegister,
                           kBxn9ScaleConfigRegisterCount, Datos);
}
int Vexo_BXN9_EscribirConfigVarAux(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9AuxVariableConfigRegister,
                           kBxn9AuxVariableConfigRegisterCount, Datos);
}
int Vexo_BXN9_EscribirFechaHora(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9DateTimeRegister,
                           kBxn9DateTimeWrittenRegisterCount, Datos);
}
// One request of kBxn9FirmwareVersionRegisterCount input registers into out from byte 0; out[80]
// must hold every data byte of the reply.
int Vexo_BXN9_LeerVersionesFirmware(int Puerto, unsigned char Identidad, unsigned char out[80], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kFirmwareVersions, out);
}
