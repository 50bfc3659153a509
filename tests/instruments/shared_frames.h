#pragma once
// The request and reply pair that some KLV6400 commands share: zeroed before a command runs, so
// that a command that should build its frames in buffers of its own is caught writing into them.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "instruments/comandos.h"

inline void clear_shared_frames()
{
    std::memset(Trama_Envio, 0, sizeof Trama_Envio);
    std::memset(Trama_Respuesta, 0, sizeof Trama_Respuesta);
}

inline bool shared_frames_untouched()
{
    const auto zero = [](unsigned char b) { return b == 0; };
    return std::all_of(std::begin(Trama_Envio), std::end(Trama_Envio), zero) &&
           std::all_of(std::begin(Trama_Respuesta), std::end(Trama_Respuesta), zero);
}
