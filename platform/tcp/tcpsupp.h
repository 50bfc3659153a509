#pragma once
// TCP client and server connections over non-blocking POSIX sockets. Every call blocks the
// calling thread at most for its time-out and never processes events; callbacks run only inside
// ProcessTCPEvents or when the user-interface loop hands a readable socket to tcp_dispatch_fd.

// Events passed to the callbacks. A client callback gets TCP_DISCONNECT and TCP_DATAREADY; a
// server callback gets TCP_CONNECT with the new conversation's handle, then TCP_DATAREADY and
// TCP_DISCONNECT for it (after TCP_DISCONNECT the conversation handle is gone, unless the
// callback holds it with tcp_server_hold).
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

// The time-out used when a caller passes 0, in milliseconds: an unreachable host fails after
// this long instead of the system's minutes.
constexpr unsigned kTcpDefaultTimeoutMs = 5000;

typedef int (*tcpFuncPtr)(unsigned handle, int xType, int errCode, void *callbackData);

// 0, and the conversation's handle in *conversationHandle; or a negative code.
int ConnectToTCPServer(unsigned *conversationHandle, unsigned portNumber, const char serverHostName[],
                       tcpFuncPtr callbackFunction, void *callbackData, unsigned timeOutMs);
int DisconnectFromTCPServer(unsigned conversationHandle);
// Return the byte count, or a negative code (a write to a closed peer is negative, no SIGPIPE).
// A write sends everything unless the time-out runs out, which returns the count sent so far.
int ClientTCPWrite(unsigned conversationHandle, const void *dataPointer, unsigned dataSize, unsigned timeOutMs);
// Waits up to the time-out for data and returns what is there (1 to dataSize bytes), or a
// negative code (kTcpTimeout when nothing came, kTcpPeerClosed once the peer closed).
int ClientTCPRead(unsigned conversationHandle, void *dataBuffer, unsigned dataSize, unsigned timeOutMs);
// As ClientTCPRead, with a time-out in seconds kept to the nanosecond (0: what is there now), for a
// wait that must end when it is due rather than at the next whole millisecond.
int tcp_client_read_within(unsigned conversationHandle, void *dataBuffer, unsigned dataSize, double timeOutSeconds);
// Runs the TCP callbacks whose sockets are ready now, and nothing else; 0.
//
// A readiness runs its callback once, whichever loop sees it first. After a data-ready
// callback that read nothing, the conversation reports no more data until the program reads
// from it (the data stays queued); after one that read, data still queued is reported again.
int ProcessTCPEvents(void);

int RegisterTCPServer(unsigned portNumber, tcpFuncPtr callbackFunction, void *callbackData);
// As RegisterTCPServer, listening on the given numeric address only (nullptr or "" = every
// IPv4 address).
int RegisterTCPServerEx(unsigned portNumber, tcpFuncPtr callbackFunction, void *callbackData,
                        const char *bindAddress);
// Stops listening and closes the server's conversations without calling back.
int UnregisterTCPServer(unsigned portNumber);
int ServerTCPRead(unsigned conversationHandle, void *dataBuffer, unsigned dataSize, unsigned timeOutMs);
int ServerTCPWrite(unsigned conversationHandle, const void *dataPointer, unsigned dataSize, unsigned timeOutMs);
// Sends what the conversation's socket takes at once and never waits: the count sent (0 when
// the socket has no room now), or a negative code.
int tcp_server_write_now(unsigned conversationHandle, const void *dataPointer, unsigned dataSize);
// Called by a server callback on TCP_DISCONNECT: a client that has ended only its sending side
// may still read, so the conversation stays open for writing (a write to a client that has gone
// fails as ever) and reports nothing more, until DisconnectTCPClient closes it. 0, or a negative
// code.
int tcp_server_hold(unsigned conversationHandle);
int DisconnectTCPClient(unsigned conversationHandle);
// The peer's numeric address ("127.0.0.1") of a connection; 0 or a negative code.
int GetTCPPeerAddr(unsigned conversationHandle, char buffer[], int bufferSize);
// The system's text for the last failure of a TCP call.
const char *GetTCPSystemErrorString(void);
const char *GetTCPErrorString(int errorCode);

// How the user-interface loop watches the layer's sockets: the layer calls add(fd) when a socket
// needs watching for input and remove(fd) before it stops watching or closes it; the loop calls
// tcp_dispatch_fd(fd) when fd is readable. One readiness runs its callback once, whichever loop
// saw it first. Attaching calls add for every socket already open; nullptr hooks detach.
void tcp_attach_loop(void (*add)(int fd), void (*remove)(int fd));
void tcp_dispatch_fd(int fd);
