#include "platform/utility/private_file.h"

#include <sys/stat.h>
#include <unistd.h>

int file_is_private(const char path[])
{
    struct stat info;
    if (!path || stat(path, &info) != 0)
        return -1;
    return S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}
