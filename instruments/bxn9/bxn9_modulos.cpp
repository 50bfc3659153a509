// BXN9 expansion modules: each module type is a table of steps over the slot blocks of the
// register map; a handful of runners take a table and a slot. The history read has its own checks,
// since it passes the transport's code on.
#include "instruments/bxn9/bxn9_modulos.h"

#include <cstring>
#include <span>

#include "instruments/bxn9/bxn9_registros.h"
#include "instruments/comandos.h"
#include "link/bytes.h"
#include "link/modbus_transport.h"
#include "link/modbus_transporte.h"
#include "link/tramas.h"
#include "platform/utility/utility.h"

namespace {

// What one read request of a module reader hands over.
enum class Step {
    Copy,      // the registers' bytes, to record byte dest on
    Bits,      // count state bits of the one register, from bit `bit` of the slot, one byte each
    HighByte,  // the high byte of the one register
};

struct ModuleStep {
    Step step = Step::Copy;
    unsigned char function = kFnReadInput;
    Bxn9PerSlot at{};    // the register read, for slot n at bxn9_in_slot(at, n)
    int count = 1;       // registers (Copy) or bits (Bits)
    int dest = 0;        // record byte
    Bxn9PerSlot bit{};   // Bits: the slot's first bit
};

constexpr Bxn9PerSlot fixed(int reg) { return {reg, 0}; }

// Each request goes through the generic runner, so every reply's byte count is checked.
int read_module(const LinkArgs &link, std::span<const ModuleStep> steps, int slot, unsigned char *out)
{
    for (const ModuleStep &s : steps) {
        RegisterBlock block{.function = s.function, .first = bxn9_in_slot(s.at, slot), .count = s.count,
                            .form = Decode::Raw, .dest = s.dest};
        if (s.step == Step::Copy) {
            if (read_blocks(link, &block, 1, out) != 1)
                return -1;
            continue;
        }
        block.count = 1;
        block.dest = 0;
        unsigned char reg[2];
        if (read_blocks(link, &block, 1, reg) != 1)
            return -1;
        if (s.step == Step::HighByte) {
            out[s.dest] = reg[0];
            continue;
        }
        const unsigned word = read_be16(reg);
        const int first_bit = bxn9_in_slot(s.bit, slot);
        for (int i = 0; i < s.count; ++i)
            out[s.dest + i] = (word >> (first_bit + i)) & 1;
    }
    return 1;
}

// One function-16 write of a module writer: count registers from data byte `offset`.
struct ModuleWrite {
    Bxn9PerSlot at{};
    int count = 0;
    int offset = 0;
    double pause = 0;  // Delay after this write
};

// Every write is sent whatever the earlier ones returned, since the instrument takes each part
// on its own; the command reports success only when every part was taken.
int write_module(const LinkArgs &link, std::span<const ModuleWrite> writes, int slot, const unsigned char *data)
{
    int result = 1;
    for (const ModuleWrite &w : writes) {
        if (Vexo_EscribirRegistrosModbus(link.port, link.address, data + w.offset, kFnWriteRegisters, w.count,
                                         bxn9_in_slot(w.at, slot), link.phone, link.tcp_port, link.ip) != 1)
            result = -1;
        if (w.pause > 0)
            Delay(w.pause);
    }
    return result;
}

// Relay 0 (DO1) or 1 (DO2) of the slot.
int force_relay(const LinkArgs &link, int relay, int slot, unsigned char state)
{
    return switch_coil(link, bxn9_in_slot(kBxn9RelayBits, slot) + relay, state);
}

constexpr int kRegsCounter = 2;  // registers per input counter
constexpr int kRegsSlotRelays = 2 * kBxn9RelayConfigRegisterCount;

constexpr ModuleStep kXK1[] = {
    {.at = fixed(kBxn9DateTimeRegister), .count = kBxn9DateTimeRegisterCount},
    {.at = fixed(kBxn9Xk1ConfigRegister), .count = 1, .dest = 2 * kBxn9DateTimeRegisterCount},
};
constexpr ModuleStep kXK2[] = {{.at = kBxn9Xk2Value, .count = 2}};
constexpr ModuleStep kXK3[] = {{.at = kBxn9Xk3Block, .count = 2}};
constexpr ModuleStep kXK4[] = {
    {.at = kBxn9Xk4Config, .count = 1},
    {.at = kBxn9Xk4Value, .count = 2, .dest = 2},
};
constexpr ModuleStep kXK5[] = {
    {.at = kBxn9Xk5Config, .count = 16},
    {.at = kBxn9Xk5Value, .count = 2, .dest = 32},
};
constexpr ModuleStep kXK6Inputs[] = {
    {.step = Step::Bits, .at = fixed(kBxn9InputStateRegister), .count = 2, .bit = kBxn9InputBits},
    {.at = kBxn9InputCounters, .count = 2 * kRegsCounter, .dest = 2},
    {.function = kFnReadHolding, .at = kBxn9InputConfig, .count = 1, .dest = 10},
};
constexpr ModuleStep kXK6Relays[] = {
    {.at = kBxn9SlotRelayConfig, .count = kRegsSlotRelays},
    {.step = Step::Bits, .at = fixed(kBxn9RelayStateRegister), .count = 2, .dest = 2 * kRegsSlotRelays,
     .bit = kBxn9RelayBits},
};
constexpr ModuleStep kXK7[] = {
    {.step = Step::Bits, .at = fixed(kBxn9InputStateRegister), .count = 4, .bit = kBxn9InputBits},
    {.at = kBxn9InputCounters, .count = 4 * kRegsCounter, .dest = 4},
    {.function = kFnReadHolding, .at = kBxn9InputConfig, .count = 2, .dest = 20},
};
constexpr ModuleStep kXK9[] = {
    {.step = Step::Bits, .at = fixed(kBxn9InputStateRegister), .count = 1, .bit = kBxn9InputBits},
    {.step = Step::HighByte, .function = kFnReadHolding, .at = kBxn9InputConfig, .dest = 1},
};
constexpr ModuleStep kXK10[] = {{.at = fixed(kBxn9Xk12Register), .count = 1}};
constexpr ModuleStep kXK11[] = {{.at = fixed(kBxn9Xk11Register), .count = kBxn9Xk11RegisterCount}};
constexpr ModuleStep kXK12[] = {{.at = fixed(kBxn9Xk12Register), .count = kBxn9Xk12RegisterCount}};
constexpr ModuleStep kXK13[] = {
    {.at = fixed(kBxn9Xk13Register), .count = kBxn9Xk13RegisterCount1},
    {.at = fixed(kBxn9Xk13Register + kBxn9Xk13RegisterCount1), .count = kBxn9Xk13RegisterCount2,
     .dest = 2 * kBxn9Xk13RegisterCount1},
};

constexpr ModuleWrite kWriteXK4[] = {{.at = kBxn9Xk4Config, .count = 1}};
constexpr ModuleWrite kWriteXK5[] = {{.at = kBxn9Xk5Config, .count = 16}};
constexpr ModuleWrite kWriteXK6[] = {
    {.at = kBxn9InputConfig, .count = 1, .offset = 0, .pause = 1.0},
    {.at = kBxn9SlotRelayConfig, .count = kRegsSlotRelays, .offset = 2},
};
constexpr ModuleWrite kWriteXK7[] = {{.at = kBxn9InputConfig, .count = 2}};
constexpr ModuleWrite kWriteXK8[] = {{.at = kBxn9SlotRelayConfig, .count = kRegsSlotRelays}};
constexpr ModuleWrite kWriteXK9[] = {{.at = kBxn9InputConfig, .count = 1}};
constexpr ModuleWrite kWriteXK11[] = {{.at = fixed(kBxn9Xk11Register), .count = kBxn9Xk11WrittenRegisterCount}};
constexpr ModuleWrite kWriteXK12_1[] = {{.at = fixed(kBxn9Xk12Register), .count = kBxn9Xk12WrittenRegisterCount1}};
constexpr ModuleWrite kWriteXK12_2[] = {{.at = fixed(kBxn9Xk12Register2), .count = kBxn9Xk12WrittenRegisterCount2}};
constexpr ModuleWrite kWriteXK13_1[] = {{.at = fixed(kBxn9Xk13Register), .count = kBxn9Xk13WrittenRegisterCount1}};
constexpr ModuleWrite kWriteXK13_2[] = {{.at = fixed(kBxn9Xk13Register2), .count = kBxn9Xk13WrittenRegisterCount2}};

constexpr int kRelayDO1 = 0, kRelayDO2 = 1;

} // namespace

