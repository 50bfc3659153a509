// Request-frame builders and the link's small exchanges built on them.
#include "link/tramas.h"

#include <cstring>

#include "link/bytes.h"
#include "link/modbus.h"
#include "link/modbus_transport.h"
#include "link/modbus_transporte.h"

namespace {

// Fills the unused trailing bytes of the 0x0E forms: one after the sub-command in form AA CC, two
// after the code in form A9.
constexpr unsigned char kFiller = 0xFF;
constexpr unsigned char kFormA9 = 0xA9;
constexpr unsigned char kFormAA = 0xAA, kFormCC = 0xCC;
constexpr unsigned char kFormQrt = 0xE0;
// The bytes that follow the byte count in one read sub-request: reference type (1), file (2),
// record (2) and record length (2), 7 in all.
constexpr unsigned char kReadRecordBytes = 7;   // byte count of one read sub-request

// Room for the largest function-16 frame: 7 header bytes, 2 * 123 data bytes and the two CRC bytes
// make 255.
constexpr int kWriteRequestSize = 304;
constexpr int kWriteReplySize = 32;

} // namespace

void Vexo_Comando_Lectura(unsigned char Direccion, unsigned char Funcion, int Registro, int Cantidad,
                          unsigned char *Trama)
{
    // Register 0x0102 with a count of 10 gives address, function, 0x01, 0x02, 0, 10.
    const unsigned char frame[] = {Direccion, Funcion, high_byte(Registro), low_byte(Registro), 0,
                                   low_byte(Cantidad)};
    std::memcpy(Trama, frame, sizeof frame);
}

void Vexo_Comando_0x1(unsigned char Direccion, int Bobina, int Cantidad, unsigned char *Trama)
{
    const unsigned char frame[] = {Direccion,         kFnReadCoils,        high_byte(Bobina),
                                   low_byte(Bobina),  high_byte(Cantidad), low_byte(Cantidad)};
    std::memcpy(Trama, frame, sizeof frame);
}

void Vexo_Comando_0x5(unsigned char Direccion, int Bobina, int Valor, unsigned char *Trama)
{
    const unsigned char frame[] = {Direccion,        kFnWriteCoil,     high_byte(Bobina),
                                   low_byte(Bobina), high_byte(Valor), low_byte(Valor)};
    std::memcpy(Trama, frame, sizeof frame);
}

void Vexo_Comando_16(unsigned char Direccion, int Registro, int Cantidad, const unsigned char *Datos,
                     unsigned char *Trama, int *Longitud)
{
    const unsigned char frame[] = {Direccion, kFnWriteRegisters,  high_byte(Registro),   low_byte(Registro),
                                   0,         low_byte(Cantidad), low_byte(2 * Cantidad)};
    std::memcpy(Trama, frame, sizeof frame);
    // On entry *Longitud counts only the data bytes; zero copies nothing and leaves a 7-byte
    // frame.
    if (*Longitud > 0)
        std::memcpy(Trama + kHeader16, Datos, *Longitud);
    *Longitud += kHeader16;
}

void Vexo_Comando_0x14(unsigned char Direccion, int Fichero, int Registro, int Longitud_Registro,
                       unsigned char *Trama)
{
    const unsigned char frame[] = {Direccion, kFnReadFileRecord, kReadRecordBytes, kFileRecordReference,
                                   high_byte(Fichero), low_byte(Fichero), high_byte(Registro), low_byte(Registro),
                                   high_byte(Longitud_Registro), low_byte(Longitud_Registro)};
    std::memcpy(Trama, frame, sizeof frame);
}

void Vexo_Comando_0x0E(unsigned char Direccion, unsigned short Valor, unsigned char Subcomando, unsigned char *Trama)
{
    const unsigned char frame[] = {Direccion,        kFnPrivate,      kFormAA,    kFormCC,
                                   high_byte(Valor), low_byte(Valor), Subcomando, kFiller};
    std::memcpy(Trama, frame, sizeof frame);
}

void Vexo_Comando_0x0E_2(unsigned char Direccion, unsigned char Codigo, unsigned char *Trama)
{
    const unsigned char frame[] = {Direccion, kFnPrivate, kFormA9, Codigo, kFiller, kFiller};
    std::memcpy(Trama, frame, sizeof frame);
}

void Vexo_Comando_0x0E_QRT(unsigned char Direccion, unsigned short Primero, unsigned short Segundo,
                           unsigned char *Trama)
{
    const unsigned char frame[] = {Direccion,          kFnPrivate,        kFormQrt,           kFormQrt,
                                   high_byte(Primero), low_byte(Primero), high_byte(Segundo), low_byte(Segundo)};
    std::memcpy(Trama, frame, sizeof frame);
}

