// The Modbus link's socket path: the write, the wait for a reply, the TCP data callback's work,
// and the free-format exchange on the socket.
// TCP is a stream: a reply may come in several blocks, and a late reply to an earlier request may
// come ahead of the current one, so what the socket delivers is kept until a frame takes it, and
// frames are read by the codec's length rule, stale and foreign ones dropped on the way.
#include "link/modbus_transport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "link/byte_link.h"
#include "link/modbus.h"
#include "link/modbus_rtu.h"
#include "link/semaforo.h"
#include "platform/tcp/tcpsupp.h"
#include "platform/utility/utility.h"

namespace {

constexpr int kBlockMax = 255;          // one read of the socket
constexpr int kReplyCycles = 1000;
// 0: the TCP library's default time-out (a data-ready read finds its block there already).
constexpr unsigned kReadTimeoutMs = 0, kWriteTimeoutMs = 0;
// More than the receive queue can hold in blocks of 255: the discard ends even if bytes keep coming.
constexpr int kDiscardRounds = 64;
// The test hook that shortens every pause shortens the rounds and the wait too, a round never below
// this (a round of no length would spin instead of blocking on the socket) and the wait never
// below one round (what already waits on the socket is read even when the pauses are scaled to
// nothing).
constexpr double kShortestRound = 0.001;
// With the pauses scaled to nothing a reply still takes its time to come, longer on a loaded
// machine: the wait then lasts this long (or its real length, when that is shorter). A run that
// wants the wait shorter scales the pauses by a small factor instead.
constexpr double kUnscaledWait = 0.1;

constexpr int kFreeReplyCycles = 1500;

} // namespace

// The socket as a byte link for the codec's length rule: what was received first, then more read
// through SocketLink until the wait's deadline.
class ModbusTransport::Reception final : public ByteLink {
public:
    explicit Reception(ModbusTransport &link) : link_(link) {}
    int write_all(const void *bytes, int count) override
    {
        return SocketLink(link_.tcp_.handle, kWriteTimeoutMs).write_all(bytes, count);
    }
    int read_exactly(void *bytes, int count) override
    {
        while (link_.received_length_ < count && link_.receive()) {
        }
        return take_received(bytes, count);
    }
    // What was received first; else what the socket brings within the seconds.
    int read_within(void *bytes, int most, double seconds) override
    {
        if (link_.received_length_ == 0)
            return SocketLink(link_.tcp_.handle, kReadTimeoutMs).read_within(bytes, most, seconds);
        return take_received(bytes, most);
    }
    void flush() override { link_.reset_reception(); }

private:
    int take_received(void *bytes, int most)
    {
        const int n = std::min(most, link_.received_length_);
        std::memcpy(bytes, link_.received_, n);
        link_.drop_received(n);
        return n;
    }

    ModbusTransport &link_;
};

int ModbusTransport::tcp_callback(unsigned handle, int event, int, void *data)
{
    (data != nullptr ? *static_cast<ModbusTransport *>(data) : modbus_transport).tcp_event(handle, event);
    return 0;
}

void ModbusTransport::tcp_event(unsigned handle, int event)
{
    if (event == TCP_DISCONNECT) {
        tcp_.rx_status = 2;
    } else if (event == TCP_DATAREADY) {
        unsigned char block[kBlockMax + 1];
        const int n = SocketLink(handle, kReadTimeoutMs).read_some(block, kBlockMax);
        if (n < 0)
            tcp_.rx_status = n;
        else
            take_block(block, n);
    }
}

void ModbusTransport::take_block(const unsigned char *block, int n)
{
    tcp_.rx_status = 1;
    tcp_.rx_bytes = n;
    const int kept = std::min(n, static_cast<int>(sizeof received_) - received_length_);
    std::memcpy(received_ + received_length_, block, kept);
    received_length_ += kept;
}

void ModbusTransport::drop_received(int n)
{
    std::memmove(received_, received_ + n, received_length_ - n);
    received_length_ -= n;
}

void ModbusTransport::reset_reception()
{
    tcp_.rx_status = 0;
    received_length_ = 0;
}

void ModbusTransport::discard_waiting()
{
    // Each round's data callback reads one block; a round that reads nothing has emptied it.
    for (int round = 0; round < kDiscardRounds; ++round) {
        reset_reception();
        ProcessTCPEvents();
        if (tcp_.rx_status != 1)
            break;
    }
    reset_reception();
}

void ModbusTransport::begin_wait(int rounds)
{
    const double scale = utility_delay_scale();
    const double real = rounds * kSocketWaitCycle;
    const double length = scale > 0 ? real * scale : std::min(real, kUnscaledWait);
    wait_round_ = std::max(kSocketWaitCycle * scale, kShortestRound);
    wait_start_ = Timer();
    wait_deadline_ = wait_start_ + std::max(length, wait_round_);
}

bool ModbusTransport::receive()
{
    const int before = received_length_;
    for (;;) {
        if (tcp_.rx_status == 2 || tcp_.rx_status < 0)
            return false;
        const double now = Timer();
        if (now >= wait_deadline_)
            return false;
        // The socket is watched for the rest of the current round; the round ends with the TCP
        // events of every other connection, as a pause followed by them did.
        const double round_end =
            std::min(wait_deadline_, wait_start_ + wait_round_ * (std::floor((now - wait_start_) / wait_round_) + 1));
        unsigned char block[kBlockMax + 1];
        const int n = SocketLink(tcp_.handle, kReadTimeoutMs).read_some_within(block, kBlockMax, round_end - now);
        if (n > 0) {
            take_block(block, n);
            return true;
        }
        if (n == kTcpPeerClosed)
            tcp_.rx_status = 2;
        else if (n != kTcpTimeout)
            tcp_.rx_status = n;
        else
            ProcessTCPEvents();
        if (received_length_ > before)
            return true;
    }
}

