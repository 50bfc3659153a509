#pragma once
// Thread locks (a process-wide recursive mutex each). 0, or a negative code.
enum { kCmtInvalidLock = -1, kCmtInvalidArgument = -2, kCmtNotOwner = -3, kCmtLockInUse = -4 };

int CmtNewLock(const char lockName[], unsigned options, int *lockHandle);
// Blocks until the calling thread holds the lock; a thread may take it again while it holds it.
int CmtGetLock(int lockHandle);
// kCmtNotOwner when the calling thread does not hold it.
int CmtReleaseLock(int lockHandle);
// kCmtLockInUse while any thread holds it.
int CmtDiscardLock(int lockHandle);
