/*
 * Implements the simulated slave behind Sim. It keeps sparse register, coil and file-record maps,
 * a fault queue, a request log and the last reply, all under one mutex in Impl. Its clock is a
 * base time plus the simulator seconds elapsed since that base was set. Under that mutex,
 * take_frame checks a frame and decodes it into a Request. It takes the next fault, runs the
 * hooks, and executes the body through the per-function handlers. It then frames and shapes the
 * reply with frame_reply and shape_answer, and logs the request.
 */
#include "tests/sim/sim.h"

#include "tests/sim/frame.h"
#include "tests/sim/sim_impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

namespace {

// Modbus puts the high byte first; this reads two bytes that way.
uint16_t be16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

void put16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// An exception reply is the function code with kExceptionBit set, followed by the one-byte code.
std::vector<uint8_t> exception_pdu(uint8_t function, uint8_t code)
{
    return {static_cast<uint8_t>(function | kExceptionBit), code};
}

// Fills the decoded view of a request from its body (address on, no CRC or header).
void decode(Request &r, const std::vector<uint8_t> &body)
{
    // A body too short for an address and a function leaves the Request at its defaults.
    if (body.size() < 2)
        return;
    r.address = body[0];
    r.function = body[1];
    const uint8_t *p = body.data();
    size_t n = body.size();
    switch (r.function) {
    case kReadCoils:
    case kReadHoldingRegisters:
    case kReadInputRegisters:
        // A truncated read leaves first and count at 0, though address and function are still
        // filled in.
        if (n >= 6) {
            r.first = be16(p + 2);
            r.count = be16(p + 4);
        }
        return;
    case kWriteCoil:
    case kWriteRegister:
        if (n >= 6) {
            r.first = be16(p + 2);
            r.count = 1;
            r.data.assign(p + 4, p + 6);
        }
        return;
    case kWriteRegisters:
        // Byte 6 is the byte count, so data starts at byte 7. For example, [addr, 16, 0, 10, 0, 2,
        // 4, a, b, c, d] gives first 10, count 2 and data a b c d.
        if (n >= 7) {
            r.first = be16(p + 2);
            r.count = be16(p + 4);
            r.data.assign(p + 7, p + n);
        }
        return;
    case kReadFileRecord:
        // Byte 2 is the request's byte count and byte 3 the first sub-request's reference type, so
        // file, record and length sit at 4, 6 and 8. Data keeps every byte after the function code
        // even when the frame is short.
        if (n >= 10) {
            r.file = be16(p + 4);
            r.record = be16(p + 6);
            r.count = be16(p + 8);
        }
        r.data.assign(p + 2, p + n);
        return;
    default:
        r.data.assign(p + 2, p + n);
        return;
    }
}

} // namespace

std::vector<uint16_t> Request::words() const
{
    std::vector<uint16_t> w;
    // A trailing odd byte is dropped.
    for (size_t i = 0; i + 1 < data.size(); i += 2)
        w.push_back(be16(&data[i]));
    return w;
}

double Sim::Impl::seconds() const
{
    // Time runs on the steady clock, plus whatever advance() has skipped, so it never goes
    // backwards.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() + skipped;
}

Sim::Sim() : impl_(std::make_unique<Impl>())
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The local wall time is stored as if it were UTC, so the gmtime_r in clock() gives back the
    // local fields.
    impl_->clock_base = timegm(&local);
}

Sim::~Sim() { stop(); }

void Sim::set_address(uint8_t address)
{
    std::lock_guard lock(impl_->mu);
    impl_->address = address;
}

uint8_t Sim::address() const
{
    std::lock_guard lock(impl_->mu);
    return impl_->address;
}

void Sim::set_registers(Table table, uint16_t first, const std::vector<uint16_t> &words)
{
    std::lock_guard lock(impl_->mu);
    auto &t = impl_->table(table);
    // The address wraps at 16 bits. Words written from 0xFFFF go to 0xFFFF, then 0, then 1, and so
    // on.
    for (size_t i = 0; i < words.size(); ++i)
        t[static_cast<uint16_t>(first + i)] = words[i];
}

