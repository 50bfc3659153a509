#include "platform/utility/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int file_is_private(const char path[])
{
    struct stat info;
    if (!path || stat(path, &info) != 0)
        return -1;
    return S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::FILE *open_private_append(const char path[])
{
    if (!path)
        return nullptr;
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    std::FILE *file = fdopen(fd, "a");
    if (!file)
        close(fd);
    return file;
}
