#include "platform/rs232/custom_baud.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>

// <sys/ioctl.h> drags in the libc termios definitions, which clash with the kernel's.
extern "C" int ioctl(int fd, unsigned long request, ...);

int rs232_set_custom_baud(int fd, unsigned long baud)
{
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = static_cast<speed_t>(baud);
    tio.c_ospeed = static_cast<speed_t>(baud);
    if (ioctl(fd, TCSETS2, &tio) != 0)
        return errno;
    // A driver may ignore the rate without failing: read it back, allowing the 2 % a UART's
    // divisor may round to.
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    unsigned long got = tio.c_ospeed;
    unsigned long diff = got > baud ? got - baud : baud - got;
    if (diff * 50 > baud)
        return EINVAL;
    return 0;
}
