/*
 * Carries the two byte links over the platform's serial and TCP libraries. The serial link sets
 * the port's time-out before each read and write, because the port keeps one time-out for every
 * call and read_within changes it. The socket link picks the server or client call by its side,
 * passing its time-out in milliseconds with each call.
 */
#include "link/byte_link.h"

#include <algorithm>
#include <cmath>

#include "platform/rs232/rs232.h"
#include "platform/tcp/tcpsupp.h"

namespace {

// The serial library takes its bytes as characters.
char *chars(void *bytes) { return static_cast<char *>(bytes); }
const char *chars(const void *bytes) { return static_cast<const char *>(bytes); }

constexpr int kFlushBytes = 100;
constexpr unsigned kFlushWaitMs = 200;

} // namespace

int SerialLink::write_all(const void *bytes, int count)
{
    SetComTime(port_, timeout_);
    return ComWrt(port_, chars(bytes), count);
}

int SerialLink::read_exactly(void *bytes, int count)
{
    SetComTime(port_, timeout_);
    const int got = ComRd(port_, chars(bytes), count);
    // A negative result, the library's error code, is counted as nothing stored.
    return got < 0 ? 0 : got;
}

int SerialLink::read_within(void *bytes, int most, double seconds)
{
    SetComTime(port_, seconds);
    const int got = ComRd(port_, chars(bytes), most);
    // Puts the link's own time-out back, so later reads are not bound by these seconds.
    SetComTime(port_, timeout_);
    return got < 0 ? 0 : got;
}

int SerialLink::read_through(char *bytes, int count, int terminator)
{
    SetComTime(port_, timeout_);
    const int got = ComRdTerm(port_, bytes, count, terminator);
    return got < 0 ? 0 : got;
}

void SerialLink::flush()
{
    FlushInQ(port_);
    FlushOutQ(port_);
}

void SerialLink::flush_input() { FlushInQ(port_); }

const char *SerialLink::error_text() const { return GetRS232ErrorString(ReturnRS232Err()); }

void SerialLink::set_timeout(double seconds)
{
    timeout_ = seconds;
    SetComTime(port_, timeout_);
}

int SocketLink::write_all(const void *bytes, int count)
{
    const unsigned size = static_cast<unsigned>(count);
    return side_ == kServer ? ServerTCPWrite(handle_, bytes, size, timeout_ms_)
                            : ClientTCPWrite(handle_, bytes, size, timeout_ms_);
}

int SocketLink::read_some(void *bytes, int most)
{
    const unsigned size = static_cast<unsigned>(most);
    return side_ == kServer ? ServerTCPRead(handle_, bytes, size, timeout_ms_)
                            : ClientTCPRead(handle_, bytes, size, timeout_ms_);
}

int SocketLink::read_some_within(void *bytes, int most, double seconds)
{
    return tcp_client_read_within(handle_, bytes, static_cast<unsigned>(most), seconds);
}

int SocketLink::read_within(void *bytes, int most, double seconds)
{
    int n;
    if (side_ == kClient) {
        n = read_some_within(bytes, most, seconds);
    } else {
        // The server read takes whole milliseconds, so seconds are rounded up with at least 1:
        // 0.0004 s gives 1 ms, 1.5 s gives 1500 ms.
        const unsigned ms = static_cast<unsigned>(std::max(1.0, std::ceil(seconds * 1000)));
        n = ServerTCPRead(handle_, bytes, static_cast<unsigned>(most), ms);
    }
    return n < 0 ? 0 : n;
}

int SocketLink::read_exactly(void *bytes, int count)
{
    unsigned char *at = static_cast<unsigned char *>(bytes);
    int stored = 0;
    // Each one-byte read gets the whole time-out, and the loop stops at the first read that does
    // not return 1 (a time-out or an error).
    while (stored < count && read_some(at + stored, 1) == 1)
        ++stored;
    return stored;
}

void SocketLink::flush()
{
    unsigned char discarded[kFlushBytes];
    // A temporary link on the same handle and side carries the 200 ms wait, so this link's
    // time-out is untouched. One read drops at most 100 bytes.
    SocketLink(handle_, kFlushWaitMs, side_).read_some(discarded, kFlushBytes);
}
