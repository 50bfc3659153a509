/*
 * Tests the serial-port layer against a pseudo-terminal pair. Before every test, SetUp opens a
 * fresh pair, makes the master non-blocking and maps port kPort to the slave's path, so
 * OpenComConfig opens a real terminal while the test reads and writes the far end on the master.
 * Tests check the settings the layer applies through tcgetattr on the slave, and cover error codes
 * and texts, read time-outs, terminator reads, queue flushes and line escapes. TearDown closes the
 * port and clears the mapping before closing both descriptors, so every test starts with the port
 * unopened and mapped to its own pair.
 */
#include "platform/rs232/rs232.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Any port index inside the accepted range works here; BadSettingsFailWithAClearText shows that 0
// and kRs232MaxPort + 1 fall outside it.
constexpr int kPort = 7;

// A pseudo-terminal pair: the port under test opens the slave by its path, the test plays the
// far end on the master.
class SerialPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        // Without O_NONBLOCK, far_end_receives would hang in read when nothing has arrived; with
        // it, read returns at once and the helper can poll.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        // The test keeps slave_ open, so FramingReachesTheDevice can read back the attributes the
        // layer set on the same terminal.
        rs232_set_device(kPort, ttyname(slave_));
    }
    void TearDown() override
    {
        // Its result is ignored because a test may already have closed the port, in which case
        // this returns kRs232PortNotOpen. The mapping is then cleared so a bogus path set by a
        // test doesn't carry over.
        CloseCom(kPort);
        rs232_set_device(kPort, nullptr);
        close(master_);
        close(slave_);
    }
    // 8N1 means parity 0, 8 data bits and 1 stop bit, with 4096-byte input and output queues.
    int open_8n1(long baud = 9600) { return OpenComConfig(kPort, "", baud, 0, 8, 1, 4096, 4096); }
    void far_end_sends(const std::string &bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
    // Polls up to 20 times, sleeping 10 ms only while nothing has come yet. It returns after the
    // first empty read that follows some data, or empty after about 200 ms.
    std::string far_end_receives()
    {
        std::string got;
        char buf[256];
        for (int i = 0; i < 20; ++i) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, n);
                continue;
            }
            if (!got.empty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return got;
    }
    void wait_queued(int n)
    {
        // Polls every 5 ms for up to about 1 s. The exact-count assertion after the loop also
        // fails if more than n bytes are queued.
        for (int i = 0; i < 200 && GetInQLen(kPort) < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(GetInQLen(kPort), n);
    }
    int master_ = -1, slave_ = -1;
};

TEST_F(SerialPort, FramingReachesTheDevice)
{
    // A pseudo-terminal always keeps 8 data bits without parity enable, so only the stop bits
    // and the parity kind show here.
    struct Case { int parity, dataBits, stopBits; tcflag_t expected; } cases[] = {
        {0, 8, 1, 0},
        {1, 8, 1, PARODD},
        {2, 7, 2, CSTOPB},
        {2, 8, 1, 0},  // the framing a pseudo-terminal refuses outright: it still opens
        {3, 7, 1, PARODD | CMSPAR},
        {4, 5, 1, CMSPAR},
    };
    for (const Case &c : cases) {
        // Packs a case into one number for the failure trace; for example, parity 3, 7 data bits
        // and 1 stop bit give 371.
        SCOPED_TRACE(c.parity * 100 + c.dataBits * 10 + c.stopBits);
        ASSERT_EQ(OpenComConfig(kPort, "", 19200, c.parity, c.dataBits, c.stopBits, 512, 512), 0);
        termios tio;
        ASSERT_EQ(tcgetattr(slave_, &tio), 0);
        // Parity 1 expects PARODD, 3 expects PARODD with CMSPAR, 4 expects CMSPAR alone, and 2
        // expects neither.
        EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR | CSTOPB), c.expected);
        EXPECT_EQ(cfgetospeed(&tio), B19200);
        // Raw mode: no line editing or echo, and no XON/XOFF flow control or CR-to-NL mapping, so
        // binary frames pass through unchanged.
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | ICRNL), 0u);
        // Each case closes the port so the next OpenComConfig starts from closed.
        EXPECT_EQ(CloseCom(kPort), 0);
    }
}

