// The paced harmonics reader of the graph: other blocks than the table reader's, a pause after
// each, the words dealt out by series.
#include "instruments/klv6400/klv6400_harmonicos.h"

#include <cstdint>

#include "instruments/comandos.h"
#include "instruments/klv6400/klv6400_medidas.h"
#include "instruments/klv6400/klv6400_registros.h"

namespace {

// The graph plots whole hundredths; the remainder is dropped on purpose: the curves show the order
// of magnitude, and the table screen beside it shows each word to the hundredth. Nothing is written back from the graph.
constexpr int kDivisor = 100;

// Every block holds a multiple of six registers, so each starts with series 1.
constexpr RegisterBlock paced(int word, int count)
{
    return read_row(kKlv6400HarmonicsRegister + word, count, Decode::Word, {.pause = kHarmonicsPause});
}
constexpr RegisterBlock kHarmonicBlocks[] = {
    paced(0, 12), paced(12, 60), paced(72, 60), paced(132, 60), paced(192, 60), paced(252, 60), paced(312, 66),
};
static_assert(312 + 66 == kKlv6400HarmonicsCount);

} // namespace

int TMP_Vexo_KLV6400_LeerHarmonicos_Total(int Puerto, unsigned char Identidad, char *Telefono, int TCP_Puerto,
                                          char *IP, double Serie1[63], double Serie2[63], double Serie3[63],
                                          double Serie4[63], double Serie5[63], double Serie6[63])
{
    const LinkArgs link{Puerto, Identidad, Telefono, TCP_Puerto, IP};
    double *const series[kKlv6400HarmonicsSeries] = {Serie1, Serie2, Serie3, Serie4, Serie5, Serie6};
    int serie = 1;
    int indice = 0;
    for (const RegisterBlock &block : kHarmonicBlocks) {
        uint16_t words[buffer_extent(kHarmonicBlocks)];  // each block from element 0
        if (read_blocks(link, &block, 1, words) != 1)
            return -1;
        for (int i = 0; i < block.count; ++i) {
            series[serie - 1][indice] = static_cast<double>(words[i] / kDivisor);
            if (serie == kKlv6400HarmonicsSeries)
                ++indice;
            serie = serie == kKlv6400HarmonicsSeries ? 1 : serie + 1;
        }
    }
    return 1;
}
