// Arbitrary bytes as the reply to the free-format exchange over a TCP link: however the far end
// sends it (in one piece or closing behind it), the copy stays within the caller's buffer.
//
// Input: byte 0 how the far end behaves, byte 1 the size of the caller's reply buffer; the rest is
// what the far end sends.
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "fuzz/peers.h"
#include "link/modbus.h"
#include "link/modbus_transporte.h"
#include "link/tramas.h"
#include "platform/utility/utility.h"

namespace {

constexpr int kPort = 99;

int listener = -1;
uint16_t port = 0;
char ip[] = "127.0.0.1";
char none[] = "";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::prepare_link();
    // A far end that stays silent would otherwise hold each input for the whole unscaled wait.
    utility_set_delay_scale(fuzz::kPauseScale);
    listener = fuzz::loopback_listener(&port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1200)
        return 0;
    if (Vexo_Abrir_Puerto(kPort, 0, 0, 0, 0, port, ip) < 0)
        return 0;
    Puerto = kPort;
    const int peer = accept(listener, nullptr, nullptr);
    if (peer >= 0) {
        if (size > 2)
            (void)send(peer, data + 2, size - 2, MSG_NOSIGNAL);
        if (data[0] & 1)
            shutdown(peer, SHUT_WR);
    }
    const unsigned char request[] = {1, 3, 0, 0, 0, 1, 0x84, 0x0A};
    // An exact-size heap buffer: any write beyond it is a finding.
    std::vector<unsigned char> reply(data[1] + 1u);
    Vexo_Transmitir_Datos_Libre(0, request, sizeof request, reply.data(), 8, 0, none, port, ip,
                                static_cast<int>(reply.size()));
    Vexo_Cerrar_Puerto(kPort);
    if (peer >= 0)
        close(peer);
    return 0;
}
