// The Modbus link's serial path: RTU frames on a port, the reply read as a header and then the
// length that the codec's rule gives, each read bounded by the port's time-out; and the
// free-format exchange on a port.
#include "link/modbus_transport.h"

#include <algorithm>
#include <cstdio>

#include "link/byte_link.h"
#include "link/modbus.h"
#include "link/modbus_rtu.h"
#include "link/semaforo.h"
#include "platform/utility/utility.h"

namespace {

constexpr double kReplyTimeout = 2.0;
constexpr double kCoilsTimeout = 5.0;  // a read of coils may take longer to answer

constexpr int kFreeAttempts = 3;
constexpr double kFreeTimeout = 5.0;
constexpr int kFreeReplyLength = 8;  // the reply: one byte, then seven more

// The reply to the request just written, read by the RTU codec's length rule.
int serial_reply(SerialLink &link, const ModbusRequest &request, unsigned char *reply, int reply_size,
                 int *reply_length)
{
    int got = link.read_exactly(reply, kRtuHeaderLength);
    if (got < kRtuHeaderLength) {
        link.flush();
        link.set_timeout(kReplyTimeout);
        link_end_failure(-1);
        return -1;
    }
    link_show_picture(ICONO_RESPUESTA);
    // Two bytes stay free behind the reply for the CRC check; a longer reply is cut and fails it.
    int rule_length;
    got = read_reply_rest(link, kRtuCodec, request, reply, got, reply_size - kCrcLength, &rule_length);
    const int total = std::min(rule_length, reply_size - kCrcLength);
    *reply_length = got;
    // A reply from another slave, to another function, with another byte count or echoing another
    // write is not the instrument's answer.
    if (!kRtuCodec.answers(reply, got, request))
        return -2;
    // A reply cut short can still end in a CRC that matches what came (its last data bytes
    // taken for one): it fails as a CRC error all the same.
    if (got < total && !(reply[1] & kExceptionBit))
        return -2;
    return rtu_verdict(reply, got);
}

} // namespace

int ModbusTransport::serial_transaction(int port, unsigned char *frame, int length, const ModbusRequest &request,
                                        unsigned char *reply, int reply_size, int *reply_length)
{
    unsigned char wire[kMaxFrameLength + kCrcLength];
    const int n = kRtuCodec.encode(frame, length, request, wire);
    SerialLink link(port, kReplyTimeout);
    settle(link, port);
    // Whatever a previous reply left behind (a reply too long for its buffer) goes now.
    link.flush();

    link_show_picture(ICONO_ENVIO);
    if (link.write_all(wire, n) < n) {
        link_end_failure(-1);
        return -1;
    }
    link.set_timeout(request.function == kFnReadCoils ? kCoilsTimeout : kReplyTimeout);
    const int code = serial_reply(link, request, reply, reply_size, reply_length);
    note_rtu_ending(code, port);
    return code;
}

int ModbusTransport::free_serial_exchange(int port, const unsigned char *frame, int length, unsigned char *reply,
                                          int trace, int reply_size)
{
    if (length < 0 || length > kFreeRequestMax || reply_size < 1)
        return link_end_failure(0);
    if (trace == 1) {
        trace_bytes("Mensaje enviado: ", frame, length, "%#hhX ");
        std::printf("\n");
    }
    const int rest = std::min(kFreeReplyLength, reply_size) - 1;
    SerialLink link(port, kFreeTimeout);
    link.flush();
    for (int attempt = 0; attempt < kFreeAttempts; ++attempt) {
        link_show_picture(ICONO_ENVIO);
        const int written = link.write_all(frame, length);
        if (written < length) {
            std::printf("%d bytes a enviar %d bytes enviados\n", length, written);
            continue;
        }
        link.flush_input();
        link_show_picture(ICONO_RESPUESTA);
        if (link.read_exactly(reply, 1) < 1) {
            link.flush();
            continue;
        }
        const int more = link.read_exactly(reply + 1, rest);
        std::printf("%s\n", link.error_text());
        if (more == rest) {
            if (trace == 1) {
                trace_bytes("Mensaje Recibido: ", reply, 1 + rest, "%#x ");
                std::printf("\nTotal Recibidos: %d\n", 1 + rest);
            }
            link_end_success();
            return 1 + rest;
        }
        Delay(kFreeTimeout);
    }
    return link_end_failure(0);
}
