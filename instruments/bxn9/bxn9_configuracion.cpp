// BXN9 device configuration and base relays: one table per reader, one call per writer, with
// buffers of the call.
#include "instruments/bxn9/bxn9_configuracion.h"

#include "instruments/bxn9/bxn9_registros.h"
#include "instruments/comandos.h"

namespace {

constexpr int kRelayRegs = 2 * BXN9_REGS_CONFIG_RELE;  // DO1 then DO2

constexpr RegisterBlock kConnectedModules[] = {
    {.function = kFnReadInput, .first = BXN9_REG_MODULOS_CONECTADOS, .count = BXN9_REGS_MODULOS_CONECTADOS,
     .form = Decode::Word}};
constexpr RegisterBlock kRelaySettings[] = {
    {.function = kFnReadInput, .first = BXN9_REG_CONFIG_DO1, .count = kRelayRegs},
    {.function = kFnReadInput, .first = BXN9_REG_ESTADO_RELES, .count = 1, .dest = 2 * kRelayRegs},
};
constexpr RegisterBlock kBasicConfiguration[] = {
    {.function = kFnReadInput, .first = BXN9_REG_CONFIG_BASICA, .count = BXN9_REGS_CONFIG_BASICA}};
constexpr RegisterBlock kFirmwareVersions[] = {
    {.function = kFnReadInput, .first = BXN9_REG_VERSIONES_FIRMWARE, .count = BXN9_REGS_VERSIONES_FIRMWARE}};

} // namespace

int Vexo_BXN9_LeerModulosConectados(int Puerto, unsigned char Identidad, unsigned short out[2], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConnectedModules, out);
}
int Vexo_BXN9_LeerConfigRelesBXN9(int Puerto, unsigned char Identidad, unsigned char out[38], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kRelaySettings, out);
}
int Vexo_BXN9_Cambia_Estado_DO1(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return switch_coil({Puerto, Identidad, Telefono, TCP_Puerto, IP}, BXN9_BOBINA_DO1, Estado);
}
int Vexo_BXN9_Cambia_Estado_DO2(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return switch_coil({Puerto, Identidad, Telefono, TCP_Puerto, IP}, BXN9_BOBINA_DO2, Estado);
}
int Vexo_BXN9_EscribirModoDO1(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                              int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, BXN9_REG_CONFIG_DO1, 1, Datos);
}
int Vexo_BXN9_EscribirModoDO2(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                              int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, BXN9_REG_CONFIG_DO2, 1, Datos);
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
int Vexo_BXN9_EscribirConfigPLCBR(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, BXN9_REG_CONFIG_PLCBR,
                           BXN9_REGS_CONFIG_PLCBR, Datos);
}
int Vexo_BXN9_EscribirConfigIdBaudPar(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                      char *Telefono, int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, BXN9_REG_CONFIG_ID_BAUD_PAR,
                           BXN9_REGS_CONFIG_ID_BAUD_PAR, Datos);
}
int Vexo_BXN9_EscribirConfigWiring(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, BXN9_REG_CONFIG_WIRING, 1, Datos);
}
int Vexo_BXN9_EscribirConfigEscalas(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, BXN9_REG_CONFIG_ESCALAS,
                           BXN9_REGS_CONFIG_ESCALAS, Datos);
}
int Vexo_BXN9_EscribirConfigVarAux(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, BXN9_REG_CONFIG_VARAUX,
                           BXN9_REGS_CONFIG_VARAUX, Datos);
}
int Vexo_BXN9_EscribirFechaHora(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return write_registers({Puerto, Identidad, Telefono, TCP_Puerto, IP}, BXN9_REG_FECHA_HORA,
                           BXN9_REGS_FECHA_HORA_ESCRITA, Datos);
}
int Vexo_BXN9_LeerVersionesFirmware(int Puerto, unsigned char Identidad, unsigned char out[80], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kFirmwareVersions, out);
}
