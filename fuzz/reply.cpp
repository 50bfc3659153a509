// Arbitrary bytes as the instrument's reply, through the transport's serial and TCP reply paths
// and the command decoders.
//
// Input: byte 0 picks the link (serial, RTU over TCP, Modbus TCP) and how the far end behaves,
// byte 1 the wire form and the buffer type (for the writes: the coil's state, the register's
// value, the record number), byte 2 the register count, byte 3 the request; the rest is what the
// instrument sends.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fuzz/peers.h"
#include "instruments/comandos.h"
#include "link/modbus.h"
#include "link/modbus_transporte.h"
#include "link/tramas.h"
#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"

namespace {

constexpr int kCom = 9;
constexpr unsigned char kSlave = 1;
// Byte 0's bits, beside the link it picks: the Modbus TCP reply carries the request's transaction
// identifier; the TCP far end keeps its side open after the reply (a quarter of the inputs), so
// that the wait runs to its end, where it otherwise closes it for writing and the wait ends with
// what came, input after input.
constexpr uint8_t kOwnTransaction = 0x08, kKeepOpen = 0x44;

// The TCP far end: a loopback listener whose conversations answer the first request they read
// with the current reply (RTU over TCP drops, unread, whatever waits before its write) and then,
// unless the input asks to keep it open, close their side for writing. A conversation ends when
// the link closes it.
struct TcpEnd {
    int listener = -1;
    uint16_t port = 0;
    std::mutex mutex;
    std::vector<uint8_t> reply;
    bool half_close = false;

