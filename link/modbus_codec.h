#pragma once
// Inside the transport: a frame codec (RTU with CRC, or the Modbus TCP header) is kept apart
// from the byte link it travels on (serial port, socket), so that RTU over TCP is the RTU codec
// on the socket link. What every path shares lives here: the request as the codecs see it, the
// codec table, and the check of a complete reply.

#include "link/modbus.h"

class ByteLink;

struct ModbusRequest {
    unsigned char address = 0;
    unsigned char function = 0;
    int expected = 0;              // the caller's expected length (functions 0x0E and 20)
    int byte_count = -1;           // functions 1 to 4: the data bytes the reply must carry
    // Writes (functions 5, 6, 16 and 21): the bytes of the request that the reply must echo, from
    // kWriteEchoAt on; none (0) for other requests.
    int echo_length = 0;
    unsigned char echo[kMaxFrameLength - kWriteEchoAt] = {};
    unsigned transaction = 0;      // Modbus TCP transaction identifier
};

// The byte count a read of coils, discrete inputs or registers asks its reply to carry; -1 for
// other requests.
int requested_byte_count(const unsigned char *frame, int length);
// For a write: copies what its reply must echo into request.echo and sets request.echo_length
// (kWriteEchoLength for functions 5, 6 and 16, the rest of the request for 21); other requests
// are left as they are, and so is one longer than kMaxFrameLength, which the transport refuses.
void take_requested_echo(const unsigned char *frame, int length, ModbusRequest &request);
// Whether a reply (length bytes from its address on) answers the request's function: it is of
// that function or is its exception, and, when no exception, carries the byte count the request
// asked for, or echoes the write. A late reply to another read, or another write's echo, has the
// same address and function: only its byte count, or what it echoes, tells it apart.
bool answers_request(const unsigned char *pdu, int length, const ModbusRequest &request);

struct FrameCodec {
    // Bytes ahead of the slave address (the Modbus TCP header), and the CRC behind the frame.
    int header;
    // The bytes a reply's length is told from: read first, before the rest.
    int head;
    bool crc;
    // Frames carry a transaction identifier (Modbus TCP), which tells a stale reply apart. Without
    // one, whatever waits on the socket before a request is written is dropped unread.
    bool numbered;
    // Writes the request as it goes on the wire into wire (RTU also writes the CRC into frame,
    // behind it); returns the wire length.
    int (*encode)(unsigned char *frame, int length, const ModbusRequest &request, unsigned char *wire);
    // The whole length of the frame that bytes[0..have) begins: > 0 once known, 0 while more bytes
    // are needed to tell, -1 when these bytes cannot begin a reply.
    int (*frame_length)(const unsigned char *bytes, int have, const ModbusRequest &request);
    // Whether a complete frame is the answer to this request rather than a stale or foreign one.
    bool (*answers)(const unsigned char *frame, int length, const ModbusRequest &request);
};

// The function codes the reply-length rules tell apart, which the JBus exchange reads its replies
// by as well: a reply to a write is of fixed length, one to a read of registers counts its data.
bool rtu_is_write_reply(unsigned char function);
bool rtu_is_register_read(unsigned char function);
// A read of coils or discrete inputs: its reply counts the bytes that hold its bits.
bool rtu_is_bit_read(unsigned char function);

// Reads the rest of a reply whose first `have` bytes (codec.head at least) are in reply, by the
// codec's length rule: the serial Modbus link, the JBus exchange and the socket read their
// replies so. Reads no further than room; returns the count stored in all, and the length the rule
// gives in *length (-1: these bytes begin no reply, and nothing more is read).
int read_reply_rest(ByteLink &link, const FrameCodec &codec, const ModbusRequest &request, unsigned char *reply,
                    int have, int room, int *length);

constexpr int kSocketFrameMax = 300;
constexpr double kSocketWaitCycle = 0.01;  // seconds per round of the TCP reply wait
