// BXN9 expansion modules against the simulated instrument: each module type's reader and writer
// in every slot, the slot relays, the two-step XK6 writer and the logger's history records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "instruments/bxn9/bxn9_modulos.h"
#include "tests/instruments/shared_frames.h"
#include "tests/link/link_test_support.h"
#include "tests/link/modbus_fixture.h"
#include "tests/link/serial_peer.h"
#include "tests/support/scoped_setting.h"

using Bytes = std::vector<uint8_t>;
using Reader = int (*)(int, unsigned char, unsigned char *, char *, int, char *);
using Writer = int (*)(int, unsigned char, const unsigned char *, char *, int, char *);
using Switch = int (*)(int, unsigned char, unsigned char, char *, int, char *);

namespace {

// Every register of the fixture holds a word that names it, so a record shows which register
// landed where: input register r holds r, holding register r holds r + 0x8000.
uint16_t word_at(uint8_t fn, int reg) { return static_cast<uint16_t>(fn == 3 ? reg + 0x8000 : reg); }

constexpr uint16_t kInputStates = 0xA5C3;  // register 1286
constexpr uint16_t kRelayStates = 0x02D6;  // register 1287

// One request of a reader, for slot n at first + stride * (n - 1).
struct Step {
    // Copy hands over count registers as big-endian byte pairs. Bits hands over count bits of a
    // state word, one byte of 0 or 1 each. HighByte hands over the high byte of one register.
    enum Kind { Copy, Bits, HighByte } kind;
    uint8_t fn;
    // For slot n the register is first + stride × (n - 1); for example, XK5 slot 3 starts at 2144
    // + 16 × 2 = 2176. A stride of 0 marks a reader without slots.
    int first;
    int stride;
    int count;      // registers; Bits: the bits handed over
    // Byte offset in the record where this step's output starts.
    int dest;
    int bit = 0;    // Bits: the slot X1's first bit, and the bits between slots
    // Bit i of slot n is bit + bit_stride × (n - 1) + i. For example, the XK6 relays of X4 read
    // bits 2 + 2 × 3 = 8 and 9 of register 1287.
    int bit_stride = 0;
};

struct ReaderCase {
    const char *name;
    std::vector<Reader> slots;  // X1 to X4, or the one register set
    // Record length in bytes, equal to the end of the last step. For XK5, 32 bytes from 2144 plus
    // 4 from 1288 placed at 32 gives 36.
    int size;
    std::vector<Step> steps;
};

// The module readers as the register map lays them out.
const std::vector<ReaderCase> &readers()
{
    // Steps are listed in the order the reader sends its requests, and the failure test relies on
    // that order.
    static const std::vector<ReaderCase> k = {
        {"XK1", {Vexo_BXN9_LeerConfigModuloXK1}, 10, {{Step::Copy, 4, 496, 0, 4, 0}, {Step::Copy, 4, 2053, 0, 1, 8}}},
        {"XK2",
         {Vexo_BXN9_LeerModuloXK2_X1, Vexo_BXN9_LeerModuloXK2_X2, Vexo_BXN9_LeerModuloXK2_X3,
          Vexo_BXN9_LeerModuloXK2_X4},
         4,
         {{Step::Copy, 4, 1296, 2, 2, 0}}},
        {"XK3",
         {Vexo_BXN9_LeerConfigModuloXK3_X1, Vexo_BXN9_LeerConfigModuloXK3_X2, Vexo_BXN9_LeerConfigModuloXK3_X3,
          Vexo_BXN9_LeerConfigModuloXK3_X4},
         4,
         {{Step::Copy, 4, 1304, 2, 2, 0}}},
        {"XK4",
         {Vexo_BXN9_LeerConfigModuloXK4_X1, Vexo_BXN9_LeerConfigModuloXK4_X2, Vexo_BXN9_LeerConfigModuloXK4_X3,
          Vexo_BXN9_LeerConfigModuloXK4_X4},
         6,
         {{Step::Copy, 4, 2248, 1, 1, 0}, {Step::Copy, 4, 1312, 2, 2, 2}}},
        {"XK5",
         {Vexo_BXN9_LeerConfigModuloXK5_X1, Vexo_BXN9_LeerConfigModuloXK5_X2, Vexo_BXN9_LeerConfigModuloXK5_X3,
          Vexo_BXN9_LeerConfigModuloXK5_X4},
         36,
         {{Step::Copy, 4, 2144, 16, 16, 0}, {Step::Copy, 4, 1288, 2, 2, 32}}},
        {"XK6 inputs",
         {Vexo_BXN9_LeerConfigModuloXK6_DI_X1, Vexo_BXN9_LeerConfigModuloXK6_DI_X2, Vexo_BXN9_LeerConfigModuloXK6_DI_X3,
          Vexo_BXN9_LeerConfigModuloXK6_DI_X4},
         12,
         {{Step::Bits, 4, 1286, 0, 2, 0, 0, 4}, {Step::Copy, 4, 1320, 8, 4, 2}, {Step::Copy, 3, 2236, 2, 1, 10}}},
        {"XK6 relays",
         {Vexo_BXN9_LeerConfigModuloXK6_DO_X1, Vexo_BXN9_LeerConfigModuloXK6_DO_X2, Vexo_BXN9_LeerConfigModuloXK6_DO_X3,
          Vexo_BXN9_LeerConfigModuloXK6_DO_X4},
         38,
         {{Step::Copy, 4, 2270, 18, 18, 0}, {Step::Bits, 4, 1287, 0, 2, 36, 2, 2}}},
        {"XK7",
         {Vexo_BXN9_LeerConfigModuloXK7_X1, Vexo_BXN9_LeerConfigModuloXK7_X2, Vexo_BXN9_LeerConfigModuloXK7_X3,
          Vexo_BXN9_LeerConfigModuloXK7_X4},
         24,
         {{Step::Bits, 4, 1286, 0, 4, 0, 0, 4}, {Step::Copy, 4, 1320, 8, 8, 4}, {Step::Copy, 3, 2236, 2, 2, 20}}},
        {"XK9",
         {Vexo_BXN9_LeerConfigModuloXK9_X1, Vexo_BXN9_LeerConfigModuloXK9_X2, Vexo_BXN9_LeerConfigModuloXK9_X3,
          Vexo_BXN9_LeerConfigModuloXK9_X4},
         2,
         {{Step::Bits, 4, 1286, 0, 1, 0, 0, 4}, {Step::HighByte, 3, 2236, 2, 1, 1}}},
        {"XK10", {Vexo_BXN9_LeerConfigModuloXK10}, 2, {{Step::Copy, 4, 2355, 0, 1, 0}}},
        {"XK11", {Vexo_BXN9_LeerConfigModuloXK11}, 26, {{Step::Copy, 4, 2342, 0, 13, 0}}},
        {"XK12", {Vexo_BXN9_LeerConfigModuloXK12}, 170, {{Step::Copy, 4, 2355, 0, 85, 0}}},
        {"XK13", {Vexo_BXN9_LeerConfigModuloXK13}, 260,
         {{Step::Copy, 4, 2440, 0, 20, 0}, {Step::Copy, 4, 2460, 0, 110, 40}}},
    };
    return k;
}

// One write request. first and stride work as in Step, count is the number of registers, and
// offset is the byte in the caller's data where the written words begin; XK6 sends bytes 0 and 1
// to 2236, then bytes 2 to 37 to 2270.
struct Write {
    int first;
    int stride;
    int count;
    int offset;
};

struct WriterCase {
    const char *name;
    std::vector<Writer> slots;
    std::vector<Write> writes;
};

const std::vector<WriterCase> &writers()
{
    // Writers with four slots take a 40-byte buffer in the test, and single ones the 144-byte
    // buffer; XK13_1's 72 registers are the largest write.
    static const std::vector<WriterCase> k = {
        {"XK4",
         {Vexo_BXN9_EscribirConfigModuloXK4_X1, Vexo_BXN9_EscribirConfigModuloXK4_X2,
          Vexo_BXN9_EscribirConfigModuloXK4_X3, Vexo_BXN9_EscribirConfigModuloXK4_X4},
         {{2248, 1, 1, 0}}},
        {"XK5",
         {Vexo_BXN9_EscribirConfigModuloXK5_X1, Vexo_BXN9_EscribirConfigModuloXK5_X2,
          Vexo_BXN9_EscribirConfigModuloXK5_X3, Vexo_BXN9_EscribirConfigModuloXK5_X4},
         {{2144, 16, 16, 0}}},
        {"XK6",
         {Vexo_BXN9_EscribirConfigModuloXK6_X1, Vexo_BXN9_EscribirConfigModuloXK6_X2,
          Vexo_BXN9_EscribirConfigModuloXK6_X3, Vexo_BXN9_EscribirConfigModuloXK6_X4},
         {{2236, 2, 1, 0}, {2270, 18, 18, 2}}},
        {"XK7",
         {Vexo_BXN9_EscribirConfigModuloXK7_X1, Vexo_BXN9_EscribirConfigModuloXK7_X2,
          Vexo_BXN9_EscribirConfigModuloXK7_X3, Vexo_BXN9_EscribirConfigModuloXK7_X4},
         {{2236, 2, 2, 0}}},
        {"XK8",
         {Vexo_BXN9_EscribirConfigModuloXK8_X1, Vexo_BXN9_EscribirConfigModuloXK8_X2,
          Vexo_BXN9_EscribirConfigModuloXK8_X3, Vexo_BXN9_EscribirConfigModuloXK8_X4},
         {{2270, 18, 18, 0}}},
        {"XK9",
         {Vexo_BXN9_EscribirConfigModuloXK9_X1, Vexo_BXN9_EscribirConfigModuloXK9_X2,
          Vexo_BXN9_EscribirConfigModuloXK9_X3, Vexo_BXN9_EscribirConfigModuloXK9_X4},
         {{2236, 2, 1, 0}}},
        {"XK11", {Vexo_BXN9_EscribirConfigModuloXK11}, {{2342, 0, 10, 0}}},
        {"XK12_1", {Vexo_BXN9_EscribirConfigModuloXK12_1}, {{2355, 0, 34, 0}}},
        {"XK12_2", {Vexo_BXN9_EscribirConfigModuloXK12_2}, {{2392, 0, 48, 0}}},
        {"XK13_1", {Vexo_BXN9_EscribirConfigModuloXK13_1}, {{2440, 0, 72, 0}}},
        {"XK13_2", {Vexo_BXN9_EscribirConfigModuloXK13_2}, {{2512, 0, 58, 0}}},
    };
    return k;
}

Bytes read_request(uint8_t fn, int first, int count)
{
    return {ModbusLink::kSlave, fn, static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first), 0,
            static_cast<uint8_t>(count)};
}

