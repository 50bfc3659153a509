#pragma once
// While it lives, no file can grow past the given size (by a single byte when none is given), as
// on a disk that is full there: a write past it fails without ending the program (unlike
// permission bits, this holds for root too).
#include <csignal>
#include <sys/resource.h>

class FilesCannotGrow {
public:
    explicit FilesCannotGrow(rlim_t size = 0)
    {
        previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = size;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FilesCannotGrow()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_signal_);
    }
    FilesCannotGrow(const FilesCannotGrow &) = delete;
    FilesCannotGrow &operator=(const FilesCannotGrow &) = delete;

private:
    rlimit previous_{};
    void (*previous_signal_)(int) = SIG_DFL;
};
