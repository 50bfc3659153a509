#pragma once
// Serial ports over termios. Port n (1-based, as the program numbers them) is /dev/ttyS(n-1)
// unless the environment variable KLV_COM<n> names another device (a USB adapter, a
// pseudo-terminal in the tests), or rs232_set_device() does.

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

int OpenComConfig(int portNumber, const char deviceName[], long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize);
int CloseCom(int portNumber);
int FlushInQ(int portNumber);
int FlushOutQ(int portNumber);
int SetComTime(int portNumber, double timeoutSeconds);
// Returns the number of bytes written, or a negative code.
int ComWrt(int portNumber, const char buffer[], int count);
// Blocks until count bytes arrived or the port's time-out ran out; returns the count read
// (a short read is not an error), or a negative code.
int ComRd(int portNumber, char buffer[], int count);
// As ComRd, ending early after terminationByte (which is stored and counted).
int ComRdTerm(int portNumber, char buffer[], int count, int terminationByte);
// 4 clears RTS, 5 sets DTR (the codes the link protocols use); 1/2 set/clear RTS... see .cpp.
int ComSetEscape(int portNumber, int escapeCode);
int GetInQLen(int portNumber);
const char *GetRS232ErrorString(int errorNumber);
// The code of the last failed call on any port (0 when the last call succeeded).
int ReturnRS232Err(void);

// Names the device behind port n; nullptr returns to the default mapping.
void rs232_set_device(int portNumber, const char *devicePath);
