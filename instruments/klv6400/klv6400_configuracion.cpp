// KLV6400 configuration, status and events: one block table per command, handed to the generic
// runners on the shared Trama_Envio/Trama_Respuesta pair.
#include "instruments/klv6400/klv6400_configuracion.h"

#include "instruments/comandos.h"
#include "instruments/klv6400/klv6400_registros.h"
#include "link/tramas.h"

namespace {

// Builds one constant table per KLV6400 command and hands it, through the read and write helpers
// below, to the generic runners on the shared Trama_Envio/Trama_Respuesta pair, so after any of
// these calls those buffers hold that call's last request and reply. The element type of the
// caller's buffer picks the storage: raw bytes for unsigned char, and words, 32-bit integers or
// floats otherwise. Multi-row tables run in order and stop at the first failure. kInfoBlock halves
// the maker-information span (32 registers, 1792 to 1823) so it is read as two equal requests of
// 16.
constexpr int kInfoBlock = kKlv6400MakerInfoRegisterCount / 2;

constexpr RegisterBlock kDateAndTime[] = {
    read_row(kKlv6400DateTimeRegister, kKlv6400DateTimeRegisterCount, Decode::Raw)};
// Single-register status reads: one register gives two raw bytes, which fills out[2] exactly.
constexpr RegisterBlock kDO1State[] = {read_row(kKlv6400Do1StateRegister, 1, Decode::Raw)};
constexpr RegisterBlock kDI12State[] = {read_row(kKlv6400Di12StateRegister, 1, Decode::Raw)};
constexpr RegisterBlock kInstrumentStatus[] = {read_row(kKlv6400InstrumentStatusRegister, 1, Decode::Raw)};
constexpr RegisterBlock kInstrumentType[] = {read_row(kKlv6400InstrumentTypeRegister, 1, Decode::Raw)};
// Int32 takes two registers per value, so 2 * kKlv6400DiCount registers fill kKlv6400DiCount ints,
// which is the int out[2] of the counter reader.
constexpr RegisterBlock kDiCounterBlock[] = {
    read_row(kKlv6400DiCounterRegister, 2 * kKlv6400DiCount, Decode::Int32)};
// Same register arithmetic as the counters, decoded as IEEE floats into float out[2].
constexpr RegisterBlock kPulseWeight[] = {read_row(kKlv6400PulseWeightRegister, 2 * kKlv6400DiCount, Decode::Float)};
constexpr RegisterBlock kWholeStatus[] = {read_row(kKlv6400StatusRegister, kKlv6400StatusRegisterCount, Decode::Raw)};
// The second half lands at byte 2 * kInfoBlock because Raw stores one element per data byte: with
// 16 registers per half, the halves fill bytes 0-31 and 32-63 of out[64].
constexpr RegisterBlock kMakerInfoBlock[] = {
    read_row(kKlv6400MakerInfoRegister, kInfoBlock, Decode::Raw),
    read_row(kKlv6400MakerInfoRegister + kInfoBlock, kInfoBlock, Decode::Raw, {.dest = 2 * kInfoBlock}),
};
constexpr RegisterBlock kEventRecord[] = {
    read_row(kKlv6400EventRecordRegister, kKlv6400EventRecordRegisterCount, Decode::Raw)};
constexpr RegisterBlock kRecordCount[] = {
    read_row(kKlv6400RecordCountRegister, kKlv6400RecordCountRegisterCount, Decode::Raw)};
constexpr RegisterBlock kBasicSettings[] = {
    read_row(kKlv6400BasicConfigRegister, kKlv6400BasicConfigRegisterCount, Decode::Raw)};
constexpr RegisterBlock kMaxDemandSettings[] = {
    read_row(kKlv6400MaxDemandConfigRegister, kKlv6400MaxDemandConfigRegisterCount, Decode::Raw)};
constexpr RegisterBlock kConfigQualify[] = {
    read_row(kKlv6400QualifyConfigRegister, kKlv6400QualifyConfigRegisterCount, Decode::Raw)};
// The DO1 record is the eight registers 2070 to 2077 followed by register 2055, which sits outside
// that range; the second read places its two bytes at 2 * 8 = 16, bytes 16-17 of out[18].
constexpr RegisterBlock kConfigDO1[] = {
    read_row(kKlv6400Do1ConfigRegister, kKlv6400Do1ConfigRegisterCount, Decode::Raw),
    read_row(kKlv6400Do1ConfigNinthRegister, 1, Decode::Raw, {.dest = 2 * kKlv6400Do1ConfigRegisterCount}),
};
constexpr RegisterBlock kConfigDI12[] = {
    read_row(kKlv6400Di12ConfigRegister, kKlv6400Di12ConfigRegisterCount, Decode::Raw)};
// Word stores one element per register, so here dest counts registers: 24 words from 2116 go into
// out[0..23], then the remaining 19 from 2140 go into out[24..42].
constexpr RegisterBlock kTariffConfigBlock[] = {
    read_row(kKlv6400TariffConfigRegister, kKlv6400TariffConfigRegisterCount1, Decode::Word),
    read_row(kKlv6400TariffConfigRegister + kKlv6400TariffConfigRegisterCount1,
             kKlv6400TariffConfigRegisterCount - kKlv6400TariffConfigRegisterCount1, Decode::Word,
             {.dest = kKlv6400TariffConfigRegisterCount1}),
};
// Float takes two registers per value, so the register counts are twice the value counts and dest
// counts floats: 12 limits from 2160 fill out[0..11], and 6 from 2192 fill out[12..17].
constexpr RegisterBlock kAlarmLimitBlock[] = {
    read_row(kKlv6400AlarmLimitRegister, 2 * kKlv6400AlarmLimitCount1, Decode::Float),
    read_row(kKlv6400AlarmLimitRegister2, 2 * kKlv6400AlarmLimitCount2, Decode::Float,
             {.dest = kKlv6400AlarmLimitCount1}),
};

// Register 2055 sits inside the basic configuration but belongs to the DO1 configuration, so the
// basic write skips its two bytes.
constexpr int kBasicFirstRegs = kKlv6400Do1ConfigNinthRegister - kKlv6400BasicConfigRegister;
// Two requests around register 2055. kBasicFirstRegs = 2055 - 2049 = 6, so 2049 to 2054 come from
// bytes 0-11, then 13 - 6 - 1 = 6 registers from 2056 come from byte offset 2 * 7 = 14. If the
// second request fails, the first has already changed the instrument.
constexpr WriteBlock kWriteBasicSettings[] = {
    {.first = kKlv6400BasicConfigRegister, .count = kBasicFirstRegs, .offset = 0},
    {.first = kKlv6400Do1ConfigNinthRegister + 1, .count = kKlv6400BasicConfigRegisterCount - kBasicFirstRegs - 1,
     .offset = 2 * (kBasicFirstRegs + 1)},
};
// Starts one past the record's first register, so 2062 is never written. Offset 0 means Datos
// begins with register 2063's bytes, not with bytes 0-1 of the record as read.
constexpr WriteBlock kWriteMaxDemand[] = {
    {.first = kKlv6400MaxDemandConfigRegister + 1, .count = kKlv6400MaxDemandConfigRegisterCount - 1}};
constexpr WriteBlock kWriteQualify[] = {
    {.first = kKlv6400QualifyConfigRegister, .count = kKlv6400QualifyConfigRegisterCount}};
// Mirrors kConfigDO1: bytes 0-15 go to the eight registers from 2070, then bytes 16-17 go to 2055
// in a request of their own.
constexpr WriteBlock kWriteDO1Settings[] = {
    {.first = kKlv6400Do1ConfigRegister, .count = kKlv6400Do1ConfigRegisterCount, .offset = 0},
    {.first = kKlv6400Do1ConfigNinthRegister, .count = 1, .offset = 2 * kKlv6400Do1ConfigRegisterCount},
};
constexpr WriteBlock kWriteDI12Settings[] = {
    {.first = kKlv6400Di12ConfigRegister, .count = kKlv6400Di12ConfigRegisterCount}};
// All 43 registers (86 bytes) go in one function-16 request, within the 123 that write_registers
// accepts, although the matching read uses two requests.
constexpr WriteBlock kWriteTariffSettings[] = {
    {.first = kKlv6400TariffConfigRegister, .count = kKlv6400TariffConfigRegisterCount}};

// Every reader in this file goes through here, so every one uses the shared frame pair; N is
// deduced from the table's array type.
template <int N, typename T>
int read(const LinkArgs &link, const RegisterBlock (&blocks)[N], T *out)
{
    return read_blocks(link, blocks, out, Frames::Shared);
}
// Writer counterpart: the table's requests run in order on the shared pair, and the first failure
// ends the command with -1.
template <int N>
int write(const LinkArgs &link, const WriteBlock (&blocks)[N], const unsigned char *data)
{
    return write_blocks(link, blocks, data, Frames::Shared);
}

} // namespace

