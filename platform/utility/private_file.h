#pragma once
// Settings that hold secrets are used only from files that no one but their owner can read, and
// the program's own logs are written only into files of that kind.
#include <cstdio>

// 1 when the path is a regular file owned by the user running the program that neither its
// group nor others may read, write or run; 0 when it exists but is not private; -1 when it is
// missing or cannot be examined.
int file_is_private(const char path[]);

// The file opened for appending, created owner-only (0600) when missing and made so when it is
// the user's own. Only a regular file of the user is opened, without waiting: a symbolic link in
// its place is never followed, so a log cannot be turned into a write to some other file, and a
// FIFO or device is left alone. Null when it cannot be opened.
std::FILE *open_private_append(const char path[]);