Bytes write_request(int first, const Bytes &data)
{
    // Count is half the data length. Count and byte count travel in one byte each, which 144 bytes
    // of data still fits.
    const int count = static_cast<int>(data.size()) / 2;
    Bytes frame{ModbusLink::kSlave, 0x10, static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first), 0,
                static_cast<uint8_t>(count), static_cast<uint8_t>(2 * count)};
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
}

// Record bytes a step of slot n hands over, in place.
void expect_step(const Step &s, int n, const Bytes &record)
{
    // Checks the record bytes that one step owns for slot n against the word the fixture placed in
    // each register.
    const int reg = s.first + s.stride * (n - 1);
    if (s.kind == Step::Bits) {
        // Only registers 1286 and 1287 appear as Bits steps in the table.
        const uint16_t states = reg == 1286 ? kInputStates : kRelayStates;
        for (int i = 0; i < s.count; ++i)
            EXPECT_EQ(record[s.dest + i], (states >> (s.bit + s.bit_stride * (n - 1) + i)) & 1) << "bit " << i;
        return;
    }
    if (s.kind == Step::HighByte) {
        EXPECT_EQ(record[s.dest], word_at(s.fn, reg) >> 8);
        return;
    }
    for (int i = 0; i < s.count; ++i) {
        const uint16_t w = word_at(s.fn, reg + i);
        EXPECT_EQ(record[s.dest + 2 * i], w >> 8) << "register " << reg + i;
        EXPECT_EQ(record[s.dest + 2 * i + 1], w & 0xFF) << "register " << reg + i;
    }
}