// Date and time as raw register bytes, high byte first, four registers into out[8].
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
// Same command under a second name: it fills out exactly as LeerEstadoDO1 does and returns its
// result.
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
// Second name for LeerEstadoDI12, with the same result and the same out.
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
// The whole status block, registers 240 to 255: 16 registers, 32 raw bytes.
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

// Datos must hold the full 26-byte Config_Basica layout, even though bytes 12-13 are skipped.
int Vexo_KLV6400_EscribirConfigBasica(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                      char *Telefono, int TCP_Puerto, char *IP)
{
    return write({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kWriteBasicSettings, Datos);
}
// Datos holds six bytes, not the eight that LeerConfig_MaxDemanda returns; pass that read's out +
// 2 to write the same values back.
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
    // The count passed is 2 * kKlv6400AlarmLimitCount1 because each float limit spans two
    // registers; these are the 24 registers from 2160, taken from the first 48 bytes of Datos.
    return Vexo_EscribirRegistrosModbus(Puerto, Identidad, Datos, kFnWriteRegisters,
                                        2 * kKlv6400AlarmLimitCount1, kKlv6400AlarmLimitRegister, Telefono,
                                        TCP_Puerto, IP);
}
// Second limit block: 2 * kKlv6400AlarmLimitCount2 registers from 2192, with its own Datos
// starting at that block's first byte.
int Vexo_KLV6400_Escribir_Alarmas_Limites_2(int Puerto, unsigned char Identidad, const unsigned char *Datos,
                                            char *Telefono, int TCP_Puerto, char *IP)
{
    return Vexo_EscribirRegistrosModbus(Puerto, Identidad, Datos, kFnWriteRegisters,
                                        2 * kKlv6400AlarmLimitCount2, kKlv6400AlarmLimitRegister2, Telefono,
                                        TCP_Puerto, IP);
}

int Vexo_KLV6400_Cambia_Estado_DO1(int Puerto, unsigned char Identidad, unsigned char Estado, char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    // Estado is passed straight through, and switch_coil sends 0xFF00 for any non-zero value, so 1
    // and 255 both switch DO1 on. Like the readers here, this runs on the shared pair.
    return switch_coil({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kKlv6400Do1Coil, Estado, Frames::Shared);
}
