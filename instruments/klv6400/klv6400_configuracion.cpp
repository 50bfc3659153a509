// KLV6400 configuration, status and events: one block table per command, handed to the generic
// runners on the shared Trama_Envio/Trama_Respuesta pair.
#include "instruments/klv6400/klv6400_configuracion.h"

#include "instruments/comandos.h"
#include "instruments/klv6400/klv6400_registros.h"
#include "link/tramas.h"

namespace {

constexpr int kInfoBlock = KLV6400_REGS_INFO_FABRICANTE / 2;

constexpr RegisterBlock kFechaHora[] = {
    quiet_read(KLV6400_REG_FECHA_HORA, KLV6400_REGS_FECHA_HORA, Decode::Raw)};
constexpr RegisterBlock kEstadoDO1[] = {quiet_read(KLV6400_REG_ESTADO_DO1, 1, Decode::Raw)};
constexpr RegisterBlock kEstadoDI12[] = {quiet_read(KLV6400_REG_ESTADO_DI12, 1, Decode::Raw)};
constexpr RegisterBlock kEstadoEquipo[] = {quiet_read(KLV6400_REG_ESTADO_EQUIPO, 1, Decode::Raw)};
constexpr RegisterBlock kTipoEquipo[] = {quiet_read(KLV6400_REG_TIPO_EQUIPO, 1, Decode::Raw)};
constexpr RegisterBlock kContadoresDI[] = {
    quiet_read(KLV6400_REG_CONTADORES_DI, 2 * KLV6400_NUM_DI, Decode::Int32)};
constexpr RegisterBlock kPesoPulso[] = {quiet_read(KLV6400_REG_PESO_PULSO, 2 * KLV6400_NUM_DI, Decode::Float)};
constexpr RegisterBlock kEstadoTotal[] = {quiet_read(KLV6400_REG_ESTADO, KLV6400_REGS_ESTADO, Decode::Raw)};
constexpr RegisterBlock kInfoFabricante[] = {
    quiet_read(KLV6400_REG_INFO_FABRICANTE, kInfoBlock, Decode::Raw),
    quiet_read(KLV6400_REG_INFO_FABRICANTE + kInfoBlock, kInfoBlock, Decode::Raw, {.dest = 2 * kInfoBlock}),
};
constexpr RegisterBlock kEventRecord[] = {
    quiet_read(KLV6400_REG_EVENT_RECORD, KLV6400_REGS_EVENT_RECORD, Decode::Raw)};
constexpr RegisterBlock kNumeroRecords[] = {
    quiet_read(KLV6400_REG_NUMERO_RECORDS, KLV6400_REGS_NUMERO_RECORDS, Decode::Raw)};
constexpr RegisterBlock kConfigBasica[] = {
    quiet_read(KLV6400_REG_CONFIG_BASICA, KLV6400_REGS_CONFIG_BASICA, Decode::Raw)};
constexpr RegisterBlock kConfigMaxDemanda[] = {
    quiet_read(KLV6400_REG_CONFIG_MAXDEMANDA, KLV6400_REGS_CONFIG_MAXDEMANDA, Decode::Raw)};
constexpr RegisterBlock kConfigQualify[] = {
    quiet_read(KLV6400_REG_CONFIG_QUALIFY, KLV6400_REGS_CONFIG_QUALIFY, Decode::Raw)};
constexpr RegisterBlock kConfigDO1[] = {
    quiet_read(KLV6400_REG_CONFIG_DO1, KLV6400_REGS_CONFIG_DO1, Decode::Raw),
    quiet_read(KLV6400_REG_CONFIG_DO1_NOVENO, 1, Decode::Raw, {.dest = 2 * KLV6400_REGS_CONFIG_DO1}),
};
constexpr RegisterBlock kConfigDI12[] = {
    quiet_read(KLV6400_REG_CONFIG_DI12, KLV6400_REGS_CONFIG_DI12, Decode::Raw)};
constexpr RegisterBlock kTarifasConfig[] = {
    quiet_read(KLV6400_REG_TARIFAS_CONFIG, KLV6400_REGS_TARIFAS_CONFIG_1, Decode::Word),
    quiet_read(KLV6400_REG_TARIFAS_CONFIG + KLV6400_REGS_TARIFAS_CONFIG_1,
               KLV6400_REGS_TARIFAS_CONFIG - KLV6400_REGS_TARIFAS_CONFIG_1, Decode::Word,
               {.dest = KLV6400_REGS_TARIFAS_CONFIG_1}),
};
constexpr RegisterBlock kAlarmasLimites[] = {
    quiet_read(KLV6400_REG_ALARMAS_LIMITES, 2 * KLV6400_NUM_ALARMAS_LIMITES_1, Decode::Float),
    quiet_read(KLV6400_REG_ALARMAS_LIMITES_2, 2 * KLV6400_NUM_ALARMAS_LIMITES_2, Decode::Float,
               {.dest = KLV6400_NUM_ALARMAS_LIMITES_1}),
};

// Register 2055 sits inside the basic configuration but belongs to the DO1 configuration, so the
// basic write skips its two bytes.
constexpr int kBasicaFirstRegs = KLV6400_REG_CONFIG_DO1_NOVENO - KLV6400_REG_CONFIG_BASICA;
constexpr WriteBlock kEscribirConfigBasica[] = {
    {.first = KLV6400_REG_CONFIG_BASICA, .count = kBasicaFirstRegs, .offset = 0},
    {.first = KLV6400_REG_CONFIG_DO1_NOVENO + 1, .count = KLV6400_REGS_CONFIG_BASICA - kBasicaFirstRegs - 1,
     .offset = 2 * (kBasicaFirstRegs + 1)},
};
constexpr WriteBlock kEscribirMaxDemanda[] = {
    {.first = KLV6400_REG_CONFIG_MAXDEMANDA + 1, .count = KLV6400_REGS_CONFIG_MAXDEMANDA - 1}};
constexpr WriteBlock kEscribirQualify[] = {{.first = KLV6400_REG_CONFIG_QUALIFY, .count = KLV6400_REGS_CONFIG_QUALIFY}};
constexpr WriteBlock kEscribirConfigDO1[] = {
    {.first = KLV6400_REG_CONFIG_DO1, .count = KLV6400_REGS_CONFIG_DO1, .offset = 0},
    {.first = KLV6400_REG_CONFIG_DO1_NOVENO, .count = 1, .offset = 2 * KLV6400_REGS_CONFIG_DO1},
};
constexpr WriteBlock kEscribirConfigDI12[] = {{.first = KLV6400_REG_CONFIG_DI12, .count = KLV6400_REGS_CONFIG_DI12}};
constexpr WriteBlock kEscribirTarifasConfig[] = {
    {.first = KLV6400_REG_TARIFAS_CONFIG, .count = KLV6400_REGS_TARIFAS_CONFIG}};

template <int N, typename T>
int read(const LinkArgs &link, const RegisterBlock (&blocks)[N], T *out)
{
    return read_blocks(link, blocks, out, Frames::Shared);
}
template <int N>
int write(const LinkArgs &link, const WriteBlock (&blocks)[N], const unsigned char *data)
{
    return write_blocks(link, blocks, data, Frames::Shared);
}

} // namespace

