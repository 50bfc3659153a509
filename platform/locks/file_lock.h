#pragma once
// An exclusive lock between copies of the program, held on a lock file beside a file that they
// all read, change and write back whole: without it two copies writing at once would each put
// back the file as it was before the other's change.

enum {
    kFileLockHeld = 0,
    kFileLockBusy = 1,         // another holder kept it past the wait
    kFileLockUnavailable = -1, // the lock file cannot be opened or locked
};

// The exclusive lock on a file already open (its descriptor and its path), waited for as the
// lock below waits; a kFileLock status. The lock goes when the descriptor is closed.
int lock_open_file(int fd, const char path[]);

// Holds the lock from its construction, when status() is kFileLockHeld, to its end. It waits at
// most 3 seconds for another holder: one that keeps the lock longer is stopped or hung (in a
// debugger, on a stuck network folder), and a wait for it would freeze the program.
class FileLock {
public:
    explicit FileLock(const char lockPath[]);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    int status() const { return status_; }

private:
    int fd_ = -1;
    int status_ = kFileLockUnavailable;
};
