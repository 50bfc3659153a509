// The command conventions: decoding forms, the multi-block rule, writes, the switch value and the
// private clears, against the simulated instrument.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "instruments/comandos.h"
#include "link/modbus_rtu.h"
#include "link/modbus_transporte.h"
#include "tests/link/modbus_fixture.h"
#include "tests/link/serial_peer.h"
#include "tests/support/scoped_setting.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A table's extent counts the elements its rows store: values, or bytes for Raw rows and coils;
// a row that decodes nothing reaches nowhere. An array short of it does not compile.
constexpr RegisterBlock kMixed[] = {
    {.function = kFnReadCoils, .first = 0, .count = 9},
    {.function = kFnReadInput, .first = 10, .count = 8, .form = Decode::None, .dest = 40},
    {.first = 10, .count = 4, .form = Decode::Float, .dest = 2, .span = true},
    {.first = 14, .count = 3, .form = Decode::Raw, .dest = 4},
};
// The Raw row decodes three registers into six bytes from element 4, so it reaches 10. The Float
// row's two values from element 2 end at 4, the coil row's nine coils need two bytes, and the None
// row's dest of 40 counts for nothing.
static_assert(buffer_extent(kMixed) == 10);
// Holds when read_blocks accepts the buffer type for that table, so a static_assert can show that
// a too-short array is refused at compile time.
template <const auto &blocks, typename Buffer>
concept FitsArray = requires(const LinkArgs &link, Buffer &out) { read_blocks<blocks>(link, out); };
static_assert(FitsArray<kMixed, unsigned char[10]>);
static_assert(!FitsArray<kMixed, unsigned char[9]>);
// The extent counts elements, not bytes: ten doubles fit just as ten bytes do.
static_assert(FitsArray<kMixed, double[10]>);

TEST(DecodingForms, EachFormAndItsPlace)
{
    const unsigned char data[] = {0x41, 0x20, 0x00, 0x00, 0xFF, 0x38, 0xFF, 0xFE};
    float f[4] = {-1, -1, -1, -1};
    // The count is in registers and the last argument is an element index. Two registers make one
    // float, written to f[1] only, so its neighbours stay at -1.
    decode_values(Decode::Float, data, 2, f, 1);
    EXPECT_EQ(f[0], -1);
    EXPECT_EQ(f[1], 10.0f);
    EXPECT_EQ(f[2], -1);

    double d[2] = {};
    decode_values(Decode::Float, data, 2, d, 1);
    EXPECT_EQ(d[1], 10.0);

    // 0xFF38 is -200 read signed and 65336 read unsigned; the 100 forms divide by 100, giving -2.0
    // and 653.36.
    decode_values(Decode::SignedWord100, data + 4, 1, f, 3);
    EXPECT_FLOAT_EQ(f[3], -2.0f);
    decode_values(Decode::Word100, data + 4, 1, f, 3);
    EXPECT_FLOAT_EQ(f[3], 653.36f);
    decode_values(Decode::SignedWord, data + 4, 1, f, 3);
    EXPECT_EQ(f[3], -200.0f);
    decode_values(Decode::Word, data + 4, 1, f, 3);
    EXPECT_EQ(f[3], 65336.0f);

    int32_t i[3] = {};
    // Two registers make one int32, high word first, at i[2], while i[1] stays 0. The forms also
    // write into int32 and double buffers, converting to the element type.
    decode_values(Decode::Int32, data + 4, 2, i, 2);
    EXPECT_EQ(i[2], static_cast<int32_t>(0xFF38FFFE));
    EXPECT_EQ(i[1], 0);
    decode_values(Decode::Word, data + 4, 2, i, 0);
    EXPECT_EQ(i[0], 0xFF38);
    EXPECT_EQ(i[1], 0xFFFE);
    decode_values(Decode::Int32, data + 4, 2, d, 0);
    EXPECT_EQ(d[0], static_cast<double>(static_cast<int32_t>(0xFF38FFFE)));

    uint16_t w[3] = {};
    decode_values(Decode::Word, data, 2, w, 1);
    EXPECT_EQ(w[1], 0x4120);
    EXPECT_EQ(w[2], 0x0000);
    decode_values(Decode::Word, data + 4, 1, d, 1);
    EXPECT_EQ(d[1], 65336.0);

    unsigned char raw[10];
    std::memset(raw, 0xEE, sizeof raw);
    // Raw copies the four bytes in the order they came, starting at byte 3, and leaves the 0xEE
    // around them.
    decode_values(Decode::Raw, data, 2, raw, 3);
    EXPECT_EQ(Bytes(raw, raw + 8), (Bytes{0xEE, 0xEE, 0xEE, 0x41, 0x20, 0x00, 0x00, 0xEE}));
}

