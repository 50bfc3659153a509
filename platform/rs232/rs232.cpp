/*
 * Drives serial ports numbered 1 to kRs232MaxPort, each kept in a global table entry that
 * OpenComConfig fills and CloseCom resets. Every other port call first goes through open_port,
 * which rejects numbers out of range or not open. Each call records its outcome with succeed or
 * fail in g_last_error and g_detail, and ReturnRS232Err and GetRS232ErrorString read that record
 * back. Descriptors are non-blocking, and reads and writes wait with ppoll against a deadline set
 * from the port's time-out. Reads go through a pending buffer, so bytes after a terminator are
 * kept for the next read.
 */
#include "platform/rs232/rs232.h"

#include "platform/rs232/custom_baud.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// The state of one port number; close_port puts back these defaults, so fd -1 means closed.
struct Port {
    int fd = -1;
    // Seconds a whole ComWrt, ComRd or ComRdTerm may wait, set by SetComTime; the deadline is
    // fixed once per call, not per byte.
    double timeout = kRs232DefaultTimeout;
    // Bytes taken from the device but not yet handed out: a read to a terminator must leave
    // whatever follows the terminator for the next read.
    std::vector<char> pending;
    // Levels of the modem lines as last known: read from the device at open when it reports them,
    // then set by ComSetEscape. rs232_line_state returns these, not a fresh reading.
    bool rts = true;
    bool dtr = true;
    std::string device;
    // The device went away under the open port (hung up, unplugged): nothing will come back.
    bool gone = false;
};

// Indexed by port number itself, so entry 0 is never used.
Port g_ports[kRs232MaxPort + 1];
std::string g_device_override[kRs232MaxPort + 1];
// succeed clears only the code, so g_detail may keep an older failure's text; GetRS232ErrorString
// shows it only when the asked-for code matches the last one.
int g_last_error = 0;
char g_detail[320];
char g_error_text[400];

// Formats pass through this lookup before vsnprintf, so a translated format must keep the same
// conversions in the same order.
Rs232TextLookup g_lookup = nullptr;

const char *in_language(const char *text) { return g_lookup && text ? g_lookup(text) : text; }

int succeed(int result = 0)
{
    g_last_error = 0;
    return result;
}

// Returns the code so callers can write return fail(...); the detail is cut to fit g_detail.
int fail(int code, const char *fmt = nullptr, ...)
{
    g_last_error = code;
    g_detail[0] = '\0';
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(g_detail, sizeof g_detail, in_language(fmt), ap);
        va_end(ap);
    }
    return code;
}

// The open port behind a number, or nullptr with the error recorded in *code.
Port *open_port(int portNumber, int *code)
{
    if (portNumber < 1 || portNumber > kRs232MaxPort) {
        *code = fail(kRs232InvalidPort, "port %d (1 to %d allowed)", portNumber, kRs232MaxPort);
        return nullptr;
    }
    Port &p = g_ports[portNumber];
    if (p.fd < 0) {
        *code = fail(kRs232PortNotOpen, "COM%d", portNumber);
        return nullptr;
    }
    return &p;
}

