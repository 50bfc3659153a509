// BXN9 instantaneous measurements: one block of thirty singles, its values one at a time, and the
// six distortion registers.
#include "instruments/bxn9/bxn9_instantaneas.h"

#include "instruments/bxn9/bxn9_registros.h"
#include "instruments/comandos.h"

namespace {

// Reads one float of the instantaneous block. k is one of the kBxn9Value constants, and
// bxn9_instantaneous_register turns it into the first of the two input registers holding that
// value. The single reads and the block read therefore decode the same registers with the same
// Float form.
int read_value(const LinkArgs &link, int k, float *out)
{
    // This table is local rather than static like the block reader's, because its first register
    // depends on k. Two registers make up the one float written to out[0].
    const RegisterBlock block[] = {
        {.function = kFnReadInput, .first = bxn9_instantaneous_register(k), .count = 2, .form = Decode::Float}};
    // The result of read_blocks is passed back as it is, and no retry is made here, so a failed
    // exchange reaches the caller at once.
    return read_blocks(link, block, out);
}

// Reads one distortion value, where j is the offset from kBxn9ThdRegister. The wrappers below pass
// 0 to 2 for the voltages and 3 to 5 for the currents; for example, THDIL2 reads kBxn9ThdRegister
// + 4.
int read_thd(const LinkArgs &link, int j, float *out)
{
    // One register, decoded as a signed word divided by 100: a raw 0xFF38 is -200 and gives -2.00,
    // while 250 gives 2.50.
    const RegisterBlock block[] = {
        {.function = kFnReadInput, .first = kBxn9ThdRegister + j, .count = 1, .form = Decode::SignedWord100}};
    return read_blocks(link, block, out);
}

} // namespace

// Reads the whole block through one register block instead of thirty single requests. The LinkArgs
// aggregate takes port, address, phone, TCP port and IP in that order, which differs from the
// parameter list because out sits between the address and the phone.
int Vexo_BXN9_LeerDatosInstantaneos(int Puerto, unsigned char Identidad, float out[30], char *Telefono,
                                    int TCP_Puerto, char *IP)
{
    // This table is static because nothing in it depends on the call. Each float takes two
    // registers, so kBxn9InstantaneousRegisterCount, not the declared size of out, fixes how much
    // of out is written.
    static const RegisterBlock kBlockTable[] = {
        {.function = kFnReadInput, .first = kBxn9InstantaneousRegister, .count = kBxn9InstantaneousRegisterCount,
         .form = Decode::Float}};
    return read_blocks({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBlockTable, out);
}

// The single readers below differ only in the kBxn9Value constant handed to read_value. Adding one
// takes a new constant and a one-line wrapper, with no change to read_value.
int Vexo_BXN9_Leer_V1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueV1, out);
}
int Vexo_BXN9_Leer_V2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueV2, out);
}
int Vexo_BXN9_Leer_V3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueV3, out);
}
int Vexo_BXN9_Leer_V12(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueV12, out);
}
int Vexo_BXN9_Leer_V23(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueV23, out);
}
int Vexo_BXN9_Leer_V31(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueV31, out);
}
int Vexo_BXN9_Leer_IL1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueIL1, out);
}
int Vexo_BXN9_Leer_IL2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueIL2, out);
}
int Vexo_BXN9_Leer_IL3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueIL3, out);
}
int Vexo_BXN9_Leer_IFN(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueIFN, out);
}
int Vexo_BXN9_Leer_P1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueP1, out);
}
int Vexo_BXN9_Leer_P2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueP2, out);
}
int Vexo_BXN9_Leer_P3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueP3, out);
}
int Vexo_BXN9_Leer_P123(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueP123, out);
}
int Vexo_BXN9_Leer_Q1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueQ1, out);
}
int Vexo_BXN9_Leer_Q2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueQ2, out);
}
int Vexo_BXN9_Leer_Q3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueQ3, out);
}
int Vexo_BXN9_Leer_Q123(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueQ123, out);
}
int Vexo_BXN9_Leer_S1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueS1, out);
}
int Vexo_BXN9_Leer_S2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueS2, out);
}
int Vexo_BXN9_Leer_S3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueS3, out);
}
int Vexo_BXN9_Leer_S123(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueS123, out);
}
int Vexo_BXN9_Leer_PF1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValuePF1, out);
}
int Vexo_BXN9_Leer_PF2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValuePF2, out);
}
int Vexo_BXN9_Leer_PF3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValuePF3, out);
}
int Vexo_BXN9_Leer_PF(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValuePF, out);
}
// Frequency comes from the same block and Float decoding as the voltages and currents, not from a
// scaled integer like the THD readings.
int Vexo_BXN9_Leer_FR(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueFrequency, out);
}
int Vexo_BXN9_Leer_VFMEDIA(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueMeanPhaseVoltage, out);
}
int Vexo_BXN9_Leer_VLMEDIA(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueMeanLineVoltage, out);
}
int Vexo_BXN9_Leer_IMEDIA(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_value({Puerto, Identidad, Telefono, TCP_Puerto, IP}, kBxn9ValueMeanCurrent, out);
}

// The THD readers pass fixed offsets to read_thd in register order, so the six values occupy six
// consecutive registers starting at kBxn9ThdRegister.
int Vexo_BXN9_Leer_THDV1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 0, out);
}
int Vexo_BXN9_Leer_THDV2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 1, out);
}
int Vexo_BXN9_Leer_THDV3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 2, out);
}
// The current distortions start at offset 3, right after the three voltage ones. Reordering these
// offsets would swap which phase each function reports.
int Vexo_BXN9_Leer_THDIL1(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 3, out);
}
int Vexo_BXN9_Leer_THDIL2(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 4, out);
}
int Vexo_BXN9_Leer_THDIL3(int Puerto, unsigned char Identidad, float *out, char *Telefono, int TCP_Puerto, char *IP)
{
    return read_thd({Puerto, Identidad, Telefono, TCP_Puerto, IP}, 5, out);
}
