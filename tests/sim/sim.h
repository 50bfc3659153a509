#pragma once
// The simulated instrument: a Modbus slave of our own that the tests (and klv-sim) talk to over
// real links. It serves one link at a time from a background thread, so the single-threaded
// code under test can block on its replies.
//
// Links: Modbus TCP (six-byte header, unit identifier = slave address) or RTU frames with CRC
// over TCP, both on loopback, or RTU on a pseudo-terminal standing in for a serial line. A
// request for another slave address gets no reply (address 0 is a broadcast: the request is
// carried out, nothing is answered), nor does a frame whose CRC is wrong or that a silence cut
// short.
//
// The register map is sparse: only the registers, coils and file records set through the
// set_* calls exist; anything else is an illegal data address (exception 2), as on a real
// slave. A write (functions 6 and 16) goes to the holding register at that address, or, where
// only an input register exists there, to that one (some models read back with function 4
// what they are written with function 16).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {

enum class Table { Holding, Input };
enum class Framing { Rtu, Mbap };

// One frame as the slave took it, and what it answered.
struct Request {
    double time = 0;             // seconds since the simulator was made, when the frame was whole
    std::vector<uint8_t> raw;    // as received: the Modbus TCP header or the CRC included
    std::vector<uint8_t> reply;  // every byte sent in answer, in order; empty when none
    bool intact = true;          // false: wrong CRC, a cut frame or a bad header (not answered)
    uint16_t transaction = 0;    // Modbus TCP transaction identifier
    uint8_t address = 0;         // slave address (the unit identifier on Modbus TCP)
    uint8_t function = 0;
    uint16_t first = 0;          // first register or coil (functions 1, 3, 4, 5, 6, 16)
    uint16_t count = 0;          // registers or coils; function 20: the record length
    uint16_t file = 0;           // function 20, first sub-request
    uint16_t record = 0;
    // Functions 5 and 6: the value written; 16: the register bytes; any other function (20 and
    // 0x0E among them): every byte after the function code.
    std::vector<uint8_t> data;

    std::vector<uint16_t> words() const;  // data as registers, high byte first
};

// What happens to the reply of one request.
struct Fault {
    enum class Kind {
        None,              // answered normally
        NoReply,           // not carried out, not answered
        Delay,             // answered after `seconds`
        Split,             // answered in two writes (`value` bytes first, -1 half), `seconds` apart
        BadCrc,            // the reply's CRC is wrong (no CRC on Modbus TCP: sent unchanged)
        Exception,         // not carried out; exception reply with code `value`
        OverLong,          // `value` filler bytes more data, byte count and CRC to match
        OtherAddress,      // the reply carries slave address `value`
        OtherFunction,     // the reply carries function code `value`, the rest as it was
        Drop,              // not answered; the connection is closed (serial: as NoReply)
        Stale,             // the previous reply is sent again first, `seconds` before this one
        OtherTransaction,  // Modbus TCP: the reply carries transaction `value` (-1: request's + 1)
    };
    Kind kind = Kind::None;
    double seconds = 0;
    int value = -1;

    static Fault none() { return {}; }
    static Fault no_reply() { return {Kind::NoReply, 0, -1}; }
    static Fault delay(double seconds) { return {Kind::Delay, seconds, -1}; }
    static Fault split(double pause, int first_bytes = -1) { return {Kind::Split, pause, first_bytes}; }
    static Fault bad_crc() { return {Kind::BadCrc, 0, -1}; }
    static Fault exception(uint8_t code) { return {Kind::Exception, 0, code}; }
    static Fault over_long(int extra_bytes) { return {Kind::OverLong, 0, extra_bytes}; }
    static Fault other_address(uint8_t address) { return {Kind::OtherAddress, 0, address}; }
    static Fault other_function(uint8_t function) { return {Kind::OtherFunction, 0, function}; }
    static Fault drop() { return {Kind::Drop, 0, -1}; }
    static Fault stale(double pause = 0.05) { return {Kind::Stale, pause, -1}; }
    static Fault other_transaction(int id = -1) { return {Kind::OtherTransaction, 0, id}; }
};

