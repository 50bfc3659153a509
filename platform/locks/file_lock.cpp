#include "platform/locks/file_lock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kLockWait{3000};
// The longest pause between two tries for the lock where no close of the lock file wakes the wait
// first (a release without a close, a folder whose changes are not reported).
constexpr std::chrono::milliseconds kLockRetry{2};

// 0 once the exclusive lock is held, else the error number (EWOULDBLOCK while another holds it).
int try_lock(int fd)
{
    int error;
    while ((error = flock(fd, LOCK_EX | LOCK_NB) != 0 ? errno : 0) == EINTR)
        ;
    return error;
}

}  // namespace

// The exclusive lock on the open file, waited for at most kLockWait. A holder lets go of the
// lock by closing the file, which inotify reports at once: the wait sleeps on that report and
// tries again the moment it comes, as a wait in the lock itself would, since a waiter that only
// tried now and then would rarely find free the lock of a copy writing one change after another.
// No signal ends the wait: the program's own use of any signal stays its own.
int lock_open_file(int fd, const char path[])
{
    int error = try_lock(fd);
    if (error == 0)
        return kFileLockHeld;
    if (error != EWOULDBLOCK)
        return kFileLockUnavailable;
    int closes = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (closes >= 0 && inotify_add_watch(closes, path, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        close(closes);
        closes = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    int status = kFileLockBusy;
    for (;;) {
        error = try_lock(fd);
        if (error != EWOULDBLOCK) {
            status = error == 0 ? kFileLockHeld : kFileLockUnavailable;
            break;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            break;
        const auto pause = std::min<std::chrono::steady_clock::duration>(left, kLockRetry);
        const timespec until{0, static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count())};
        pollfd report{closes, POLLIN, 0};
        // Without a watch the poll only sleeps: a negative descriptor is never ready.
        if (ppoll(&report, 1, &until, nullptr) == 1) {
            char events[4096];
            while (read(closes, events, sizeof events) > 0)
                ;
        }
    }
    if (closes >= 0)
        close(closes);
    return status;
}

FileLock::FileLock(const char lockPath[])
{
    if (!lockPath)
        return;
    fd_ = open(lockPath, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return;
    status_ = lock_open_file(fd_, lockPath);
    if (status_ != kFileLockHeld) {
        close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        close(fd_); // releases the lock
}
