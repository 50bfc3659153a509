#pragma once
// Serial ports over termios. Port n (1-based, as the program numbers them) is /dev/ttyS(n-1)
// unless the environment variable KLV_COM<n> names another device (a USB adapter, a
// pseudo-terminal in the tests), or rs232_set_device() does; rs232_set_device() wins over the
// environment. A device name given to OpenComConfig is used only when it is a path (starts
// with "/"); any other name leaves the port number in charge.
//
// Ports are opened raw (no echo, no line editing, no flow control, modem lines ignored) with
// O_NOCTTY. Baud rates outside the standard termios list (14400, 28800, 56000, ...) are set
// through termios2/BOTHER; a rate the device refuses fails OpenComConfig with
// kRs232InvalidBaudRate. Every call blocks the calling thread and never processes events.

// Error codes (all negative). GetRS232ErrorString turns each into a text.
enum {
    kRs232UnknownSystemError = -1,
    kRs232InvalidPort = -2,
    kRs232PortNotOpen = -3,
    kRs232UnknownIoError = -4,
    kRs232InternalError = -5,
    kRs232NoPortFound = -6,
    kRs232CannotOpenPort = -7,
    kRs232InvalidParameter = -9,     // framing or queue sizes out of range
    kRs232InvalidBaudRate = -10,
    kRs232Timeout = -99,
};

// Highest port number accepted.
constexpr int kRs232MaxPort = 255;
// Time-out of a port until SetComTime changes it, in seconds.
constexpr double kRs232DefaultTimeout = 10.0;

// Parity values: 0 none, 1 odd, 2 even, 3 mark, 4 space. Data bits 5 to 8, stop bits 1 or 2.
// Queue sizes are accepted from 0 to 1 MiB and are advisory (the kernel keeps the queues).
// Opening a port that is open already closes it first.
int OpenComConfig(int portNumber, const char deviceName[], long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize);
int CloseCom(int portNumber);
int FlushInQ(int portNumber);
int FlushOutQ(int portNumber);
// The time limit of each later ComRd, ComRdTerm and ComWrt call as a whole; 0 = take only what
// is there.
int SetComTime(int portNumber, double timeoutSeconds);
// Returns the number of bytes written (fewer when the time-out ran out), or a negative code.
int ComWrt(int portNumber, const char buffer[], int count);
// Blocks until count bytes arrived or the port's time-out ran out; returns the count read
// (a short read is not an error; ReturnRS232Err then gives kRs232Timeout), or a negative code.
int ComRd(int portNumber, char buffer[], int count);
// As ComRd, ending early after terminationByte (which is stored and counted). Bytes behind it
// stay queued for the next read.
int ComRdTerm(int portNumber, char buffer[], int count, int terminationByte);

// Escape codes.
enum {
    SETXOFF = 1,  // hold our output as if XOFF had been received
    SETXON = 2,   // release it
    SETRTS = 3,
    CLRRTS = 4,
    SETDTR = 5,
    CLRDTR = 6,
    SETBREAK = 8,
    CLRBREAK = 9,
};
// 0, or a negative code (kRs232InvalidParameter for any other code). A device without modem
// lines (a pseudo-terminal, a three-wire adapter) takes the RTS/DTR codes without effect.
int ComSetEscape(int portNumber, int escapeCode);
// Bytes received and not yet read.
int GetInQLen(int portNumber);
// The text of a code; for the code of the last failed call it also says what failed
// (the device path and the system's reason, or the parameter out of range).
const char *GetRS232ErrorString(int errorNumber);
// The code of the last failed call on any port (0 when the last call succeeded).
int ReturnRS232Err(void);
// The lookup that gives the user's language of an English text or format of this layer (the
// codes' texts, what failed); a system's reason stays as the system gives it. Without one
// (nullptr) the texts stay in English. A failure already recorded keeps the words it had.
typedef const char *(*Rs232TextLookup)(const char *text);
void rs232_set_text_lookup(Rs232TextLookup lookup);

// 1 when the device behind the open port went away (a read or write found it hung up or gone, as
// an unplugged adapter or a closed pseudo-terminal is): only closing and opening the port again
// can bring it back. 0 while it is there; a negative code when the port is not open.
int rs232_device_gone(int portNumber);
// The device port n stands for now (its path), into buffer; empty for a number out of range.
void rs232_device_name(int portNumber, char *buffer, int size);
// Names the device behind port n; nullptr returns to the default mapping.
void rs232_set_device(int portNumber, const char *devicePath);
// The RTS and DTR states last set on an open port (1 on, 0 off); 0, or a negative code.
int rs232_line_state(int portNumber, int *rts, int *dtr);
