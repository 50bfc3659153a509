#pragma once
// The RTU frame codec: CRC-16 behind the frame, the reply's length read from its function code.

#include "link/modbus_codec.h"

extern const FrameCodec kRtuCodec;

// The RTU reply-length rule by the reply's own function code, which the JBus exchange reads its
// replies by as well: an exception is kRtuExceptionReplyLength bytes and a reply to a write
// kRtuWriteReplyLength; a reply to a read (of registers, above all) is as long as its header, the
// data bytes its third byte counts and the CRC.
int rtu_counted_length(const unsigned char *header);

// A complete RTU reply in the caller's buffer (n bytes, CRC included): -3 exception, -2 CRC
// error, 1 good. The CRC check writes its two bytes behind the reply.
int rtu_verdict(unsigned char *reply, int n);

// CRC-16/MODBUS of the first Longitud bytes, stored low byte first in the two bytes behind them.
// Over a frame followed by its own correct CRC the stored CRC is 0.
void Vexo_CalculoCRC_2(unsigned char *Buffer, int Longitud);
// The same CRC, returned without storing it (low byte = first byte on the wire).
unsigned short modbus_crc16(const unsigned char *bytes, int length);
