#include "platform/utility/utility.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

double g_delayScale = 1.0;

tm local_now()
{
    time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    return t;
}

constexpr long long kNsPerSecond = 1000000000LL;

long long monotonic_ns()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

void sleep_until(long long at_ns)
{
    const timespec at = {static_cast<time_t>(at_ns / kNsPerSecond), static_cast<long>(at_ns % kNsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// How late this machine ends a sleep (with the least slack), learnt from the pauses themselves:
// each pause that sleeps notes how late its sleep ended, and the estimate is the second latest of
// the last few, so that one sleep a busy moment held back does not count. A pause, or a TCP wait,
// sleeps to that much before its end and watches the clock, or its descriptor, for the rest, so it
// ends on time without spinning longer than it must. Until enough pauses have slept the estimate
// is the bound, which ends every wait on time at the cost of a longer watch; nothing is measured
// up front, so no one waits for a measurement. The bound also keeps a machine that was busy
// throughout from turning every pause into a long spin. Atomic: a test's own threads pause too.
class WakeLatency {
public:
    long long estimate() const { return estimate_.load(std::memory_order_relaxed); }
    void note(long long late_ns)
    {
        const unsigned at = noted_.fetch_add(1, std::memory_order_relaxed);
        late_[at % kSamples].store(std::min(std::max(late_ns, 0LL), kLongestNs), std::memory_order_relaxed);
        if (at + 1 < kSamples)
            return;
        long long late[kSamples];
        for (int i = 0; i < kSamples; ++i)
            late[i] = late_[i].load(std::memory_order_relaxed);
        std::sort(late, late + kSamples);
        estimate_.store(late[kSamples - 2], std::memory_order_relaxed);
    }

private:
    static constexpr int kSamples = 8;
    static constexpr long long kLongestNs = 400000;
    std::atomic<long long> late_[kSamples] = {};
    std::atomic<unsigned> noted_{0};
    std::atomic<long long> estimate_{kLongestNs};
};

WakeLatency g_wakeLatency;

int file_error(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kFileAccessDenied;
    case ENOSPC:
    case EDQUOT: return kFileDiskFull;
    case EEXIST: return kFileAlreadyExists;
    default: return kFileIoError;
    }
}

}  // namespace

void utility_least_timer_slack(void)
{
    // The kernel may end a sleep this late (50 us by default) to merge wake-ups; the link's fixed
    // waits are to end on time. The slack belongs to each thread; the program's waits run on one.
    thread_local bool set = false;
    if (!set) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        set = true;
    }
}

long long utility_wake_latency_ns(void)
{
    utility_least_timer_slack();
    return g_wakeLatency.estimate();
}

void Delay(double seconds)
{
    double wait = seconds * g_delayScale;
    if (!(wait > 0) || !std::isfinite(wait))
        return;
    // To a deadline on the monotonic clock: a signal that cuts the sleep short, or the time spent
    // getting here, does not lengthen it.
    const long long deadline = monotonic_ns() + static_cast<long long>(wait * 1e9);
    const long long wake = deadline - utility_wake_latency_ns();
    if (wake > monotonic_ns()) {
        sleep_until(wake);
        g_wakeLatency.note(monotonic_ns() - wake);
    }
    while (monotonic_ns() < deadline) {
    }
}

void utility_set_delay_scale(double factor)
{
    g_delayScale = factor >= 0 ? factor : 1.0;
}

double utility_delay_scale(void) { return g_delayScale; }

// Room for any field the compiler cannot rule out; a real date takes ten characters.
const char *DateStr(void)
{
    static char text[40];
    tm t = local_now();
    snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return text;
}

const char *TimeStr(void)
{
    static char text[40];
    tm t = local_now();
    snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

int CVI_GetSystemTime(int *hours, int *minutes, int *seconds)
{
    tm t = local_now();
    if (hours)
        *hours = t.tm_hour;
    if (minutes)
        *minutes = t.tm_min;
    if (seconds)
        *seconds = t.tm_sec;
    return 0;
}

int CVI_GetSystemDate(int *month, int *day, int *year)
{
    tm t = local_now();
    if (month)
        *month = t.tm_mon + 1;
    if (day)
        *day = t.tm_mday;
    if (year)
        *year = t.tm_year + 1900;
    return 0;
}

double Timer(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

int GetProjectDir(char directoryName[])
{
    if (!directoryName)
        return kFileIoError;
    directoryName[0] = '\0';
    char exe[MAX_PATHNAME_LEN];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof exe))
        return kFileIoError;
    exe[n] = '\0';
    char *slash = strrchr(exe, '/');
    if (!slash)
        return kFileIoError;
    *(slash == exe ? slash + 1 : slash) = '\0';
    memcpy(directoryName, exe, strlen(exe) + 1);
    return 0;
}

int FileExists(const char pathName[], long *fileSize)
{
    if (fileSize)
        *fileSize = -1;
    if (!pathName)
        return kFileIoError;
    struct stat st;
    if (stat(pathName, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? 0 : file_error(errno);
    if (fileSize)
        *fileSize = static_cast<long>(st.st_size);
    return 1;
}

int read_and_close(FILE *f, std::string *bytes)
{
    int error = 0;
    errno = 0;
    try {
        char chunk[16384];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes->append(chunk, n);
        if (ferror(f))
            error = errno ? errno : EIO;
    } catch (const std::bad_alloc &) {
        error = ENOMEM;
    }
    fclose(f);
    if (error)
        bytes->clear();
    return error;
}

std::FILE *open_regular_file(const char pathName[], int *error)
{
    *error = EINVAL;
    if (!pathName)
        return nullptr;
    // Not waiting at the open: a FIFO in the file's place would hold the caller until a writer came.
    int fd = open(pathName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    struct stat st;
    *error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
    FILE *f = *error ? nullptr : fdopen(fd, "rb");
    if (!f) {
        *error = *error ? *error : errno;
        close(fd);
    }
    return f;
}

int read_regular_file_bytes(const char pathName[], std::string *bytes)
{
    bytes->clear();
    int error = 0;
    FILE *f = open_regular_file(pathName, &error);
    return f ? read_and_close(f, bytes) : error;
}

std::string write_synced_beside(const char path[], const char tag[], const std::string &text, int *error)
{
    std::string name = std::string(path) + "." + tag + "XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return "";
    }
    size_t done = 0;
    bool written = true;
    while (written && done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<size_t>(n);
    }
    // A write that takes nothing without an error is a full disk.
    *error = written ? 0 : errno ? errno : ENOSPC;
    if (written && fsync(fd) != 0) {
        written = false;
        *error = errno;
    }
    if (close(fd) != 0 && written) {
        written = false;
        *error = errno;
    }
    if (written)
        return name;
    unlink(name.c_str());
    return "";
}

void sync_folder(const char folder[])
{
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

int GetDiskSpace(const char directoryName[], unsigned long long *totalBytes, unsigned long long *bytesFree)
{
    if (totalBytes)
        *totalBytes = 0;
    if (bytesFree)
        *bytesFree = 0;
    struct statvfs fs;
    if (!directoryName || statvfs(directoryName, &fs) != 0)
        return directoryName ? file_error(errno) : kFileIoError;
    if (totalBytes)
        *totalBytes = static_cast<unsigned long long>(fs.f_blocks) * fs.f_frsize;
    if (bytesFree)
        *bytesFree = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    return 0;
}

int MakeDir(const char directoryName[])
{
    if (!directoryName || !directoryName[0])
        return kFileNotFound;
    if (mkdir(directoryName, 0777) != 0)
        return file_error(errno);
    return 0;
}
