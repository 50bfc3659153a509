#pragma once
// TCP client and server connections over non-blocking POSIX sockets.

// Events passed to the callbacks.
enum { TCP_CONNECT = 1, TCP_DISCONNECT = 2, TCP_DATAREADY = 3 };

// Error codes, all below -100 so that they never collide with the Modbus transport's -1 to -5.
enum {
    kTcpTimeout = -111,
    kTcpNotConnected = -112,
    kTcpConnectFailed = -113,
    kTcpHostNotFound = -114,
    kTcpInvalidHandle = -115,
    kTcpWriteFailed = -116,
    kTcpReadFailed = -117,
    kTcpServerRegisterFailed = -118,
    kTcpInvalidParameter = -119,
    kTcpPeerClosed = -120,
};

// The time-out used when a caller passes 0, in milliseconds.
constexpr unsigned kTcpDefaultTimeoutMs = 5000;

typedef int (*tcpFuncPtr)(unsigned handle, int xType, int errCode, void *callbackData);

int ConnectToTCPServer(unsigned *conversationHandle, unsigned portNumber, const char serverHostName[],
                       tcpFuncPtr callbackFunction, void *callbackData, unsigned timeOutMs);
int DisconnectFromTCPServer(unsigned conversationHandle);
// Return the byte count, or a negative code (a write to a closed peer is negative, no SIGPIPE).
int ClientTCPWrite(unsigned conversationHandle, const void *dataPointer, unsigned dataSize, unsigned timeOutMs);
int ClientTCPRead(unsigned conversationHandle, void *dataBuffer, unsigned dataSize, unsigned timeOutMs);
// Runs the TCP callbacks whose sockets are ready now, and nothing else.
int ProcessTCPEvents(void);

int RegisterTCPServer(unsigned portNumber, tcpFuncPtr callbackFunction, void *callbackData);
// As RegisterTCPServer, listening on the given address only (nullptr or "" = every address).
int RegisterTCPServerEx(unsigned portNumber, tcpFuncPtr callbackFunction, void *callbackData,
                        const char *bindAddress);
int UnregisterTCPServer(unsigned portNumber);
int ServerTCPRead(unsigned conversationHandle, void *dataBuffer, unsigned dataSize, unsigned timeOutMs);
int ServerTCPWrite(unsigned conversationHandle, const void *dataPointer, unsigned dataSize, unsigned timeOutMs);
int DisconnectTCPClient(unsigned conversationHandle);
// The peer's numeric address ("127.0.0.1") of a connection; 0 or a negative code.
int GetTCPPeerAddr(unsigned conversationHandle, char buffer[], int bufferSize);
const char *GetTCPSystemErrorString(void);
const char *GetTCPErrorString(int errorCode);

// How the user-interface loop watches the layer's sockets: the layer calls add(fd) when a socket
// needs watching for input and remove(fd) before it closes it; the loop calls tcp_dispatch_fd(fd)
// when fd is readable. One readiness runs its callback once, whichever loop saw it first.
void tcp_attach_loop(void (*add)(int fd), void (*remove)(int fd));
void tcp_dispatch_fd(int fd);