// Bytes a step occupies in the record: 2 per register for Copy, 1 per bit for Bits, and 1 for
// HighByte.
int step_bytes(const Step &s) { return s.kind == Step::Copy ? 2 * s.count : s.kind == Step::Bits ? s.count : 1; }

class Bxn9Modules : public ModbusLinkTest {
protected:
    // Fills every range the readers and writers touch with word_at's self-naming words, using the
    // holding table only at 2236 to 2243, which function 3 reads. The state words at 1286 and 1287
    // are then replaced by the constants, and coils 0 to 9 start off.
    void SetUp() override
    {
        ModbusLinkTest::SetUp();
        fill(sim::Table::Input, 496, 4);
        fill(sim::Table::Input, 1288, 64);
        fill(sim::Table::Input, 2053, 1);
        fill(sim::Table::Input, 2144, 64);
        fill(sim::Table::Holding, 2236, 8);
        fill(sim::Table::Input, 2248, 4);
        fill(sim::Table::Input, 2270, 72);
        fill(sim::Table::Input, 2342, 13 + 85 + 130);
        link.sim.set_input_registers(1286, {kInputStates, kRelayStates});
        link.sim.set_coils(0, std::vector<bool>(10, false));
    }
    void fill(sim::Table t, int first, int count)
    {
        std::vector<uint16_t> w;
        for (int i = 0; i < count; ++i)
            w.push_back(word_at(t == sim::Table::Holding ? 3 : 4, first + i));
        link.sim.set_registers(t, static_cast<uint16_t>(first), w);
    }
    template <typename F, typename D>
    int call(F f, D data)
    {
        return f(link.Puerto, ModbusLink::kSlave, data, link.Telefono, link.TCP_Puerto, link.IP);
    }
    // Reads one file record, given the file number, the record number and the length in registers.
    int history(unsigned char *out, int file, int record, int length)
    {
        return Vexo_BXN9_LecturaHistoricosXK1(link.Puerto, ModbusLink::kSlave, out, file, record, length,
                                              link.Telefono, link.TCP_Puerto, link.IP);
    }
};

