// The CZ2000 meter bus against a scripted bus on a pseudo-terminal pair: the command frames, the
// reply rule, the token, and the records of one page and of the whole bus.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "link/cz2000.h"
#include "link/modem.h"
#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "services/utilidades.h"
#include "tests/link/link_test_support.h"
#include "tests/link/serial_peer.h"

namespace {

constexpr int kPort = 1;
const std::string kToken = "TK123";
// The reply to "FB": the token at characters 7 to 11.
const std::string kTokenReply = "0000000" + kToken + "000";

// The bus side of the line: takes each command up to its EOT and answers by its (transformed)
// command letters: "?;" is FB, "?=" is FD with the page number behind it.
class Bus {
public:
    Bus()
    {
        peer_.on_frame('\x04', [this](const std::string &frame) { return answer(frame); });
    }
    const std::string &path() const { return peer_.path(); }

    void set_token_reply(const std::string &reply) { std::lock_guard<std::mutex> l(mutex_); token_reply_ = reply; }
    void set_page(int page, const std::string &text) { std::lock_guard<std::mutex> l(mutex_); pages_[page] = text; }
    // Every frame received, STX and EOT included.
    std::vector<std::string> frames() const { std::lock_guard<std::mutex> l(mutex_); return frames_; }
    // Waits until n frames have come (the bus takes them on a thread of its own).
    size_t wait_frames(size_t n) const
    {
        for (int i = 0; i < 200 && frames().size() < n; ++i)
            usleep(5000);
        return frames().size();
    }
    // The first two letters of each command, as sent.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> names;
        for (const std::string &f : frames())
            names.push_back(f.substr(1, 2));
        return names;
    }

private:
    std::string answer(const std::string &frame)
    {
        std::string reply;
        {
            std::lock_guard<std::mutex> l(mutex_);
            frames_.push_back(frame);
            if (frame.compare(1, 2, "?;") == 0)
                reply = token_reply_;
            else if (frame.compare(1, 2, "?=") == 0 && frame.size() > 3 && frame[3] >= '0' && frame[3] < '8')
                reply = pages_[frame[3] - '0'];
        }
        return reply.empty() ? reply : reply + '\x04';
    }

    mutable std::mutex mutex_;
    std::string token_reply_ = kTokenReply;
    std::string pages_[8];
    std::vector<std::string> frames_;
    // Last: its thread answers through the members above, so it goes first.
    SerialPeer peer_;
};

std::string checksum_of(const std::string &text)
{
    char buffer[CZ_COMMAND_SIZE];
    snprintf(buffer, sizeof buffer, "%s", text.c_str());
    CZ_CalculoCRC(buffer);
    return buffer;
}

// One record of a page: reading, separator, meter number, ten characters, checksum.
std::string record(int reading, int meter, bool good = true)
{
    char body[32];
    snprintf(body, sizeof body, "%9d %8d%10s", reading, meter, "abcdef0123");
    std::string r = std::string(body, 28) + checksum_of(body).substr(28);
    if (!good)
        r[31] = r[31] == '0' ? '1' : '0';
    return r;
}

class Cz2000Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_link_test_environment();
        rs232_set_device(kPort, bus.path().c_str());
        // Each command empties the port's queues first: the pauses between commands must stay
        // long enough for the bus to take the previous one.
        utility_set_delay_scale(0.1);
        take_link_log();
    }
    void TearDown() override
    {
        utility_set_delay_scale(1.0);
        CloseCom(kPort);
        rs232_set_device(kPort, nullptr);
    }

    Bus bus;
};

TEST(Cz2000Checksum, CommandTextIsTransformedAndChecked)
{
    EXPECT_EQ(checksum_of("123456789"), "12345678931<3");
    EXPECT_EQ(checksum_of("fd0"), "?=0:<0>");
}

