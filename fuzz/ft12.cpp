// Arbitrary bytes as the FT1.2 reply of a meter on a serial port, through the three exchanges.
//
// Input: byte 0 picks the exchange, byte 1 its parameter (function, or the length of the user
// data); the rest is what the meter sends.
#include <cstdint>
#include <vector>

#include "fuzz/peers.h"
#include "link/ft12.h"

namespace {

constexpr int kCom = 9;
constexpr int kBaud = 9600;
constexpr int kAddress = 0x1234;

fuzz::SerialEnd *serial_end;
char none[] = "";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    serial_end = fuzz::start_serial_link(kCom);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 600)
        return 0;
    serial_end->set(data + 2, size - 2);
    const int parameter = data[1];
    switch (data[0] % 3) {
    case 0: {
        // Exact-size reply buffers: any write beyond them is a finding.
        std::vector<unsigned char> reply(FT12_LINK_REPLY_SIZE);
        Vexo_TransmitirDatos_Tipo_3_Fijo_rta_enlace(kCom, parameter % 16, kAddress, reply.data(), kBaud, none, 0, 0, 8,
                                                    1);
        break;
    }
    case 1: {
        std::vector<unsigned char> reply(FT12_VARIABLE_REPLY_SIZE);
        Vexo_TransmitirDatos_Tipo_3_Fijo(kCom, parameter % 16, kAddress, reply.data(), kBaud, none, 0, 0, 8, 1, 0);
        break;
    }
    default: {
        std::vector<unsigned char> user(FT12_MAX_USER_DATA, 0x5A);
        Vexo_TransmitirDatos_Tipo_3_Variable(kCom, kAddress, user.data(), parameter % (FT12_MAX_USER_DATA + 1), kBaud,
                                             none, 0, 0, 8, 1);
        break;
    }
    }
    return 0;
}
