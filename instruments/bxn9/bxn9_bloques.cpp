// BXN9 measurement blocks: one table per reader, handed to the generic runner with buffers of the
// call.
#include "instruments/bxn9/bxn9_bloques.h"

#include "instruments/bxn9/bxn9_registros.h"
#include "instruments/comandos.h"

namespace {

// Value k of the energies-and-times block sits at register 66 + 2k.
constexpr int energy_register(int k) { return BXN9_REG_ENERGIAS_TIEMPOS + 2 * k; }

constexpr RegisterBlock kEnergyTimes[] = {
    read_row(BXN9_REG_ENERGIAS_TIEMPOS, BXN9_REGS_ENERGIAS_TIEMPOS, Decode::None),
    span_row(energy_register(0), 2 * 9, Decode::Float, 0),
    span_row(energy_register(9), 2 * 2, Decode::Int32, 9),
    span_row(energy_register(11), 2 * 9, Decode::Float, 11),
    span_row(energy_register(20), 2 * 2, Decode::Int32, 20),
};
constexpr RegisterBlock kVirtual[] = {
    {.function = kFnReadInput, .first = BXN9_REG_VIRTUAL, .count = BXN9_REGS_VIRTUAL, .form = Decode::None},
    span_row(bxn9_instantaneous_register(BXN9_VALOR_P123), 2, Decode::Float, 0),
    span_row(bxn9_instantaneous_register(BXN9_VALOR_Q123), 2, Decode::Float, 1),
    span_row(bxn9_instantaneous_register(BXN9_VALOR_S123), 2, Decode::Float, 2),
    span_row(bxn9_instantaneous_register(BXN9_VALOR_PF), 2, Decode::Float, 3),
    {.function = kFnReadInput, .first = BXN9_REG_VIRTUAL_2, .count = BXN9_REGS_VIRTUAL_2, .form = Decode::Float,
     .dest = 4},
};
constexpr RegisterBlock kTariffCounterBlock[] = {
    read_row(BXN9_REG_CONTADORES_TARIFAS, BXN9_REGS_CONTADORES_TARIFAS, Decode::Float)};
constexpr RegisterBlock kMaxMin[] = {read_row(BXN9_REG_MAXMIN, BXN9_REGS_MAXMIN, Decode::Float)};
constexpr RegisterBlock kMaximumDemand[] = {
    read_row(BXN9_REG_MAXIMA_DEMANDA, BXN9_REGS_MAXIMA_DEMANDA, Decode::Float)};
constexpr RegisterBlock kTariffCostBlock[] = {
    read_row(BXN9_REG_COSTES_TARIFAS, BXN9_REGS_COSTES_TARIFAS, Decode::Float)};
constexpr RegisterBlock kCO2Emissions[] = {read_row(BXN9_REG_CO2_TARIFAS, BXN9_REGS_CO2_TARIFAS, Decode::Float)};
constexpr RegisterBlock kQuality[] = {read_row(BXN9_REG_CALIDAD, BXN9_REGS_CALIDAD, Decode::SignedWord)};
constexpr RegisterBlock kHarmonicsTHD[] = {
    read_row(BXN9_REG_THD, BXN9_REGS_HARMONICOS_THD, Decode::Word, {.function = kFnReadInput})};
constexpr RegisterBlock fft(int k)
{
    return read_row(BXN9_REG_FFT + BXN9_REGS_BLOQUE_FFT * k, BXN9_REGS_BLOQUE_FFT, Decode::Word,
                    {.dest = BXN9_PASO_FFT * k});
}
constexpr RegisterBlock kFFT[BXN9_BLOQUES_FFT] = {fft(0), fft(1), fft(2), fft(3), fft(4), fft(5)};
constexpr RegisterBlock kCostSettings[] = {
    read_row(BXN9_REG_CONFIG_COSTES, BXN9_REGS_CONFIG_COSTES, Decode::Word100)};
constexpr RegisterBlock kConfigCO2[] = {read_row(BXN9_REG_CONFIG_CO2, BXN9_REGS_CONFIG_CO2, Decode::Word100)};
constexpr RegisterBlock kMaximumDemandSettings[] = {
    read_row(BXN9_REG_CONFIG_MAXIMA_DEMANDA, BXN9_REGS_CONFIG_MAXIMA_DEMANDA, Decode::Word)};

} // namespace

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