class Sim {
public:
    // Called before each request addressed to this slave is carried out (dynamic values).
    using Hook = std::function<void(Sim &, const Request &)>;

    Sim();
    ~Sim();
    Sim(const Sim &) = delete;
    Sim &operator=(const Sim &) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port); returns the port, 0 on failure.
    // Starting a link stops the one that runs.
    uint16_t start_tcp(uint16_t port = 0, Framing framing = Framing::Rtu);
    // RTU over a pseudo-terminal pair; returns the path of the terminal side that the
    // application opens as its serial port (KLV_COM<n>=path), empty on failure. The simulator
    // holds that side open too, so the application may open and close it at will.
    std::string start_pty();
    void stop();

    void set_address(uint8_t address);
    uint8_t address() const;

    // Register map: 16-bit registers; floats and 32-bit values in two registers, high word first.
    void set_registers(Table table, uint16_t first, const std::vector<uint16_t> &words);
    void set_holding_registers(uint16_t first, const std::vector<uint16_t> &words);
    void set_input_registers(uint16_t first, const std::vector<uint16_t> &words);
    void set_float(Table table, uint16_t reg, float value);
    void set_floats(Table table, uint16_t first, const std::vector<float> &values);
    void set_u32(Table table, uint16_t reg, uint32_t value);
    // Two characters per register, high byte first, zero-filled to `registers`.
    void set_text(Table table, uint16_t first, const std::string &text, int registers);
    // The registers cease to exist (reads of them become illegal addresses).
    void remove_registers(Table table, uint16_t first, int count);
    uint16_t get_register(Table table, uint16_t reg) const;   // 0 when it does not exist
    std::vector<uint16_t> get_registers(Table table, uint16_t first, int count) const;
    float get_float(Table table, uint16_t reg) const;
    uint32_t get_u32(Table table, uint16_t reg) const;

    // Coils (function 1 reads them, 5 writes one).
    void set_coils(uint16_t first, const std::vector<bool> &states);
    bool get_coil(uint16_t coil) const;

    // History files (function 20): a record of `words` registers; a read may ask for fewer.
    void set_file_record(uint16_t file, uint16_t record, const std::vector<uint16_t> &words);
    void clear_file(uint16_t file);
    size_t file_records(uint16_t file) const;
    std::vector<uint16_t> get_file_record(uint16_t file, uint16_t record) const;  // empty when none

    // The instrument's clock as six bytes: year - 2000, month, day, hour, minute, second. It runs
    // on from the value last set (here, or by the private function's clock form); at first from
    // the computer's local time. Out-of-range fields roll over into the next ones.
    using ClockBytes = std::array<uint8_t, 6>;
    void set_clock(const ClockBytes &clock);
    ClockBytes clock() const;
    // The clock as seconds since 1970 with its fields taken as UTC, the running second's fraction
    // included.
    double clock_time() const;

    // Private function 0x0E: clears are answered with an echo of the request. The A9 form takes
    // the codes 0xA0 to 0xA3 and 0xA6; the AA CC form the codes 1 to 7, and only with the user
    // password that input register 2050 holds, where that register exists. Anything else is
    // refused with exception 3. An accepted clear calls these hooks with its form (0xA9 or
    // 0xAA) and code.
    using ClearHook = std::function<void(Sim &, uint8_t form, uint8_t code)>;
    void add_clear_hook(ClearHook hook);

    void add_hook(Hook hook);
    double seconds() const;  // since the simulator was made
    // For tests that need hours to pass: the simulator's time, and its clock with it, runs on by
    // `seconds` at once.
    void advance(double seconds);

    // Fault queue: each request addressed to this slave takes the next fault, if any.
    void push_fault(const Fault &fault);
    void clear_faults();
    size_t pending_faults() const;

    // Request log.
    std::vector<Request> requests() const;
    size_t request_count() const;
    // Waits until at least n frames are logged; false on time-out.
    bool wait_requests(size_t n, double timeout_seconds = 5.0) const;
    void clear_log();
    std::vector<Request> take_log();  // the log so far, which is then cleared
    int connections() const;  // TCP connections accepted since start

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace sim
