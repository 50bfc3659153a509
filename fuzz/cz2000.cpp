// Arbitrary bytes as the replies of a CZ2000 meter bus on a serial port: a command's reply, one
// meter's reading and the whole bus (every request of a reading gets the same reply).
//
// Input: byte 0 picks the reading, byte 1 the page, byte 2 the meter; the rest is what the bus
// sends, ended by its EOT where the input does not hold one.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/peers.h"
#include "link/cz2000.h"
#include "link/jbus.h"

namespace {

constexpr int kCom = 9;

fuzz::SerialEnd *serial_end;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    serial_end = fuzz::start_serial_link(kCom);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 2100)
        return 0;
    serial_end->set(data + 3, size - 3, CZ_EOT);
    const int page = data[1] % (CZ_PAGES + 2);
    const int meter = data[2];
    switch (data[0] % 3) {
    case 0: {
        int reading = 0;
        CZ_CZ2000_LeerContadorCont(kCom, page, meter, &reading, 0, 0, 0);
        break;
    }
    case 1: {
        std::vector<int> meters(CZ_BUS_METERS), readings(CZ_BUS_METERS);
        CZ_CZ2000_LeerBUS(kCom, meters.data(), readings.data(), 0, 0);
        break;
    }
    default: {
        if (jbus_open_port(kCom, CZ_BAUD) < 0)
            return 0;
        char command[CZ_COMMAND_SIZE] = "FB1234";
        std::vector<char> reply(CZ_REPLY_SIZE);
        CZ_TransmitirDatos(kCom, command, reply.data(), 1, 0, 0, 0);
        break;
    }
    }
    return 0;
}
