#include "platform/utility/private_file.h"

#include "platform/locks/file_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int file_is_private(const char path[])
{
    struct stat info;
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return info.st_uid == geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

int append_private_entry(const char path[], const char entry[], std::size_t size)
{
    if (!path || !entry)
        return -1;
    // Not waiting at the open: a FIFO in the file's place would hold the caller until a reader came.
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    struct stat info;
    // A file with a second name is some other file of the user's as well, which the log must not
    // append to or make owner-only.
    const bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                        info.st_nlink == 1 &&
                        ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0 || fchmod(fd, S_IRUSR | S_IWUSR) == 0);
    // Every writer appends and cuts back under the file's lock, so that nothing another copy of
    // the program appended lies past an entry while it is cut back.
    const bool locked = usable && lock_open_file(fd, path) == kFileLockHeld;
    ssize_t written = -1;
    if (locked)
        while ((written = write(fd, entry, size)) < 0 && errno == EINTR)
            ;
    int result = written >= 0 && static_cast<std::size_t>(written) == size ? 0 : -1;
    // A full disk takes part of the entry: that part goes again, or the next entry would carry on
    // its line. The append left the offset at the end of what it wrote, the end of the file.
    if (result != 0 && written > 0) {
        const off_t end = lseek(fd, 0, SEEK_CUR);
        if (end < written || ftruncate(fd, end - written) != 0)
            result = -2;
    }
    close(fd);
    return result;
}

int make_private_folder(const char parent[], const char prefix[], char folder[], std::size_t size)
{
    if (!parent || !prefix || !folder)
        return -1;
    int n = std::snprintf(folder, size, "%s/%sXXXXXX", parent, prefix);
    // mkdtemp creates it owner-only (0700).
    if (n <= 0 || static_cast<std::size_t>(n) >= size || !mkdtemp(folder)) {
        if (size > 0)
            folder[0] = '\0';
        return -1;
    }
    return 0;
}

long long regular_file_size(const char path[])
{
    struct stat info;
    if (!path || lstat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<long long>(info.st_size);
}

int remove_folder_tree(const char path[])
{
    std::error_code error;
    if (!path || !path[0])
        return -1;
    std::filesystem::remove_all(path, error);
    return error ? -1 : 0;
}

int take_permissions_of(const char path[], const char model[], unsigned fallback)
{
    if (!path || !model)
        return -1;
    struct stat info;
    mode_t permissions = stat(model, &info) == 0 ? info.st_mode & 07777 : static_cast<mode_t>(fallback & 07777);
    return chmod(path, permissions) == 0 ? 0 : -1;
}