void Sim::set_holding_registers(uint16_t first, const std::vector<uint16_t> &words)
{
    set_registers(Table::Holding, first, words);
}

void Sim::set_input_registers(uint16_t first, const std::vector<uint16_t> &words)
{
    set_registers(Table::Input, first, words);
}

void Sim::set_u32(Table table, uint16_t reg, uint32_t value)
{
    // Bits 31 to 16 go to reg and bits 15 to 0 go to reg + 1.
    set_registers(table, reg, {static_cast<uint16_t>(value >> 16), static_cast<uint16_t>(value & 0xFFFF)});
}

void Sim::set_float(Table table, uint16_t reg, float value)
{
    uint32_t bits;
    // The float's bit pattern is copied unchanged, not converted to a number.
    std::memcpy(&bits, &value, sizeof bits);
    set_u32(table, reg, bits);
}

void Sim::set_floats(Table table, uint16_t first, const std::vector<float> &values)
{
    // Each float takes two registers, so value i lands at first + 2i.
    for (size_t i = 0; i < values.size(); ++i)
        set_float(table, static_cast<uint16_t>(first + 2 * i), values[i]);
}

void Sim::set_text(Table table, uint16_t first, const std::string &text, int registers)
{
    std::vector<uint16_t> words(static_cast<size_t>(registers), 0);
    for (size_t i = 0; i < text.size() && i / 2 < words.size(); ++i)
        words[i / 2] |= static_cast<uint16_t>(static_cast<uint8_t>(text[i]) << (i % 2 ? 0 : 8));
    set_registers(table, first, words);
}

void Sim::remove_registers(Table table, uint16_t first, int count)
{
    std::lock_guard lock(impl_->mu);
    // Erasing an address that does not exist does nothing.
    for (int i = 0; i < count; ++i)
        impl_->table(table).erase(static_cast<uint16_t>(first + i));
}

uint16_t Sim::get_register(Table table, uint16_t reg) const
{
    std::lock_guard lock(impl_->mu);
    auto &t = impl_->table(table);
    auto it = t.find(reg);
    // A register that does not exist and one that holds 0 read the same here.
    return it == t.end() ? 0 : it->second;
}

std::vector<uint16_t> Sim::get_registers(Table table, uint16_t first, int count) const
{
    std::vector<uint16_t> words;
    for (int i = 0; i < count; ++i)
        words.push_back(get_register(table, static_cast<uint16_t>(first + i)));
    return words;
}

uint32_t Sim::get_u32(Table table, uint16_t reg) const
{
    // The high word comes from reg and the low word from reg + 1.
    return static_cast<uint32_t>(get_register(table, reg)) << 16 | get_register(table, static_cast<uint16_t>(reg + 1));
}

