// KLV6400 measurements: one block table per command, handed to the generic runners.
#include "instruments/klv6400/klv6400_medidas.h"

#include "instruments/comandos.h"
#include "instruments/klv6400/klv6400_registros.h"

namespace {

// The harmonics reads are one head of six registers and then kHarmonicsBlocks blocks of
// kHarmonicsBlock registers. Any change to these three constants must keep 6 + 6 × 62 = 378, or
// the static_assert below stops the build.
constexpr int kHarmonicsHead = 6;
constexpr int kHarmonicsBlock = 62;
constexpr int kHarmonicsBlocks = 6;
// Each max/min request holds 120 / 4 = 30 floats, which is 60 registers. kKlv6400MaxMinCount must
// stay a multiple of kKlv6400MaxMinBlocks, or the integer division leaves the remainder unread.
constexpr int kMaxMinBlock = kKlv6400MaxMinCount / kKlv6400MaxMinBlocks;

// Float rows ask for two registers per value, so the 25 energies are one request of 50 registers
// from 60, decoded into out[0..24].
constexpr RegisterBlock kEnergies[] = {
    read_row(kKlv6400EnergyRegister, 2 * kKlv6400EnergyCount, Decode::Float)};
// It starts where kEnergies starts but asks for only 18 registers, so out[0..8] hold the first
// nine energies and nothing past them is requested.
constexpr RegisterBlock kBasicEnergies[] = {
    read_row(kKlv6400EnergyRegister, 2 * kKlv6400BasicEnergyCount, Decode::Float)};
// The tariff floats are split at register 180, so this takes two requests. dest is an output index
// counted in floats, so the second row's 30 floats land at out[35..64], right after the 35 from
// the first row.
constexpr RegisterBlock kTariffs[] = {
    read_row(kKlv6400TariffRegister, 2 * kKlv6400TariffCount1, Decode::Float),
    read_row(kKlv6400TariffRegister2, 2 * kKlv6400TariffCount2, Decode::Float, {.dest = kKlv6400TariffCount1}),
};
// One request of 42 registers, decoded into the 21 floats of out.
constexpr RegisterBlock kPowerQualityFloats[] = {
    read_row(kKlv6400QualityFloatRegister, 2 * kKlv6400QualityFloatCount, Decode::Float)};
// Word rows take one register per element, so dest 12 puts registers 1403 to 1409 at out[12..18].
// Registers 1400 to 1402 are skipped by starting a second request, not read and then dropped.
constexpr RegisterBlock kPowerQualityRegisters[] = {
    read_row(kKlv6400QualityWordRegister, kKlv6400QualityWordCount1, Decode::Word),
    read_row(kKlv6400QualityWordRegister2, kKlv6400QualityWordCount2, Decode::Word,
             {.dest = kKlv6400QualityWordCount1}),
};
// 38 registers from 1322 give 19 floats, starting just past the quality floats, which end at 1321.
constexpr RegisterBlock kFundamental[] = {
    read_row(kKlv6400FundamentalRegister, 2 * kKlv6400FundamentalCount, Decode::Float)};

// Six registers, then six blocks of 62; the pause before each 62-register block is the pause
// after the block ahead of it, so the last block has none.
constexpr RegisterBlock harmonics_block(int k)
{
    // dest is both the register offset and the output index, because Word rows map one register to
    // one element. For example, k = 2 gives dest 130, so registers 1540 to 1601 go into
    // out[130..191].
    const int dest = kHarmonicsHead + kHarmonicsBlock * k;
    // Blocks k = 0 to 4 carry the 0.2 s pause and k = 5 carries 0. With the head's pause, that
    // makes six pauses, one after each of the first six requests.
    const double pause = k + 1 < kHarmonicsBlocks ? kHarmonicsPause : 0;
    return read_row(kKlv6400HarmonicsRegister + dest, kHarmonicsBlock, Decode::Word, {.dest = dest, .pause = pause});
}
// The head comes first, into out[0..5] with its own pause, and then the six 62-register blocks in
// register order. Each row's pause follows its own request, so this order is what spaces the seven
// requests apart.
constexpr RegisterBlock kHarmonics[] = {
    read_row(kKlv6400HarmonicsRegister, kHarmonicsHead, Decode::Word, {.pause = kHarmonicsPause}),
    harmonics_block(0), harmonics_block(1), harmonics_block(2),
    harmonics_block(3), harmonics_block(4), harmonics_block(5),
};
static_assert(kHarmonicsHead + kHarmonicsBlocks * kHarmonicsBlock == kKlv6400HarmonicsCount);

constexpr RegisterBlock maxmin_block(int k)
{
    // Block k starts 60k registers past 256 and fills out[30k..30k+29]. For example, k = 3 reads
    // registers 436 to 495 into out[90..119].
    return read_row(kKlv6400MaxMinRegister + 2 * kMaxMinBlock * k, 2 * kMaxMinBlock, Decode::Float,
                    {.dest = kMaxMinBlock * k});
}
constexpr RegisterBlock kMaximaMinima[] = {maxmin_block(0), maxmin_block(1), maxmin_block(2), maxmin_block(3)};

// 72 registers from 1024 give the 36 floats of out.
constexpr RegisterBlock kMaximumDemand[] = {
    read_row(kKlv6400MaxDemandRegister, 2 * kKlv6400MaxDemandCount, Decode::Float)};

// One read of 18 floats of which eight are kept.
constexpr RegisterBlock virtual_value(int k)
{
    // Each value row names the first register of one float and its output index k. For example, k
    // = 5 puts the float at register 62 into out[5].
    return span_row(kKlv6400VirtualValueRegisters[k], 2, Decode::Float, k);
}
// The first row is a function 4 read of all 36 input registers from 32 with Decode::None, so it
// puts nothing into out itself. The eight value rows after it fill out[0..7].
constexpr RegisterBlock kVirtual[] = {
    {.function = kFnReadInput, .first = kKlv6400VirtualRegister, .count = kKlv6400VirtualRegisterCount,
     .form = Decode::None},
    virtual_value(0), virtual_value(1), virtual_value(2), virtual_value(3),
    virtual_value(4), virtual_value(5), virtual_value(6), virtual_value(7),
};

// One function 4 request for the single input register 1410 + j, decoded as signed hundredths into
// out[0]. These input registers share their numbers with the harmonics holding registers, which
// read_row reads with function 3.
int read_thd(const LinkArgs &link, int j, float *out)
{
    const RegisterBlock block[] = {
        {.function = kFnReadInput, .first = kKlv6400ThdRegister + j, .count = 1, .form = Decode::SignedWord100}};
    return read_blocks(link, block, out);
}

// Every clear without a password goes out in the A9 form on the shared pair; only the code differs
// from one clear to the next.
int clear(const LinkArgs &link, unsigned char code) { return clear_a9(link, code, Frames::Shared); }

} // namespace

