#pragma once
// FT1.2 link frames (IEC 60870-5) with a two-byte link address, over a serial port, directly or
// through a dial-up modem: a fixed-length request answered by a link frame, a fixed-length
// request with frame count answered by a variable-length frame, and a variable-length frame of
// user data answered by an acknowledgement. Every request frame carries a carriage return behind
// its end byte. They share the port handling, time-out extras, modem call and error texts of the
// JBus exchange. Each returns 0 for success and 1 for a link failure.

enum {
    FT12_FIXED_START = 0x10,
    FT12_VARIABLE_START = 0x68,
    FT12_END = 0x16,
    FT12_CARRIAGE_RETURN = 0x0D,
    FT12_FIXED_FRAME_SIZE = 7,      // six FT1.2 bytes and the carriage return
    FT12_LINK_REPLY_SIZE = 6,       // the fixed-length reply frame
    FT12_MAX_USER_DATA = 252,       // so that L = n + 3 fits its byte
    FT12_VARIABLE_REPLY_SIZE = 261, // a variable-length reply frame of the largest L
};

// The frame-count bit: every call reads it for its control field and stores its opposite,
// whatever the call's outcome. 0 at start; nothing resets it.
extern int FCB_Tipo_3;

// Fixed-length request, control field 0x40 + function (no frame count); any six bytes that come
// back are the reply (at least 6 bytes of reply). address: the link address, low 16 bits.
int Vexo_TransmitirDatos_Tipo_3_Fijo_rta_enlace(int port, int function, int address, unsigned char *reply,
                                                int baud, char *phone, int show, int parity, int bits,
                                                int stops);
// Fixed-length request with frame count, control field 0x50 + 0x20 x FCB + function; the reply is
// a variable-length frame of this link address (reply: FT12_VARIABLE_REPLY_SIZE bytes). A
// reply whose frame or address is not right counts as a body failure. extra: seconds added to
// the reply time-out.
int Vexo_TransmitirDatos_Tipo_3_Fijo(int port, int function, int address, unsigned char *reply, int baud,
                                     char *phone, int show, int parity, int bits, int stops, double extra);
// Variable-length frame of n bytes of user data (0 to FT12_MAX_USER_DATA), send/confirm with
// control field 0x53 + 0x20 x FCB; -1 when the reply is not the acknowledgement of this address.
// Longer data is refused with 1 before anything is sent.
int Vexo_TransmitirDatos_Tipo_3_Variable(int port, int address, const unsigned char *data, int n, int baud,
                                         char *phone, int show, int parity, int bits, int stops);

// Frame builders, shared with the tests: the number of bytes written into frame.
int ft12_fixed_frame(unsigned char frame[FT12_FIXED_FRAME_SIZE], int control, int address);
int ft12_variable_frame(unsigned char *frame, int control, int address, const unsigned char *data, int n);
// The reply time-out of an exchange at that baud rate, before any extra; variable selects the
// variable-frame exchange's own rate for 9600 baud.
double ft12_base_timeout(int baud, int variable);
