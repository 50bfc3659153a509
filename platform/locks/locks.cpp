#include "platform/locks/locks.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Lock {
    std::recursive_mutex mutex;
    // Changed only by the holder, read by any thread.
    std::atomic<std::thread::id> owner{};
    std::atomic<int> depth{0};
};

// Guards the table, not the locks: a thread waiting for a lock must not hold it.
std::mutex g_tableMutex;
std::map<int, std::shared_ptr<Lock>> g_locks;
int g_nextHandle = 1;

std::shared_ptr<Lock> find(int handle)
{
    std::lock_guard<std::mutex> guard(g_tableMutex);
    auto it = g_locks.find(handle);
    return it == g_locks.end() ? nullptr : it->second;
}

}  // namespace

int CmtNewLock(const char lockName[], unsigned options, int *lockHandle)
{
    (void)lockName;
    (void)options;
    if (!lockHandle)
        return kCmtInvalidArgument;
    std::lock_guard<std::mutex> guard(g_tableMutex);
    *lockHandle = g_nextHandle++;
    g_locks[*lockHandle] = std::make_shared<Lock>();
    return 0;
}

int CmtGetLock(int lockHandle)
{
    std::shared_ptr<Lock> lock = find(lockHandle);
    if (!lock)
        return kCmtInvalidLock;
    lock->mutex.lock();
    lock->owner = std::this_thread::get_id();
    ++lock->depth;
    return 0;
}

int CmtReleaseLock(int lockHandle)
{
    std::shared_ptr<Lock> lock = find(lockHandle);
    if (!lock)
        return kCmtInvalidLock;
    // Releasing a lock this thread does not hold would be undefined for the mutex.
    if (lock->depth == 0 || lock->owner != std::this_thread::get_id())
        return kCmtNotOwner;
    if (--lock->depth == 0)
        lock->owner = std::thread::id();
    lock->mutex.unlock();
    return 0;
}

int CmtDiscardLock(int lockHandle)
{
    std::shared_ptr<Lock> lock = find(lockHandle);
    if (!lock)
        return kCmtInvalidLock;
    // try_lock also succeeds for the thread that holds it: the depth tells.
    if (!lock->mutex.try_lock())
        return kCmtLockInUse;
    bool held = lock->depth > 0;
    lock->mutex.unlock();
    if (held)
        return kCmtLockInUse;
    std::lock_guard<std::mutex> guard(g_tableMutex);
    g_locks.erase(lockHandle);
    return 0;
}
