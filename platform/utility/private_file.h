#pragma once
// Settings that hold secrets are used only from files that no one but their owner can read, and
// the program's own logs are written only into files of that kind.
#include <cstddef>

// 1 when the path is a regular file owned by the user running the program that neither its
// group nor others may read, write or run; 0 when it is a regular file but not private; -1 when
// it is missing, cannot be examined or is no regular file (a FIFO, a device, a folder), which is
// as good as missing.
int file_is_private(const char path[]);

// Appends the entry (size bytes) to the file in one write, whole or not at all: what a full disk
// took of an entry it could not take whole is cut off again. Each writer appends and cuts under
// an exclusive lock on the file, so that a cut never takes what another writer appended; a lock
// that another keeps past the lock files' wait appends nothing. The file is created owner-only
// (0600) when missing and made so when it is the user's own. Only a regular file of the user is
// opened, without waiting: a symbolic link in its place is never followed and a file with more
// than one name (a hard link) is left alone, so a log cannot be turned into a write to some other
// file, and a FIFO or device is left alone. 0; -1 when nothing was appended; -2 when part of the
// entry stays, since it could not be cut off.
int append_private_entry(const char path[], const char entry[], std::size_t size);

// A new folder inside the parent folder that only its owner may enter, named the prefix and
// characters no other folder there has; its path into folder (size bytes). 0, or -1.
int make_private_folder(const char parent[], const char prefix[], char folder[], std::size_t size);

// The size of the regular file at the path; -1 when it is missing, a symbolic link (which is not
// followed) or anything else that is not a regular file.
long long regular_file_size(const char path[]);

// Removes the folder and all it holds, without following symbolic links. 0, or -1.
int remove_folder_tree(const char path[]);

// Gives the file at the path the permissions of the file at model (followed when it is a link),
// or the fallback permissions when model is missing. 0, or -1.
int take_permissions_of(const char path[], const char model[], unsigned fallback);
