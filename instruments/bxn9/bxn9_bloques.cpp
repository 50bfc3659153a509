// BXN9 measurement blocks: one table per reader, handed to the generic runner with buffers of the
// call.
#include "instruments/bxn9/bxn9_bloques.h"

#include "instruments/bxn9/bxn9_registros.h"
#include "instruments/comandos.h"

namespace {

// Value k of the energies-and-times block sits at register 66 + 2k.
constexpr int energy_register(int k) { return kBxn9EnergyTimeRegister + 2 * k; }

// One request over the whole energies-and-times range, with no decoding of its own; each span row
// then decodes its own registers of that reply into out from its dest. With value k at 66 + 2k,
// the spans run 66-83 (nine singles to out[0..8]), 84-87 (two integers to out[9..10]), 88-105
// (singles to out[11..19]) and 106-109 (integers to out[20..21]), so each span's dest equals the k
// of its first value.
constexpr RegisterBlock kEnergyTimes[] = {
    read_row(kBxn9EnergyTimeRegister, kBxn9EnergyTimeRegisterCount, Decode::None),
    span_row(energy_register(0), 2 * 9, Decode::Float, 0),
    span_row(energy_register(9), 2 * 2, Decode::Int32, 9),
    span_row(energy_register(11), 2 * 9, Decode::Float, 11),
    span_row(energy_register(20), 2 * 2, Decode::Int32, 20),
};
// Two requests. The first reads the input-register range that holds the instantaneous values, and
// its four two-register spans pick P123, Q123, S123 and PF out of that reply into out[0..3]. The
// last row reads singles from input register 66 onward into out[4] and up. If that second request
// fails, out[0..3] keep what the first decoded.
constexpr RegisterBlock kVirtual[] = {
    {.function = kFnReadInput, .first = kBxn9VirtualRegister, .count = kBxn9VirtualRegisterCount, .form = Decode::None},
    span_row(bxn9_instantaneous_register(kBxn9ValueP123), 2, Decode::Float, 0),
    span_row(bxn9_instantaneous_register(kBxn9ValueQ123), 2, Decode::Float, 1),
    span_row(bxn9_instantaneous_register(kBxn9ValueS123), 2, Decode::Float, 2),
    span_row(bxn9_instantaneous_register(kBxn9ValuePF), 2, Decode::Float, 3),
    {.function = kFnReadInput, .first = kBxn9VirtualRegister2, .count = kBxn9VirtualRegisterCount2,
     .form = Decode::Float, .dest = 4},
};
// Each single-row table is one request decoded straight into out from element 0, so its register
// count fixes how many elements the caller's array must hold.
constexpr RegisterBlock kTariffCounterBlock[] = {
    read_row(kBxn9TariffCounterRegister, kBxn9TariffCounterRegisterCount, Decode::Float)};
constexpr RegisterBlock kMaxMin[] = {read_row(kBxn9MaxMinRegister, kBxn9MaxMinRegisterCount, Decode::Float)};
constexpr RegisterBlock kMaximumDemand[] = {
    read_row(kBxn9MaxDemandRegister, kBxn9MaxDemandRegisterCount, Decode::Float)};
constexpr RegisterBlock kTariffCostBlock[] = {
    read_row(kBxn9TariffCostRegister, kBxn9TariffCostRegisterCount, Decode::Float)};
constexpr RegisterBlock kCO2Emissions[] = {
    read_row(kBxn9TariffCo2Register, kBxn9TariffCo2RegisterCount, Decode::Float)};
constexpr RegisterBlock kQuality[] = {read_row(kBxn9QualityRegister, kBxn9QualityRegisterCount, Decode::SignedWord)};
// The fourth argument sets fields of the row, here making it read input registers.
constexpr RegisterBlock kHarmonicsTHD[] = {
    read_row(kBxn9ThdRegister, kBxn9HarmonicsThdRegisterCount, Decode::Word, {.function = kFnReadInput})};
// Block k starts kBxn9FftBlockRegisterCount registers after block k-1 and lands kBxn9FftStride
// elements after it in out. For k = 2, with 62 registers and a stride of 70, the third 62
// registers go to out[140..201], and out[202..209] stay untouched.
constexpr RegisterBlock fft(int k)
{
    return read_row(kBxn9FftRegister + kBxn9FftBlockRegisterCount * k, kBxn9FftBlockRegisterCount, Decode::Word,
                    {.dest = kBxn9FftStride * k});
}
// Six separate requests, made in order; a failure at block k leaves blocks 0 to k-1 decoded in
// out.
constexpr RegisterBlock kFFT[kBxn9FftBlocks] = {fft(0), fft(1), fft(2), fft(3), fft(4), fft(5)};
// Word100 stores each unsigned register divided by 100, so a register of 1250 reads as 12.5.
constexpr RegisterBlock kCostSettings[] = {
    read_row(kBxn9CostConfigRegister, kBxn9CostConfigRegisterCount, Decode::Word100)};
constexpr RegisterBlock kConfigCO2[] = {read_row(kBxn9Co2ConfigRegister, kBxn9Co2ConfigRegisterCount, Decode::Word100)};
constexpr RegisterBlock kMaximumDemandSettings[] = {
    read_row(kBxn9MaxDemandConfigRegister, kBxn9MaxDemandConfigRegisterCount, Decode::Word)};

} // namespace

