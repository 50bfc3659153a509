#pragma once
// Process-wide settings a test changes, each put back as it was when the guard ends, however the
// test ends (a failed assertion returns early).
#include "platform/utility/utility.h"

// The scale of the layer's fixed pauses.
class ScopedDelayScale {
public:
    explicit ScopedDelayScale(double factor) : previous_(utility_delay_scale()) { utility_set_delay_scale(factor); }
    ~ScopedDelayScale() { utility_set_delay_scale(previous_); }
    ScopedDelayScale(const ScopedDelayScale &) = delete;
    ScopedDelayScale &operator=(const ScopedDelayScale &) = delete;

private:
    double previous_;
};
