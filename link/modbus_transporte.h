#pragma once
// The Modbus master transport: opens and closes the link (a serial port or a TCP client
// connection) and runs one request/reply transaction over serial RTU, RTU frames on a TCP
// connection, or Modbus TCP. One attempt per transaction; no message is shown or logged, and the
// link-activity icon follows each transaction (link/semaforo.h).
//
// Result codes of a transaction:
//    1 success
//   -1 no reply (serial), the request was not written completely, or a caller error (see below)
//   -2 CRC error in an RTU reply, or a serial reply that is not the instrument's answer
//   -3 exception reply, or an empty IP on a TCP link
//   -4 TCP reply time-out (no complete reply within 1000 x 10 ms)
//   -5 TCP server disconnected
//   other negative: the TCP library's code of the failed read (all below -100)

// The TCP link state, as views of the Modbus link's own (link/modbus_transport.h). The data callback
// fills it; the transport resets TCP_Rx_Status to 0 before each write.
extern unsigned int &TCP_handle;
extern int &TCP_Rx_Status;          // 0 waiting, 1 data received, 2 disconnected, < 0 read error
extern int &TCP_Bytes_Rx;           // length of the last block received, 0 to 255
extern int &Contador_TCP;           // next Modbus TCP transaction identifier; 1 after each connect
extern unsigned char (&Buffer_TCP_Rx)[256];

// Puerto from this value on selects the TCP link; below it, it is a serial port's number.
constexpr int kFirstTcpPort = 99;

// The link selector the connection switch writes (below 99 a serial port, 99 a TCP link). The
// screens write it; it is the Modbus link's because the free-format exchange of the link reads it.
extern int &Puerto;

// What a transaction hands back: its code (below), and how many bytes it placed in the caller's
// reply buffer (the CRC included on RTU framings, the Modbus TCP header excluded; 0 when none).
// The length tells a reply that holds every value asked for from one that stops short.
struct ModbusResult {
    int code;
    int reply_length;
};

// Puerto below 99: opens that serial port (input and output queues of 4096 bytes). Otherwise
// restarts Contador_TCP at 1 and connects to IP:TCP_Puerto with Vexo_TCP_Cliente as data
// callback. Returns the library's result: 0 or more on success, negative on failure.
int Vexo_Abrir_Puerto(int Puerto, int Velocidad, int Bits, int Paridad, int Stops, unsigned short TCP_Puerto,
                      char *IP);
// After the peer closed the TCP link, the next transaction connects again once, as
// Vexo_Abrir_Puerto did; when that fails the transaction fails (-1) and, after its ending
// sequence, the handler given here is called (once per loss). A serial device that goes away
// under the open port (hung up, unplugged) is lost the same way, at the transaction that finds
// it gone. nullptr: nobody is told.
void modbus_on_link_lost(void (*handler)(void));
// Puerto above 98 disconnects the TCP link, otherwise closes the serial port. Always 0.
int Vexo_Cerrar_Puerto(int Puerto);
// The TCP data callback installed by Vexo_Abrir_Puerto; returns 0.
int Vexo_TCP_Cliente(unsigned handle, int event, int error, void *data);

// One transaction.
//   Trama: the frame from the slave address on, without CRC; on RTU framings the CRC is written
//     into this buffer behind the frame, so it holds Longitud + 2 bytes.
//   Respuesta: receives the reply as it came, from the slave address on (RTU: with its CRC;
//     Modbus TCP: without the six-byte header).
//   Longitud_Esperada: read only for function 0x0E (the whole reply with CRC, 5 to 260) and
//     function 20 (the record-data bytes, 0 to 253); replies to 5, 6 and 16 are 8 bytes,
//     exceptions 5, any other by its own byte count. A reply to a read of coils or registers
//     (functions 1, 3, 4) must carry the byte count its request asks for: on a serial link
//     another fails (-2); on TCP it is waited past as a stale reply. On RTU over TCP whatever
//     waits on the socket before the request is written is dropped unread.
//   Mostrar_Errores, Telefono: accepted, no effect.
//   TCP_Puerto 502, or Puerto 100, selects Modbus TCP framing on a TCP link.
//   Tamano_Respuesta: the size of the Respuesta buffer in bytes. Nothing is ever written beyond
//     it. An RTU reply must leave two bytes free behind it for the CRC check, so a buffer holds
//     the longest reply expected plus two; a reply that does not fit fails (-2). A Modbus TCP
//     reply is copied only as far as it fits.
// Caller errors, refused with -1 before anything is written (after the error picture, as any
// failure): Longitud outside 2 to 254, Tamano_Respuesta below 7, or Longitud_Esperada outside
// its function's range above.
int Vexo_Transmitir_Modbus(int Puerto, unsigned char *Trama, int Longitud, unsigned char *Respuesta,
                           int Longitud_Esperada, int Mostrar_Errores, char *Telefono, int TCP_Puerto, char *IP,
                           int Tamano_Respuesta);
// The same transaction, handing back the reply's length beside its code.
ModbusResult modbus_transaction(int Puerto, unsigned char *Trama, int Longitud, unsigned char *Respuesta,
                                int Longitud_Esperada, int TCP_Puerto, const char *IP, int Tamano_Respuesta);

// CRC-16/MODBUS of the first Longitud bytes, stored low byte first in the two bytes behind them.
// Over a frame followed by its own correct CRC the stored CRC is 0.
void Vexo_CalculoCRC_2(unsigned char *Buffer, int Longitud);
// The same CRC, returned without storing it (low byte = first byte on the wire).
unsigned short modbus_crc16(const unsigned char *bytes, int length);
