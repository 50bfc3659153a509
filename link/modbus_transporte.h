#pragma once
// The Modbus link under the names the rest of the system knows it by: the link selector, the TCP
// link's state, and the calls that open, close and transact. Each is a view of, or a call into,
// the one Modbus link object (link/modbus_transport.h, which hands on the selector's rule,
// is_tcp_link, to the screens through this header). One attempt per transaction; no message is
// shown or logged, and the link-activity icon follows each transaction (link/semaforo.h).
//
// Result codes of a transaction:
//    1 success
//   -1 no reply (serial), the request was not written completely, or a caller error (see below)
//   -2 CRC error in an RTU reply, or a serial reply that is not the instrument's answer
//   -3 exception reply, or an empty IP on a TCP link
//   -4 TCP reply time-out (no complete reply within 1000 x 10 ms); every frame that came and is
//      not the answer was waited past: a reply of another transaction (Modbus TCP), another slave
//      (RTU over TCP), another function, another byte count or another write's echo, and on Modbus
//      TCP a reply whose header's length does not frame exactly what the reply says it holds (a
//      read's byte count of data, an exception's one code, a write's four bytes of echo, a
//      file-record write's echo of its request, by the byte count it echoes)
//   -5 TCP server disconnected
//   other negative: the TCP library's code of the failed read (all below -100)

#include "link/modbus_transport.h"

// The TCP link state. The data callback fills it; the transport resets TCP_Rx_Status to 0 before
// each write.
extern unsigned int &TCP_handle;
extern int &TCP_Rx_Status;          // 0 waiting, 1 data received, 2 disconnected, < 0 read error
extern int &TCP_Bytes_Rx;           // length of the last block received, 0 to 255
extern int &Contador_TCP;           // next Modbus TCP transaction identifier; 1 after each connect

// The link selector the connection switch writes: below 99 a serial port's number, 99 the TCP
// link (kTcpLinkSelector), 100 the TCP link with Modbus TCP framing on any TCP port
// (kModbusTcpSelector); is_tcp_link tells the two kinds apart. The screens write it; it is the
// Modbus link's because the free-format exchange of the link reads it.
extern int &Puerto;

// Puerto below 99: opens that serial port (input and output queues of 4096 bytes). Otherwise
// restarts Contador_TCP at 1 and connects to IP:TCP_Puerto with the link object's data callback,
// which Vexo_TCP_Cliente names. Returns the library's result: 0 or more on success, negative on
// failure.
int Vexo_Abrir_Puerto(int Puerto, int Velocidad, int Bits, int Paridad, int Stops, unsigned short TCP_Puerto,
                      char *IP);
// Puerto above 98 disconnects the TCP link, otherwise closes the serial port. Always 0.
int Vexo_Cerrar_Puerto(int Puerto);
// The TCP data callback Vexo_Abrir_Puerto installs, its callback data the Modbus link object that
// connected; installed with no callback data, it acts for the one Modbus link object. Returns 0.
int Vexo_TCP_Cliente(unsigned handle, int event, int error, void *data);

// One transaction.
//   Trama: the frame from the slave address on, without CRC; on RTU framings the CRC is written
//     into this buffer behind the frame, so it holds Longitud + 2 bytes.
//   Respuesta: receives the reply as it came, from the slave address on (RTU: with its CRC;
//     Modbus TCP: without the six-byte header).
//   Longitud_Esperada: read only for function 0x0E (the whole reply with CRC, 5 to 260) and
//     function 20 (the record-data bytes, 0 to 253); replies to 5, 6 and 16 are 8 bytes,
//     exceptions 5, any other by its own byte count. A reply to a read of coils, discrete inputs
//     or registers (functions 1 to 4) must carry the byte count its request asks for, a reply to
//     a write (5, 6, 16) must echo the request's address and value, or its first register and
//     quantity, and one to a file-record write (21) the whole request: on a serial link another
//     fails (-2); on TCP it is waited past as a stale reply. On Modbus TCP the header's length
//     must frame exactly the data that byte count says (a write's reply: its echo; an exception:
//     its one code), or the reply is waited past the same way. On RTU over TCP whatever waits on
//     the socket before the request is written is dropped unread.
//   Mostrar_Errores, Telefono: accepted, no effect.
//   TCP_Puerto 502, or Puerto 100, selects Modbus TCP framing on a TCP link.
//   Tamano_Respuesta: the size of the Respuesta buffer in bytes. Nothing is ever written beyond
//     it. An RTU reply must leave two bytes free behind it for the CRC check, so a buffer holds
//     the longest reply expected plus two; a reply that does not fit fails (-2). A Modbus TCP
//     reply is copied only as far as it fits.
// Caller errors, refused with -1 before anything is written (after the error picture, as any
// failure): Longitud outside 2 to 254, Tamano_Respuesta below 7, or Longitud_Esperada outside
// its function's range above.
// The same transaction handing back the reply's length beside its code is modbus_transaction
// (link/modbus_transport.h).
int Vexo_Transmitir_Modbus(int Puerto, unsigned char *Trama, int Longitud, unsigned char *Respuesta,
                           int Longitud_Esperada, int Mostrar_Errores, char *Telefono, int TCP_Puerto, char *IP,
                           int Tamano_Respuesta);