int Vexo_KLV6400_LeerFechaHora(int Puerto, unsigned char Identidad, unsigned char out[8], char *Telefono,
                               int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kFechaHora, out);
}
int Vexo_KLV6400_LeerEstadoDO1(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                               int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEstadoDO1, out);
}
int Vexo_KLV6400_LeerEstado_DO1(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return Vexo_KLV6400_LeerEstadoDO1(Puerto, Identidad, out, Telefono, TCP_Puerto, IP);
}
int Vexo_KLV6400_LeerEstadoDI12(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEstadoDI12, out);
}
int Vexo_KLV6400_LeerEstado_DI1_DI2(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return Vexo_KLV6400_LeerEstadoDI12(Puerto, Identidad, out, Telefono, TCP_Puerto, IP);
}
int Vexo_KLV6400_LeerEstadoEquipo(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEstadoEquipo, out);
}
int Vexo_KLV6400_LeerTipoEquipo(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTipoEquipo, out);
}
int Vexo_KLV6400_LeerEstadoDI12_Contadores(int Puerto, unsigned char Identidad, int out[2], char *Telefono,
                                           int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kContadoresDI, out);
}
int Vexo_KLV6400_LeerEstadoDI12_PesoPulso(int Puerto, unsigned char Identidad, float out[2], char *Telefono,
                                          int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kPesoPulso, out);
}
int Vexo_KLV6400_LeerEstado_Total(int Puerto, unsigned char Identidad, unsigned char out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEstadoTotal, out);
}
int Vexo_KLV6400_LeerInfo_Fabricante(int Puerto, unsigned char Identidad, unsigned char out[64], char *Telefono,
                                     int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kInfoFabricante, out);
}
int Vexo_KLV6400_Leer_Event_Record(int Puerto, unsigned char Identidad, unsigned char out[40], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEventRecord, out);
}
int Vexo_KLV6400_Leer_Numero_Records(int Puerto, unsigned char Identidad, unsigned char out[20], char *Telefono,
                                     int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kNumeroRecords, out);
}
int Vexo_KLV6400_LeerConfig_Basica(int Puerto, unsigned char Identidad, unsigned char out[26], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConfigBasica, out);
}
int Vexo_KLV6400_LeerConfig_MaxDemanda(int Puerto, unsigned char Identidad, unsigned char out[8], char *Telefono,
                                       int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConfigMaxDemanda, out);
}
int Vexo_KLV6400_LeerConfig_Qualify(int Puerto, unsigned char Identidad, unsigned char out[8], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConfigQualify, out);
}
int Vexo_KLV6400_LeerConfig_DO1(int Puerto, unsigned char Identidad, unsigned char out[18], char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConfigDO1, out);
}
int Vexo_KLV6400_LeerConfig_DI1_DI2(int Puerto, unsigned char Identidad, unsigned char out[14], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConfigDI12, out);
}
int Vexo_KLV6400_LeerTarifas_Config_Total(int Puerto, unsigned char Identidad, unsigned short out[43],
                                          char *Telefono, int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTarifasConfig, out);
}
int Vexo_KLV6400_Leer_Alarmas_Limites(int Puerto, unsigned char Identidad, float out[18], char *Telefono,
                                      int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kAlarmasLimites, out);
}

