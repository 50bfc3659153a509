#pragma once
// Setting a rate outside the termios speed list needs the kernel's termios2 structure, whose
// header clashes with <termios.h>; it lives in a file of its own.

// 0, or the errno of the failed ioctl.
int rs232_set_custom_baud(int fd, unsigned long baud);
