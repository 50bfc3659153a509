// The KLV6401 command set: one block table per command, handed to the generic runners. Each
// command comes twice, on buffers of its own call and on the shared Trama_Envio/Trama_Respuesta
// pair; both hand the same table to the same runner.
#include "instruments/klv6401/klv6401_comandos.h"

#include "instruments/comandos.h"
#include "instruments/klv6401/klv6401_registros.h"
#include "link/tramas.h"

namespace {

constexpr RegisterBlock kConfigDO1[] = {
    read_row(KLV6401_REG_CONFIG_DO1, KLV6401_REGS_CONFIG_DO1, Decode::Raw),
    read_row(KLV6401_REG_CONFIG_DO1_2053, 1, Decode::Raw, {.dest = 2 * KLV6401_REGS_CONFIG_DO1}),
};
constexpr RegisterBlock kDO1State[] = {read_row(KLV6401_BOBINA_DO1, 1, Decode::Raw,
                                                {.expected = KLV6401_ESPERADO_ESTADO_DO1,
                                                 .function = kFnReadCoils})};
constexpr RegisterBlock kWholeStatus[] = {
    read_row(KLV6401_REG_ESTADO_TOTAL, KLV6401_REGS_ESTADO_TOTAL, Decode::Raw)};
constexpr RegisterBlock kAlarmStateBlock[] = {
    read_row(KLV6401_REG_ALARMAS_ESTADO, KLV6401_REGS_ALARMAS_ESTADO, Decode::Raw)};
constexpr RegisterBlock kMakerInfoBlock[] = {
    read_row(KLV6401_REG_INFO_FABRICANTE, KLV6401_REGS_INFO_FABRICANTE, Decode::Raw),
    read_row(KLV6401_REG_TEXTO_FABRICANTE, KLV6401_REGS_TEXTO_FABRICANTE, Decode::Raw,
             {.dest = KLV6401_BYTE_TEXTO_FABRICANTE}),
};
constexpr RegisterBlock kTariffTotal[] = {
    read_row(KLV6401_REG_TARIFAS, 2 * KLV6401_NUM_TARIFAS_1, Decode::Float),
    read_row(KLV6401_REG_TARIFAS_2, 2 * KLV6401_NUM_TARIFAS_2, Decode::Float, {.dest = KLV6401_NUM_TARIFAS_1}),
};
constexpr RegisterBlock kTariffConfigBlock[] = {
    read_row(KLV6401_REG_TARIFAS_CONFIG, KLV6401_REGS_TARIFAS_CONFIG_1, Decode::Word),
    read_row(KLV6401_REG_TARIFAS_CONFIG + KLV6401_REGS_TARIFAS_CONFIG_1,
             KLV6401_REGS_TARIFAS_CONFIG - KLV6401_REGS_TARIFAS_CONFIG_1, Decode::Word,
             {.dest = KLV6401_REGS_TARIFAS_CONFIG_1}),
};
// The two alarm reads pass their register count as the expected length, not their data bytes.
constexpr RegisterBlock kAlarmLimitBlock[] = {
    read_row(KLV6401_REG_ALARMAS_LIMITES, KLV6401_REGS_ALARMAS_LIMITES, Decode::Float,
             {.expected = KLV6401_REGS_ALARMAS_LIMITES}),
    read_row(KLV6401_REG_ALARMAS_LIMITES_2, KLV6401_REGS_ALARMAS_LIMITES_2, Decode::Word,
             {.dest = KLV6401_REGS_ALARMAS_LIMITES / 2, .expected = KLV6401_REGS_ALARMAS_LIMITES_2}),
};
constexpr RegisterBlock kAlarmActivationBlock[] = {
    read_row(KLV6401_REG_ALARMAS_ACTIVACION, KLV6401_REGS_ALARMAS_ACTIVACION, Decode::Word,
             {.expected = KLV6401_REGS_ALARMAS_ACTIVACION}),
    read_row(KLV6401_REG_ALARMAS_ACTIVACION_2, KLV6401_REGS_ALARMAS_ACTIVACION_2, Decode::Word,
             {.dest = KLV6401_REGS_ALARMAS_ACTIVACION, .expected = KLV6401_REGS_ALARMAS_ACTIVACION_2}),
};

constexpr WriteBlock kWriteDO1Settings[] = {
    {.first = KLV6401_REG_CONFIG_DO1, .count = KLV6401_REGS_CONFIG_DO1, .offset = 0},
    {.first = KLV6401_REG_CONFIG_DO1_2053, .count = 1, .offset = 2 * KLV6401_REGS_CONFIG_DO1},
};
constexpr WriteBlock kWriteTariffSettings[] = {
    {.first = KLV6401_REG_TARIFAS_CONFIG, .count = KLV6401_REGS_TARIFAS_CONFIG}};

int read_waveform(const LinkArgs &link, int channel, short *out, Frames frames)
{
    const RegisterBlock block[] = {
        read_row(klv6401_waveform_register(channel), KLV6401_MUESTRAS_FORMA_ONDA, Decode::SignedWord)};
    return read_blocks(link, block, out, frames);
}

// The alarm blocks go through the library's own multi-register write, with its own buffers.
int write_alarm_block(const LinkArgs &link, int first, int count, const unsigned char *data)
{
    return Vexo_EscribirRegistrosModbus(link.Puerto, link.Identidad, data, kFnWriteRegisters, count, first,
                                        link.Telefono, link.TCP_Puerto, link.IP);
}

} // namespace