int ModbusTransport::wait_failure() const
{
    if (tcp_.rx_status == 2)
        return -5;
    if (tcp_.rx_status < 0)
        return tcp_.rx_status;
    return -4;
}

int ModbusTransport::wait_frame(const FrameCodec &codec, const ModbusRequest &request, int rounds,
                                unsigned char *out)
{
    begin_wait(rounds);
    Reception socket(*this);
    for (;;) {
        // What arrived counts even in the last round, and even when the server closed after it.
        const int have = socket.read_exactly(out, codec.head);
        if (have < codec.head)
            return wait_failure();
        int length;
        const int got = read_reply_rest(socket, codec, request, out, have, kSocketFrameMax, &length);
        if (length < 0) {
            // Nothing can be framed after bytes that begin no reply.
            received_length_ = 0;
            continue;
        }
        if (got < length)
            return wait_failure();
        if (codec.answers(out, length, request))
            return got;
    }
}

int ModbusTransport::wait_block(int rounds, unsigned char *out)
{
    begin_wait(rounds);
    if (received_length_ == 0 && !receive())
        return wait_failure();
    const int n = std::min(received_length_, kSocketFrameMax);
    std::memcpy(out, received_, n);
    received_length_ = 0;
    return n;
}

int ModbusTransport::socket_transaction(const FrameCodec &codec, bool pause_after_write, unsigned char *frame,
                                        int length, ModbusRequest request, unsigned char *reply, int reply_size,
                                        int *reply_length)
{
    unsigned char wire[kMbapHeaderLength + kMaxFrameLength + kCrcLength];
    if (!codec.numbered) {
        Reception socket(*this);
        settle(socket, kTcpLinkSelector);
    }
    link_show_picture(ICONO_ENVIO);
    int n = 0, written = 0;
    // After the peer closed the connection the first write finds it closed: one reconnection,
    // and the request goes out on the new connection, numbered from its first transaction.
    for (bool reconnected = false;; reconnected = true) {
        if (codec.numbered)
            request.transaction = static_cast<unsigned>(tcp_.counter++) & 0xFFFF;
        n = codec.encode(frame, length, request, wire);
        if (!codec.numbered)
            discard_waiting();
        reset_reception();
        written = Reception(*this).write_all(wire, n);
        if (written != kTcpPeerClosed || reconnected || !reconnect())
            break;
    }
    if (pause_after_write)
        Delay(kLinkPause);
    if (written < n)
        return -1;

    link_show_picture(ICONO_RESPUESTA);
    unsigned char got[kSocketFrameMax];
    const int got_length = wait_frame(codec, request, kReplyCycles, got);
    if (got_length < 0) {
        // Gone with the connection (-5, or a failed read) a reply cannot come late.
        if (got_length == -4 && !codec.numbered)
            reply_missed_on_ = kTcpLinkSelector;
        return got_length;
    }
    const unsigned char *payload = got + codec.header;
    const int payload_length = got_length - codec.header;
    if (codec.crc) {
        // As on a serial link: two bytes stay free for the CRC check, a reply that does not fit
        // is cut and fails it.
        const int kept = std::min(payload_length, reply_size - kCrcLength);
        std::memcpy(reply, payload, kept);
        *reply_length = kept;
        const int code = rtu_verdict(reply, kept);
        note_rtu_ending(code, kTcpLinkSelector);
        return code;
    }
    const int kept = std::min(payload_length, reply_size);
    std::memcpy(reply, payload, kept);
    *reply_length = kept;
    return (reply[1] & kExceptionBit) ? -3 : 1;
}

int ModbusTransport::test_wait_frame(const FrameCodec &codec, const ModbusRequest &request, int rounds,
                                     unsigned char *out)
{
    reset_reception();
    return wait_frame(codec, request, rounds, out);
}

int ModbusTransport::free_socket_exchange(const unsigned char *frame, int length, unsigned char *reply, int trace,
                                          const char *ip, int reply_size)
{
    if (ip == nullptr || ip[0] == '\0')
        return -3;
    if (length < 0 || length > kFreeRequestMax)
        return link_end_failure(-1);
    unsigned char request[kFreeRequestMax];
    std::memcpy(request, frame, length);
    if (trace == 1) {
        trace_bytes("Mensaje enviado: ", request, length, "%#hhX ");
        std::printf("\n");
    }
    link_show_picture(ICONO_ENVIO);
    SocketLink socket(tcp_.handle, kWriteTimeoutMs);
    int sent = 0;
    while (sent < length) {
        const int written = socket.write_all(request + sent, length - sent);
        // A write that moves nothing would repeat for ever: it ends the exchange as an error does.
        if (written <= 0)
            return link_end_failure(-1);
        sent += written;
        std::printf("Bytes Escritos: %d Bytes a escribir: %d\n", written, length - sent);
    }
    reset_reception();
    link_show_picture(ICONO_RESPUESTA);
    unsigned char block[kSocketFrameMax];
    const int n = wait_block(kFreeReplyCycles, block);
    if (n < 0)
        return link_end_failure(n);
    const int kept = std::min(n, std::max(reply_size, 0));
    std::memcpy(reply, block, kept);
    if (trace == 1) {
        trace_bytes("Mensaje Recibido: ", reply, kept, "%#hhX ");
        std::printf("\n");
    }
    return link_end_success();
}
