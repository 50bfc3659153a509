#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "link/mensajes.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/utility/private_file.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "services/idioma.h"
#include "tests/services/inside_loop.h"
#include "tests/support/files_cannot_grow.h"

namespace {

// What the user saw of a message popup while it was up.
struct Seen {
    std::string title, text;
    int panel_width = 0, button_left = 0, modal = 0;
};

Seen look_at_popup()
{
    Seen s;
    int panel = message_popup_panel;
    char text[512] = "";
    ui_test_title(panel, text, sizeof text);
    s.title = text;
    // The text message is the first control built on the panel.
    ui_test_text(panel, message_popup_button - 1, text, sizeof text);
    s.text = text;
    GetPanelAttribute(panel, ATTR_WIDTH, &s.panel_width);
    GetCtrlAttribute(panel, message_popup_button, ATTR_LEFT, &s.button_left);
    s.modal = ui_test_is_modal(panel);
    return s;
}

std::string read_log()
{
    std::ifstream in(LINK_LOG_FILE);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class Mensajes : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char arg0[] = "mensajes_test";
        char *argv[] = {arg0, nullptr};
        ASSERT_EQ(1, InitCVIRTEEx(1, argv));
        // The link log goes to the current folder.
        ASSERT_EQ(0, chdir(wt_config_dir()));
    }
    void SetUp() override
    {
        std::remove(LINK_LOG_FILE);
        table_ = new_label_table(LABEL_TABLE_MIN_SLOTS);
        table_[LABEL_COM_PORT_ERROR] = "Port error";
        table_[LABEL_PORT_WRITE_ERROR] = "Write error";
        table_[LABEL_NO_ANSWER] = "No answer";
        table_[LABEL_CRC_ERROR] = "CRC error";
        etiqueta = table_;
        VEXO_Loggea_errores_comunicacion = 0;
        VEXO_Visualiza_errores_comunicacion = 0;
    }
    void TearDown() override
    {
        VEXO_Loggea_errores_comunicacion = 0;
        VEXO_Visualiza_errores_comunicacion = 0;
        etiqueta = nullptr;
    }

    // Shows the message, looking at the popup after 0.2 s (pressing its button when asked).
    double show(const char *title, const char *text, bool press, Seen *seen)
    {
        InsideLoop user([&] {
            if (message_popup_panel) {
                *seen = look_at_popup();
                if (press)
                    ui_test_commit(message_popup_panel, message_popup_button);
            }
        }, 0.2);
        int panels = ui_test_panel_count();
        double start = Timer();
        Vexo_Visualiza_mensaje_de_error(title, text);
        double took = Timer() - start;
        EXPECT_EQ(panels, ui_test_panel_count()) << "the popup's panel is discarded";
        EXPECT_EQ(0, message_popup_panel);
        return took;
    }

    const char **table_ = nullptr;
};

TEST_F(Mensajes, OtherTextsShowForTwoSeconds)
{
    Seen seen;
    double took = show("TCP/IP", "Hola", false, &seen);
    EXPECT_GE(took, 2.0);
    EXPECT_LT(took, 2.6);
    EXPECT_EQ("TCP/IP", seen.title);
    EXPECT_EQ("Hola", seen.text);
    EXPECT_EQ(1, seen.modal);
    // A text narrower than 90 pixels still gets the 130-pixel panel, button in the middle.
    EXPECT_EQ(130, seen.panel_width);
    EXPECT_EQ(27, seen.button_left);
}

TEST_F(Mensajes, OkEndsThePopupAtOnce)
{
    Seen seen;
    double took = show("FT1.2", "A rather longer message text that needs a wider panel than the least", true, &seen);
    EXPECT_LT(took, 1.0);
    EXPECT_GT(seen.panel_width, 130);
    // The 75-pixel button sits in the middle: whole pixels on an odd width leave its margins at
    // most two pixels apart.
    const int right_margin = seen.panel_width - seen.button_left - 75;
    EXPECT_LE(std::abs(right_margin - seen.button_left), 2) << seen.panel_width << " " << seen.button_left;
}