class Commands : public ModbusLinkTest {
protected:
    // Packs the fixture's link settings with the simulated slave address into the argument set
    // that every command helper takes.
    LinkArgs args() { return {link.Puerto, ModbusLink::kSlave, link.Telefono, link.TCP_Puerto, link.IP}; }
};

TEST_P(Commands, BlocksStopAtTheFirstFailure)
{
    link.sim.set_floats(sim::Table::Holding, 110, {1.5f, 2.5f});
    link.sim.set_floats(sim::Table::Holding, 180, {3.5f});
    link.sim.set_holding_registers(300, {7});
    static constexpr RegisterBlock kBlocks[] = {
        {.function = kFnReadHolding, .first = 110, .count = 4, .form = Decode::Float},
        {.function = kFnReadHolding, .first = 180, .count = 2, .form = Decode::Float, .dest = 2},
        {.function = kFnReadHolding, .first = 300, .count = 1, .form = Decode::Word, .dest = 3},
    };
    float out[4] = {9, 9, 9, 9};
    ASSERT_EQ(read_blocks<kBlocks>(args(), out), 1);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], 2.5f);
    EXPECT_EQ(out[2], 3.5f);
    EXPECT_EQ(out[3], 7.0f);

    float again[4] = {9, 9, 9, 9};
    link.sim.clear_log();
    // The first block is answered and the second refused. The call returns -1, the first block's
    // floats are kept and the rest of the buffer is left as it was.
    link.sim.push_fault(sim::Fault::none());
    link.sim.push_fault(sim::Fault::exception(2));
    EXPECT_EQ(read_blocks<kBlocks>(args(), again), -1);
    EXPECT_EQ(again[0], 1.5f);
    EXPECT_EQ(again[1], 2.5f);
    EXPECT_EQ(again[2], 9);
    EXPECT_EQ(again[3], 9);
    EXPECT_EQ(link.sim.request_count(), 2u);  // the third block is never asked for
}

TEST_P(Commands, AReplyShortOfItsValuesFailsAndLeavesTheBuffer)
{
    link.sim.set_floats(sim::Table::Input, 6, {230.5f, 231.0f});
    static constexpr RegisterBlock kBlock[] = {
        {.function = kFnReadInput, .first = 6, .count = 4, .form = Decode::Float}};
    float out[2] = {9, 9};
    // Twenty bytes more than asked for, the byte count grown to match.
    link.sim.push_fault(sim::Fault::over_long(20));
    // The over-long reply fails the read and writes nothing; the next read, without a fault, fills
    // the buffer.
    EXPECT_EQ(read_blocks<kBlock>(args(), out), -1);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(read_blocks<kBlock>(args(), out), 1);
    EXPECT_EQ(out[1], 231.0f);
}

TEST_P(Commands, SpansDecodeOneReplyInPieces)
{
    std::vector<float> singles(18);
    for (int k = 0; k < 18; ++k)
        singles[k] = static_cast<float>(k);
    link.sim.set_floats(sim::Table::Input, 32, singles);
    // Register 32 + 2k holds the float k. The span at register 40 therefore decodes 4.0, and the
    // one at 60 decodes 14.0 and 15.0 into out[1] and out[2]. Only the None row's 36-register
    // request goes out.
    static constexpr RegisterBlock kBlocks[] = {
        {.function = kFnReadInput, .first = 32, .count = 36, .form = Decode::None},
        {.first = 40, .count = 2, .form = Decode::Float, .dest = 0, .span = true},
        {.first = 60, .count = 4, .form = Decode::Float, .dest = 1, .span = true},
    };
    float out[4] = {-1, -1, -1, -1};
    ASSERT_EQ(read_blocks<kBlocks>(args(), out, Frames::Shared), 1);
    EXPECT_EQ(out[0], 4.0f);
    EXPECT_EQ(out[1], 14.0f);
    EXPECT_EQ(out[2], 15.0f);
    EXPECT_EQ(out[3], -1);
    // The shared pair keeps the last request.
    EXPECT_EQ(Bytes(Trama_Envio, Trama_Envio + 6), (Bytes{1, 4, 0, 32, 0, 36}));
}

