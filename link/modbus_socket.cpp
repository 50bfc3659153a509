// The socket link: the TCP data callback, the bytes it gathers, and the wait for a reply.
// TCP is a stream: a reply may come in several blocks, and a late reply to an earlier request may
// come ahead of the current one, so blocks are gathered and framed by the codec.
#include <algorithm>
#include <cstring>

#include "link/byte_link.h"
#include "link/modbus.h"
#include "link/modbus_codec.h"
#include "link/modbus_transporte.h"
#include "link/semaforo.h"
#include "platform/tcp/tcpsupp.h"
#include "platform/utility/utility.h"

namespace {

constexpr int kBlockMax = 255;          // one read of the data callback
constexpr int kReplyCycles = 1000;
// 0: the TCP library's default time-out (a data-ready read finds its block there already).
constexpr unsigned kReadTimeoutMs = 0, kWriteTimeoutMs = 0;
// More than the receive queue can hold in blocks of 255: the discard ends even if bytes keep coming.
constexpr int kDiscardRounds = 64;

// Room for a partial reply, the next block and a stale frame ahead of them.
unsigned char gathered[4 * (kBlockMax + 1)];
int gathered_length = 0;

void drop_gathered(int n)
{
    std::memmove(gathered, gathered + n, gathered_length - n);
    gathered_length -= n;
}

// The first complete frame that answers request, moved into out; 0 while none is complete.
int take_frame(const FrameCodec &codec, const ModbusRequest &request, unsigned char *out)
{
    for (;;) {
        const int n = codec.frame_length(gathered, gathered_length, request);
        if (n < 0) {
            // Nothing can be framed after bytes that begin no reply.
            gathered_length = 0;
            return 0;
        }
        if (n == 0 || n > gathered_length)
            return 0;
        if (codec.answers(gathered, n, request)) {
            const int kept = std::min(n, kSocketFrameMax);
            std::memcpy(out, gathered, kept);
            drop_gathered(n);
            return kept;
        }
        drop_gathered(n);
    }
}

int whole_block_length(const unsigned char *, int have, const ModbusRequest &) { return have; }
bool whole_block_answers(const unsigned char *, int, const ModbusRequest &) { return true; }

} // namespace

const FrameCodec kWholeBlockCodec = {0, false, false, nullptr, whole_block_length, whole_block_answers};

int Vexo_TCP_Cliente(unsigned handle, int event, int, void *)
{
    if (event == TCP_DISCONNECT) {
        TCP_Rx_Status = 2;
    } else if (event == TCP_DATAREADY) {
        unsigned char block[kBlockMax + 1];
        const int n = SocketLink(handle, kReadTimeoutMs).read_some(block, kBlockMax);
        if (n < 0) {
            TCP_Rx_Status = n;
            return 0;
        }
        TCP_Rx_Status = 1;
        TCP_Bytes_Rx = n;
        block[n] = 0;
        std::memcpy(Buffer_TCP_Rx, block, n);
        const int room = static_cast<int>(sizeof gathered) - gathered_length;
        const int kept = std::min(n, room);
        std::memcpy(gathered + gathered_length, block, kept);
        gathered_length += kept;
    }
    return 0;
}

void socket_reset_reception(void)
{
    TCP_Rx_Status = 0;
    gathered_length = 0;
}

void socket_discard_waiting(void)
{
    // Each round's data callback reads one block; a round that reads nothing has emptied it.
    for (int round = 0; round < kDiscardRounds; ++round) {
        socket_reset_reception();
        ProcessTCPEvents();
        if (TCP_Rx_Status != 1)
            break;
    }
    socket_reset_reception();
}

int socket_wait_frame(const FrameCodec &codec, const ModbusRequest &request, int cycles, unsigned char *frame_out)
{
    for (int cycle = 0; cycle < cycles; ++cycle) {
        Delay(kSocketWaitCycle);
        ProcessTCPEvents();
        // What arrived counts even in the last round, and even when the server closed after it.
        if (const int n = take_frame(codec, request, frame_out))
            return n;
        if (TCP_Rx_Status == 2)
            return -5;
        if (TCP_Rx_Status < 0)
            return TCP_Rx_Status;
        TCP_Rx_Status = 0;
    }
    return -4;
}

int socket_transaction(const FrameCodec &codec, bool pause_after_write, unsigned char *frame, int length,
                       ModbusRequest request, unsigned char *reply, int reply_size)
{
    unsigned char wire[kMbapHeaderLength + kMaxFrameLength + kCrcLength];
    link_show_picture(ICONO_ENVIO);
    int n = 0, written = 0;
    // After the peer closed the connection the first write finds it closed: one reconnection,
    // and the request goes out on the new connection, numbered from its first transaction.
    for (bool reconnected = false;; reconnected = true) {
        if (codec.numbered)
            request.transaction = static_cast<unsigned>(Contador_TCP++) & 0xFFFF;
        n = codec.encode(frame, length, request, wire);
        if (!codec.numbered)
            socket_discard_waiting();
        socket_reset_reception();
        written = SocketLink(TCP_handle, kWriteTimeoutMs).write_all(wire, n);
        if (written != kTcpPeerClosed || reconnected || !socket_reconnect())
            break;
    }
    if (pause_after_write)
        Delay(kLinkPause);
    if (written < n)
        return -1;

    link_show_picture(ICONO_RESPUESTA);
    unsigned char got[kSocketFrameMax];
    const int got_length = socket_wait_frame(codec, request, kReplyCycles, got);
    if (got_length < 0)
        return got_length;
    const unsigned char *payload = got + codec.header;
    const int payload_length = got_length - codec.header;
    if (codec.crc) {
        // As on a serial link: two bytes stay free for the CRC check, a reply that does not fit
        // is cut and fails it.
        const int kept = std::min(payload_length, reply_size - kCrcLength);
        std::memcpy(reply, payload, kept);
        modbus_reply_length = kept;
        return rtu_verdict(reply, kept);
    }
    const int kept = std::min(payload_length, reply_size);
    std::memcpy(reply, payload, kept);
    modbus_reply_length = kept;
    return (reply[1] & kExceptionBit) ? -3 : 1;
}