TEST_F(Mensajes, LinkErrorsFollowTheSwitches)
{
    const std::string crc = std::string(etiqueta[LABEL_CRC_ERROR]) + "\n(slave 1, function 3)";
    const std::regex line(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d CRC error \(slave 1, function 3\)\n)");

    // Both switches off: nothing shown, nothing logged, at once.
    Seen seen;
    double took = show("Error - KLV6401", crc.c_str(), false, &seen);
    EXPECT_LT(took, 0.5);
    EXPECT_EQ("", seen.title);
    EXPECT_EQ("", read_log());

    // Logging on: one line with the line feed made a blank; still nothing shown.
    VEXO_Loggea_errores_comunicacion = 1;
    took = show("Error - KLV6401", crc.c_str(), false, &seen);
    EXPECT_LT(took, 0.5);
    EXPECT_EQ("", seen.title);
    EXPECT_TRUE(std::regex_match(read_log(), line)) << read_log();

    // Every line feed of the text is a blank: a log line stays one line.
    std::remove(LINK_LOG_FILE);
    show("Error", (crc + "\n(retry 2)").c_str(), false, &seen);
    EXPECT_TRUE(std::regex_match(
        read_log(), std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d CRC error \(slave 1, function 3\) \(retry 2\)\n)")))
        << read_log();

    // Every other control byte is a blank too, so that a terminal showing the log draws no line
    // the text did not hold; bytes of other letters stay as they are.
    const struct {
        const char *what, *text, *logged;
    } controls[] = {
        {"carriage return", "CRC error\r12-01-2020 00:00:00 forged", "CRC error 12-01-2020 00:00:00 forged"},
        {"escape sequence", "CRC error\x1b[2K\x1b[1Gforged", "CRC error [2K [1Gforged"},
        {"other controls", "CRC error\t\x01\x1f\x7f\x08" "end", "CRC error     end"},
        {"other letters", "CRC error (r\xc3\xa9ponse)", "CRC error (r\xc3\xa9ponse)"},
    };
    for (const auto &c : controls) {
        std::remove(LINK_LOG_FILE);
        show("Error", c.text, false, &seen);
        const std::string logged = read_log();
        EXPECT_EQ(std::string(" ") + c.logged + "\n", logged.substr(std::min(logged.size(), size_t{19}))) << c.what;
    }

    // A text without a line feed of its own still ends its line; a long one is cut to the line.
    std::remove(LINK_LOG_FILE);
    show("Error", "No answer", false, &seen);
    show("Error", (std::string("No answer ") + std::string(400, 'x')).c_str(), false, &seen);
    std::string log = read_log();
    ASSERT_EQ(2, std::count(log.begin(), log.end(), '\n')) << log;
    EXPECT_EQ(std::string::npos, log.find("No answerNo answer"));
    size_t first_end = log.find('\n');
    EXPECT_EQ(static_cast<size_t>(LINK_LOG_LINE_SIZE - 1), log.size() - first_end - 1);

    // Display on: the link error is shown as well.
    VEXO_Visualiza_errores_comunicacion = 1;
    took = show("Error", crc.c_str(), true, &seen);
    EXPECT_EQ(crc, seen.text);
}

TEST_F(Mensajes, LogIsAnOwnerOnlyRegularFile)
{
    VEXO_Loggea_errores_comunicacion = 1;
    Seen seen;
    struct stat info;
    show("Error", "No answer", false, &seen);
    ASSERT_EQ(0, lstat(LINK_LOG_FILE, &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);

    // A log that others may read is made owner-only before anything more goes into it.
    std::remove(LINK_LOG_FILE);
    std::ofstream(LINK_LOG_FILE) << "earlier\n";
    ASSERT_EQ(0, chmod(LINK_LOG_FILE, 0644));
    show("Error", "No answer", false, &seen);
    ASSERT_EQ(0, lstat(LINK_LOG_FILE, &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    EXPECT_EQ(0u, read_log().find("earlier\n"));
    EXPECT_NE(std::string::npos, read_log().find(" No answer\n"));

    // A link planted in the log's place leaves its target untouched and gets nothing written.
    std::remove(LINK_LOG_FILE);
    const std::string target = std::string(wt_config_dir()) + "/log-target";
    std::ofstream(target) << "kept\n";
    ASSERT_EQ(0, symlink(target.c_str(), LINK_LOG_FILE));
    show("Error", "No answer", false, &seen);
    std::ifstream in(target);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ("kept\n", all.str());
    std::remove(LINK_LOG_FILE);
    std::remove(target.c_str());

    // A hard link to another file of the user: that file is neither appended to nor made
    // owner-only.
    std::ofstream(target) << "kept\n";
    ASSERT_EQ(0, chmod(target.c_str(), 0644));
    ASSERT_EQ(0, link(target.c_str(), LINK_LOG_FILE));
    show("Error", "No answer", false, &seen);
    ASSERT_EQ(0, stat(target.c_str(), &info));
    EXPECT_EQ(0644u, info.st_mode & 0777);
    std::ifstream linked(target);
    std::stringstream linked_text;
    linked_text << linked.rdbuf();
    EXPECT_EQ("kept\n", linked_text.str());
    std::remove(LINK_LOG_FILE);
    std::remove(target.c_str());

    // A FIFO in its place: no wait for a reader, and a reader gets nothing. Should the message
    // wait for one all the same, a reader comes after 1.5 s so that the test ends.
    ASSERT_EQ(0, mkfifo(LINK_LOG_FILE, 0600));
    std::string late_reader_got;
    std::thread late_reader([&] {
        usleep(1500000);
        const int fd = open(LINK_LOG_FILE, O_RDONLY | O_NONBLOCK);
        pollfd p = {fd, POLLIN, 0};
        char buffer[512];
        ssize_t n = 0;
        if (fd >= 0 && poll(&p, 1, 1000) > 0 && (n = read(fd, buffer, sizeof buffer)) > 0)
            late_reader_got.assign(buffer, (size_t)n);
        close(fd);
    });
    EXPECT_LT(show("Error", "No answer", false, &seen), 0.5);
    late_reader.join();
    EXPECT_EQ("", late_reader_got);
    const int reader = open(LINK_LOG_FILE, O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_LT(show("Error", "No answer", false, &seen), 0.5);
    char byte;
    EXPECT_EQ(0, read(reader, &byte, 1)) << "the writer has gone without writing";
    close(reader);
    std::remove(LINK_LOG_FILE);
}

// An entry that the disk cannot take whole leaves nothing of itself in the log, so that the next
// one, once there is room again, starts a line of its own.
TEST_F(Mensajes, LogEntryOnAFullDiskLeavesNothingOfItself)
{
    VEXO_Loggea_errores_comunicacion = 1;
    Seen seen;
    show("Error", "No answer", false, &seen);
    const std::string before = read_log();
    {
        FilesCannotGrow full(before.size() + 10);
        show("Error", "CRC error", false, &seen);
    }
    EXPECT_EQ(before, read_log());
    show("Error", "Port error", false, &seen);
    const std::regex lines(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d No answer\n\d\d-\d\d-\d{4} \d\d:\d\d:\d\d Port error\n)");
    EXPECT_TRUE(std::regex_match(read_log(), lines)) << read_log();
}

// Two copies of the program logging at once, one of them on a disk that is full for it: what it
// cuts back of its own entries never takes an entry of the other's, and nothing partial stays.
TEST_F(Mensajes, EntryCutOnAFullDiskLeavesTheOtherWritersEntries)
{
    constexpr int kEntries = 8000;
    constexpr rlim_t kLimit = 64 * 1024;
    // The squeezed copy's entries never fit, so that it cuts one back at every try while the
    // other's entries fill the file up to the limit.
    const std::string squeezed_entry = std::string(kLimit, 's') + "\n";
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    const pid_t squeezed = fork();
    ASSERT_GE(squeezed, 0);
    if (squeezed == 0) {
        close(done[1]);
        FilesCannotGrow full(kLimit);
        pollfd other_done = {done[0], POLLIN, 0};
        while (poll(&other_done, 1, 0) == 0)
            append_private_entry(LINK_LOG_FILE, squeezed_entry.data(), squeezed_entry.size());
        _exit(0);
    }
    close(done[0]);
    std::vector<std::string> told;
    for (int i = 0; i < kEntries; ++i) {
        const std::string entry = "entry " + std::to_string(i) + "\n";
        if (append_private_entry(LINK_LOG_FILE, entry.data(), entry.size()) == 0)
            told.push_back(entry.substr(0, entry.size() - 1));
    }
    close(done[1]);
    ASSERT_EQ(waitpid(squeezed, nullptr, 0), squeezed);

    const std::string log = read_log();
    std::istringstream lines(log);
    std::vector<std::string> found;
    int partial = log.empty() || log.back() == '\n' ? 0 : 1;
    for (std::string line; std::getline(lines, line);) {
        const bool whole_entry = line.rfind("entry ", 0) == 0 && line.size() > 6 &&
                                 line.find_first_not_of("0123456789", 6) == std::string::npos;
        if (whole_entry)
            found.push_back(line);
        else if (line + "\n" != squeezed_entry)
            ++partial;
    }
    std::sort(told.begin(), told.end());
    std::sort(found.begin(), found.end());
    std::vector<std::string> lost;
    std::set_difference(told.begin(), told.end(), found.begin(), found.end(), std::back_inserter(lost));
    EXPECT_EQ(told.size(), static_cast<size_t>(kEntries));
    EXPECT_EQ(lost.size(), 0u) << "of " << told.size() << " entries told written";
    EXPECT_EQ(partial, 0);
}

TEST_F(Mensajes, EmptyLabelNamesNoLinkError)
{
    table_[LABEL_PORT_WRITE_ERROR] = "";
    VEXO_Loggea_errores_comunicacion = 1;
    Seen seen;
    show("JBus", "Cannot work at the requested speed", true, &seen);
    EXPECT_EQ("Cannot work at the requested speed", seen.text);
    EXPECT_EQ("", read_log());
}

TEST_F(Mensajes, SelfClosingMessageCountsDown)
{
    std::vector<std::string> labels;
    auto watch = [&] {
        if (message_popup_panel) {
            char text[128] = "";
            ui_test_label(message_popup_panel, message_popup_button, text, sizeof text);
            if (labels.empty() || labels.back() != text)
                labels.push_back(text);
        }
        return true;
    };
    {
        InsideLoop user(InsideLoop::Repeating{}, watch, 0.05);
        double start = Timer();
        EXPECT_EQ(0, Vexo_GEN_Visualiza_mensaje_de_AUTODESTRUCCION("Aviso", "Se cierra solo", "Cerrar", 2.5, 1));
        double took = Timer() - start;
        EXPECT_GE(took, 2.5);
        EXPECT_LT(took, 3.2);
    }
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ("Cerrar", labels.front());
    EXPECT_TRUE(std::regex_match(labels[1], std::regex(R"(Cerrar \(0[0-2] s\))"))) << labels[1];

    // Pressing the button.
    InsideLoop user([&] { ui_test_commit(message_popup_panel, message_popup_button); }, 0.2);
    int panels = ui_test_panel_count();
    EXPECT_EQ(-1, Vexo_GEN_Visualiza_mensaje_de_AUTODESTRUCCION("Aviso", "Se cierra solo", "Cerrar", 5.0, 0));
    EXPECT_EQ(panels, ui_test_panel_count());
}

} // namespace