TEST_P(Bxn9Modules, ReadersAskForTheirSlotsBlocksAndLayTheRecordOut)
{
    for (const ReaderCase &c : readers()) {
        for (size_t slot = 1; slot <= c.slots.size(); ++slot) {
            SCOPED_TRACE(std::string(c.name) + " slot " + std::to_string(slot));
            const int n = static_cast<int>(slot);
            // Four 0xEE bytes behind the record catch any write past size.
            Bytes record(c.size + 4, 0xEE);
            link.sim.clear_log();
            clear_shared_frames();
            ASSERT_EQ(call(c.slots[slot - 1], record.data()), 1);
            EXPECT_TRUE(shared_frames_untouched());
            const std::vector<sim::Request> log = link.sim.requests();
            ASSERT_EQ(log.size(), c.steps.size());
            for (size_t i = 0; i < log.size(); ++i) {
                const Step &s = c.steps[i];
                // A Copy step asks for its count of registers, while Bits and HighByte steps ask
                // for one register.
                EXPECT_EQ(log[i].raw, link.on_wire(read_request(s.fn, s.first + s.stride * (n - 1),
                                                                s.kind == Step::Copy ? s.count : 1),
                                                   log[i].transaction));
                expect_step(s, n, record);
            }
            EXPECT_EQ(Bytes(record.end() - 4, record.end()), Bytes(4, 0xEE)) << "nothing behind the record";
        }
    }
}