int Vexo_KLV6400_LeerEnergias(int Puerto, unsigned char Identidad, double out[25], char *Telefono, int TCP_Puerto,
                              char *IP)
{
    // The five connection arguments become one LinkArgs, and read_blocks' 1 or -1 is returned
    // unchanged.
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEnergies, out, Frames::Shared);
}
int Vexo_KLV6400_LeerEnergias_Basicas(int Puerto, unsigned char Identidad, double out[9], char *Telefono,
                                      int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBasicEnergies, out, Frames::Shared);
}
int Vexo_KLV6400_LeerTarifas_Total(int Puerto, unsigned char Identidad, float out[65], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTariffs, out, Frames::Shared);
}
int Vexo_KLV6400_LeerCalidad_Flotantes(int Puerto, unsigned char Identidad, float out[21], char *Telefono,
                                       int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kPowerQualityFloats, out, Frames::Shared);
}
int Vexo_KLV6400_LeerCalidad_Registros(int Puerto, unsigned char Identidad, unsigned short out[19],
                                       char *Telefono, int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kPowerQualityRegisters, out, Frames::Shared);
}
int Vexo_KLV6400_LeerHarmonicos_Fundamental(int Puerto, unsigned char Identidad, float out[19], char *Telefono,
                                            int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kFundamental, out, Frames::Shared);
}
int Vexo_KLV6400_LeerHarmonicos_Total(int Puerto, unsigned char Identidad, unsigned short out[378],
                                      char *Telefono, int TCP_Puerto, char *IP)
{
    // Unlike the graph reader, this keeps the raw words in register order, out[k] from register
    // 1410 + k, without dealing them into series or dividing them by 100.
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kHarmonics, out, Frames::Shared);
}
int Vexo_KLV6400_LeerMaximosMinimos_Total(int Puerto, unsigned char Identidad, float out[120], char *Telefono,
                                          int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kMaximaMinima, out, Frames::Shared);
}
int Vexo_KLV6400_LeerMaximaDemanda_Total(int Puerto, unsigned char Identidad, float out[36], char *Telefono,
                                         int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kMaximumDemand, out, Frames::Shared);
}
int Vexo_KLV6400_Leer_Virtual(int Puerto, unsigned char Identidad, float out[8], char *Telefono, int TCP_Puerto,
                              char *IP)
{
    // There is no Frames argument here, unlike the readers above, so the virtual values do not go
    // through the shared pair.
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kVirtual, out);
}

int Vexo_KLV6400_Leer_THDV1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    // Across the six THD readers j runs from 0 to 5, for V1, V2, V3, IL1, IL2 and IL3 at input
    // registers 1410 to 1415.
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 0, out);
}
int Vexo_KLV6400_Leer_THDV2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 1, out);
}
int Vexo_KLV6400_Leer_THDV3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 2, out);
}
int Vexo_KLV6400_Leer_THDIL1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto,
                             char *IP)
{
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 3, out);
}
int Vexo_KLV6400_Leer_THDIL2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto,
                             char *IP)
{
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 4, out);
}
int Vexo_KLV6400_Leer_THDIL3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto,
                             char *IP)
{
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 5, out);
}

int Vexo_KLV6400_BorrarContadoresEnergia(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto,
                                         char *IP)
{
    return clear({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kClearA9Energy);
}
int Vexo_KLV6400_BorrarMaximaDemanda(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto, char *IP)
{
    return clear({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kClearA9MaxDemand);
}
int Vexo_KLV6400_BorrarMaximosMinimos(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto, char *IP)
{
    return clear({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kClearA9MaxMin);
}
int Vexo_KLV6400_Event_Record_Borrar(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto, char *IP)
{
    return clear({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kClearA9EventRecord);
}
int Vexo_KLV6400_BorrarContadoresPulsos(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto,
                                        char *IP)
{
    return clear({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kClearA9PulseCounters);
}
int Vexo_KLV6400_BorrarCuentaHoras(int Puerto, unsigned char Identidad, unsigned short Password, char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    // The password travels with the clear code in the AA CC form, not A9, and goes on the shared
    // pair like the other clears.
    return clear_with_password({Puerto, Identidad, Telefono, TCP_Puerto, IP}, Password, kClearPwHourCounter,
                               Frames::Shared);
}