    TcpEnd()
    {
        listener = fuzz::loopback_listener(&port);
        std::thread([this] { run(); }).detach();
    }
    void set(std::vector<uint8_t> bytes, bool close_after)
    {
        std::lock_guard<std::mutex> lock(mutex);
        reply = std::move(bytes);
        half_close = close_after;
    }
    void run()
    {
        for (;;) {
            const int peer = accept(listener, nullptr, nullptr);
            if (peer < 0)
                continue;
            uint8_t request[512];
            for (bool answered = false;; answered = true) {
                pollfd p{peer, POLLIN, 0};
                if (poll(&p, 1, 1000) <= 0 || read(peer, request, sizeof request) <= 0)
                    break;
                if (answered)
                    continue;
                std::lock_guard<std::mutex> lock(mutex);
                if (!reply.empty())
                    (void)send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
                if (half_close)
                    shutdown(peer, SHUT_WR);
            }
            close(peer);
        }
    }
};

using fuzz::SerialEnd;
SerialEnd *serial_end;
TcpEnd *tcp_end;
char ip[] = "127.0.0.1";
char none[] = "";

// A command's read: the reply is checked and decoded into a heap buffer of exactly the elements
// the block stores, so that any write beyond them is a finding.
template <typename T>
int read_into(const LinkArgs &link, const RegisterBlock &block)
{
    std::vector<T> out(std::max(buffer_extent(&block, 1), 1));
    return read_blocks(link, &block, 1, out.data());
}

// Each wire form into each buffer type the command sets decode it into.
int read_command(const LinkArgs &link, uint8_t pick, int count)
{
    struct Read {
        Decode form;
        int (*into)(const LinkArgs &, const RegisterBlock &);
    };
    static const Read reads[] = {
        {Decode::Float, read_into<float>},          {Decode::Float, read_into<double>},
        {Decode::Int32, read_into<int>},            {Decode::Int32, read_into<double>},
        {Decode::Word, read_into<unsigned short>},  {Decode::Word, read_into<float>},
        {Decode::Word, read_into<int>},             {Decode::Word, read_into<double>},
        {Decode::SignedWord, read_into<short>},     {Decode::SignedWord, read_into<float>},
        {Decode::Word100, read_into<float>},        {Decode::SignedWord100, read_into<float>},
        {Decode::Raw, read_into<unsigned char>},
    };
    const Read &read = reads[pick % (sizeof reads / sizeof reads[0])];
    return read.into(link, {.function = kFnReadHolding, .first = 0, .count = count, .form = read.form});
}

// Every request whose reply the link checks beyond its function (a read's byte count, a write's
// echo) is among them.
int transact(int port, int tcp_port, const uint8_t *in)
{
    const unsigned char count = static_cast<unsigned char>(in[2] % kMaxReadRegisters + 1);
    const LinkArgs link{port, kSlave, none, tcp_port, is_tcp_link(port) ? ip : none};
    unsigned char request[300], reply[300];
    switch (in[3] % 10) {
    case 0:
        return read_command(link, in[1], count);
    case 1:
        return read_into<unsigned char>(link, {.function = kFnReadCoils, .first = 0, .count = count * 8});
    case 2: {
        unsigned char data[2 * kMaxWriteRegisters] = {};
        return write_registers(link, 0, count, data);
    }
    case 3:
        return clear_with_password(link, 0x1234, kClearPwEnergy);
    case 4: {
        Vexo_Comando_0x14(kSlave, 8, 0, count, request);
        // An exact-size heap buffer: any write beyond it is a finding.
        std::vector<unsigned char> exact(2 * count + 9);
        return Vexo_Transmitir_Modbus(port, request, kLength0x14, exact.data(), 2 * count, 1, none, tcp_port,
                                      link.ip, static_cast<int>(exact.size()));
    }
    case 5:
        Vexo_Comando_0x0E_2(kSlave, in[2], request);
        return Vexo_Transmitir_Modbus(port, request, kLength0x0E_2, reply, 5 + in[2] % 256, 1, none, tcp_port,
                                      link.ip, 7 + in[1] % 290);
    case 6: {
        // Discrete inputs by any count, not only whole bytes of them.
        const int inputs = count * 8 - in[1] % 8;
        Vexo_Comando_Lectura(kSlave, kFnReadDiscreteInputs, 0, inputs, request);
        return Vexo_Transmitir_Modbus(port, request, kReadLength, reply, (inputs + 7) / 8, 1, none, tcp_port, link.ip,
                                      sizeof reply);
    }
    case 7:
        return switch_coil(link, 0x10, in[1] & 1);
    case 8:
        return Vexo_Escribir_Comando_6(port, kSlave, 0x10, in[1], 1, none, tcp_port, link.ip);
    default: {
        constexpr int kMaxRecordWords = (kMaxFrameLength - kHeader21) / 2;
        const int words = in[2] % kMaxRecordWords + 1;
        const unsigned char data[2 * kMaxRecordWords] = {};
        Vexo_Comando_21(kSlave, 8, in[1], static_cast<unsigned short>(words), data, request);
        return Vexo_Transmitir_Modbus(port, request, kHeader21 + 2 * words, reply, 0, 1, none, tcp_port, link.ip,
                                      sizeof reply);
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    utility_set_delay_scale(fuzz::kPauseScale);
    serial_end = new SerialEnd;
    tcp_end = new TcpEnd;
    rs232_set_device(kCom, serial_end->path.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4 || size > 1024)
        return 0;
    const uint8_t *reply = data + 4;
    const size_t reply_size = size - 4;
    const int path = data[0] % 3;
    if (path == 0) {
        // Opened for each input, as the TCP link is: an input that is not the answer leaves the
        // next transaction on the port owing no settle.
        if (Vexo_Abrir_Puerto(kCom, 19200, 8, 0, 1, 0, none) < 0)
            return 0;
        serial_end->set(reply, reply_size);
        transact(kCom, 0, data);
        Vexo_Cerrar_Puerto(kCom);
        return 0;
    }
    const bool modbus_tcp = path == 2;
    if (Vexo_Abrir_Puerto(modbus_tcp ? 100 : 99, 0, 0, 0, 0, tcp_end->port, ip) < 0)
        return 0;
    std::vector<uint8_t> bytes(reply, reply + reply_size);
    // Most inputs answer the current transaction, so that the accepted path is reached.
    if (modbus_tcp && (data[0] & kOwnTransaction) && bytes.size() >= 2) {
        bytes[0] = static_cast<uint8_t>(Contador_TCP >> 8);
        bytes[1] = static_cast<uint8_t>(Contador_TCP);
    }
    tcp_end->set(std::move(bytes), (data[0] & kKeepOpen) != kKeepOpen);
    transact(modbus_tcp ? 100 : 99, tcp_end->port, data);
    Vexo_Cerrar_Puerto(99);
    return 0;
}
