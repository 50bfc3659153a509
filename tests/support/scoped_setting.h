#pragma once
// Process-wide settings a test changes, each put back as it was when the guard ends, however the
// test ends (a failed assertion returns early).
#include <cstdlib>
#include <optional>
#include <string>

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

// An environment variable; a null value removes it.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            previous_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (previous_)
            setenv(name_.c_str(), previous_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};
