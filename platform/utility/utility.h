#pragma once
// Time, dates, paths and files.

// Blocks for the given seconds without processing any event.
void Delay(double seconds);
// Test hook: every Delay lasts seconds * factor (1.0 = real time).
void utility_set_delay_scale(double factor);
// "MM-DD-YYYY" and "HH:MM:SS" of the local time now, in a static buffer.
const char *DateStr(void);
const char *TimeStr(void);
int CVI_GetSystemTime(int *hours, int *minutes, int *seconds);
int CVI_GetSystemDate(int *month, int *day, int *year);
// Seconds on a monotonic clock.
double Timer(void);
// The folder that holds the executable (no trailing slash); 0, or negative.
int GetProjectDir(char directoryName[]);
// 1 exists (size into *fileSize when not null), 0 not, negative on error.
int FileExists(const char pathName[], long *fileSize);
// 0, or negative.
int GetDiskSpace(const char directoryName[], unsigned long long *totalBytes, unsigned long long *bytesFree);
// 0, or negative (-9 exists already).
int MakeDir(const char directoryName[]);