TEST_F(SerialPort, BadSettingsFailWithAClearText)
{
    // Each row changes one setting of a valid 9600-baud 8N1 open. It gives the code the call must
    // return and a fragment that code's text must contain.
    struct Case { int port; long baud; int parity, dataBits, stopBits, inQ; int code; const char *says; } cases[] = {
        {kPort, 9600, 0, 0, 1, 512, kRs232InvalidParameter, "0 data bits"},
        {kPort, 9600, 0, 9, 1, 512, kRs232InvalidParameter, "9 data bits"},
        {kPort, 9600, 5, 8, 1, 512, kRs232InvalidParameter, "parity 5"},
        {kPort, 9600, 0, 8, 0, 512, kRs232InvalidParameter, "0 stop bits"},
        {kPort, 9600, 0, 8, 3, 512, kRs232InvalidParameter, "3 stop bits"},
        {kPort, 9600, 0, 8, 1, -1, kRs232InvalidParameter, "queue sizes"},
        {kPort, 0, 0, 8, 1, 512, kRs232InvalidBaudRate, "0 baud"},
        {0, 9600, 0, 8, 1, 512, kRs232InvalidPort, "port 0"},
        {kRs232MaxPort + 1, 9600, 0, 8, 1, 512, kRs232InvalidPort, "port 256"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(OpenComConfig(c.port, "", c.baud, c.parity, c.dataBits, c.stopBits, c.inQ, 512), c.code);
        // The last failing call's code stays readable here.
        EXPECT_EQ(ReturnRS232Err(), c.code);
        EXPECT_NE(strstr(GetRS232ErrorString(c.code), c.says), nullptr) << GetRS232ErrorString(c.code);
    }
    // A path that doesn't exist: the open fails and the error text names this path, so that text
    // depends on the last failed open.
    rs232_set_device(kPort, "/dev/klv-no-such-device");
    EXPECT_EQ(open_8n1(), kRs232NoPortFound);
    EXPECT_NE(strstr(GetRS232ErrorString(kRs232NoPortFound), "/dev/klv-no-such-device"), nullptr);
    // Another code's text is the plain one.
    EXPECT_STREQ(GetRS232ErrorString(kRs232Timeout), "Timeout error");
}

TEST_F(SerialPort, CallsOnAPortNotOpenFail)
{
    char buf[4] = {};
    int rts, dtr;
    // Nothing was opened in this test. Port 0 gets kRs232InvalidPort rather than
    // kRs232PortNotOpen, so the range check comes before the open check.
    EXPECT_EQ(CloseCom(kPort), kRs232PortNotOpen);
    EXPECT_EQ(FlushInQ(kPort), kRs232PortNotOpen);
    EXPECT_EQ(FlushOutQ(kPort), kRs232PortNotOpen);
    EXPECT_EQ(SetComTime(kPort, 1.0), kRs232PortNotOpen);
    EXPECT_EQ(ComWrt(kPort, "a", 1), kRs232PortNotOpen);
    EXPECT_EQ(ComRd(kPort, buf, 1), kRs232PortNotOpen);
    EXPECT_EQ(ComRdTerm(kPort, buf, 1, 4), kRs232PortNotOpen);
    EXPECT_EQ(ComSetEscape(kPort, CLRRTS), kRs232PortNotOpen);
    EXPECT_EQ(GetInQLen(kPort), kRs232PortNotOpen);
    EXPECT_EQ(rs232_line_state(kPort, &rts, &dtr), kRs232PortNotOpen);
    EXPECT_EQ(ReturnRS232Err(), kRs232PortNotOpen);
    EXPECT_EQ(ComRd(0, buf, 1), kRs232InvalidPort);
}

TEST_F(SerialPort, NonStandardBaudRatesOpenAndCarryData)
{
    // Rates with no standard termios speed constant.
    for (long baud : {14400L, 28800L, 56000L, 128000L}) {
        SCOPED_TRACE(baud);
        ASSERT_EQ(open_8n1(baud), 0);
        EXPECT_EQ(ComWrt(kPort, "\x01\x03", 2), 2);
        EXPECT_EQ(far_end_receives(), "\x01\x03");
        EXPECT_EQ(CloseCom(kPort), 0);
    }
}

TEST_F(SerialPort, WriteAndReadBinaryBytes)
{
    ASSERT_EQ(open_8n1(), 0);
    // Holds bytes a cooked terminal would alter or swallow: 0x00, CR/LF and the XON/XOFF
    // characters 0x11 and 0x13.
    const std::string frame("\x01\x03\x00\x00\x00\x01\x84\x0a\r\n\x11\x13", 12);
    EXPECT_EQ(ComWrt(kPort, frame.data(), (int)frame.size()), 12);
    EXPECT_EQ(far_end_receives(), frame);
    EXPECT_EQ(ReturnRS232Err(), 0);

    far_end_sends(frame);
    char buf[32] = {};
    // The argument is a time-out in seconds.
    ASSERT_EQ(SetComTime(kPort, 2.0), 0);
    EXPECT_EQ(ComRd(kPort, buf, 12), 12);
    EXPECT_EQ(std::string(buf, 12), frame);
}

TEST_F(SerialPort, ShortReadReturnsTheCountAfterTheTimeOut)
{
    ASSERT_EQ(open_8n1(), 0);
    ASSERT_EQ(SetComTime(kPort, 0.3), 0);
    far_end_sends("abc");
    char buf[16];
    auto start = std::chrono::steady_clock::now();
    // Asks for 10 bytes when only 3 arrive, so the call waits out the 0.3 s and returns the 3 it
    // got, with kRs232Timeout as the last error.
    EXPECT_EQ(ComRd(kPort, buf, 10), 3);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // No sooner than the time-out; a busy machine may add to it, so the upper bound only tells it
    // from the default time-out.
    EXPECT_GE(took, 0.2);
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(ReturnRS232Err(), kRs232Timeout);
    EXPECT_EQ(std::string(buf, 3), "abc");

    // Nothing at all: 0 bytes, not an error code.
    EXPECT_EQ(ComRd(kPort, buf, 3), 0);

    // Bytes that come in pieces within the time-out make one full read (a time-out the pause
    // between them fits in however busy the machine).
    ASSERT_EQ(SetComTime(kPort, 2.0), 0);
    // Sends in two pieces 100 ms apart, well inside the 2 s time-out.
    std::thread farEnd([this] {
        far_end_sends("12");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        far_end_sends("345");
    });
    EXPECT_EQ(ComRd(kPort, buf, 5), 5);
    farEnd.join();
    EXPECT_EQ(std::string(buf, 5), "12345");
    EXPECT_EQ(ReturnRS232Err(), 0);

    // Time-out 0 takes only what is there.
    ASSERT_EQ(SetComTime(kPort, 0), 0);
    // With no bytes queued and a time-out of 0, the read returns 0 at once.
    EXPECT_EQ(ComRd(kPort, buf, 5), 0);
    // A negative time-out is rejected.
    EXPECT_EQ(SetComTime(kPort, -1), kRs232InvalidParameter);
}

TEST_F(SerialPort, ReadToTerminatorLeavesTheRestQueued)
{
    ASSERT_EQ(open_8n1(), 0);
    ASSERT_EQ(SetComTime(kPort, 1.0), 0);
    far_end_sends(std::string("\x02" "ab\x04" "cd", 6));
    // Waiting until all 6 bytes are queued makes the terminator read below deterministic.
    wait_queued(6);
    char buf[16];
    // The result includes the terminator (0x04, the fourth byte), and the trailing "cd" stays
    // queued.
    EXPECT_EQ(ComRdTerm(kPort, buf, 16, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "\x02" "ab\x04");
    EXPECT_EQ(GetInQLen(kPort), 2);
    // The count still limits a read to a terminator.
    EXPECT_EQ(ComRdTerm(kPort, buf, 1, 4), 1);
    EXPECT_EQ(buf[0], 'c');
    EXPECT_EQ(ComRd(kPort, buf, 1), 1);
    EXPECT_EQ(buf[0], 'd');
    // 256 is not a byte value, so it can't be a terminator.
    EXPECT_EQ(ComRdTerm(kPort, buf, 1, 256), kRs232InvalidParameter);
}

TEST_F(SerialPort, FlushesDropQueuedBytes)
{
    ASSERT_EQ(open_8n1(), 0);
    far_end_sends("stale bytes");
    // 11 is the length of "stale bytes".
    wait_queued(11);
    char buf[4];
    // The space is at index 5, so the count of 4 stops the read first, taking "stal" and leaving
    // 11 - 4 = 7.
    ASSERT_EQ(ComRdTerm(kPort, buf, 4, ' '), 4);  // some taken into the layer's own queue
    EXPECT_EQ(GetInQLen(kPort), 7);
    EXPECT_EQ(FlushInQ(kPort), 0);
    EXPECT_EQ(GetInQLen(kPort), 0);
    // With time-out 0, the empty read below returns at once instead of waiting.
    ASSERT_EQ(SetComTime(kPort, 0), 0);
    EXPECT_EQ(ComRd(kPort, buf, 4), 0);

    // A pseudo-terminal hands written bytes on at once, so what the output flush drops cannot
    // be seen here.
    EXPECT_EQ(FlushOutQ(kPort), 0);
}

TEST_F(SerialPort, EscapesSetAndClearTheLines)
{
    ASSERT_EQ(open_8n1(), 0);
    // Each step gives RTS and DTR after its escape. The first row shows that open leaves DTR
    // raised, and SETDTR on a raised line keeps it at 1.
    struct Step { int code; int rts, dtr; } steps[] = {
        {CLRRTS, 0, 1}, {SETDTR, 0, 1}, {CLRDTR, 0, 0}, {SETRTS, 1, 0}, {SETDTR, 1, 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.code);
        EXPECT_EQ(ComSetEscape(kPort, s.code), 0);
        int rts = -1, dtr = -1;
        ASSERT_EQ(rs232_line_state(kPort, &rts, &dtr), 0);
        EXPECT_EQ(rts, s.rts);
        EXPECT_EQ(dtr, s.dtr);
    }
    // Only the return codes of these escapes are checked; a pseudo-terminal shows no state for
    // them.
    for (int code : {SETXOFF, SETXON, SETBREAK, CLRBREAK})
        EXPECT_EQ(ComSetEscape(kPort, code), 0) << code;
    // 7 and 0 are outside the accepted escape codes.
    EXPECT_EQ(ComSetEscape(kPort, 7), kRs232InvalidParameter);
    EXPECT_EQ(ComSetEscape(kPort, 0), kRs232InvalidParameter);
}

}  // namespace