TEST_P(Commands, WritesSwitchesAndClears)
{
    link.sim.set_holding_registers(2063, {0, 0, 0, 0});
    link.sim.set_coils(0, {false});
    link.sim.set_input_registers(2050, {0x2468});
    const unsigned char data[8] = {0, 1, 0, 2, 0, 3, 0, 4};
    // data holds four big-endian words, 1 to 4. The blocks take bytes from offsets 4 and 6, so
    // registers 2063 to 2066 end up 1, 2, 3, 4.
    EXPECT_EQ(write_registers(args(), 2063, 2, data), 1);
    static const WriteBlock kTwo[] = {{.first = 2065, .count = 1, .offset = 4}, {.first = 2066, .count = 1, .offset = 6}};
    EXPECT_EQ(write_blocks(args(), kTwo, data), 1);
    EXPECT_EQ(link.sim.get_registers(sim::Table::Holding, 2063, 4), (std::vector<uint16_t>{1, 2, 3, 4}));
    // 124 registers is one past the Modbus limit of 123 for a single write, and the call returns
    // -1.
    EXPECT_EQ(write_registers(args(), 2063, 124, data), -1);

    link.sim.clear_log();
    // Any nonzero state, 7 included, sends 0xFF00; zero sends 0x0000.
    for (unsigned char state : {1, 7, 0})
        EXPECT_EQ(switch_coil(args(), 0, state), 1);
    EXPECT_EQ(clear_a9(args(), kClearA9MaxMin), 1);
    // The password goes out high byte first and matches register 2050, so the instrument accepts
    // the clear.
    EXPECT_EQ(clear_with_password(args(), 0x2468, kClearPwHourCounter), 1);
    const std::vector<sim::Request> log = link.sim.requests();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].data, (Bytes{0xFF, 0x00}));
    EXPECT_EQ(log[1].data, (Bytes{0xFF, 0x00}));
    EXPECT_EQ(log[2].data, (Bytes{0x00, 0x00}));
    EXPECT_EQ(log[3].data, (Bytes{0xA9, 0xA2, 0xFF, 0xFF}));
    EXPECT_EQ(log[4].data, (Bytes{0xAA, 0xCC, 0x24, 0x68, 6, 0xFF}));
    // A refused clear (wrong password) is an exception reply.
    EXPECT_EQ(clear_with_password(args(), 0x1111, kClearPwEnergy), -1);
}

MODBUS_ON_EVERY_LINK(Commands);

TEST(CommandReplies, ByteCountMustMatchTheRequest)
{
    // Pauses run at a tenth of their length to keep the serial exchanges short.
    const ScopedDelayScale pauses(0.1);
    SerialPeer peer;
    rs232_set_device(ModbusLink::kCom, peer.path().c_str());
    char none[1] = "";
    ASSERT_GE(Vexo_Abrir_Puerto(ModbusLink::kCom, 19200, 8, 0, 1, 0, none), 0);
    const LinkArgs args{ModbusLink::kCom, 1, none, 0, none};
    static constexpr RegisterBlock kBlock[] = {
        {.function = kFnReadHolding, .first = 0, .count = 2, .form = Decode::Word}};
    // Appends the Modbus CRC, low byte first, as RTU frames carry it.
    auto crc = [](Bytes f) {
        const unsigned short c = modbus_crc16(f.data(), static_cast<int>(f.size()));
        f.push_back(c & 0xFF);
        f.push_back(c >> 8);
        return f;
    };
    uint16_t out[2] = {9, 9};
    for (const Bytes &reply : {crc({1, 3, 0}), crc({1, 3, 2, 0, 5})}) {
        peer.push_reply(reply);
        EXPECT_EQ(read_blocks<kBlock>(args, out), -1);
        EXPECT_EQ(out[0], 9);
    }
    peer.push_reply(crc({1, 3, 4, 0, 5, 0, 6}));
    EXPECT_EQ(read_blocks<kBlock>(args, out), 1);
    EXPECT_EQ(out[1], 6);
    Vexo_Cerrar_Puerto(ModbusLink::kCom);
}

}  // namespace
