#pragma once
// The byte link under every framing of the link: a serial port or a TCP conversation, as the
// protocols write their frames to it and read their replies from it. It knows bytes and its
// time-out only; what a reply looks like, how long it is and when to try again stay with the
// protocols. The port or the connection is opened and closed by its protocol, around the link.

class ByteLink {
public:
    // Writes count bytes: the count written (fewer when the time-out ran out), or the platform's
    // negative code.
    virtual int write_all(const void *bytes, int count) = 0;
    // Reads count bytes, or fewer when the time-out runs out first: the count stored, 0 to count.
    // A serial port bounds the whole read by its time-out, a socket each byte.
    virtual int read_exactly(void *bytes, int count) = 0;
    // Reads what comes within the given seconds, up to most bytes, whatever the link's own
    // time-out: the count stored, 0 when nothing came in time or the link failed.
    virtual int read_within(void *bytes, int most, double seconds) = 0;
    // Drops what has come and has not been read (a late reply, the rest of a refused one).
    virtual void flush() = 0;

protected:
    ~ByteLink() = default;
};

// An open serial port; the time-out is set on the port before each write and read.
class SerialLink final : public ByteLink {
public:
    SerialLink(int port, double timeout_seconds) : port_(port), timeout_(timeout_seconds) {}
    int write_all(const void *bytes, int count) override;
    int read_exactly(void *bytes, int count) override;
    // The whole read bounded by the seconds; the port's time-out is the link's again after it.
    int read_within(void *bytes, int most, double seconds) override;
    // Both queues: nothing written earlier is still to go out either.
    void flush() override;
    // The input queue alone.
    void flush_input();
    // The serial library's text for its last error.
    const char *error_text() const;
    // As read_exactly, ending early after the terminator, which is stored and counted.
    int read_through(char *bytes, int count, int terminator);
    // Takes effect on the port at once, and for every later write and read.
    void set_timeout(double seconds);

private:
    int port_;
    double timeout_;
};

// A TCP conversation read synchronously: a client connection, or a conversation a server took.
class SocketLink final : public ByteLink {
public:
    enum Side { kClient, kServer };
    SocketLink(unsigned handle, unsigned timeout_ms, Side side = kClient)
        : handle_(handle), timeout_ms_(timeout_ms), side_(side)
    {
    }
    int write_all(const void *bytes, int count) override;
    // One byte a read, each with the whole time-out: a reply that trickles in is still read.
    int read_exactly(void *bytes, int count) override;
    // What has come once the first byte has, waiting up to the seconds for it.
    int read_within(void *bytes, int most, double seconds) override;
    // Reads and drops what waits, up to 100 bytes, waiting at most 200 ms for them.
    void flush() override;
    // What has come, 1 to most bytes, waiting up to the time-out for the first; or the TCP
    // library's negative code.
    int read_some(void *bytes, int most);
    // As read_some on a client connection, waiting up to the given seconds, kept to the
    // nanosecond, for the first byte: a wait round that must end when it is due.
    int read_some_within(void *bytes, int most, double seconds);

private:
    unsigned handle_;
    unsigned timeout_ms_;
    Side side_;
};