TEST_P(Bxn9Modules, AReaderStopsAtAFailedOrShortReplyKeepingTheEarlierBlocks)
{
    for (const ReaderCase &c : readers()) {
        const Step &last = c.steps.back();
        for (const sim::Fault &fault : {sim::Fault::exception(2), sim::Fault::over_long(2)}) {
            SCOPED_TRACE(c.name);
            Bytes record(c.size, 0xEE);
            link.sim.clear_log();
            // Every step but the last is answered and the last gets the fault. The highest slot is
            // used so that the strides are exercised.
            for (size_t i = 1; i < c.steps.size(); ++i)
                link.sim.push_fault(sim::Fault::none());
            link.sim.push_fault(fault);
            const int n = static_cast<int>(c.slots.size());
            ASSERT_EQ(call(c.slots.back(), record.data()), -1);
            // No request follows the failed one. Its bytes keep 0xEE while the earlier steps'
            // bytes are in place.
            EXPECT_EQ(link.sim.request_count(), c.steps.size());
            for (size_t i = 0; i + 1 < c.steps.size(); ++i)
                expect_step(c.steps[i], n, record);
            EXPECT_EQ(Bytes(record.begin() + last.dest, record.begin() + last.dest + step_bytes(last)),
                      Bytes(step_bytes(last), 0xEE));
        }
    }
}

TEST_P(Bxn9Modules, StateBitsOfEachSlot)
{
    // 0x0031: inputs 1 and 2 of X1 are 1, 0; of X2, 1, 1; the XK9 of X2 sees its input 1 set.
    link.sim.set_input_registers(1286, {0x0031, 0x0200});
    // 0x0031 sets bits 0, 4 and 5. Register 2236 + 2 × (2 - 1) = 2238 holds 0x1234, whose high
    // byte XK9 slot 2 hands over.
    link.sim.set_holding_registers(2236, {0x1234, 0, 0x1234, 0});
    unsigned char xk6[12];
    ASSERT_EQ(call(Vexo_BXN9_LeerConfigModuloXK6_DI_X1, xk6), 1);
    EXPECT_EQ(Bytes(xk6, xk6 + 2), (Bytes{1, 0}));
    ASSERT_EQ(call(Vexo_BXN9_LeerConfigModuloXK6_DI_X2, xk6), 1);
    EXPECT_EQ(Bytes(xk6, xk6 + 2), (Bytes{1, 1}));
    unsigned char xk9[2];
    ASSERT_EQ(call(Vexo_BXN9_LeerConfigModuloXK9_X2, xk9), 1);
    EXPECT_EQ(xk9[0], 1);
    EXPECT_EQ(xk9[1], 0x12) << "the high byte of the input configuration";
    // 0x0200: DO2 of slot X4 closed, its DO1 open.
    unsigned char relays[38];
    ASSERT_EQ(call(Vexo_BXN9_LeerConfigModuloXK6_DO_X4, relays), 1);
    // X4's relay bits are bits 8 and 9 of register 1287, and 0x0200 sets only bit 9.
    EXPECT_EQ(relays[36], 0);
    EXPECT_EQ(relays[37], 1);
}

