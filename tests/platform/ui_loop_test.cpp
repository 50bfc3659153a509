// Start-up, event loops, user events, timers and the sockets of the TCP layer in the main loop.

#include "platform/tcp/tcpsupp.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "tests/support/loopback.h"

namespace {

void init()
{
    static char arg0[] = "ui_loop_test";
    static char *argv[] = {arg0, nullptr};
    ASSERT_EQ(InitCVIRTEEx(1, argv, nullptr), 1);
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Without a display the program must not start: InitCVIRTEEx gives 0 and says why in one line.
// The check runs in a fresh copy of this program, since this one already has its display.
TEST(UiStart, NoDisplayFailsWithOneLine)
{
    if (std::getenv("UI_LOOP_TEST_CHILD")) {
        // The test start-up chooses the offscreen platform for every program; undo that here.
        unsetenv("QT_QPA_PLATFORM");
        static char arg0[] = "klv6401";
        static char *argv[] = {arg0, nullptr};
        std::_Exit(InitCVIRTEEx(1, argv, nullptr) == 0 ? 0 : 1);
    }
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("UI_LOOP_TEST_CHILD", "1", 1);
        execl("/proc/self/exe", "ui_loop_test", "--gtest_filter=UiStart.NoDisplayFailsWithOneLine", nullptr);
        _exit(3);
    }
    close(err[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    std::string line = text.substr(0, text.find('\n') + 1);
    EXPECT_NE(line.find("klv6401: no display"), std::string::npos) << text;
    EXPECT_NE(text.find("DISPLAY is not set"), std::string::npos) << text;
}

TEST(UiLoop, NestedLoopsEndInnermostFirst)
{
    init();
    EXPECT_EQ(QuitUserInterface(1), UIE_NO_LOOP);
    int inner = 0;
    QTimer::singleShot(0, [&inner] {
        QTimer::singleShot(0, [] { QuitUserInterface(7); });
        inner = RunUserInterface();
        QuitUserInterface(3);
    });
    EXPECT_EQ(RunUserInterface(), 3);
    EXPECT_EQ(inner, 7);
}

int g_commits = 0;
int count_commit(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        ++g_commits;
    return 0;
}

TEST(UiLoop, GetUserEventTakesEveryCommit)
{
    init();
    int panel = NewPanel(0, "events", VAL_AUTO_CENTER, VAL_AUTO_CENTER, 100, 200);
    int plain = NewCtrl(panel, CTRL_COMMAND_BUTTON, "plain", 10, 10);
    int withCallback = NewCtrl(panel, CTRL_COMMAND_BUTTON, "callback", 50, 10);
    InstallCtrlCallback(panel, withCallback, count_commit, nullptr);
    DisplayPanel(panel);
    int p = 0, c = 0;
    EXPECT_EQ(GetUserEvent(VAL_NO_WAIT, &p, &c), EVENT_NONE);

    g_commits = 0;
    ui_test_commit(panel, plain);
    ui_test_commit(panel, withCallback);
    EXPECT_EQ(g_commits, 1);
    EXPECT_EQ(GetUserEvent(VAL_NO_WAIT, &p, &c), EVENT_COMMIT);
    EXPECT_EQ(p, panel);
    EXPECT_EQ(c, plain);
    EXPECT_EQ(GetUserEvent(VAL_NO_WAIT, &p, &c), EVENT_COMMIT);
    EXPECT_EQ(c, withCallback);
    EXPECT_EQ(GetUserEvent(VAL_NO_WAIT, &p, &c), EVENT_NONE);

    // Waiting runs the loop until a commit arrives.
    QTimer::singleShot(30, [panel, plain] { ui_test_commit(panel, plain); });
    EXPECT_EQ(GetUserEvent(VAL_WAIT, &p, &c), EVENT_COMMIT);
    EXPECT_EQ(c, plain);

    // A discarded panel's pending commits go with it.
    ui_test_commit(panel, plain);
    DiscardPanel(panel);
    EXPECT_EQ(GetUserEvent(VAL_NO_WAIT, &p, &c), EVENT_NONE);
}

int g_ticks = 0;
int count_tick(int, int, int event, void *, int, int)
{
    if (event == EVENT_TIMER_TICK)
        ++g_ticks;
    return 0;
}

int timer_on(int panel, double interval)
{
    int timer = NewCtrl(panel, CTRL_TIMER, "", 0, 0);
    SetCtrlAttribute(panel, timer, ATTR_INTERVAL, interval);
    InstallCtrlCallback(panel, timer, count_tick, nullptr);
    return timer;
}

void run_loop_for(int ms)
{
    QTimer::singleShot(ms, [] { QuitUserInterface(0); });
    RunUserInterface();
}

TEST(UiTimer, TicksOnHiddenPanelsAndStopsWhenDisabled)
{
    init();
    int panel = NewPanel(0, "hidden", 0, 0, 100, 100);  // never displayed
    int timer = timer_on(panel, 0.02);
    g_ticks = 0;
    run_loop_for(200);
    EXPECT_GE(g_ticks, 2);

    SetCtrlAttribute(panel, timer, ATTR_ENABLED, 0);
    g_ticks = 0;
    run_loop_for(100);
    EXPECT_EQ(g_ticks, 0);
    EXPECT_EQ(ui_test_timer_tick(panel, timer), 0);
    SetCtrlAttribute(panel, timer, ATTR_ENABLED, 1);
    EXPECT_EQ(ui_test_timer_tick(panel, timer), 1);
    EXPECT_EQ(g_ticks, 1);
    DiscardPanel(panel);
}

TEST(UiTimer, TicksMissedWhileBlockedArriveAsOne)
{
    init();
    int panel = NewPanel(0, "blocked", 0, 0, 100, 100);
    timer_on(panel, 0.02);
    ProcessSystemEvents();
    g_ticks = 0;
    sleep_ms(250);  // ten intervals with the thread busy
    ProcessSystemEvents();
    EXPECT_EQ(g_ticks, 1);
    DiscardPanel(panel);
}

TEST(UiTimer, ResetTimerStartsAFullInterval)
{
    init();
    int panel = NewPanel(0, "reset", 0, 0, 100, 100);
    int timer = timer_on(panel, 0.3);
    run_loop_for(200);
    // Without the restart the next tick would fall due within 100 ms of here (sooner when the
    // loop above ran late on a busy machine); with it, a whole interval on.
    g_ticks = 0;
    const auto reset_at = std::chrono::steady_clock::now();
    ResetTimer(panel, timer);
    for (int i = 0; i < 200 && g_ticks == 0; ++i)
        run_loop_for(5);
    ASSERT_GT(g_ticks, 0);
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - reset_at).count(), 0.29);
    EXPECT_EQ(ResetTimer(panel, NewCtrl(panel, CTRL_COMMAND_BUTTON, "x", 0, 0)), UIE_WRONG_TYPE);
    DiscardPanel(panel);
}

int g_nested = 0, g_depth = 0;
int slow_tick(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    ++g_depth;
    g_nested = std::max(g_nested, g_depth);
    for (int i = 0; i < 5; ++i) {  // like an event-history download: pending events between steps
        sleep_ms(15);
        ProcessSystemEvents();
    }
    --g_depth;
    return 0;
}

TEST(UiTimer, ATickNeverEntersItsOwnRunningCallback)
{
    init();
    int panel = NewPanel(0, "slow", 0, 0, 100, 100);
    int timer = NewCtrl(panel, CTRL_TIMER, "", 0, 0);
    SetCtrlAttribute(panel, timer, ATTR_INTERVAL, 0.01);
    InstallCtrlCallback(panel, timer, slow_tick, nullptr);
    g_nested = 0;
    run_loop_for(150);
    EXPECT_EQ(g_nested, 1);
    DiscardPanel(panel);
}

int g_tcpEvents = 0;
int tcp_count(unsigned, int xType, int, void *)
{
    if (xType == TCP_DATAREADY)
        ++g_tcpEvents;
    return 0;
}
int server_cb(unsigned handle, int xType, int, void *)
{
    if (xType == TCP_DATAREADY) {
        char buf[16];
        int n = ServerTCPRead(handle, buf, sizeof buf, 100);
        if (n > 0)
            ServerTCPWrite(handle, buf, static_cast<unsigned>(n), 100);
    }
    return 0;
}

// The transport's wait calls ProcessTCPEvents between its delays: only socket callbacks may run
// there, never a timer or a user's click. In the main loop the same callbacks fire by themselves.
TEST(UiLoop, TcpCallbacksRunInTheLoopAndAloneInProcessTcpEvents)
{
    init();
    const unsigned port = static_cast<unsigned>(free_tcp_port());
    ASSERT_EQ(RegisterTCPServer(port, server_cb, nullptr), 0);
    unsigned client = 0;
    ASSERT_EQ(ConnectToTCPServer(&client, port, "127.0.0.1", tcp_count, nullptr, 1000), 0);

    int panel = NewPanel(0, "busy", 0, 0, 100, 100);
    int button = NewCtrl(panel, CTRL_COMMAND_BUTTON, "b", 0, 0);
    InstallCtrlCallback(panel, button, count_commit, nullptr);
    DisplayPanel(panel);
    timer_on(panel, 0.01);
    ProcessSystemEvents();

    g_ticks = g_commits = g_tcpEvents = 0;
    QTimer::singleShot(0, [panel, button] { ui_test_commit(panel, button); });
    ASSERT_EQ(ClientTCPWrite(client, "ping", 4, 500), 4);
    sleep_ms(50);  // the echo is back and a timer tick is due
    for (int i = 0; i < 20 && g_tcpEvents == 0; ++i) {
        ProcessTCPEvents();
        sleep_ms(10);
    }
    EXPECT_EQ(g_tcpEvents, 1);
    EXPECT_EQ(g_ticks, 0);
    EXPECT_EQ(g_commits, 0);
    char reply[8];
    EXPECT_EQ(ClientTCPRead(client, reply, sizeof reply, 100), 4);

    // In the main loop the data callback fires through the loop's own watch on the socket.
    g_tcpEvents = 0;
    ASSERT_EQ(ClientTCPWrite(client, "pong", 4, 500), 4);
    for (int i = 0; i < 100 && g_tcpEvents == 0; ++i)
        run_loop_for(10);
    EXPECT_EQ(g_tcpEvents, 1);
    EXPECT_EQ(g_commits, 1);
    EXPECT_GT(g_ticks, 0);

    DisconnectFromTCPServer(client);
    UnregisterTCPServer(port);
    DiscardPanel(panel);
}

TEST(UiLoop, MouseCursor)
{
    init();
    int cursor = 0;
    EXPECT_EQ(SetMouseCursor(VAL_BUSY_CURSOR), 0);
    GetMouseCursor(&cursor);
    EXPECT_EQ(cursor, VAL_BUSY_CURSOR);
    EXPECT_EQ(SetMouseCursor(VAL_DEFAULT_CURSOR), 0);
    GetMouseCursor(&cursor);
    EXPECT_EQ(cursor, VAL_DEFAULT_CURSOR);
    EXPECT_LT(SetMouseCursor(12345), 0);
}

}  // namespace