// One named command per slot: each hands its table and slot number to a runner.
#define MODULE_COMMAND(name, Data, runner, table, slot)                                                          \
    int name(int Puerto, unsigned char Identidad, Data datos, char *Telefono, int TCP_Puerto, char *IP)           \
    {                                                                                                           \
        return runner({Puerto, Identidad, Telefono, TCP_Puerto, IP}, table, slot, datos);                        \
    }
#define SLOT_COMMANDS(name, Data, runner, table)                                                                 \
    MODULE_COMMAND(name##_X1, Data, runner, table, 1)                                                            \
    MODULE_COMMAND(name##_X2, Data, runner, table, 2)                                                            \
    MODULE_COMMAND(name##_X3, Data, runner, table, 3)                                                            \
    MODULE_COMMAND(name##_X4, Data, runner, table, 4)

MODULE_COMMAND(Vexo_BXN9_LeerConfigModuloXK1, unsigned char *, read_module, kXK1, 1)
SLOT_COMMANDS(Vexo_BXN9_LeerModuloXK2, unsigned char *, read_module, kXK2)
SLOT_COMMANDS(Vexo_BXN9_LeerConfigModuloXK3, unsigned char *, read_module, kXK3)
SLOT_COMMANDS(Vexo_BXN9_LeerConfigModuloXK4, unsigned char *, read_module, kXK4)
SLOT_COMMANDS(Vexo_BXN9_EscribirConfigModuloXK4, const unsigned char *, write_module, kWriteXK4)
SLOT_COMMANDS(Vexo_BXN9_LeerConfigModuloXK5, unsigned char *, read_module, kXK5)
SLOT_COMMANDS(Vexo_BXN9_EscribirConfigModuloXK5, const unsigned char *, write_module, kWriteXK5)
SLOT_COMMANDS(Vexo_BXN9_LeerConfigModuloXK6_DI, unsigned char *, read_module, kXK6Inputs)
SLOT_COMMANDS(Vexo_BXN9_LeerConfigModuloXK6_DO, unsigned char *, read_module, kXK6Relays)
SLOT_COMMANDS(Vexo_BXN9_EscribirConfigModuloXK6, const unsigned char *, write_module, kWriteXK6)
SLOT_COMMANDS(Vexo_BXN9_LeerConfigModuloXK7, unsigned char *, read_module, kXK7)
SLOT_COMMANDS(Vexo_BXN9_EscribirConfigModuloXK7, const unsigned char *, write_module, kWriteXK7)
SLOT_COMMANDS(Vexo_BXN9_EscribirConfigModuloXK8, const unsigned char *, write_module, kWriteXK8)
SLOT_COMMANDS(Vexo_BXN9_LeerConfigModuloXK9, unsigned char *, read_module, kXK9)
SLOT_COMMANDS(Vexo_BXN9_EscribirConfigModuloXK9, const unsigned char *, write_module, kWriteXK9)
MODULE_COMMAND(Vexo_BXN9_LeerConfigModuloXK10, unsigned char *, read_module, kXK10, 1)
MODULE_COMMAND(Vexo_BXN9_LeerConfigModuloXK11, unsigned char *, read_module, kXK11, 1)
MODULE_COMMAND(Vexo_BXN9_EscribirConfigModuloXK11, const unsigned char *, write_module, kWriteXK11, 1)
MODULE_COMMAND(Vexo_BXN9_LeerConfigModuloXK12, unsigned char *, read_module, kXK12, 1)
MODULE_COMMAND(Vexo_BXN9_EscribirConfigModuloXK12_1, const unsigned char *, write_module, kWriteXK12_1, 1)
MODULE_COMMAND(Vexo_BXN9_EscribirConfigModuloXK12_2, const unsigned char *, write_module, kWriteXK12_2, 1)
MODULE_COMMAND(Vexo_BXN9_LeerConfigModuloXK13, unsigned char *, read_module, kXK13, 1)
MODULE_COMMAND(Vexo_BXN9_EscribirConfigModuloXK13_1, const unsigned char *, write_module, kWriteXK13_1, 1)
MODULE_COMMAND(Vexo_BXN9_EscribirConfigModuloXK13_2, const unsigned char *, write_module, kWriteXK13_2, 1)
SLOT_COMMANDS(Vexo_BXN9_Cambia_Estado_DO1, unsigned char, force_relay, kRelayDO1)
SLOT_COMMANDS(Vexo_BXN9_Cambia_Estado_DO2, unsigned char, force_relay, kRelayDO2)

int Vexo_BXN9_LecturaHistoricosXK1(int Puerto, unsigned char Identidad, unsigned char *out, int Fichero,
                                   int Registro, int Longitud, char *Telefono, int TCP_Puerto, char *IP)
{
    // The reply buffer holds a record of at most 123 registers; a longer one could not be taken.
    if (Longitud < 1 || Longitud > kBxn9MaxHistoryRegisters)
        return -1;
    unsigned char request[32];
    unsigned char reply[256];
    const int bytes = 2 * Longitud;
    Vexo_Comando_0x14(Identidad, Fichero, Registro, Longitud, request);
    const ModbusResult result = command_transaction({Puerto, Identidad, Telefono, TCP_Puerto, IP}, request,
                                                    kLength0x14, reply, sizeof reply, bytes);
    if (result.code != 1)
        return result.code;
    // A reply that is not one sub-reply carrying this record's registers would hand over bytes
    // of something else as the record.
    if (result.reply_length < kFileRecordReplyOverhead + bytes || reply[2] != bytes + 2 || reply[3] != bytes + 1 ||
        reply[4] != kFileRecordReference)
        return -1;
    std::memcpy(out, reply + kFileRecordReplyOverhead, bytes);
    return 1;
}