// Each reader bundles its connection arguments into the link and passes its whole table, so
// read_blocks takes the row count from the table's length. The array size in the signature is not
// enforced, so the caller must supply at least that many elements.
int Vexo_BXN9_LeerEnergias_Tiempos(int Puerto, unsigned char Identidad, double out[22], char *Telefono,
                                   int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kEnergyTimes, out);
}
int Vexo_BXN9_Leer_Virtual(int Puerto, unsigned char Identidad, float out[8], char *Telefono, int TCP_Puerto,
                           char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kVirtual, out);
}
int Vexo_BXN9_LeerContadoresTarifas(int Puerto, unsigned char Identidad, float out[34], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTariffCounterBlock, out);
}
int Vexo_BXN9_LeerMaxMin(int Puerto, unsigned char Identidad, float out[54], char *Telefono, int TCP_Puerto,
                         char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kMaxMin, out);
}
int Vexo_BXN9_LeerMaximaDemanda(int Puerto, unsigned char Identidad, float out[22], char *Telefono, int TCP_Puerto,
                                char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kMaximumDemand, out);
}
int Vexo_BXN9_LeerCostesTarifas(int Puerto, unsigned char Identidad, float out[34], char *Telefono, int TCP_Puerto,
                                char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kTariffCostBlock, out);
}
int Vexo_BXN9_LeerEmisionesCO2Tarifas(int Puerto, unsigned char Identidad, float out[34], char *Telefono,
                                      int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kCO2Emissions, out);
}
int Vexo_BXN9_LeerCalidad(int Puerto, unsigned char Identidad, float out[15], char *Telefono, int TCP_Puerto,
                          char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kQuality, out);
}
int Vexo_BXN9_LeerHarmonicosTHD(int Puerto, unsigned char Identidad, float out[18], char *Telefono, int TCP_Puerto,
                                char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kHarmonicsTHD, out);
}
// out must hold 412 elements, which is 70 × 5 + 62, the end of the last block.
int Vexo_BXN9_LeerFFT(int Puerto, unsigned char Identidad, float out[412], char *Telefono, int TCP_Puerto,
                      char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kFFT, out);
}
int Vexo_BXN9_LeerConfigCostesTarifas(int Puerto, unsigned char Identidad, float out[32], char *Telefono,
                                      int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kCostSettings, out);
}
int Vexo_BXN9_LeerConfigEmisionesCO2Tarifas(int Puerto, unsigned char Identidad, float out[32], char *Telefono,
                                            int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kConfigCO2, out);
}
int Vexo_BXN9_LeerConfigMaximaDemanda(int Puerto, unsigned char Identidad, unsigned short out[4], char *Telefono,
                                      int TCP_Puerto, char *IP)
{
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kMaximumDemandSettings, out);
}