TEST_F(Cz2000Test, CommandsAreFramedAndRepliesNeedMoreThanFourBytes)
{
    ASSERT_GE(OpenComConfig(kPort, "", CZ_BAUD, 0, 8, 1, 512, 512), 0);
    char command[CZ_COMMAND_SIZE] = "FC";
    char reply[CZ_REPLY_SIZE];
    EXPECT_EQ(CZ_TransmitirDatos(kPort, command, reply, 0, 1, 0, 0), 0);
    EXPECT_STREQ(command, "\x02?<>274\x04");

    const struct {
        std::string answer;
        int result;
        int frames;
        std::string reply, log;
    } cases[] = {
        {"ABCD", 1, 2, "", "[24] (CONTAZARA 1)\n"},
        {"ABCDE", 0, 1, "ABCDE", ""},
        // A reply that fills the buffer has no EOT of its own, and still ends.
        {std::string(CZ_REPLY_MAX, 'x'), 0, 1, std::string(CZ_REPLY_MAX, 'x'), ""},
    };
    size_t frames = bus.wait_frames(1);
    for (const auto &c : cases) {
        bus.set_token_reply(c.answer);
        snprintf(command, sizeof command, "FB");
        EXPECT_EQ(CZ_TransmitirDatos(kPort, command, reply, 1, 1, 0, 0), c.result);
        frames += (size_t)c.frames;
        EXPECT_EQ(bus.wait_frames(frames), frames);
        EXPECT_EQ(std::string(reply), c.reply);
        EXPECT_EQ(take_link_log(), c.log);
        FlushInQ(kPort);
    }
    EXPECT_EQ(bus.frames()[0], std::string("\x02?<>274\x04"));
    EXPECT_EQ((unsigned char)bus.frames()[0][0], 0x02);

    std::string too_long(CZ_COMMAND_MAX + 1, 'A');
    char long_command[CZ_COMMAND_MAX + 8];
    snprintf(long_command, sizeof long_command, "%s", too_long.c_str());
    EXPECT_EQ(CZ_TransmitirDatos(kPort, long_command, reply, 1, 1, 0, 0), 1);
    usleep(50000);
    EXPECT_EQ(bus.frames().size(), frames);
}

TEST_F(Cz2000Test, OneMeterIsReadFromTheRecordNearestTheEnd)
{
    // Seventy characters: two records behind six that are ignored.
    bus.set_page(3, "xxxxxx" + record(111, 42) + record(222, 7));
    int reading = -5;
    ASSERT_EQ(CZ_CZ2000_LeerContador(kPort, 3, 42, &reading, 0, 0, 0), 0);
    EXPECT_EQ(reading, 111);
    ASSERT_EQ(bus.wait_frames(7), 7u);
    EXPECT_EQ(bus.commands(), std::vector<std::string>({"?<", "?;", "??", "??", "?=", "?<", "?>"}));
    // The access value goes with FB, the token with FD.
    EXPECT_EQ(bus.frames()[1].substr(1, 11), "?;5PNZR7161");
    EXPECT_EQ(bus.frames()[4].substr(1, 8), "?=3" + kToken);
    EXPECT_LT(GetInQLen(kPort), 0) << "the port is closed after the read";

    ASSERT_EQ(Vexo_GEN_Escribir_char_REG("CZ2000", "AccessValue", "7QRST1234"), 0);
    ASSERT_EQ(CZ_CZ2000_LeerContador(kPort, 3, 7, &reading, 0, 0, 0), 0);
    EXPECT_EQ(reading, 222);
    ASSERT_EQ(bus.wait_frames(14), 14u);
    EXPECT_EQ(bus.frames()[8].substr(1, 11), "?;7QRST1234");
    Vexo_GEN_Escribir_char_REG("CZ2000", "AccessValue", "");

    const struct {
        std::string page;
        int meter, result, reading;
        const char *log;
    } cases[] = {
        {record(1, 42) + record(2, 42), 42, 0, 2, ""},
        {record(1, 42) + record(2, 42, false), 42, -1, 0, "[25]\n"},
        {record(1, 42, false) + record(2, 9), 9, 0, 2, ""},
        {record(1, 42) + record(2, 9), 5, -1, 0, "[24]\n"},
        {record(1, 42).substr(1), 42, -1, 0, "[24]\n"},
    };
    for (const auto &c : cases) {
        bus.set_page(0, c.page);
        EXPECT_EQ(CZ_CZ2000_LeerContador(kPort, 0, c.meter, &reading, 0, 0, 0), c.result) << c.log;
        EXPECT_EQ(reading, c.reading);
        EXPECT_EQ(take_link_log(), c.log);
    }
    EXPECT_EQ(CZ_CZ2000_LeerContadorCont(kPort, 0, 5, &reading, 0, 0, 0), -1);
    EXPECT_EQ(take_link_log(), "") << "the continuous read shows nothing";
}

