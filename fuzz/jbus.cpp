// Arbitrary bytes as an instrument's JBus reply, over the serial and the TCP link, through the
// exchange itself and the commands that decode its replies.
//
// Input: byte 0 picks the link, byte 1 the command, byte 2 its parameter; the rest is what the
// instrument sends: on the serial link one reply, the same for every attempt; on the TCP link one
// reply to the first attempt, or, with kScript set in byte 0, the far end's script of a reply
// for each attempt (fuzz/peers.h).
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/peers.h"
#include "link/jbus.h"
#include "link/jbus_comandos.h"

namespace {

constexpr int kCom = 9;
constexpr int kBaud = 19200;
constexpr unsigned char kSlave = 1;
constexpr uint8_t kTcpLink = 0x01, kScript = 0x02;

fuzz::SerialEnd *serial_end;
fuzz::TcpServer *tcp_end;
char ip[] = "127.0.0.1";
char none[] = "";

void command(const uint8_t *in, char *address, int port)
{
    const unsigned char parameter = in[2];
    switch (in[1] % 9) {
    case 0: {
        // A read of up to 125 registers; the reply buffer is exactly the size the exchange asks for.
        unsigned char request[8] = {kSlave, static_cast<unsigned char>(parameter & 1 ? 3 : 4), 0, 0, 0,
                                    static_cast<unsigned char>(parameter % 125 + 1)};
        std::vector<unsigned char> reply(JBUS_REPLY_SIZE);
        Vexo_TransmitirDatos(kCom, request, 6, reply.data(), kBaud, none, 0, 0, address, port);
        break;
    }
    case 1: {
        std::vector<unsigned char> request(7 + 2 * 20 + 2);
        const unsigned char count = static_cast<unsigned char>(parameter % 20 + 1);
        request[0] = kSlave;
        request[1] = 16;
        request[5] = count;
        request[6] = static_cast<unsigned char>(2 * count);
        std::vector<unsigned char> reply(JBUS_REPLY_SIZE);
        Vexo_TransmitirDatos(kCom, request.data(), 7 + 2 * count, reply.data(), kBaud, none, 0, 0, address, port);
        break;
    }
    case 2: {
        unsigned char identity = 0;
        Vexo_LeerIdentidad(kCom, kSlave, &identity, kBaud, none, address, port);
        break;
    }
    case 3: {
        char serial[7];
        Vexo_LeerNumeroSerie(kCom, kSlave, serial, kBaud, none, 0, address, port);
        break;
    }
    case 4: {
        char type[7];
        Vexo_LeerTipoAparato(kCom, kSlave, type, kBaud, none, 0, address, port);
        break;
    }
    case 5: {
        float value = 0;
        Vexo_Leer_Float(kCom, kSlave, kBaud, none, 0, parameter, &value, parameter & 1, address, port);
        break;
    }
    case 6:
        Vexo_EscribirIdentidad(kCom, kSlave, parameter, kBaud, none, address, port);
        break;
    case 7:
        Vexo_Escribir_Float(kCom, kSlave, kBaud, none, 0, parameter, 1.5f, parameter & 1, address, port);
        break;
    default:
        if (!address[0]) {
            // The fixed 300-baud exchange reads the echo and then exactly the length asked for.
            unsigned char request[8] = {kSlave, 3, 0, 0, 0, 1};
            const int wanted = parameter % 255 + 1;
            std::vector<unsigned char> reply(static_cast<size_t>(wanted > 8 ? wanted : 8));
            Vexo_TransmitirDatos_ASCII(kCom, request, 6, reply.data(), 0, wanted);
        }
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    serial_end = fuzz::start_serial_link(kCom);
    tcp_end = new fuzz::TcpServer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 600)
        return 0;
    if (data[0] & kTcpLink) {
        if (data[0] & kScript) {
            tcp_end->set(data + 3, size - 3);
        } else {
            std::vector<uint8_t> one_reply{fuzz::TcpServer::kRestOfScript};
            one_reply.insert(one_reply.end(), data + 3, data + size);
            tcp_end->set(one_reply.data(), one_reply.size());
        }
        command(data, ip, tcp_end->port);
    } else {
        serial_end->set(data + 3, size - 3);
        command(data, none, 0);
    }
    return 0;
}
