// The system's names of the Modbus link: views of the object's state and calls into it.
#include "link/modbus_transporte.h"

#include "link/modbus_transport.h"

// Each view returns a reference to a field of modbus_transport. The globals below therefore alias
// that object's fields: writing TCP_Rx_Status or Puerto changes what the transport itself reads.
struct ModbusViews {
    static constexpr ModbusTransport::TcpState &tcp() { return modbus_transport.tcp_; }
    static constexpr int &selector() { return modbus_transport.selector_; }
};

unsigned int &TCP_handle = ModbusViews::tcp().handle;
int &TCP_Rx_Status = ModbusViews::tcp().rx_status;
int &TCP_Bytes_Rx = ModbusViews::tcp().rx_bytes;
int &Contador_TCP = ModbusViews::tcp().counter;
int &Puerto = ModbusViews::selector();

int Vexo_Abrir_Puerto(int Puerto, int Velocidad, int Bits, int Paridad, int Stops, unsigned short TCP_Puerto,
                      char *IP)
{
    return modbus_transport.open(Puerto, Velocidad, Bits, Paridad, Stops, TCP_Puerto, IP);
}

int Vexo_Cerrar_Puerto(int Puerto)
{
    modbus_transport.close(Puerto);
    return 0;
}

int Vexo_TCP_Cliente(unsigned handle, int event, int error, void *data)
{
    return ModbusTransport::tcp_callback(handle, event, error, data);
}

// The two unnamed parameters are accepted and dropped. Only the result's code is returned; the
// reply length beside it is discarded.
int Vexo_Transmitir_Modbus(int Puerto, unsigned char *Trama, int Longitud, unsigned char *Respuesta,
                           int Longitud_Esperada, int, char *, int TCP_Puerto, char *IP, int Tamano_Respuesta)
{
    return modbus_transaction(Puerto, Trama, Longitud, Respuesta, Longitud_Esperada, TCP_Puerto, IP,
                              Tamano_Respuesta)
        .code;
}
