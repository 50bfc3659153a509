#pragma once
// Thread locks (a process-wide recursive mutex each).
int CmtNewLock(const char lockName[], unsigned options, int *lockHandle);
int CmtGetLock(int lockHandle);
int CmtReleaseLock(int lockHandle);
int CmtDiscardLock(int lockHandle);
