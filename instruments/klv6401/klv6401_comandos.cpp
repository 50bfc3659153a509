// The KLV6401 command set: one block table per command, handed to the generic runners. Each
// command comes twice, on buffers of its own call and on the shared Trama_Envio/Trama_Respuesta
// pair; both hand the same table to the same runner.
#include "instruments/klv6401/klv6401_comandos.h"

#include "instruments/comandos.h"
#include "instruments/klv6401/klv6401_registros.h"
#include "link/tramas.h"

namespace {

// Decode::Raw rows count dest in bytes, two per register. The eight DO1 configuration registers
// fill out[0..15], and register 2053, read in a separate request, lands at out[16..17], which is
// why out holds 18 bytes. kWriteDO1Settings below writes from the same byte offsets.
constexpr RegisterBlock kConfigDO1[] = {
    read_row(kKlv6401Do1ConfigRegister, kKlv6401Do1ConfigRegisterCount, Decode::Raw),
    read_row(kKlv6401Do1Config2053Register, 1, Decode::Raw, {.dest = 2 * kKlv6401Do1ConfigRegisterCount}),
};
// A function 1 read of the single coil kKlv6401Do1Coil, copied raw into out. This row sets its own
// expected length and function, where the register rows keep what read_row gives them.
constexpr RegisterBlock kDO1State[] = {read_row(kKlv6401Do1Coil, 1, Decode::Raw,
                                                {.expected = kKlv6401Do1StateExpectedLength,
                                                 .function = kFnReadCoils})};
// The whole status comes back as undecoded bytes, two per register, for the caller to pick apart;
// out has room for 8 bytes.
constexpr RegisterBlock kWholeStatus[] = {
    read_row(kKlv6401WholeStatusRegister, kKlv6401WholeStatusRegisterCount, Decode::Raw)};
// The alarm state is read raw in one request, into out[6].
constexpr RegisterBlock kAlarmStateBlock[] = {
    read_row(kKlv6401AlarmStateRegister, kKlv6401AlarmStateRegisterCount, Decode::Raw)};
// Two raw requests fill one 64-byte buffer: the info registers from byte 0, and the maker text at
// byte kKlv6401MakerTextByte. Because dest is a byte offset here, as in every Raw row, the text's
// place depends on that constant, not on how much the first request returned.
constexpr RegisterBlock kMakerInfoBlock[] = {
    read_row(kKlv6401MakerInfoRegister, kKlv6401MakerInfoRegisterCount, Decode::Raw),
    read_row(kKlv6401MakerTextRegister, kKlv6401MakerTextRegisterCount, Decode::Raw,
             {.dest = kKlv6401MakerTextByte}),
};
// Float rows use two registers per value and an output index counted in floats. So the second
// request's values start at out[kKlv6401TariffCount1], right after the first request's, and
// out[65] holds both.
constexpr RegisterBlock kTariffTotal[] = {
    read_row(kKlv6401TariffRegister, 2 * kKlv6401TariffCount1, Decode::Float),
    read_row(kKlv6401TariffRegister2, 2 * kKlv6401TariffCount2, Decode::Float, {.dest = kKlv6401TariffCount1}),
};
// This is read in two requests. The second starts where the first ends, both in register number
// and in output index, so out holds the configuration words without a gap, in register order.
// kWriteTariffSettings writes the whole span back in a single request.
constexpr RegisterBlock kTariffConfigBlock[] = {
    read_row(kKlv6401TariffConfigRegister, kKlv6401TariffConfigRegisterCount1, Decode::Word),
    read_row(kKlv6401TariffConfigRegister + kKlv6401TariffConfigRegisterCount1,
             kKlv6401TariffConfigRegisterCount - kKlv6401TariffConfigRegisterCount1, Decode::Word,
             {.dest = kKlv6401TariffConfigRegisterCount1}),
};
// The two alarm reads pass their register count as the expected length, not their data bytes.
constexpr RegisterBlock kAlarmLimitBlock[] = {
    read_row(kKlv6401AlarmLimitRegister, kKlv6401AlarmLimitRegisterCount, Decode::Float,
             {.expected = kKlv6401AlarmLimitRegisterCount}),
    read_row(kKlv6401AlarmLimitRegister2, kKlv6401AlarmLimitRegisterCount2, Decode::Word,
             {.dest = kKlv6401AlarmLimitRegisterCount / 2, .expected = kKlv6401AlarmLimitRegisterCount2}),
};
// The second row's dest is the first row's register count, because Word rows give one element per
// register. The limits table instead uses count / 2, because its first row is floats. Here the
// words land in an int array.
constexpr RegisterBlock kAlarmActivationBlock[] = {
    read_row(kKlv6401AlarmActivationRegister, kKlv6401AlarmActivationRegisterCount, Decode::Word,
             {.expected = kKlv6401AlarmActivationRegisterCount}),
    read_row(kKlv6401AlarmActivationRegister2, kKlv6401AlarmActivationRegisterCount2, Decode::Word,
             {.dest = kKlv6401AlarmActivationRegisterCount, .expected = kKlv6401AlarmActivationRegisterCount2}),
};

// offset is a byte index into Datos. Bytes 0 to 2 × count − 1 go to the DO1 configuration
// registers and the next two go to register 2053, the same layout kConfigDO1 reads into.
constexpr WriteBlock kWriteDO1Settings[] = {
    {.first = kKlv6401Do1ConfigRegister, .count = kKlv6401Do1ConfigRegisterCount, .offset = 0},
    {.first = kKlv6401Do1Config2053Register, .count = 1, .offset = 2 * kKlv6401Do1ConfigRegisterCount},
};
// One write of the whole configuration from the start of Datos, although reading it takes two
// requests.
constexpr WriteBlock kWriteTariffSettings[] = {
    {.first = kKlv6401TariffConfigRegister, .count = kKlv6401TariffConfigRegisterCount}};

// The channel constant picks the first register through klv6401_waveform_register.
// kKlv6401WaveformSamples registers are decoded as signed words into out from element 0, and
// frames is passed through so the commands of both sets use this one helper.
int read_waveform(const LinkArgs &link, int channel, short *out, Frames frames)
{
    const RegisterBlock block[] = {
        read_row(klv6401_waveform_register(channel), kKlv6401WaveformSamples, Decode::SignedWord)};
    return read_blocks(link, block, out, frames);
}

// The alarm blocks go through the library's own multi-register write, with its own buffers.
int write_alarm_block(const LinkArgs &link, int first, int count, const unsigned char *data)
{
    // The library call takes its arguments in a different order from this helper: data, then
    // function 16, then count before the first register, then phone, TCP port and IP. Its return
    // value is passed back unchanged.
    return Vexo_EscribirRegistrosModbus(link.port, link.address, data, kFnWriteRegisters, count, first,
                                        link.phone, link.tcp_port, link.ip);
}

} // namespace

