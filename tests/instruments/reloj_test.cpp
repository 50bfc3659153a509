// Setting the instrument's clock: the request's bytes from a known instant, the same local time
// on the wire whatever the locale (the C locale's month/day/two-digit date among them) under
// several time zones, and the one message on success, none on failure.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "instruments/reloj.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "tests/link/modbus_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::tm instant(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

Bytes request_for(const std::tm &t, unsigned char slave)
{
    int fields[6];
    unsigned char date[6];
    clock_fields(t, fields);
    clock_date_bytes(fields, date);
    unsigned char out[10];
    Vexo_Comando_FechaHora(slave, date, out);
    return Bytes(out, out + sizeof out);
}

// The request's six date bytes for the local time at t, as the instrument keeps its clock.
Bytes local_bytes(std::time_t t)
{
    std::tm l;
    localtime_r(&t, &l);
    return {static_cast<uint8_t>(l.tm_year - 100), static_cast<uint8_t>(l.tm_mon + 1), static_cast<uint8_t>(l.tm_mday),
            static_cast<uint8_t>(l.tm_hour), static_cast<uint8_t>(l.tm_min), static_cast<uint8_t>(l.tm_sec)};
}

TEST(ClockRequest, FromTheBrokenDownTime)
{
    EXPECT_EQ(request_for(instant(2026, 12, 14, 9, 5, 3), 1),
              (Bytes{0x01, 0x0E, 0xA3, 0x00, 0x1A, 0x0C, 0x0E, 0x09, 0x05, 0x03}));
    // Day and month never trade places, whatever the day.
    EXPECT_EQ(request_for(instant(2027, 3, 4, 23, 59, 58), 0xF7),
              (Bytes{0xF7, 0x0E, 0xA3, 0x00, 27, 3, 4, 23, 59, 58}));
    // The year keeps what its one byte carries.
    EXPECT_EQ(request_for(instant(1999, 1, 31, 0, 0, 0), 1)[4], 0xFF);
    EXPECT_EQ(request_for(instant(2255, 6, 1, 0, 0, 0), 1)[4], 0xFF);
    EXPECT_EQ(request_for(instant(2256, 6, 1, 0, 0, 0), 1)[4], 0x00);

    int fields[6];
    clock_fields(instant(1999, 12, 31, 12, 30, 45), fields);
    EXPECT_EQ(std::vector<int>(fields, fields + 6), (std::vector<int>{45, 30, 12, 31, 12, 2255}));
}

class ClockSetting : public ModbusLinkTest {
protected:
    void SetUp() override
    {
        char arg0[] = "reloj_test";
        char *argv[] = {arg0, nullptr};
        ASSERT_EQ(InitCVIRTEEx(1, argv), 1);
        ModbusLinkTest::SetUp();
        ui_test_record(1);
        if (const char *tz = std::getenv("TZ"))
            saved_tz_ = tz;
        saved_locale_ = std::setlocale(LC_ALL, nullptr);
    }
    void TearDown() override
    {
        if (saved_tz_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", saved_tz_.c_str(), 1);
        tzset();
        std::setlocale(LC_ALL, saved_locale_.c_str());
        ModbusLinkTest::TearDown();
    }
    int set_clock() { return Vexo2_KLV6401_Escribir_Hora(link.Puerto, ModbusLink::kSlave, link.Telefono, link.TCP_Puerto, link.IP); }

private:
    std::string saved_tz_, saved_locale_;
};

// The request carries the local time of the moment of the call in every zone, whatever the
// locale's date text looks like, and the instrument's clock takes it. Each success shows
// "Fecha Actualizada" once, with an empty title.
TEST_P(ClockSetting, LocalTimeWhateverTheLocale)
{
    const char *zones[] = {"UTC0", "EST5EDT", "CET-1CEST", "<+14>-14", "<-12>12", "<+0545>-5:45"};
    const char *locales[] = {"C", "POSIX", "C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8"};
    int runs = 0;
    for (const char *zone : zones) {
        setenv("TZ", zone, 1);
        tzset();
        for (const char *locale : locales) {
            if (std::setlocale(LC_ALL, locale) == nullptr)
                continue;
            SCOPED_TRACE(std::string(zone) + " " + locale);
            link.sim.clear_log();
            ui_test_clear_popups();
            ui_test_queue_popup_answer(1);
            const std::time_t before = std::time(nullptr);
            ASSERT_EQ(set_clock(), 1);
            const std::time_t after = std::time(nullptr);
            const std::vector<sim::Request> log = link.sim.requests();
            ASSERT_EQ(log.size(), 1u);
            Bytes frame{ModbusLink::kSlave, 0x0E, 0xA3, 0x00};
            Bytes at = frame;
            for (std::time_t t = before; t <= after; ++t) {
                at = frame;
                const Bytes date = local_bytes(t);
                at.insert(at.end(), date.begin(), date.end());
                if (log[0].raw == link.on_wire(at, log[0].transaction))
                    break;
            }
            EXPECT_EQ(log[0].raw, link.on_wire(at, log[0].transaction));
            const sim::Sim::ClockBytes clock = link.sim.clock();
            EXPECT_EQ(Bytes(clock.begin(), clock.begin() + 3), Bytes(at.begin() + 4, at.begin() + 7));
            ASSERT_EQ(ui_test_popup_count(), 1);
            EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_MESSAGE_POPUP);
            EXPECT_STREQ(ui_test_popup_title(0), "");
            EXPECT_STREQ(ui_test_popup_message(0), "Fecha Actualizada");
            ++runs;
        }
    }
    EXPECT_GE(runs, 3 * static_cast<int>(std::size(zones)));
}

// A refused request, and on TCP one whose connection drops, show nothing.
TEST_P(ClockSetting, FailureShowsNothing)
{
    link.sim.push_fault(sim::Fault::exception(3));
    EXPECT_EQ(set_clock(), -1);
    if (link.via != Via::Serial) {
        link.sim.push_fault(sim::Fault::drop());
        EXPECT_EQ(set_clock(), -1);
    }
    EXPECT_EQ(ui_test_popup_count(), 0);
}

MODBUS_ON_EVERY_LINK(ClockSetting);

}  // namespace
