#pragma once
// The Modbus TCP frame codec: a six-byte header (transaction, protocol, length) ahead of the RTU
// frame without its CRC.

#include "link/modbus_codec.h"

extern const FrameCodec kMbapCodec;