TEST_P(Bxn9Modules, WritersSendTheirSlotsRegisters)
{
    // Distinct byte values show which slice of the caller's buffer each write carried.
    Bytes data(40);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(0x40 + i);
    Bytes big(144);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i ^ 0x5A);
    for (const WriterCase &c : writers()) {
        for (size_t slot = 1; slot <= c.slots.size(); ++slot) {
            SCOPED_TRACE(std::string(c.name) + " slot " + std::to_string(slot));
            const int n = static_cast<int>(slot);
            const Bytes &d = c.slots.size() == 1 ? big : data;
            link.sim.clear_log();
            clear_shared_frames();
            ASSERT_EQ(call(c.slots[slot - 1], d.data()), 1);
            EXPECT_TRUE(shared_frames_untouched());
            const std::vector<sim::Request> log = link.sim.requests();
            ASSERT_EQ(log.size(), c.writes.size());
            for (size_t i = 0; i < log.size(); ++i) {
                const Write &w = c.writes[i];
                const int first = w.first + w.stride * (n - 1);
                const Bytes part(d.begin() + w.offset, d.begin() + w.offset + 2 * w.count);
                EXPECT_EQ(log[i].raw, link.on_wire(write_request(first, part), log[i].transaction));
                // Only 2236 to 2243 live in the holding table, matching where SetUp placed them.
                const sim::Table t = first >= 2236 && first < 2244 ? sim::Table::Holding : sim::Table::Input;
                std::vector<uint16_t> expected;
                for (int r = 0; r < w.count; ++r)
                    expected.push_back(static_cast<uint16_t>(part[2 * r] << 8 | part[2 * r + 1]));
                EXPECT_EQ(link.sim.get_registers(t, static_cast<uint16_t>(first), w.count), expected);
            }
        }
        // Two faults are queued so that a writer sending two requests is refused on both.
        // clear_faults drops the one left over when only one request was sent.
        link.sim.push_fault(sim::Fault::exception(2));
        link.sim.push_fault(sim::Fault::exception(2));
        EXPECT_EQ(call(c.slots[0], big.data()), -1) << c.name;
        link.sim.clear_faults();
    }
}

TEST_P(Bxn9Modules, TheTwoStepXK6WriterReportsEitherFailure)
{
    Bytes data(38, 0x11);
    // Either write refused: both are still sent, and the command says it failed.
    for (int failing = 0; failing < 2; ++failing) {
        SCOPED_TRACE(failing);
        link.sim.clear_log();
        // failing picks which of the two writes is refused. In both cases the second write is
        // still sent and -1 comes back.
        link.sim.push_fault(failing == 0 ? sim::Fault::exception(4) : sim::Fault::none());
        link.sim.push_fault(failing == 1 ? sim::Fault::exception(4) : sim::Fault::none());
        EXPECT_EQ(call(Vexo_BXN9_EscribirConfigModuloXK6_X3, data.data()), -1);
        const std::vector<sim::Request> log = link.sim.requests();
        ASSERT_EQ(log.size(), 2u);
        // Slot X3 writes at 2236 + 2 × 2 = 2240 and 2270 + 18 × 2 = 2306.
        EXPECT_EQ(log[0].first, 2240);
        EXPECT_EQ(log[1].first, 2306);
    }
}

TEST_P(Bxn9Modules, TheTwoStepXK6WriterWaitsOneSecondBetweenItsWrites)
{
    if (GetParam() != Via::RtuTcp)
        GTEST_SKIP() << "the pause is the same on every link";
    // Pauses run at full length here, so the measured gap is the real one.
    utility_set_delay_scale(1.0);
    Bytes data(38, 0x22);
    // The first write is refused, but the second is sent anyway, so the two send times can be
    // compared.
    link.sim.push_fault(sim::Fault::exception(4));
    EXPECT_EQ(call(Vexo_BXN9_EscribirConfigModuloXK6_X1, data.data()), -1);
    const std::vector<sim::Request> log = link.sim.requests();
    ASSERT_EQ(log.size(), 2u);
    // The transaction's closing 0.15 s, then the 1.0 s pause.
    const double gap = log[1].time - log[0].time;
    // The bounds allow 1.15 s less 20 ms of timing slack, and up to half a second late.
    EXPECT_GE(gap, 1.15 - 0.02);
    EXPECT_LT(gap, 1.15 + 0.5);
}

