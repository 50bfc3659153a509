#pragma once
// What the KLV6400 command tables share.
#include "instruments/comandos.h"

// A holding-register read of this map: its readers pass the show-errors flag 0.
constexpr RegisterBlock klv6400_lectura(int first, int count, Decode form, int dest = 0, double pause = 0)
{
    return {.function = kFnReadHolding, .first = first, .count = count, .form = form, .dest = dest,
            .pause = pause, .show_errors = 0};
}