int Vexo_KLV6400_EscribirConfigBasica(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                      char *Telefono, int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEscribirConfigBasica, Datos);
}
int Vexo_KLV6400_EscribirMaxDemanda(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                    char *Telefono, int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEscribirMaxDemanda, Datos);
}
int Vexo_KLV6400_EscribirQualify(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                 int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEscribirQualify, Datos);
}
int Vexo_KLV6400_Escribir_Config_DO1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                     char *Telefono, int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEscribirConfigDO1, Datos);
}
int Vexo_KLV6400_Escribir_Config_DI1_DI2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEscribirConfigDI12, Datos);
}
int Vexo_KLV6400_EscribirTarifas_Config_Total(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                              char *Telefono, int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEscribirTarifasConfig, Datos);
}

// The alarm limits go through the library's own multi-register write, with its own buffers.
int Vexo_KLV6400_Escribir_Alarmas_Limites(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                          char *Telefono, int TCP_Puerto, char *IP)
{
    return Vexo_EscribirRegistrosModbus(Puerto, Identidad, Datos, kFnWriteRegisters,
                                        2 * KLV6400_NUM_ALARMAS_LIMITES_1, KLV6400_REG_ALARMAS_LIMITES, Telefono,
                                        TCP_Puerto, IP);
}
int Vexo_KLV6400_Escribir_Alarmas_Limites_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                            char *Telefono, int TCP_Puerto, char *IP)
{
    return Vexo_EscribirRegistrosModbus(Puerto, Identidad, Datos, kFnWriteRegisters,
                                        2 * KLV6400_NUM_ALARMAS_LIMITES_2, KLV6400_REG_ALARMAS_LIMITES_2, Telefono,
                                        TCP_Puerto, IP);
}

int Vexo_KLV6400_Cambia_Estado_DO1(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return switch_coil({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6400_BOBINA_DO1, Estado, 1, Frames::Shared);
}