float Sim::get_float(Table table, uint16_t reg) const
{
    uint32_t bits = get_u32(table, reg);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Sim::set_coils(uint16_t first, const std::vector<bool> &states)
{
    std::lock_guard lock(impl_->mu);
    for (size_t i = 0; i < states.size(); ++i)
        impl_->coils[static_cast<uint16_t>(first + i)] = states[i];
}

bool Sim::get_coil(uint16_t coil) const
{
    std::lock_guard lock(impl_->mu);
    auto it = impl_->coils.find(coil);
    return it != impl_->coils.end() && it->second;
}

void Sim::set_file_record(uint16_t file, uint16_t record, const std::vector<uint16_t> &words)
{
    std::lock_guard lock(impl_->mu);
    // This replaces the whole record, so a shorter vector shrinks what later reads may ask for.
    impl_->files[{file, record}] = words;
}

void Sim::clear_file(uint16_t file)
{
    std::lock_guard lock(impl_->mu);
    std::erase_if(impl_->files, [&](const auto &entry) { return entry.first.first == file; });
}

size_t Sim::file_records(uint16_t file) const
{
    std::lock_guard lock(impl_->mu);
    return static_cast<size_t>(std::count_if(impl_->files.begin(), impl_->files.end(),
                                             [&](const auto &entry) { return entry.first.first == file; }));
}

std::vector<uint16_t> Sim::get_file_record(uint16_t file, uint16_t record) const
{
    std::lock_guard lock(impl_->mu);
    auto it = impl_->files.find({file, record});
    return it == impl_->files.end() ? std::vector<uint16_t>{} : it->second;
}

void Sim::set_clock(const ClockBytes &c)
{
    std::tm t{};
    // Years count from 2000, and tm_mon counts from 0. timegm normalises out-of-range fields,
    // which gives the rollover described in the header.
    t.tm_year = 100 + c[0];
    t.tm_mon = c[1] - 1;
    t.tm_mday = c[2];
    t.tm_hour = c[3];
    t.tm_min = c[4];
    t.tm_sec = c[5];
    std::lock_guard lock(impl_->mu);
    impl_->clock_base = timegm(&t);
    // clock_set records when the clock was set. If it is set at simulator second 10, then at
    // second 25 clock_time is the base plus 15.
    impl_->clock_set = impl_->seconds();
}

double Sim::clock_time() const
{
    std::lock_guard lock(impl_->mu);
    // seconds() includes skipped time, so advance() moves this clock as well.
    return static_cast<double>(impl_->clock_base) + (impl_->seconds() - impl_->clock_set);
}

Sim::ClockBytes Sim::clock() const
{
    // The fraction is floored away, so the bytes show the second that is running.
    auto now = static_cast<std::time_t>(std::floor(clock_time()));
    std::tm t{};
    gmtime_r(&now, &t);
    return {static_cast<uint8_t>(t.tm_year - 100), static_cast<uint8_t>(t.tm_mon + 1), static_cast<uint8_t>(t.tm_mday),
            static_cast<uint8_t>(t.tm_hour), static_cast<uint8_t>(t.tm_min), static_cast<uint8_t>(t.tm_sec)};
}

void Sim::add_clear_hook(ClearHook hook)
{
    std::lock_guard lock(impl_->mu);
    impl_->clear_hooks.push_back(std::move(hook));
}

void Sim::add_hook(Hook hook)
{
    std::lock_guard lock(impl_->mu);
    impl_->hooks.push_back(std::move(hook));
}

double Sim::seconds() const { return impl_->seconds(); }

void Sim::advance(double seconds) { impl_->skipped += seconds; }

void Sim::push_fault(const Fault &fault)
{
    std::lock_guard lock(impl_->mu);
    impl_->faults.push_back(fault);
}

void Sim::clear_faults()
{
    std::lock_guard lock(impl_->mu);
    impl_->faults.clear();
}

size_t Sim::pending_faults() const
{
    std::lock_guard lock(impl_->mu);
    return impl_->faults.size();
}

std::vector<Request> Sim::requests() const
{
    std::lock_guard lock(impl_->mu);
    return impl_->log;
}

size_t Sim::request_count() const
{
    std::lock_guard lock(impl_->mu);
    return impl_->log.size();
}

bool Sim::wait_requests(size_t n, double timeout_seconds) const
{
    std::unique_lock lock(impl_->mu);
    // take_frame notifies logged after each append. The predicate guards against spurious wakeups
    // and against a log that already holds n entries.
    return impl_->logged.wait_for(lock, std::chrono::duration<double>(timeout_seconds),
                                  [&] { return impl_->log.size() >= n; });
}

void Sim::clear_log()
{
    std::lock_guard lock(impl_->mu);
    impl_->log.clear();
}

std::vector<Request> Sim::take_log()
{
    std::lock_guard lock(impl_->mu);
    // The caller gets the accumulated log, and an empty one is left in its place.
    return std::exchange(impl_->log, {});
}

int Sim::connections() const
{
    std::lock_guard lock(impl_->mu);
    return impl_->connections;
}

// ---- the slave's service ----

namespace {

// Reads of registers (3, 4): every register asked for must exist.
std::vector<uint8_t> read_registers(const std::map<uint16_t, uint16_t> &table, const std::vector<uint8_t> &body)
{
    // The body must be exactly address, function, first and count. The byte count 2 × count is at
    // most 250, so it fits in one byte.
    uint8_t fn = body[1];
    if (body.size() != 6)
        return exception_pdu(fn, kIllegalDataValue);
    unsigned first = be16(&body[2]), count = be16(&body[4]);
    if (count < 1 || count > 125)
        return exception_pdu(fn, kIllegalDataValue);
    std::vector<uint8_t> pdu{fn, static_cast<uint8_t>(2 * count)};
    for (unsigned i = 0; i < count; ++i) {
        auto it = table.find(static_cast<uint16_t>(first + i));
        // The sum is unsigned and does not wrap, so a read that runs past 0xFFFF is refused. For
        // example, first 0xFFFF with count 2 fails at i = 1. Any missing register fails the whole
        // read.
        if (first + i > 0xFFFF || it == table.end())
            return exception_pdu(fn, kIllegalDataAddress);
        put16(pdu, it->second);
    }
    return pdu;
}

} // namespace

// The user password of the guarded clears lives in this input register (where it exists).
constexpr uint16_t kUserPasswordRegister = 2050;

std::map<uint16_t, uint16_t> *Sim::Impl::writable(uint16_t reg)
{
    // A holding register wins where both tables have the address.
    if (holding.count(reg))
        return &holding;
    if (input.count(reg))
        return &input;
    return nullptr;
}

std::vector<uint8_t> Sim::Impl::read_coils(const std::vector<uint8_t> &body)
{
    if (body.size() != 6)
        return exception_pdu(kReadCoils, kIllegalDataValue);
    unsigned first = be16(&body[2]), count = be16(&body[4]);
    if (count < 1 || count > 2000)
        return exception_pdu(kReadCoils, kIllegalDataValue);
    // Coil i sets bit i % 8 of data byte i / 8, least significant bit first. For example, 10 coils
    // need 2 bytes.
    std::vector<uint8_t> pdu{kReadCoils, static_cast<uint8_t>((count + 7) / 8)};
    pdu.resize(2 + pdu[1], 0);
    for (unsigned i = 0; i < count; ++i) {
        auto it = coils.find(static_cast<uint16_t>(first + i));
        if (first + i > 0xFFFF || it == coils.end())
            return exception_pdu(kReadCoils, kIllegalDataAddress);
        if (it->second)
            pdu[2 + i / 8] |= static_cast<uint8_t>(1 << (i % 8));
    }
    return pdu;
}

std::vector<uint8_t> Sim::Impl::write_coil(const std::vector<uint8_t> &body)
{
    if (body.size() != 6)
        return exception_pdu(kWriteCoil, kIllegalDataValue);
    uint16_t coil = be16(&body[2]), value = be16(&body[4]);
    // Only 0xFF00 (on) and 0x0000 (off) are accepted.
    if (value != 0xFF00 && value != 0x0000)
        return exception_pdu(kWriteCoil, kIllegalDataValue);
    if (!coils.count(coil))
        return exception_pdu(kWriteCoil, kIllegalDataAddress);
    coils[coil] = value == 0xFF00;
    // The reply echoes the request without its address, which frame_reply adds back.
    return {body.begin() + 1, body.end()};
}

std::vector<uint8_t> Sim::Impl::write_registers(const std::vector<uint8_t> &body)
{
    uint8_t fn = body[1];
    uint16_t first = body.size() >= 4 ? be16(&body[2]) : 0;
    std::vector<uint16_t> values;
    if (fn == kWriteRegister) {
        if (body.size() != 6)
            return exception_pdu(fn, kIllegalDataValue);
        values.push_back(be16(&body[4]));
    } else {
        // The byte count at body[6] must match both the bytes that follow and 2 × count, with
        // count from 1 to 123.
        if (body.size() < 7 || body.size() != 7u + body[6])
            return exception_pdu(fn, kIllegalDataValue);
        unsigned count = be16(&body[4]);
        if (count < 1 || count > 123 || body[6] != 2 * count)
            return exception_pdu(fn, kIllegalDataValue);
        for (unsigned i = 0; i < count; ++i)
            values.push_back(be16(&body[7 + 2 * i]));
    }
    // Every address is checked before any is written, so a refused multi-register write changes
    // nothing.
    for (size_t i = 0; i < values.size(); ++i)
        if (first + i > 0xFFFF || !writable(static_cast<uint16_t>(first + i)))
            return exception_pdu(fn, kIllegalDataAddress);
    for (size_t i = 0; i < values.size(); ++i) {
        uint16_t reg = static_cast<uint16_t>(first + i);
        (*writable(reg))[reg] = values[i];
    }
    if (fn == kWriteRegister)
        return {body.begin() + 1, body.end()};
    // Function 16 answers with its function, first and count, which are body bytes 1 to 5.
    return {body.begin() + 1, body.begin() + 6};
}

std::vector<uint8_t> Sim::Impl::read_file_record(const std::vector<uint8_t> &body)
{
    // Each sub-request is 7 bytes: reference type, file, record and length. So the byte count must
    // be a multiple of 7 from 7 to 0xF5.
    if (body.size() < 3 || body.size() != 3u + body[2] || body[2] < 7 || body[2] > 0xF5 || body[2] % 7)
        return exception_pdu(kReadFileRecord, kIllegalDataValue);
    std::vector<uint8_t> pdu{kReadFileRecord, 0};
    for (size_t at = 3; at < body.size(); at += 7) {
        uint16_t file = be16(&body[at + 1]), record = be16(&body[at + 3]), length = be16(&body[at + 5]);
        auto it = files.find({file, record});
        // The length may be shorter than the stored record, and then the read returns the record's
        // first words.
        if (body[at] != kFileReferenceType || it == files.end() || length < 1 || length > it->second.size())
            return exception_pdu(kReadFileRecord, kIllegalDataAddress);
        // A sub-response's length byte counts the reference-type byte plus 2 bytes per word.
        pdu.push_back(static_cast<uint8_t>(1 + 2 * length));
        pdu.push_back(kFileReferenceType);
        for (uint16_t i = 0; i < length; ++i)
            put16(pdu, it->second[i]);
    }
    // The reply's data bytes are held to the same 0xF5 limit as the request's.
    if (pdu.size() - 2 > 0xF5)
        return exception_pdu(kReadFileRecord, kIllegalDataValue);
    pdu[1] = static_cast<uint8_t>(pdu.size() - 2);
    return pdu;
}

std::vector<uint8_t> Sim::Impl::private_function(Sim &sim, const std::vector<uint8_t> &body)
{
    // The echo omits the address, as the other handlers' replies do.
    std::vector<uint8_t> echo(body.begin() + 1, body.end());
    uint8_t sub = body.size() > 2 ? body[2] : 0;
    // The clock form is 10 bytes. Byte 3 is not read, and bytes 4 to 9 are year, month, day, hour,
    // minute and second.
    if (sub == kPrivateClock && body.size() == 10) {
        sim.set_clock({body[4], body[5], body[6], body[7], body[8], body[9]});
        return echo;
    }
    uint8_t form, code;
    bool accepted;
    if (sub == kPrivateClear && body.size() == 6) {
        form = kPrivateClear;
        code = body[3];
        accepted = (code >= 0xA0 && code <= 0xA3) || code == 0xA6;
    } else if (sub == kPrivateGuarded && body.size() == 8 && body[3] == kPrivateGuarded2) {
        form = kPrivateGuarded;
        code = body[6];
        auto password = input.find(kUserPasswordRegister);
        // The password is compared with bytes 4 and 5. Where register 2050 does not exist, any
        // password passes.
        accepted = code >= 1 && code <= 7 && (password == input.end() || password->second == be16(&body[4]));
    } else {
        return exception_pdu(kPrivate, kIllegalFunction);
    }
    if (!accepted)
        return exception_pdu(kPrivate, kIllegalDataValue);
    // Each accepted clear calls every clear hook, in the order the hooks were added.
    for (auto &hook : clear_hooks)
        hook(sim, form, code);
    return echo;
}

std::vector<uint8_t> Sim::Impl::execute(Sim &sim, const std::vector<uint8_t> &body)
{
    uint8_t fn = body[1];
    switch (fn) {
    case kReadCoils: return read_coils(body);
    case kReadHoldingRegisters: return read_registers(holding, body);
    case kReadInputRegisters: return read_registers(input, body);
    case kWriteCoil: return write_coil(body);
    case kWriteRegister:
    case kWriteRegisters: return write_registers(body);
    case kReadFileRecord: return read_file_record(body);
    case kPrivate: return private_function(sim, body);
    default: return exception_pdu(fn, kIllegalFunction);
    }
}

namespace {

// Over-long replies are padded with this, easy to tell apart in a dump.
constexpr uint8_t kFiller = 0xEE;

// The reply's frame for its link, spoilt as the fault says.
std::vector<uint8_t> frame_reply(const Request &r, std::vector<uint8_t> pdu, const Fault &fault, Framing framing)
{
    uint8_t reply_address = fault.kind == Fault::Kind::OtherAddress ? static_cast<uint8_t>(fault.value) : r.address;
    if (fault.kind == Fault::Kind::OverLong) {
        // These functions carry a byte count at pdu[1], so the count is raised to cover the
        // filler. For example, a read of 2 registers [3, 4, ...] with over_long(3) gets count 7
        // and three filler bytes. Other replies only get the filler appended.
        bool counted = pdu[0] == kReadCoils || pdu[0] == kReadHoldingRegisters || pdu[0] == kReadInputRegisters ||
                       pdu[0] == kReadFileRecord;
        if (counted)
            pdu[1] = static_cast<uint8_t>(pdu[1] + fault.value);
        pdu.insert(pdu.end(), static_cast<size_t>(fault.value), kFiller);
    }
    if (fault.kind == Fault::Kind::OtherFunction && !pdu.empty())
        pdu[0] = static_cast<uint8_t>(fault.value);
    std::vector<uint8_t> reply;
    if (framing == Framing::Rtu) {
        reply.push_back(reply_address);
        reply.insert(reply.end(), pdu.begin(), pdu.end());
        append_crc(reply);
        if (fault.kind == Fault::Kind::BadCrc)
            reply[reply.size() - 2] ^= 0xFF;
        return reply;
    }
    uint16_t id = r.transaction;
    if (fault.kind == Fault::Kind::OtherTransaction)
        id = static_cast<uint16_t>(fault.value < 0 ? id + 1 : fault.value);
    // The header is the transaction, protocol 0, and a length that counts the unit identifier plus
    // the PDU.
    put16(reply, id);
    put16(reply, 0);
    put16(reply, static_cast<uint16_t>(pdu.size() + 1));
    reply.push_back(reply_address);
    reply.insert(reply.end(), pdu.begin(), pdu.end());
    return reply;
}

// When and in how many writes the reply leaves.
Answer shape_answer(const std::vector<uint8_t> &reply, const Fault &fault, const std::vector<uint8_t> &last_reply)
{
    Answer answer;
    switch (fault.kind) {
    case Fault::Kind::Delay:
        answer.delay = fault.seconds;
        answer.parts.push_back(reply);
        break;
    case Fault::Kind::Split: {
        // With value -1 the reply is cut in half. Otherwise the cut is clamped to the reply's
        // length: an 8-byte reply with value 20 gives the whole reply, then an empty part.
        size_t at = fault.value < 0 ? reply.size() / 2 : std::min(reply.size(), static_cast<size_t>(fault.value));
        answer.parts.emplace_back(reply.begin(), reply.begin() + static_cast<long>(at));
        answer.parts.emplace_back(reply.begin() + static_cast<long>(at), reply.end());
        answer.pause = fault.seconds;
        break;
    }
    case Fault::Kind::Stale:
        // When there is no earlier reply, only this one is sent.
        if (!last_reply.empty())
            answer.parts.push_back(last_reply);
        answer.parts.push_back(reply);
        answer.pause = fault.seconds;
        break;
    default:
        answer.parts.push_back(reply);
        break;
    }
    return answer;
}

} // namespace

Answer Sim::Impl::take_frame(Sim &sim, const std::vector<uint8_t> &frame, Framing link_framing)
{
    std::lock_guard lock(mu);
    Request r;
    r.time = seconds();
    r.raw = frame;
    std::vector<uint8_t> body;
    if (link_framing == Framing::Rtu) {
        r.intact = crc_matches(frame.data(), frame.size());
        // The two CRC bytes are removed from the body, and intact decides whether the body is
        // acted on.
        body.assign(frame.begin(), frame.size() >= 2 ? frame.end() - 2 : frame.end());
    } else {
        // The body starts at the unit identifier, so decode reads that identifier as the slave
        // address.
        r.intact = frame.size() >= kMbapHeaderSize + 2 && be16(&frame[2]) == 0 &&
                   be16(&frame[4]) == frame.size() - kMbapHeaderSize;
        if (frame.size() >= 2)
            r.transaction = be16(&frame[0]);
        if (frame.size() > kMbapHeaderSize)
            body.assign(frame.begin() + kMbapHeaderSize, frame.end());
    }
    decode(r, body);

    Answer answer;
    // Frames for other slaves, and damaged frames, are logged but never answered or executed, and
    // they take no fault.
    bool ours = r.intact && (r.address == address || r.address == 0);
    if (!ours) {
        log.push_back(std::move(r));
        logged.notify_all();
        return answer;
    }
    Fault fault;
    // Broadcasts take no fault, so the queue is kept for the next request that is addressed to
    // this slave.
    if (!faults.empty() && r.address != 0) {
        fault = faults.front();
        faults.pop_front();
    }
    std::vector<uint8_t> pdu;
    switch (fault.kind) {
    // NoReply and Drop skip both the hooks and execution, leaving pdu empty.
    case Fault::Kind::NoReply:
        break;
    case Fault::Kind::Drop:
        answer.drop = true;
        break;
    case Fault::Kind::Exception:
        pdu = exception_pdu(r.function, static_cast<uint8_t>(fault.value));
        break;
    default:
        // The hooks run first so that a read sees freshly updated live values.
        for (auto &hook : hooks)
            hook(sim, r);
        pdu = execute(sim, body);
        break;
    }
    if (r.address == 0)
        pdu.clear();  // a broadcast is carried out and never answered

    if (!pdu.empty()) {
        std::vector<uint8_t> reply = frame_reply(r, std::move(pdu), fault, link_framing);
        answer = shape_answer(reply, fault, last_reply);
        // The framed reply, with its fault applied, is kept so the next Stale fault can resend it.
        last_reply = reply;
        for (auto &part : answer.parts)
            r.reply.insert(r.reply.end(), part.begin(), part.end());
    }
    log.push_back(std::move(r));
    logged.notify_all();
    return answer;
}

} // namespace sim
