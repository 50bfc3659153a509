#pragma once
// The transport under test on a real link to the simulated instrument: a pseudo-terminal for the
// serial port, loopback TCP for RTU frames and for Modbus TCP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/modbus_transport.h"
#include "link/modbus_rtu.h"
#include "link/modbus_transporte.h"
#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "tests/sim/sim.h"

enum class Via { Serial, RtuTcp, ModbusTcp };

inline const char *via_name(Via v)
{
    return v == Via::Serial ? "Serial" : v == Via::RtuTcp ? "RtuTcp" : "ModbusTcp";
}

struct ModbusLink {
    static constexpr int kCom = 7;
    static constexpr unsigned char kSlave = 1;

    sim::Sim sim;
    Via via = Via::Serial;
    int Puerto = 0;
    int TCP_Puerto = 0;
    char IP[16] = "127.0.0.1";
    char Telefono[20] = "";

    // 0 on success, the opening's code otherwise.
    int open(Via v)
    {
        via = v;
        sim.set_address(kSlave);
        if (v == Via::Serial) {
            const std::string path = sim.start_pty();
            if (path.empty())
                return -1000;
            rs232_set_device(kCom, path.c_str());
            Puerto = kCom;
            TCP_Puerto = 0;
            IP[0] = '\0';
            return Vexo_Abrir_Puerto(Puerto, 19200, 8, 0, 1, 0, IP) < 0 ? -1 : 0;
        }
        const uint16_t port = sim.start_tcp(0, v == Via::ModbusTcp ? sim::Framing::Mbap : sim::Framing::Rtu);
        if (port == 0)
            return -1000;
        // Puerto 100 selects Modbus TCP on a port other than 502.
        Puerto = v == Via::ModbusTcp ? 100 : 99;
        TCP_Puerto = port;
        return Vexo_Abrir_Puerto(Puerto, 0, 0, 0, 0, port, IP) < 0 ? -1 : 0;
    }
    void close() { Vexo_Cerrar_Puerto(Puerto); }

    // The request frame as this link carries it: with its CRC, or behind the Modbus TCP header.
    std::vector<uint8_t> on_wire(std::vector<uint8_t> frame, unsigned transaction) const
    {
        if (via == Via::ModbusTcp) {
            const uint8_t n = static_cast<uint8_t>(frame.size());
            frame.insert(frame.begin(), {static_cast<uint8_t>(transaction >> 8), static_cast<uint8_t>(transaction), 0, 0,
                                         0, n});
            return frame;
        }
        const unsigned short crc = modbus_crc16(frame.data(), static_cast<int>(frame.size()));
        frame.push_back(static_cast<uint8_t>(crc & 0xFF));
        frame.push_back(static_cast<uint8_t>(crc >> 8));
        return frame;
    }

    // The length of the reply the last transaction placed.
    int reply_length = 0;
    int transact(unsigned char *request, int length, unsigned char *reply, int expected, int reply_size)
    {
        const ModbusResult result =
            modbus_transaction(Puerto, request, length, reply, expected, TCP_Puerto, IP, reply_size);
        reply_length = result.reply_length;
        return result.code;
    }
};

// Most tests run the link's pauses at a tenth of their length; the timing tests set real time.
class ModbusLinkTest : public ::testing::TestWithParam<Via> {
protected:
    ModbusLink link;
    void SetUp() override
    {
        utility_set_delay_scale(0.1);
        ASSERT_EQ(link.open(GetParam()), 0);
    }
    void TearDown() override
    {
        link.close();
        utility_set_delay_scale(1.0);
    }
};

#define MODBUS_ON_EVERY_LINK(suite)                                                                              \
    INSTANTIATE_TEST_SUITE_P(Links, suite, ::testing::Values(Via::Serial, Via::RtuTcp, Via::ModbusTcp),          \
                             [](const ::testing::TestParamInfo<Via> &i) { return std::string(via_name(i.param)); })