std::string device_for(int portNumber, const char deviceName[])
{
    // Order of choice: an absolute path argument, then rs232_set_device, then the KLV_COMn
    // variable, then /dev/ttyS(n-1). Port 3 with nothing set gives /dev/ttyS2; a deviceName not
    // starting with '/' is ignored.
    if (deviceName && deviceName[0] == '/')
        return deviceName;
    if (!g_device_override[portNumber].empty())
        return g_device_override[portNumber];
    char var[32];
    snprintf(var, sizeof var, "KLV_COM%d", portNumber);
    if (const char *env = getenv(var); env && env[0])
        return env;
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

// False for any rate not in the table, such as 250000; OpenComConfig then sets that rate through
// termios2 instead.
bool standard_speed(long baud, speed_t *speed)
{
    static const struct { long baud; speed_t speed; } table[] = {
        {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
        {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
        {230400, B230400}, {460800, B460800}, {500000, B500000}, {576000, B576000},
        {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
        {4000000, B4000000},
    };
    for (const auto &e : table)
        if (e.baud == baud) {
            *speed = e.speed;
            return true;
        }
    return false;
}

void close_port(Port &p)
{
    if (p.fd >= 0)
        close(p.fd);
    // Resetting the whole entry also drops pending bytes and the gone mark; the device override is
    // kept separately and survives.
    p = Port{};
}

// An error of a read or write that says the device itself is no longer there.
bool device_gone_error(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV;
}

// A poll result that says the same: a hung-up terminal, or a descriptor that no longer works.
bool hung_up(short revents)
{
    return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int device_gone(Port &p, const char *how)
{
    // The port stays open after this; rs232_device_gone reports the mark until the port is closed
    // or reopened.
    p.gone = true;
    return fail(kRs232UnknownIoError, "%s: %s", p.device.c_str(), how);
}

double now_seconds()
{
    // A monotonic clock, so a change of the wall clock neither stretches nor cuts a deadline.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Waits until fd is ready for events or the deadline passes; the poll's revents, 0 when the
// deadline passed.
short wait_ready(int fd, short events, double deadline)
{
    // The remaining time is worked out again on each pass, so an interrupted ppoll does not
    // restart the full wait. With 1.25 s left, ts becomes 1 s and 250000000 ns; a passed deadline
    // clamps to 0 and polls without waiting. A ppoll failure other than EINTR comes back as
    // POLLERR, which hung_up treats as a vanished device.
    for (;;) {
        double left = deadline - now_seconds();
        if (left < 0)
            left = 0;
        timespec ts;
        ts.tv_sec = static_cast<time_t>(left);
        ts.tv_nsec = static_cast<long>((left - ts.tv_sec) * 1e9);
        pollfd pfd{fd, events, 0};
        int n = ppoll(&pfd, 1, &ts, nullptr);
        if (n > 0)
            return pfd.revents;
        if (n == 0)
            return 0;
        if (errno != EINTR)
            return POLLERR;
    }
}

// Moves what the device holds into the pending bytes, waiting until the deadline for at least
// one byte. 0 = some bytes came (or the deadline passed), negative = the device failed.
int fill_pending(Port &p, double deadline)
{
    char chunk[4096];
    for (;;) {
        // Returns after the first read that brings bytes, even a short one; read_port loops for
        // more.
        ssize_t n = read(p.fd, chunk, sizeof chunk);
        if (n > 0) {
            p.pending.insert(p.pending.end(), chunk, chunk + n);
            return 0;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            // EIO: the other end hung up (a pseudo-terminal's master closed, an adapter unplugged).
            if (device_gone_error(errno))
                return device_gone(p, strerror(errno));
            return fail(kRs232UnknownIoError, "%s: %s", p.device.c_str(), strerror(errno));
        }
        // Raw mode without a minimum count reads 0 when nothing is there, and so does a terminal
        // that hung up, which polls as readable for ever: the hang-up is looked at first.
        short revents = wait_ready(p.fd, POLLIN, deadline);
        // Nothing arrived by the deadline: pending stays the same size, which read_port takes as
        // the time-out.
        if (revents == 0)
            return 0;
        if (hung_up(revents))
            return device_gone(p, "the device hung up");
    }
}

// Reads up to count bytes, stopping after terminator when it is 0 to 255.
int read_port(int portNumber, char buffer[], int count, int terminator)
{
    int code;
    Port *p = open_port(portNumber, &code);
    if (!p)
        return code;
    // A count of 0 is allowed and returns 0 at once, as got equals count on the first pass.
    if (count < 0 || (count > 0 && !buffer))
        return fail(kRs232InvalidParameter, "read of %d bytes", count);
    const double deadline = now_seconds() + p->timeout;
    int got = 0;
    for (;;) {
        size_t take = 0;
        bool ended = false;
        // With pending "AB\nC", terminator '\n' and count 10, take reaches 3 and stops: "AB\n" is
        // copied, "C" stays pending and 3 is returned. With count 2, only "AB" is copied and the
        // call returns 2.
        while (take < p->pending.size() && got + static_cast<int>(take) < count) {
            unsigned char c = static_cast<unsigned char>(p->pending[take++]);
            if (terminator >= 0 && c == terminator) {
                ended = true;
                break;
            }
        }
        if (take) {
            memcpy(buffer + got, p->pending.data(), take);
            p->pending.erase(p->pending.begin(), p->pending.begin() + take);
            got += static_cast<int>(take);
        }
        if (ended || got == count)
            return succeed(got);
        size_t before = p->pending.size();
        if (fill_pending(*p, deadline) < 0)
            return got > 0 ? got : g_last_error;
        if (p->pending.size() == before)
            break;  // the time-out ran out
    }
    // A time-out returns the bytes received, possibly 0, not a negative code; only ReturnRS232Err
    // tells it apart from success.
    fail(kRs232Timeout, "%d of %d bytes within %.3f s", got, count, p->timeout);
    return got;
}

}  // namespace

// Unix98 pseudo-terminal slaves have the major device numbers 136 to 143.
static bool is_pseudo_terminal(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

// Checks every argument before touching the port; the queue sizes are only range-checked here.
int OpenComConfig(int portNumber, const char deviceName[], long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize)
{
    if (portNumber < 1 || portNumber > kRs232MaxPort)
        return fail(kRs232InvalidPort, "port %d (1 to %d allowed)", portNumber, kRs232MaxPort);
    if (parity < 0 || parity > 4)
        return fail(kRs232InvalidParameter, "parity %d (0 none, 1 odd, 2 even, 3 mark, 4 space)",
                    parity);
    if (dataBits < 5 || dataBits > 8)
        return fail(kRs232InvalidParameter, "%d data bits (5 to 8 allowed)", dataBits);
    if (stopBits < 1 || stopBits > 2)
        return fail(kRs232InvalidParameter, "%d stop bits (1 or 2 allowed)", stopBits);
    const int maxQueue = 1 << 20;
    if (inputQueueSize < 0 || inputQueueSize > maxQueue || outputQueueSize < 0 || outputQueueSize > maxQueue)
        return fail(kRs232InvalidParameter, "queue sizes %d and %d (0 to %d allowed)", inputQueueSize,
                    outputQueueSize, maxQueue);
    if (baudRate <= 0)
        return fail(kRs232InvalidBaudRate, "%ld baud", baudRate);

    Port &p = g_ports[portNumber];
    // Any port already open on this number is closed first, so a failed reopen leaves it closed.
    close_port(p);
    std::string device = device_for(portNumber, deviceName);
    // Non-blocking: opening must not wait for a carrier, and every wait below has its deadline.
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        // A missing device or one with no hardware behind it counts as no port found; any other
        // refusal counts as cannot open.
        return fail(err == ENOENT || err == ENXIO || err == ENODEV ? kRs232NoPortFound : kRs232CannotOpenPort,
                    "COM%d, %s: %s", portNumber, device.c_str(), strerror(err));
    }
    termios tio;
    if (tcgetattr(fd, &tio) != 0) {
        int err = errno;
        close(fd);
        return fail(kRs232CannotOpenPort, "COM%d, %s is not a serial device: %s", portNumber,
                    device.c_str(), strerror(err));
    }
    // Raw bytes with software flow control and parity checking off; CLOCAL ignores the modem
    // status lines and CREAD turns on the receiver.
    cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // Indexed by dataBits - 5, so 7 data bits select CS7.
    tio.c_cflag |= sizes[dataBits - 5] | CLOCAL | CREAD;
    if (parity != 0)
        tio.c_cflag |= PARENB;
    // Parity 1 odd sets PARENB and PARODD, 2 even only PARENB, 3 mark PARENB, PARODD and CMSPAR,
    // and 4 space PARENB and CMSPAR.
    if (parity == 1 || parity == 3)
        tio.c_cflag |= PARODD;
    if (parity >= 3)
        tio.c_cflag |= CMSPAR;
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    // A read returns at once with what is there; all waiting is done by ppoll against the
    // deadline.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    speed_t speed;
    bool standard = standard_speed(baudRate, &speed);
    if (standard) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    int set = tcsetattr(fd, TCSANOW, &tio);
    if (set != 0 && errno == EINVAL && is_pseudo_terminal(fd)) {
        // A pseudo-terminal carries bytes, not bits: it refuses parity, which means nothing there.
        tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
        set = tcsetattr(fd, TCSANOW, &tio);
    }
    if (set != 0) {
        int err = errno;
        close(fd);
        return fail(kRs232CannotOpenPort, "COM%d, %s: settings refused: %s", portNumber, device.c_str(),
                    strerror(err));
    }
    // Set after tcsetattr, since a later tcsetattr would put back a speed from the list.
    if (!standard) {
        if (int err = rs232_set_custom_baud(fd, static_cast<unsigned long>(baudRate))) {
            close(fd);
            return fail(kRs232InvalidBaudRate, "COM%d, %s cannot work at %ld baud: %s", portNumber,
                        device.c_str(), baudRate, strerror(err));
        }
    }
    // The table entry is filled only once every setting has been accepted.
    p.fd = fd;
    p.device = device;
    int lines;
    // When the device does not report its modem lines, both stay at their default of on.
    if (ioctl(fd, TIOCMGET, &lines) == 0) {
        p.rts = (lines & TIOCM_RTS) != 0;
        p.dtr = (lines & TIOCM_DTR) != 0;
    }
    return succeed();
}

int CloseCom(int portNumber)
{
    int code;
    Port *p = open_port(portNumber, &code);
    if (!p)
        return code;
    close_port(*p);
    return succeed();
}

int FlushInQ(int portNumber)
{
    int code;
    Port *p = open_port(portNumber, &code);
    if (!p)
        return code;
    // Bytes already taken from the driver would otherwise outlive the flush.
    p->pending.clear();
    tcflush(p->fd, TCIFLUSH);
    return succeed();
}

int FlushOutQ(int portNumber)
{
    int code;
    Port *p = open_port(portNumber, &code);
    if (!p)
        return code;
    tcflush(p->fd, TCOFLUSH);
    return succeed();
}

int SetComTime(int portNumber, double timeoutSeconds)
{
    int code;
    Port *p = open_port(portNumber, &code);
    if (!p)
        return code;
    // The negated test also rejects NaN. A time-out of 0 makes reads and writes return with what
    // is possible at once.
    if (!(timeoutSeconds >= 0) || timeoutSeconds > 1e6)
        return fail(kRs232InvalidParameter, "time-out %g s", timeoutSeconds);
    p->timeout = timeoutSeconds;
    return succeed();
}

int ComWrt(int portNumber, const char buffer[], int count)
{
    int code;
    Port *p = open_port(portNumber, &code);
    if (!p)
        return code;
    if (count < 0 || (count > 0 && !buffer))
        return fail(kRs232InvalidParameter, "write of %d bytes", count);
    const double deadline = now_seconds() + p->timeout;
    int done = 0;
    while (done < count) {
        ssize_t n = write(p->fd, buffer + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN falls through to the wait below; any other error ends the write.
        if (n < 0 && errno != EAGAIN) {
            if (device_gone_error(errno))
                device_gone(*p, strerror(errno));
            else
                fail(kRs232UnknownIoError, "%s: %s", p->device.c_str(), strerror(errno));
            // The count written if any, else the error code.
            return done > 0 ? done : g_last_error;
        }
        short revents = wait_ready(p->fd, POLLOUT, deadline);
        if (revents == 0) {
            fail(kRs232Timeout, "%d of %d bytes written within %.3f s", done, count, p->timeout);
            // A time-out returns the partial count, with kRs232Timeout recorded.
            return done;
        }
        if (hung_up(revents)) {
            device_gone(*p, "the device hung up");
            return done > 0 ? done : g_last_error;
        }
    }
    return succeed(done);
}

int ComRd(int portNumber, char buffer[], int count)
{
    // A terminator of -1 never matches a byte, so only count or the time-out ends the read.
    return read_port(portNumber, buffer, count, -1);
}

int ComRdTerm(int portNumber, char buffer[], int count, int terminationByte)
{
    if (terminationByte < 0 || terminationByte > 255)
        return fail(kRs232InvalidParameter, "termination byte %d", terminationByte);
    return read_port(portNumber, buffer, count, terminationByte);
}

int ComSetEscape(int portNumber, int escapeCode)
{
    int code;
    Port *p = open_port(portNumber, &code);
    if (!p)
        return code;
    int r = 0;
    switch (escapeCode) {
    case SETXOFF: r = tcflow(p->fd, TCOOFF); break;
    case SETXON: r = tcflow(p->fd, TCOON); break;
    case SETBREAK: r = ioctl(p->fd, TIOCSBRK); break;
    case CLRBREAK: r = ioctl(p->fd, TIOCCBRK); break;
    case SETRTS:
    case CLRRTS:
    case SETDTR:
    case CLRDTR: {
        bool on = escapeCode == SETRTS || escapeCode == SETDTR;
        bool rts = escapeCode == SETRTS || escapeCode == CLRRTS;
        int bits = rts ? TIOCM_RTS : TIOCM_DTR;
        r = ioctl(p->fd, on ? TIOCMBIS : TIOCMBIC, &bits);
        // A device without modem lines is not an error: the recorded level still changes.
        if (r != 0 && (errno == ENOTTY || errno == EINVAL))
            r = 0;  // no modem lines on this device: nothing to drive
        if (r == 0)
            (rts ? p->rts : p->dtr) = on;
        break;
    }
    default:
        return fail(kRs232InvalidParameter, "escape code %d", escapeCode);
    }
    if (r != 0)
        return fail(kRs232UnknownIoError, "%s, escape %d: %s", p->device.c_str(), escapeCode, strerror(errno));
    return succeed();
}

int GetInQLen(int portNumber)
{
    int code;
    Port *p = open_port(portNumber, &code);
    if (!p)
        return code;
    int queued = 0;
    // Counts the bytes already moved into pending as well as those the driver holds; when FIONREAD
    // fails, only pending counts.
    if (ioctl(p->fd, FIONREAD, &queued) != 0)
        queued = 0;
    return succeed(static_cast<int>(p->pending.size()) + queued);
}

int rs232_line_state(int portNumber, int *rts, int *dtr)
{
    int code;
    Port *p = open_port(portNumber, &code);
    if (!p)
        return code;
    if (rts)
        *rts = p->rts;
    if (dtr)
        *dtr = p->dtr;
    return succeed();
}

int rs232_device_gone(int portNumber)
{
    int code;
    Port *p = open_port(portNumber, &code);
    if (!p)
        return code;
    return succeed(p->gone ? 1 : 0);
}

void rs232_device_name(int portNumber, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    // The path the next open without a deviceName would use, not necessarily that of the open
    // port; an out-of-range number gives an empty string.
    const std::string device =
        portNumber >= 1 && portNumber <= kRs232MaxPort ? device_for(portNumber, nullptr) : std::string();
    snprintf(buffer, static_cast<size_t>(size), "%s", device.c_str());
}

void rs232_set_device(int portNumber, const char *devicePath)
{
    if (portNumber < 1 || portNumber > kRs232MaxPort)
        return;
    // A null or empty path clears the override, so the environment variable or the default path
    // applies again.
    g_device_override[portNumber] = devicePath ? devicePath : "";
}

void rs232_set_text_lookup(Rs232TextLookup lookup) { g_lookup = lookup; }

int ReturnRS232Err(void)
{
    return g_last_error;
}

const char *GetRS232ErrorString(int errorNumber)
{
    const char *text;
    switch (errorNumber) {
    case 0: text = "No error"; break;
    case kRs232UnknownSystemError: text = "Unknown system error"; break;
    case kRs232InvalidPort: text = "Invalid port number"; break;
    case kRs232PortNotOpen: text = "Port is not open"; break;
    case kRs232UnknownIoError: text = "Input/output error on the port"; break;
    case kRs232InternalError: text = "Unexpected internal error"; break;
    case kRs232NoPortFound: text = "No serial port found"; break;
    case kRs232CannotOpenPort: text = "Cannot open port"; break;
    case kRs232InvalidParameter: text = "Invalid port parameter"; break;
    case kRs232InvalidBaudRate: text = "Invalid baud rate"; break;
    case kRs232Timeout: text = "Timeout error"; break;
    default: text = "Unknown serial port error"; break;
    }
    text = in_language(text);
    // The detail is added only for the last recorded error; that text lives in g_error_text, which
    // the next such call overwrites.
    if (errorNumber != 0 && errorNumber == g_last_error && g_detail[0]) {
        snprintf(g_error_text, sizeof g_error_text, "%s: %s", text, g_detail);
        return g_error_text;
    }
    return text;
}