TEST_P(Bxn9Modules, SlotRelaysWriteTheirCoils)
{
    const Switch do1[] = {Vexo_BXN9_Cambia_Estado_DO1_X1, Vexo_BXN9_Cambia_Estado_DO1_X2,
                          Vexo_BXN9_Cambia_Estado_DO1_X3, Vexo_BXN9_Cambia_Estado_DO1_X4};
    const Switch do2[] = {Vexo_BXN9_Cambia_Estado_DO2_X1, Vexo_BXN9_Cambia_Estado_DO2_X2,
                          Vexo_BXN9_Cambia_Estado_DO2_X3, Vexo_BXN9_Cambia_Estado_DO2_X4};
    for (int n = 1; n <= 4; ++n) {
        for (int relay = 0; relay < 2; ++relay) {
            const Switch fn = relay == 0 ? do1[n - 1] : do2[n - 1];
            // Slot n's relays are coils 2n and 2n + 1, above the base relays' coils 0 and 1: X1
            // DO1 is coil 2 and X4 DO2 is coil 9.
            const uint8_t coil = static_cast<uint8_t>(2 * n + relay);
            SCOPED_TRACE(coil);
            for (unsigned char state : {0x01, 0x80, 0x00}) {
                ASSERT_EQ(call(fn, state), 1);
                const sim::Request r = link.sim.requests().back();
                const uint8_t on = state ? 0xFF : 0x00;
                EXPECT_EQ(r.raw, link.on_wire({1, 5, 0, coil, on, 0}, r.transaction));
                EXPECT_EQ(link.sim.get_coil(coil), state != 0);
            }
        }
    }
    link.sim.push_fault(sim::Fault::exception(4));
    EXPECT_EQ(call(Vexo_BXN9_Cambia_Estado_DO2_X4, 1), -1);
}

TEST_P(Bxn9Modules, HistoryRecordsOneByOne)
{
    // A file of three records of nine registers, as the event-history screens read them.
    for (uint16_t r = 0; r < 3; ++r) {
        std::vector<uint16_t> words;
        for (int i = 0; i < 9; ++i)
            words.push_back(static_cast<uint16_t>(0x1000 * (r + 1) + 0x0101 * i));
        link.sim.set_file_record(9, r, words);
    }
    for (uint16_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        Bytes out(20, 0xEE);
        ASSERT_EQ(history(out.data(), 9, r, 9), 1);
        const sim::Request req = link.sim.requests().back();
        // Read File Record (0x14): byte count 7 and reference type 6, then file, record and length
        // as two bytes each.
        EXPECT_EQ(req.raw, link.on_wire({1, 0x14, 7, 6, 0, 9, 0, static_cast<uint8_t>(r), 0, 9}, req.transaction));
        for (int i = 0; i < 9; ++i) {
            const uint16_t w = static_cast<uint16_t>(0x1000 * (r + 1) + 0x0101 * i);
            EXPECT_EQ(out[2 * i], w >> 8);
            EXPECT_EQ(out[2 * i + 1], w & 0xFF);
        }
        // Nine registers fill bytes 0 to 17, so byte 18 keeps 0xEE.
        EXPECT_EQ(out[18], 0xEE);
    }
    // A shorter read hands over only what it asked for.
    Bytes out(20, 0xEE);
    ASSERT_EQ(history(out.data(), 9, 1, 4), 1);
    // Four registers of record 1 fill bytes 0 to 7, and byte 7 is the low byte of 0x2303.
    EXPECT_EQ(out[7], 0x03);
    EXPECT_EQ(out[8], 0xEE);

    // Past the last record the instrument refuses: the transport's own code comes back.
    Bytes kept(20, 0xEE);
    // The -3 comes back as the transport returned it, and no byte is written.
    EXPECT_EQ(history(kept.data(), 9, 3, 9), -3);
    EXPECT_EQ(kept, Bytes(20, 0xEE));
}

