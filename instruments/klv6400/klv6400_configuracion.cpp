// KLV6400 configuration, status and events: one block table per command, handed to the generic
// runners on the shared Trama_Envio/Trama_Respuesta pair.
#include "instruments/klv6400/klv6400_configuracion.h"

#include "instruments/comandos.h"
#include "instruments/klv6400/klv6400_registros.h"
#include "link/tramas.h"

namespace {

constexpr int kInfoBlock = KLV6400_REGS_INFO_FABRICANTE / 2;

constexpr RegisterBlock kDateAndTime[] = {
    read_row(KLV6400_REG_FECHA_HORA, KLV6400_REGS_FECHA_HORA, Decode::Raw)};
constexpr RegisterBlock kDO1State[] = {read_row(KLV6400_REG_ESTADO_DO1, 1, Decode::Raw)};
constexpr RegisterBlock kDI12State[] = {read_row(KLV6400_REG_ESTADO_DI12, 1, Decode::Raw)};
constexpr RegisterBlock kInstrumentStatus[] = {read_row(KLV6400_REG_ESTADO_EQUIPO, 1, Decode::Raw)};
constexpr RegisterBlock kInstrumentType[] = {read_row(KLV6400_REG_TIPO_EQUIPO, 1, Decode::Raw)};
constexpr RegisterBlock kDiCounterBlock[] = {
    read_row(KLV6400_REG_CONTADORES_DI, 2 * KLV6400_NUM_DI, Decode::Int32)};
constexpr RegisterBlock kPulseWeight[] = {read_row(KLV6400_REG_PESO_PULSO, 2 * KLV6400_NUM_DI, Decode::Float)};
constexpr RegisterBlock kWholeStatus[] = {read_row(KLV6400_REG_ESTADO, KLV6400_REGS_ESTADO, Decode::Raw)};
constexpr RegisterBlock kMakerInfoBlock[] = {
    read_row(KLV6400_REG_INFO_FABRICANTE, kInfoBlock, Decode::Raw),
    read_row(KLV6400_REG_INFO_FABRICANTE + kInfoBlock, kInfoBlock, Decode::Raw, {.dest = 2 * kInfoBlock}),
};
constexpr RegisterBlock kEventRecord[] = {
    read_row(KLV6400_REG_EVENT_RECORD, KLV6400_REGS_EVENT_RECORD, Decode::Raw)};
constexpr RegisterBlock kRecordCount[] = {
    read_row(KLV6400_REG_NUMERO_RECORDS, KLV6400_REGS_NUMERO_RECORDS, Decode::Raw)};
constexpr RegisterBlock kBasicSettings[] = {
    read_row(KLV6400_REG_CONFIG_BASICA, KLV6400_REGS_CONFIG_BASICA, Decode::Raw)};
constexpr RegisterBlock kMaxDemandSettings[] = {
    read_row(KLV6400_REG_CONFIG_MAXDEMANDA, KLV6400_REGS_CONFIG_MAXDEMANDA, Decode::Raw)};
constexpr RegisterBlock kConfigQualify[] = {
    read_row(KLV6400_REG_CONFIG_QUALIFY, KLV6400_REGS_CONFIG_QUALIFY, Decode::Raw)};
constexpr RegisterBlock kConfigDO1[] = {
    read_row(KLV6400_REG_CONFIG_DO1, KLV6400_REGS_CONFIG_DO1, Decode::Raw),
    read_row(KLV6400_REG_CONFIG_DO1_NOVENO, 1, Decode::Raw, {.dest = 2 * KLV6400_REGS_CONFIG_DO1}),
};
constexpr RegisterBlock kConfigDI12[] = {
    read_row(KLV6400_REG_CONFIG_DI12, KLV6400_REGS_CONFIG_DI12, Decode::Raw)};
constexpr RegisterBlock kTariffConfigBlock[] = {
    read_row(KLV6400_REG_TARIFAS_CONFIG, KLV6400_REGS_TARIFAS_CONFIG_1, Decode::Word),
    read_row(KLV6400_REG_TARIFAS_CONFIG + KLV6400_REGS_TARIFAS_CONFIG_1,
             KLV6400_REGS_TARIFAS_CONFIG - KLV6400_REGS_TARIFAS_CONFIG_1, Decode::Word,
             {.dest = KLV6400_REGS_TARIFAS_CONFIG_1}),
};
constexpr RegisterBlock kAlarmLimitBlock[] = {
    read_row(KLV6400_REG_ALARMAS_LIMITES, 2 * KLV6400_NUM_ALARMAS_LIMITES_1, Decode::Float),
    read_row(KLV6400_REG_ALARMAS_LIMITES_2, 2 * KLV6400_NUM_ALARMAS_LIMITES_2, Decode::Float,
             {.dest = KLV6400_NUM_ALARMAS_LIMITES_1}),
};

// Register 2055 sits inside the basic configuration but belongs to the DO1 configuration, so the
// basic write skips its two bytes.
constexpr int kBasicFirstRegs = KLV6400_REG_CONFIG_DO1_NOVENO - KLV6400_REG_CONFIG_BASICA;
constexpr WriteBlock kWriteBasicSettings[] = {
    {.first = KLV6400_REG_CONFIG_BASICA, .count = kBasicFirstRegs, .offset = 0},
    {.first = KLV6400_REG_CONFIG_DO1_NOVENO + 1, .count = KLV6400_REGS_CONFIG_BASICA - kBasicFirstRegs - 1,
     .offset = 2 * (kBasicFirstRegs + 1)},
};
constexpr WriteBlock kWriteMaxDemand[] = {
    {.first = KLV6400_REG_CONFIG_MAXDEMANDA + 1, .count = KLV6400_REGS_CONFIG_MAXDEMANDA - 1}};
constexpr WriteBlock kWriteQualify[] = {{.first = KLV6400_REG_CONFIG_QUALIFY, .count = KLV6400_REGS_CONFIG_QUALIFY}};
constexpr WriteBlock kWriteDO1Settings[] = {
    {.first = KLV6400_REG_CONFIG_DO1, .count = KLV6400_REGS_CONFIG_DO1, .offset = 0},
    {.first = KLV6400_REG_CONFIG_DO1_NOVENO, .count = 1, .offset = 2 * KLV6400_REGS_CONFIG_DO1},
};
constexpr WriteBlock kWriteDI12Settings[] = {{.first = KLV6400_REG_CONFIG_DI12, .count = KLV6400_REGS_CONFIG_DI12}};
constexpr WriteBlock kWriteTariffSettings[] = {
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
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kDateAndTime, out);
}
int Vexo_KLV6400_LeerEstadoDO1(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                               int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kDO1State, out);
}
int Vexo_KLV6400_LeerEstado_DO1(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return Vexo_KLV6400_LeerEstadoDO1(Puerto, Identidad, out, Telefono, TCP_Puerto, IP);
}
int Vexo_KLV6400_LeerEstadoDI12(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kDI12State, out);
}
int Vexo_KLV6400_LeerEstado_DI1_DI2(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return Vexo_KLV6400_LeerEstadoDI12(Puerto, Identidad, out, Telefono, TCP_Puerto, IP);
}
int Vexo_KLV6400_LeerEstadoEquipo(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kInstrumentStatus, out);
}
int Vexo_KLV6400_LeerTipoEquipo(int Puerto, unsigned char Identidad, unsigned char out[2], char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kInstrumentType, out);
}
int Vexo_KLV6400_LeerEstadoDI12_Contadores(int Puerto, unsigned char Identidad, int out[2], char *Telefono,
                                           int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kDiCounterBlock, out);
}
int Vexo_KLV6400_LeerEstadoDI12_PesoPulso(int Puerto, unsigned char Identidad, float out[2], char *Telefono,
                                          int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kPulseWeight, out);
}
int Vexo_KLV6400_LeerEstado_Total(int Puerto, unsigned char Identidad, unsigned char out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWholeStatus, out);
}
int Vexo_KLV6400_LeerInfo_Fabricante(int Puerto, unsigned char Identidad, unsigned char out[64], char *Telefono,
                                     int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kMakerInfoBlock, out);
}
int Vexo_KLV6400_Leer_Event_Record(int Puerto, unsigned char Identidad, unsigned char out[40], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEventRecord, out);
}
int Vexo_KLV6400_Leer_Numero_Records(int Puerto, unsigned char Identidad, unsigned char out[20], char *Telefono,
                                     int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kRecordCount, out);
}
int Vexo_KLV6400_LeerConfig_Basica(int Puerto, unsigned char Identidad, unsigned char out[26], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBasicSettings, out);
}
int Vexo_KLV6400_LeerConfig_MaxDemanda(int Puerto, unsigned char Identidad, unsigned char out[8], char *Telefono,
                                       int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kMaxDemandSettings, out);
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
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTariffConfigBlock, out);
}
int Vexo_KLV6400_Leer_Alarmas_Limites(int Puerto, unsigned char Identidad, float out[18], char *Telefono,
                                      int TCP_Puerto, char *IP)
{
    return read({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kAlarmLimitBlock, out);
}

int Vexo_KLV6400_EscribirConfigBasica(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                      char *Telefono, int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteBasicSettings, Datos);
}
int Vexo_KLV6400_EscribirMaxDemanda(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                    char *Telefono, int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteMaxDemand, Datos);
}
int Vexo_KLV6400_EscribirQualify(int Puerto, unsigned char Identidad, const unsigned char *Datos, char *Telefono,
                                 int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteQualify, Datos);
}
int Vexo_KLV6400_Escribir_Config_DO1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                     char *Telefono, int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteDO1Settings, Datos);
}
int Vexo_KLV6400_Escribir_Config_DI1_DI2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                         char *Telefono, int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteDI12Settings, Datos);
}
int Vexo_KLV6400_EscribirTarifas_Config_Total(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                              char *Telefono, int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteTariffSettings, Datos);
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
    return switch_coil({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6400_BOBINA_DO1, Estado, Frames::Shared);
}
