#pragma once
// Settings that hold secrets are used only from files that no one but their owner can read.

// 1 when the path is a regular file owned by the user running the program that neither its
// group nor others may read, write or run; 0 when it exists but is not private; -1 when it is
// missing or cannot be examined.
int file_is_private(const char path[]);