TEST_P(Bxn9Modules, HistoryRecordLengthsTheReplyBufferHolds)
{
    // 121 registers fill the largest sub-reply the protocol allows.
    std::vector<uint16_t> words(121);
    for (int i = 0; i < 121; ++i)
        words[i] = static_cast<uint16_t>(0xC000 + i);
    link.sim.set_file_record(12, 0, words);
    Bytes out(2 * 121 + 2, 0xEE);
    ASSERT_EQ(history(out.data(), 12, 0, 121), 1);
    // Byte 241 is the low byte of 0xC000 + 120, which is 120.
    EXPECT_EQ(out[2 * 120 + 1], 120);
    EXPECT_EQ(out[2 * 121], 0xEE);

    // Longer, or nothing at all: refused before anything is sent.
    link.sim.clear_log();
    Bytes kept(300, 0xEE);
    // Each of these lengths returns -1 with no request sent and no byte touched.
    for (int length : {124, 0, -1})
        EXPECT_EQ(history(kept.data(), 12, 0, length), -1) << length;
    EXPECT_EQ(link.sim.request_count(), 0u);
    EXPECT_EQ(kept, Bytes(300, 0xEE));

    // A reply longer than the record is not the record.
    link.sim.push_fault(sim::Fault::over_long(2));
    // Any result other than 1 passes here, but the buffer must stay as it was.
    EXPECT_NE(history(kept.data(), 12, 0, 9), 1);
    EXPECT_EQ(kept, Bytes(300, 0xEE));
}

TEST_P(Bxn9Modules, ALostHistoryReplyGivesTheTransportsCode)
{
    link.sim.set_file_record(8, 0, std::vector<uint16_t>(9, 1));
    Bytes out(18, 0xEE);
    link.sim.push_fault(sim::Fault::no_reply());
    // TCP: a reply time-out, which the download repeats; serial: no reply.
    EXPECT_EQ(history(out.data(), 8, 0, 9), GetParam() == Via::Serial ? -1 : -4);
    // Nothing of the record is written when the reply is lost.
    EXPECT_EQ(out, Bytes(18, 0xEE));
}

MODBUS_ON_EVERY_LINK(Bxn9Modules);

// Replies the simulated instrument would never give, on a scripted line: the sub-reply header
// must describe this one record.
TEST(Bxn9HistoryReply, TheSubReplyHeaderMustDescribeTheRecord)
{
    // Pauses run at a tenth of their length while this object lives.
    const ScopedDelayScale pauses(0.1);
    // The peer answers on a serial device path with scripted replies, so headers the simulator
    // never produces can be sent.
    SerialPeer peer;
    rs232_set_device(ModbusLink::kCom, peer.path().c_str());
    char none[1] = "";
    ASSERT_GE(Vexo_Abrir_Puerto(ModbusLink::kCom, 19200, 8, 0, 1, 0, none), 0);
    // Two registers: byte count 6, sub-reply length 5, reference type 6.
    const Bytes wrong[] = {
        with_crc({1, 0x14, 7, 5, 6, 0xA1, 0xA2, 0xA3, 0xA4}),
        with_crc({1, 0x14, 6, 4, 6, 0xA1, 0xA2, 0xA3, 0xA4}),
        with_crc({1, 0x14, 6, 5, 5, 0xA1, 0xA2, 0xA3, 0xA4}),
    };
    unsigned char out[6];
    // Each wrong reply breaks one header field: byte count 7 instead of 6, sub-reply length 4
    // instead of 5, or reference type 5 instead of 6. Each must return -1 and leave out untouched.
    for (const Bytes &reply : wrong) {
        std::memset(out, 0xEE, sizeof out);
        peer.push_reply(reply);
        EXPECT_EQ(Vexo_BXN9_LecturaHistoricosXK1(ModbusLink::kCom, 1, out, 8, 0, 2, none, 0, none), -1);
        EXPECT_EQ(Bytes(out, out + 6), Bytes(6, 0xEE));
    }
    // The consistent header has byte count 6 (the length byte plus 5) and sub-reply length 5 (the
    // reference byte plus 4 data bytes). The four data bytes are copied and the rest of out keeps
    // 0xEE.
    peer.push_reply(with_crc({1, 0x14, 6, 5, 6, 0xA1, 0xA2, 0xA3, 0xA4}));
    EXPECT_EQ(Vexo_BXN9_LecturaHistoricosXK1(ModbusLink::kCom, 1, out, 8, 0, 2, none, 0, none), 1);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{0xA1, 0xA2, 0xA3, 0xA4, 0xEE, 0xEE}));
    Vexo_Cerrar_Puerto(ModbusLink::kCom);
}

}  // namespace
