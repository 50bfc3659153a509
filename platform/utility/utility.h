#pragma once
// Time, dates, paths and files.
#include <cstdio>
#include <string>

// The size of a path buffer that GetProjectDir fills, its NUL included.
enum { MAX_PATHNAME_LEN = 1024 };

// File and folder results (all negative).
enum {
    kFileNotFound = -1,     // a folder on the way is missing
    kFileIoError = -3,
    kFileAccessDenied = -6,
    kFileDiskFull = -8,
    kFileAlreadyExists = -9,
};

// Blocks for the given seconds without processing any event.
void Delay(double seconds);
// Test hook: every Delay lasts seconds * factor (1.0 = real time, 0 = no wait).
void utility_set_delay_scale(double factor);
// The factor set there, for a wait that is shortened with the pauses.
double utility_delay_scale(void);
// Lets the calling thread's sleeps and waits end when they are due, not up to 50 us later; Delay
// and the TCP waits call it.
void utility_least_timer_slack(void);
// How late this machine ends a sleep, learnt from the pauses as they sleep (0.4 ms until a few
// have; never measured up front, so the first call returns at once): a wait that must end on time
// sleeps to that much before its end and watches the clock, or its descriptor, for the rest.
long long utility_wake_latency_ns(void);
// "MM-DD-YYYY" and "HH:MM:SS" of the local time now, in a static buffer of each.
const char *DateStr(void);
const char *TimeStr(void);
// The local time and date now; 0.
int CVI_GetSystemTime(int *hours, int *minutes, int *seconds);
int CVI_GetSystemDate(int *month, int *day, int *year);
// Seconds on a monotonic clock.
double Timer(void);
// The folder that holds the executable (no trailing slash) into a buffer of MAX_PATHNAME_LEN
// bytes; 0, or negative (the buffer keeps an empty text).
int GetProjectDir(char directoryName[]);
// 1 exists (a file or a folder; its size into *fileSize when not null), 0 not (*fileSize -1),
// negative when it cannot be told (a folder on the way is not readable).
int FileExists(const char pathName[], long *fileSize);
// The whole file's bytes into *bytes (emptied first); 0, or the system's error number (ENOENT,
// EACCES, EISDIR, ENOMEM, ...), for a message to name the reason. Only a regular file (a link to
// one is followed) is read, opened without waiting: anything else (a FIFO, a device) is not read
// and gives EINVAL (EISDIR for a folder), so that no file in its place can hold the caller.
int read_regular_file_bytes(const char pathName[], std::string *bytes);
// The regular file opened for reading as read_regular_file_bytes opens it, for a reader that needs
// only part of it; null with the error number in *error.
std::FILE *open_regular_file(const char pathName[], int *error);
// The rest of the open file's bytes into *bytes (emptied when the read fails), and the file
// closed; 0, or the error number of the read.
int read_and_close(std::FILE *f, std::string *bytes);
// The text as a new file beside the path, named the path, '.', the tag and six characters of its
// own, created owner-only and exclusively, written whole and synced to the disk: its name, or ""
// with the error number in *error and nothing left behind.
std::string write_synced_beside(const char path[], const char tag[], const std::string &text, int *error);
// A rename or removal in the folder reaches the disk with it.
void sync_folder(const char folder[]);
// Size and free space (for the user) of the file system that holds the folder; 0, or negative.
int GetDiskSpace(const char directoryName[], unsigned long long *totalBytes, unsigned long long *bytesFree);
// 0, or negative (kFileAlreadyExists when it exists already; a missing parent is not created).
int MakeDir(const char directoryName[]);