int Vexo2_KLV6401_LeerConfig_DO1(int Puerto, unsigned char Identidad, unsigned char out[18], char *Telefono,
                                 int TCP_Puerto, char *IP)
{
    // These commands have no Frames argument, so each call uses buffers of its own. The Vexo_
    // commands further down pass Frames::Shared with the same tables.
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConfigDO1, out);
}
int Vexo2_KLV6401_Escribir_Config_DO1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                      char *Telefono, int TCP_Puerto, char *IP)
{
    // Datos must hold 18 bytes in the layout kConfigDO1 reads, because the second write takes its
    // bytes from offset 16.
    return write_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteDO1Settings, Datos);
}
int Vexo2_KLV6401_LeerEstado_DO1(int Puerto, unsigned char Identidad, unsigned char *out, char *Telefono,
                                 int TCP_Puerto, char *IP)
{
    // out receives the raw reply bytes of the coil read, with no decoding.
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kDO1State, out);
}
int Vexo2_KLV6401_Cambia_Estado_DO1(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    // Estado goes unchanged to switch_coil for the DO1 coil, on buffers of this call.
    return switch_coil({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401Do1Coil, Estado);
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
    // The maker info and the maker text arrive as raw bytes in one 64-byte buffer, placed by the
    // two rows' byte offsets.
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kMakerInfoBlock, out);
}
int Vexo2_KLV6401_LeerTarifas_Total(int Puerto, unsigned char Identidad, float out[65], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    // The 65 tariff floats come in two requests, with the second block following the first in out.
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTariffTotal, out);
}
int Vexo2_KLV6401_LeerTarifas_Config_Total(int Puerto, unsigned char Identidad, unsigned short out[43],
                                           char *Telefono, int TCP_Puerto, char *IP)
{
    // out[43] receives the configuration words in register order across the two requests.
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTariffConfigBlock, out);
}
int Vexo2_KLV6401_EscribirTarifas_Config_Total(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                               char *Telefono, int TCP_Puerto, char *IP)
{
    // Datos holds the configuration as raw bytes, two per register, written from its first byte in
    // one request.
    return write_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteTariffSettings, Datos);
}
int Vexo2_KLV6401_LeerFormaOnda_U1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    // Frames::Own is named here because read_waveform takes a frames argument. It gives the same
    // buffers as the default the other commands of this set use.
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformU1, out, Frames::Own);
}
int Vexo2_KLV6401_LeerFormaOnda_U2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformU2, out, Frames::Own);
}
int Vexo2_KLV6401_LeerFormaOnda_U3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformU3, out, Frames::Own);
}
int Vexo2_KLV6401_LeerFormaOnda_I1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformI1, out, Frames::Own);
}
int Vexo2_KLV6401_LeerFormaOnda_I2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformI2, out, Frames::Own);
}
int Vexo2_KLV6401_LeerFormaOnda_I3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformI3, out, Frames::Own);
}
int Vexo2_KLV6401_Leer_Alarmas_Limites(int Puerto, unsigned char Identidad, float out[60], char *Telefono,
                                       int TCP_Puerto, char *IP)
{
    // The limit floats fill out from index 0, and the second block's words follow them at index
    // kKlv6401AlarmLimitRegisterCount / 2.
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kAlarmLimitBlock, out);
}
int Vexo2_KLV6401_Escribir_Alarmas_Limites(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                           char *Telefono, int TCP_Puerto, char *IP)
{
    // The first limit block is written from Datos in one request through the library call, not
    // write_blocks, so no Frames choice applies.
    return write_alarm_block({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401AlarmLimitRegister,
                             kKlv6401AlarmLimitRegisterCount, Datos);
}
int Vexo2_KLV6401_Escribir_Alarmas_Limites_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                             char *Telefono, int TCP_Puerto, char *IP)
{
    // The second limit block takes the same path. Datos is read from its start, so the caller
    // passes this block's bytes by themselves, not the whole limits buffer.
    return write_alarm_block({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401AlarmLimitRegister2,
                             kKlv6401AlarmLimitRegisterCount2, Datos);
}
int Vexo2_KLV6401_Leer_Alarmas_Activacion(int Puerto, unsigned char Identidad, int out[31], char *Telefono,
                                          int TCP_Puerto, char *IP)
{
    // The activation words land in the int array, the second block at index
    // kKlv6401AlarmActivationRegisterCount.
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kAlarmActivationBlock, out);
}
int Vexo2_KLV6401_Escribir_Alarmas_Activacion(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                              char *Telefono, int TCP_Puerto, char *IP)
{
    // The first activation block is written from Datos in one request through the library call.
    return write_alarm_block({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401AlarmActivationRegister,
                             kKlv6401AlarmActivationRegisterCount, Datos);
}
int Vexo2_KLV6401_Escribir_Alarmas_Activacion_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                                char *Telefono, int TCP_Puerto, char *IP)
{
    // The second activation block is also written from the start of Datos, so its bytes are passed
    // by themselves.
    return write_alarm_block({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401AlarmActivationRegister2,
                             kKlv6401AlarmActivationRegisterCount2, Datos);
}

// The library's copy: the same tables on the shared pair.

int Vexo_KLV6401_LeerConfig_DO1(int Puerto, unsigned char Identidad, unsigned char out[18], char *Telefono,
                                int TCP_Puerto, char *IP)
{
    // These commands differ from their Vexo2_ namesakes only in Frames::Shared. They hand over the
    // same table objects, so a change to a table changes both sets.
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConfigDO1, out, Frames::Shared);
}
int Vexo_KLV6401_Escribir_Config_DO1(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                     char *Telefono, int TCP_Puerto, char *IP)
{
    // The DO1 write uses the same two-block layout as Vexo2_KLV6401_Escribir_Config_DO1, on the
    // shared pair.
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
    // Frames::Shared reaches switch_coil as its fourth argument; the coil and Estado are the same
    // as in the Vexo2_ command.
    return switch_coil({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401Do1Coil, Estado, Frames::Shared);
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
    // One write of the whole tariff configuration from Datos, on the shared pair.
    return write_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteTariffSettings, Datos,
                        Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_U1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    // Same channel and decode as the Vexo2_ reader; only the frames argument differs.
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformU1, out, Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_U2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformU2, out, Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_U3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformU3, out, Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_I1(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformI1, out, Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_I2(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformI2, out, Frames::Shared);
}
int Vexo_KLV6401_LeerFormaOnda_I3(int Puerto, unsigned char Identidad, short out[32], char *Telefono,
                                  int TCP_Puerto, char *IP)
{
    return read_waveform({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6401WaveformI3, out, Frames::Shared);
}
int Vexo_KLV6401_Leer_Alarmas_Limites(int Puerto, unsigned char Identidad, float out[60], char *Telefono,
                                      int TCP_Puerto, char *IP)
{
    // The limits read uses the same two-row table, with floats then words, on the shared pair.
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
    // This forwards to the Vexo2_ writer, so the write goes through the library call and never
    // touches the shared pair.
    return Vexo2_KLV6401_Escribir_Alarmas_Limites(Puerto, Identidad, Datos, Telefono, TCP_Puerto, IP);
}
int Vexo_KLV6401_Escribir_Alarmas_Limites_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                            char *Telefono, int TCP_Puerto, char *IP)
{
    // The second limit block is forwarded in the same way, with Datos unchanged.
    return Vexo2_KLV6401_Escribir_Alarmas_Limites_2(Puerto, Identidad, Datos, Telefono, TCP_Puerto, IP);
}
int Vexo_KLV6401_Escribir_Alarmas_Activacion(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                             char *Telefono, int TCP_Puerto, char *IP)
{
    // The activation write is forwarded to its Vexo2_ namesake.
    return Vexo2_KLV6401_Escribir_Alarmas_Activacion(Puerto, Identidad, Datos, Telefono, TCP_Puerto, IP);
}
int Vexo_KLV6401_Escribir_Alarmas_Activacion_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                               char *Telefono, int TCP_Puerto, char *IP)
{
    // The second activation block is forwarded with Datos unchanged, so its bytes are still read
    // from their start.
    return Vexo2_KLV6401_Escribir_Alarmas_Activacion_2(Puerto, Identidad, Datos, Telefono, TCP_Puerto, IP);
}