void Vexo_Comando_21(unsigned char Direccion, int Fichero, int Registro, unsigned short Cantidad,
                     const unsigned char *Datos, unsigned char *Trama)
{
    // The sub-request's byte count covers reference type, file, record and count (7 bytes) plus
    // the data: 4 registers give 15 and an 18-byte frame.
    const unsigned char frame[] = {Direccion, kFnWriteFileRecord, low_byte(2 * Cantidad + 7), kFileRecordReference,
                                   high_byte(Fichero), low_byte(Fichero), high_byte(Registro), low_byte(Registro),
                                   high_byte(Cantidad), low_byte(Cantidad)};
    std::memcpy(Trama, frame, sizeof frame);
    if (Cantidad > 0)
        std::memcpy(Trama + kHeader21, Datos, 2 * Cantidad);
}

int Vexo_EscribirRegistrosModbus(int Puerto, unsigned char Direccion, const unsigned char *Datos, unsigned char,
                                 int Cantidad, int Registro, char *Telefono, int TCP_Puerto, char *IP)
{
    // The byte count travels in one byte, and one request carries at most 123 registers.
    if (Cantidad < 0 || Cantidad > kMaxWriteRegisters)
        return -1;
    unsigned char request[kWriteRequestSize];
    unsigned char reply[kWriteReplySize];
    // Starts as the data byte count and comes back as the frame length: 2 registers give 4, then
    // 11.
    int length = 2 * Cantidad;
    Vexo_Comando_16(Direccion, Registro, Cantidad, Datos, request, &length);
    // Errors are always shown here, and every transport code but 1 becomes -1.
    return Vexo_Transmitir_Modbus(Puerto, request, length, reply, kRtuWriteReplyLength, 1, Telefono, TCP_Puerto, IP,
                                  sizeof reply) == 1
               ? 1
               : -1;
}

int Vexo_Escribir_Comando_6(int Puerto, unsigned char Direccion, int Registro, unsigned short Valor,
                            int Mostrar_Errores, char *Telefono, int TCP_Puerto, char *IP)
{
    // The two trailing zeros only make room for the CRC; the length handed over leaves out the
    // last kCrcLength bytes, which the transport fills.
    unsigned char request[] = {Direccion,           kFnWriteRegister, high_byte(Registro),
                               low_byte(Registro),  high_byte(Valor), low_byte(Valor),
                               0,                   0};
    unsigned char reply[kWriteReplySize];
    return Vexo_Transmitir_Modbus(Puerto, request, sizeof request - kCrcLength, reply, kRtuWriteReplyLength,
                                  Mostrar_Errores, Telefono, TCP_Puerto, IP, sizeof reply) == 1
               ? 1
               : -1;
}

// Telefono is accepted and, as in every transaction, has no effect.
int Vexo_Leer_Dato_Flotante(int Puerto, unsigned char Direccion, short Registro, float *Dato, char *,
                            int TCP_Puerto, char *IP)
{
    constexpr int kRegisters = 2, kBytes = 2 * kRegisters;
    // Sized for the 6-byte read frame plus the CRC the transport appends.
    unsigned char request[kReadLength + kCrcLength];
    unsigned char reply[kWriteReplySize];
    Vexo_Comando_Lectura(Direccion, kFnReadInput, Registro, kRegisters, request);
    // Asks for the four data bytes of two registers; the result carries the status code and how
    // many reply bytes arrived.
    const ModbusResult result =
        modbus_transaction(Puerto, request, kReadLength, reply, kBytes, TCP_Puerto, IP, sizeof reply);
    if (result.code != 1)
        return -1;
    // A reply that does not hold the four bytes asked for carries no value.
    if (reply[2] != kBytes || result.reply_length < kRtuHeaderLength + kBytes)
        return -1;
    *Dato = read_be_float(reply + kRtuHeaderLength);
    return 1;
}

unsigned int Vexo_CalculoCRC32(unsigned char *Buffer, int Longitud)
{
    // Buffer must have room for Longitud + 4 bytes, since the CRC is written behind the data.
    unsigned int crc = 0xFFFFFFFFu;
    for (int i = 0; i < Longitud; ++i) {
        crc ^= Buffer[i];
        // Each byte is folded in low bit first, eight shifts per byte, with the reflected
        // polynomial.
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    // Least significant byte first: a CRC of 0x11223344 is stored as 0x44, 0x33, 0x22, 0x11.
    for (int i = 0; i < 4; ++i)
        Buffer[Longitud + i] = static_cast<unsigned char>(crc >> (8 * i));
    return crc;
}

int Vexo_Transmitir_Datos_Libre(int, const unsigned char *Trama, int Longitud, unsigned char *Respuesta, int, int Traza,
                                char *, int, char *IP, int Tamano_Respuesta)
{
    // Only the frame, its length, the reply buffer and its size, the trace flag and IP reach the
    // shared transport, which picks the link itself.
    return modbus_transport.free_exchange(Trama, Longitud, Respuesta, Traza, IP, Tamano_Respuesta);
}