int Vexo2_KLV6401_LeerConfig_DO1(int Puerto, unsigned char Identidad, unsigned char out[18], char *Telefono,
                                 int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConfigDO1, out);
}
int Vexo2_KLV6401_Escribir_Config_DO1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                      char *Telefono, int TCP_Puerto, char *IP)
{
    return write_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteDO1Settings, Datos);
}
int Vexo2_KLV6401_LeerEstado_DO1(int Puerto, unsigned char Identidad, unsigned char *out, char *Telefono,
                                 int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kDO1State, out);
}
int Vexo2_KLV6401_Cambia_Estado_DO1(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return switch_coil({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_BOBINA_DO1, Estado);
}
int Vexo2_KLV6401_LeerEstado_Total(int Puerto, unsigned char Identidad, unsigned char out[8], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWholeStatus, out);
}
int Vexo2_KLV6401_LeerAlarmas_Estado(int Puerto, unsigned char Identidad, unsigned char out[6], char *Telefono,
                                     int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kAlarmStateBlock, out);
}
int Vexo2_KLV6401_LeerInfo_Fabricante(int Puerto, unsigned char Identidad, unsigned char out[64], char *Telefono,
                                      int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kMakerInfoBlock, out);
}
int Vexo2_KLV6401_LeerTarifas_Total(int Puerto, unsigned char Identidad, float out[65], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTariffTotal, out);
}
int Vexo2_KLV6401_LeerTarifas_Config_Total(int Puerto, unsigned char Identidad, unsigned short out[43],
                                           char *Telefono, int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTariffConfigBlock, out);
}
int Vexo2_KLV6401_EscribirTarifas_Config_Total(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                               char *Telefono, int TCP_Puerto, char *IP)
{
    return write_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteTariffSettings, Datos);
}
int Vexo2_KLV6401_LeerFormaOnda_U1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_U1, out, Frames::Own);
}
int Vexo2_KLV6401_LeerFormaOnda_U2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_U2, out, Frames::Own);
}
int Vexo2_KLV6401_LeerFormaOnda_U3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_U3, out, Frames::Own);
}
int Vexo2_KLV6401_LeerFormaOnda_I1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_I1, out, Frames::Own);
}
int Vexo2_KLV6401_LeerFormaOnda_I2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_I2, out, Frames::Own);
}
int Vexo2_KLV6401_LeerFormaOnda_I3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_I3, out, Frames::Own);
}
int Vexo2_KLV6401_Leer_Alarmas_Limites(int Puerto, unsigned char Identidad, float out[60], char *Telefono,
                                       int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kAlarmLimitBlock, out);
}
int Vexo2_KLV6401_Escribir_Alarmas_Limites(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                           char *Telefono, int TCP_Puerto, char *IP)
{
    return write_alarm_block({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_REG_ALARMAS_LIMITES,
                             KLV6401_REGS_ALARMAS_LIMITES, Datos);
}
int Vexo2_KLV6401_Escribir_Alarmas_Limites_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                             char *Telefono, int TCP_Puerto, char *IP)
{
    return write_alarm_block({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_REG_ALARMAS_LIMITES_2,
                             KLV6401_REGS_ALARMAS_LIMITES_2, Datos);
}
int Vexo2_KLV6401_Leer_Alarmas_Activacion(int Puerto, unsigned char Identidad, int out[31], char *Telefono,
                                          int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kAlarmActivationBlock, out);
}
int Vexo2_KLV6401_Escribir_Alarmas_Activacion(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                              char *Telefono, int TCP_Puerto, char *IP)
{
    return write_alarm_block({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_REG_ALARMAS_ACTIVACION,
                             KLV6401_REGS_ALARMAS_ACTIVACION, Datos);
}
int Vexo2_KLV6401_Escribir_Alarmas_Activacion_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                                char *Telefono, int TCP_Puerto, char *IP)
{
    return write_alarm_block({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_REG_ALARMAS_ACTIVACION_2,
                             KLV6401_REGS_ALARMAS_ACTIVACION_2, Datos);
}

// The library's copy: the same tables on the shared pair.

int Vexo_KLV6401_LeerConfig_DO1(int Puerto, unsigned char Identidad, unsigned char out[18], char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConfigDO1, out, Frames::Shared);
}
int Vexo_KLV6401_Escribir_Config_DO1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                     char *Telefono, int TCP_Puerto, char *IP)
{
    return write_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteDO1Settings, Datos, Frames::Shared);
}
int Vexo_KLV6401_LeerEstado_DO1(int Puerto, unsigned char Identidad, unsigned char *out, char *Telefono,
                                int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kDO1State, out, Frames::Shared);
}
int Vexo_KLV6401_Cambia_Estado_DO1(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return switch_coil({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_BOBINA_DO1, Estado, Frames::Shared);
}
int Vexo_KLV6401_LeerEstado_Total(int Puerto, unsigned char Identidad, unsigned char out[8], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWholeStatus, out, Frames::Shared);
}
int Vexo_KLV6401_LeerAlarmas_Estado(int Puerto, unsigned char Identidad, unsigned char out[6], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kAlarmStateBlock, out, Frames::Shared);
}
int Vexo_KLV6401_LeerInfo_Fabricante(int Puerto, unsigned char Identidad, unsigned char out[64], char *Telefono,
                                     int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kMakerInfoBlock, out, Frames::Shared);
}
int Vexo_KLV6401_LeerTarifas_Total(int Puerto, unsigned char Identidad, float out[65], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTariffTotal, out, Frames::Shared);
}
int Vexo_KLV6401_LeerTarifas_Config_Total(int Puerto, unsigned char Identidad, unsigned short out[43],
                                          char *Telefono, int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTariffConfigBlock, out, Frames::Shared);
}
int Vexo_KLV6401_EscribirTarifas_Config_Total(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                              char *Telefono, int TCP_Puerto, char *IP)
{
    return write_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteTariffSettings, Datos,
                        Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_U1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_U1, out, Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_U2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_U2, out, Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_U3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_U3, out, Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_I1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_I1, out, Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_I2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_I2, out, Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_I3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, KLV6401_ONDA_I3, out, Frames::Shared);
}
int Vexo_KLV6401_Leer_Alarmas_Limites(int Puerto, unsigned char Identidad, float out[60], char *Telefono,
                                      int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kAlarmLimitBlock, out, Frames::Shared);
}
int Vexo_KLV6401_Leer_Alarmas_Activacion(int Puerto, unsigned char Identidad, int out[31], char *Telefono,
                                         int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kAlarmActivationBlock, out, Frames::Shared);
}

// The alarm writers never used the shared pair: the copy's are its namesakes.
int Vexo_KLV6401_Escribir_Alarmas_Limites(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                          char *Telefono, int TCP_Puerto, char *IP)
{
    return Vexo2_KLV6401_Escribir_Alarmas_Limites(Puerto, Identidad, Datos, Telefono, TCP_Puerto, IP);
}
int Vexo_KLV6401_Escribir_Alarmas_Limites_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                            char *Telefono, int TCP_Puerto, char *IP)
{
    return Vexo2_KLV6401_Escribir_Alarmas_Limites_2(Puerto, Identidad, Datos, Telefono, TCP_Puerto, IP);
}
int Vexo_KLV6401_Escribir_Alarmas_Activacion(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                             char *Telefono, int TCP_Puerto, char *IP)
{
    return Vexo2_KLV6401_Escribir_Alarmas_Activacion(Puerto, Identidad, Datos, Telefono, TCP_Puerto, IP);
}
int Vexo_KLV6401_Escribir_Alarmas_Activacion_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                               char *Telefono, int TCP_Puerto, char *IP)
{
    return Vexo2_KLV6401_Escribir_Alarmas_Activacion_2(Puerto, Identidad, Datos, Telefono, TCP_Puerto, IP);
}
