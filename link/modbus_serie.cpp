// The Modbus link's serial path: RTU frames on a port, the reply read as a header and then the
// length that the codec's rule gives, each read bounded by the port's time-out.
#include <algorithm>

#include "link/byte_link.h"
#include "link/modbus.h"
#include "link/modbus_codec.h"
#include "link/modbus_link.h"
#include "link/semaforo.h"
#include "platform/utility/utility.h"

namespace {

constexpr double kReplyTimeout = 2.0;
constexpr double kCoilsTimeout = 5.0;  // a read of coils may take longer to answer

// Reads and drops what the line brings for the settle time.
void let_settle(SerialLink &link)
{
    unsigned char dropped[256];
    const double end = Timer() + kSettleTime;
    for (double left = kSettleTime; left > 0; left = end - Timer()) {
        link.set_timeout(left);
        // Nothing came by the end, or the port failed at once: there is nothing more to wait for.
        if (link.read_exactly(dropped, sizeof dropped) == 0)
            break;
    }
    link.set_timeout(kReplyTimeout);
}

} // namespace

int ModbusTransport::serial_transaction(int port, unsigned char *frame, int length, const ModbusRequest &request,
                                        unsigned char *reply, int reply_size, int *reply_length)
{
    unsigned char wire[kMaxFrameLength + kCrcLength];
    const int n = kRtuCodec.encode(frame, length, request, wire);
    SerialLink link(port, kReplyTimeout);
    if (reply_missed_on_ == port) {
        let_settle(link);
        reply_missed_on_ = kNoLink;
    }
    // Whatever a previous reply left behind (a reply too long for its buffer) goes now.
    link.flush();

    link_show_picture(ICONO_ENVIO);
    if (link.write_all(wire, n) < n) {
        link_end_failure(-1);
        return -1;
    }
    link.set_timeout(request.function == kFnReadCoils ? kCoilsTimeout : kReplyTimeout);

    int got = link.read_exactly(reply, kRtuHeaderLength);
    if (got < kRtuHeaderLength) {
        reply_missed_on_ = port;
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
    // A reply from another slave, or to another function, is not the instrument's answer.
    if (!kRtuCodec.answers(reply, got, request))
        return -2;
    // A reply cut short can still end in a CRC that matches what came (its last data bytes
    // taken for one): it fails as a CRC error all the same.
    if (got < total && !(reply[1] & kExceptionBit)) {
        reply_missed_on_ = port;
        return -2;
    }
    return rtu_verdict(reply, got);
}