TEST_F(Cz2000Test, ShortTokenReplyReadsNoPage)
{
    bus.set_page(0, record(1, 42));
    bus.set_token_reply("0000000TK12"); // eleven characters
    int reading = -5;
    EXPECT_EQ(CZ_CZ2000_LeerContador(kPort, 0, 42, &reading, 0, 0, 0), -1);
    EXPECT_EQ(reading, 0);
    bus.wait_frames(4);
    EXPECT_EQ(bus.commands(), std::vector<std::string>({"?<", "?;", "?<", "?>"}));
    EXPECT_EQ(take_link_log(), "[24]\n");
}

TEST_F(Cz2000Test, WholeBusStoresTheGoodRecordsFromTheEnd)
{
    // Every page answers (a page that does not costs two reply time-outs).
    for (int page = 1; page < 7; ++page)
        bus.set_page(page, record(30 + page, 10 + page));
    bus.set_page(0, record(10, 1) + record(20, 2, false));
    bus.set_page(7, record(40, 4) + record(50, 5, false));
    int meters[CZ_BUS_METERS], readings[CZ_BUS_METERS];
    memset(meters, 0x55, sizeof meters);
    memset(readings, 0x55, sizeof readings);
    ASSERT_EQ(CZ_CZ2000_LeerBUS(kPort, meters, readings, 0, 0), 0);
    EXPECT_EQ(std::vector<int>(meters, meters + 9), std::vector<int>({4, 16, 15, 14, 13, 12, 11, 1, 0}));
    EXPECT_EQ(std::vector<int>(readings, readings + 9), std::vector<int>({40, 36, 35, 34, 33, 32, 31, 10, 0}));
    EXPECT_EQ(meters[CZ_BUS_METERS - 1], 0);
    EXPECT_EQ(take_link_log(), "[25]\n") << "one text for every bad record";
    int pages = 0;
    for (const std::string &c : bus.commands())
        pages += c == "?=";
    EXPECT_EQ(pages, CZ_PAGES);

    bus.set_token_reply("0000000TK12"); // no token: no page is read
    EXPECT_EQ(CZ_CZ2000_LeerBUS(kPort, meters, readings, 0, 0), -1);
    EXPECT_EQ(take_link_log(), "");
}

TEST_F(Cz2000Test, PortThatWillNotOpen)
{
    rs232_set_device(kPort, "/nonexistent/tty");
    int reading = -5, meters[CZ_BUS_METERS], readings[CZ_BUS_METERS];
    EXPECT_EQ(CZ_CZ2000_LeerContador(kPort, 0, 1, &reading, 0, 0, 0), 1);
    EXPECT_EQ(reading, 0);
    EXPECT_EQ(CZ_CZ2000_LeerContadorCont(kPort, 0, 1, &reading, 0, 0, 0), 1);
    EXPECT_EQ(CZ_CZ2000_LeerBUS(kPort, meters, readings, 0, 0), 1);
    EXPECT_EQ(take_link_log(), "[22]\n[22]\n");
}

TEST_F(Cz2000Test, ModemCallOnThePortEndsBeforeTheRead)
{
    bus.set_page(0, record(77, 42));
    Modem_Conectado = 1;
    Puerto_Anterior = kPort;
    Velocidad_Anterior = 9600;
    snprintf(Telefono_Anterior, sizeof Telefono_Anterior, "555");
    int reading = 0;
    EXPECT_EQ(CZ_CZ2000_LeerContador(kPort, 0, 42, &reading, 0, 0, 0), 0);
    EXPECT_EQ(reading, 77);
    EXPECT_EQ(Modem_Conectado, 0);
    EXPECT_STREQ(Telefono_Anterior, "");
    EXPECT_EQ(Velocidad_Anterior, CZ_BAUD);
}

} // namespace
