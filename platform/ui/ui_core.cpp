// Start-up, event loops, the dispatcher, panels and menu bars.

#include "platform/ui/ui_internal.h"
#include "platform/tcp/tcpsupp.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace ui {

// Every piece of module state (panels, menu bars, the user-event queue, loops, popups, cursor)
// lives in this one function-local static, which is built on first call and shared by all
// functions below.
State &state()
{
    static State s;
    return s;
}

// Callers look a panel up again after any callback or recursion rather than keep the pointer,
// because a callback may discard the panel and erase it from this map.
Panel *find_panel(int panel)
{
    auto &panels = state().panels;
    auto it = panels.find(panel);
    return it == panels.end() ? nullptr : it->second.get();
}

Control *find_control(int panel, int control)
{
    Panel *p = find_panel(panel);
    if (!p)
        return nullptr;
    auto it = p->controls.find(control);
    return it == p->controls.end() ? nullptr : it->second.get();
}

MenuBar *find_menu_bar(int menuBar)
{
    auto &bars = state().menuBars;
    auto it = bars.find(menuBar);
    return it == bars.end() ? nullptr : &it->second;
}

// A relative name that does not exist from the current directory is retried beside the executable.
// For example, "panel.uir" with the executable in /opt/app/bin becomes /opt/app/bin/panel.uir if
// that file exists. Otherwise, or when no Qt application exists yet, the name comes back
// unchanged. A null or empty name gives an empty string.
std::string resolve_file(const char *name)
{
    if (!name || !*name)
        return {};
    QFileInfo given(QString::fromUtf8(name));
    if (given.isAbsolute() || given.exists() || !QCoreApplication::instance())
        return name;
    QString beside = QCoreApplication::applicationDirPath() + "/" + QString::fromUtf8(name);
    if (QFileInfo::exists(beside))
        return beside.toStdString();
    return name;
}

// A size of zero in out means the caller gave no size, so unsizedLimit is used instead. The text
// is cut to fit and is always NUL-terminated. For example, size 5 with "hello world" copies "hell"
// and then '\0'.
int copy_text(const std::string &text, UiTextOut out, std::size_t unsizedLimit)
{
    if (!out.data)
        return UIE_INVALID_VALUE;
    std::size_t size = out.size ? out.size : unsizedLimit;
    if (size == 0)
        return UIE_INVALID_VALUE;
    std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out.data, text.data(), n);
    out.data[n] = '\0';
    return 0;
}

// ---- The panel window -----------------------------------------------------------------------

class PanelWindow : public QWidget {
public:
    // The panel is remembered by handle, not by pointer, so each event looks it up fresh and finds
    // nothing once the panel has been discarded.
    PanelWindow(int handle, QWidget *parent) : QWidget(parent, Qt::Window), handle_(handle) {}

protected:
    // The window never closes by itself: the program decides what the close box means.
    void closeEvent(QCloseEvent *event) override
    {
        // Ignoring the event keeps the window open. The close is then posted to the event loop
        // with a zero-delay timer, so the program's callbacks run outside Qt's close handling. The
        // handle is captured by value because the window may be gone by then.
        event->ignore();
        int handle = handle_;
        QTimer::singleShot(0, [handle] { press_close_box(handle); });
    }
    // Escape leaves a popup panel, or a dialog (a panel with a button that Return presses), as
    // its close box would, as it leaves the message popups.
    void keyPressEvent(QKeyEvent *event) override
    {
        Panel *p = find_panel(handle_);
        // Only a bare Escape counts. Escape with any modifier falls through to normal key
        // handling.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && p &&
            (p->popup || p->defaultControl > 0)) {
            int handle = handle_;
            QTimer::singleShot(0, [handle] { press_close_box(handle); });
            return;
        }
        // Return that no control took presses the panel's default button, as in a dialog.
        bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // The keypad modifier is masked out so that keypad Enter acts like Return. Any other
        // modifier stops the default button from being pressed.
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == 0 && p && p->defaultControl > 0) {
            Control *c = find_control(handle_, p->defaultControl);
            // The cast relies on the default control being a command button, which
            // SetPanelAttribute enforces when ATTR_DEFAULT_CTRL is set. A dimmed or hidden default
            // button is not pressed.
            if (c && c->widget && control_takes_input(*p, *c)) {
                static_cast<QPushButton *>(c->widget.data())->click();
                return;
            }
        }
        QWidget::keyPressEvent(event);
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::ActivationChange) {
            int handle = handle_;
            // Whether the window gained or lost focus is decided now. By the time the posted call
            // runs, activation may have changed again.
            int kind = isActiveWindow() ? EVENT_GOT_FOCUS : EVENT_LOST_FOCUS;
            QTimer::singleShot(0, [handle, kind] { send_panel_event(handle, kind); });
        }
        QWidget::changeEvent(event);
    }

private:
    int handle_;
};

bool panel_takes_input(const Panel &panel)
{
    // A hidden or destroyed window, or a dimmed panel, takes no input. While any modal window is
    // up, only the panel that owns that window takes input.
    if (!panel.window || !panel.window->isVisible() || panel.dimmed)
        return false;
    QWidget *modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == panel.window.data();
}

bool control_takes_input(const Panel &panel, const Control &control)
{
    // Indicator controls never take input, even when visible and not dimmed.
    return panel_takes_input(panel) && control.visible && !control.dimmed && control.mode != VAL_INDICATOR;
}

// ---- Dispatcher ---------------------------------------------------------------------------

static void queue_user_event(int panelOrBar, int controlOrItem, int cause = UI_COMMIT_OTHER)
{
    // Nobody may ever read the queue (most programs never call GetUserEvent): keep the newest.
    constexpr std::size_t kMaxQueued = 256;
    // Once 256 events are queued, each new event drops the oldest one. For example, the 257th push
    // removes the first.
    auto &q = state().userEvents;
    if (q.size() >= kMaxQueued)
        q.pop_front();
    q.push_back({panelOrBar, controlOrItem, cause});
}

void send_control_event(int panel, int control, int event, int eventData1, int eventData2)
{
    Control *c = find_control(panel, control);
    if (!c || !c->callback)
        return;
    // The callback and its data are copied before the call because the callback may discard the
    // control. inCallback is then cleared through a fresh lookup, and only if the control still
    // exists.
    CtrlCallbackPtr cb = c->callback;
    void *data = c->callbackData;
    c->inCallback = true;
    cb(panel, control, event, data, eventData1, eventData2);
    if (Control *again = find_control(panel, control))
        again->inCallback = false;
}

void send_commit(int panel, int control, int eventData1, int eventData2, int cause)
{
    if (!find_control(panel, control))
        return;
    // The commit is queued before the callback runs, so a GetUserEvent call made inside the
    // callback already sees it.
    queue_user_event(panel, control, cause);
    send_control_event(panel, control, EVENT_COMMIT, eventData1, eventData2);
}

void send_panel_event(int panel, int event)
{
    Panel *p = find_panel(panel);
    if (!p || !p->callback)
        return;
    PanelCallbackPtr cb = p->callback;
    cb(panel, event, p->callbackData, 0, 0);
}

void send_timer_tick(int panel, int control)
{
    Control *c = find_control(panel, control);
    // A tick that falls due while the timer's own callback still runs is the same tick late.
    if (!c || c->style != CTRL_TIMER || !c->enabled || c->inCallback)
        return;
    // The inCallback check keeps a slow timer callback from being re-entered by its own ticks.
    send_control_event(panel, control, EVENT_TIMER_TICK, 0, 0);
}

void send_menu_pick(int menuBar, int item)
{
    MenuBar *bar = find_menu_bar(menuBar);
    if (!bar)
        return;
    auto it = bar->items.find(item);
    // Submenu entries and dimmed items never fire. The panel, callback and data are copied first
    // because the callback may change or discard the bar.
    if (it == bar->items.end() || it->second.isMenu || it->second.dimmed)
        return;
    int panel = bar->panel;
    MenuCallbackPtr cb = it->second.callback;
    void *data = it->second.callbackData;
    // The bar handle is stored negated so GetUserEvent and DiscardPanel can tell menu picks apart
    // from panel commits in the same queue.
    queue_user_event(-menuBar, item);
    if (cb)
        cb(menuBar, item, data, panel);
}

void press_close_box(int panel)
{
    Panel *p = find_panel(panel);
    if (!p || !panel_takes_input(*p))
        return;
    // The close control is read before the panel callback runs, because that callback may discard
    // the panel or change its close control. The control is then looked up again afterwards.
    int closeControl = p->closeControl;
    send_panel_event(panel, EVENT_CLOSE);
    // A dimmed close control takes no input, whichever way it is pressed (a hidden one does:
    // dialogs close through a hidden cancel button).
    Control *c = closeControl ? find_control(panel, closeControl) : nullptr;
    if (c && !c->dimmed)
        send_commit(panel, closeControl);
}

// ---- Panels -------------------------------------------------------------------------------

static Qt::WindowFlags window_flags(const Panel &p)
{
    // CustomizeWindowHint turns off the platform's default title-bar buttons, so only the buttons
    // added below appear. Maximize is offered only when the panel is also sizable.
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (p.closeItemVisible)
        f |= Qt::WindowCloseButtonHint;
    if (p.canMinimize)
        f |= Qt::WindowMinimizeButtonHint;
    if (p.canMaximize && p.sizable)
        f |= Qt::WindowMaximizeButtonHint;
    return f;
}

void apply_panel_geometry(Panel &p)
{
    if (!p.window || !p.content)
        return;
    // The content area is fixed to the panel's size. The window then shrinks or grows around it,
    // including any menu bar, and the window's resulting size is what centring uses.
    p.content->setFixedSize(p.width, p.height);
    p.window->adjustSize();
    QSize size = p.window->sizeHint();
    // A child panel's position counts from its parent's corner, a top-level one's from the screen's.
    Panel *parent = find_panel(p.parent);
    QRect area;
    QPoint origin(0, 0);
    if (parent && parent->window) {
        area = QRect(0, 0, parent->window->width(), parent->window->height());
        origin = parent->window->pos();
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // Example: in an available area 1040 high starting at 0, a window 300 high gets top = (1040 -
    // 300) / 2 = 370. The centred value replaces VAL_AUTO_CENTER in the panel, so later reads
    // return the real position.
    if (p.top == VAL_AUTO_CENTER)
        p.top = area.top() + (area.height() - size.height()) / 2;
    if (p.left == VAL_AUTO_CENTER)
        p.left = area.left() + (area.width() - size.width()) / 2;
    // For a child panel the position is offset by the parent window's position. Both the parent's
    // area and the origin are taken from the parent's current geometry.
    p.window->move(origin.x() + p.left, origin.y() + p.top);
}

int title_text_width(const std::string &title)
{
    // The bold application font is used as the measure for title text. ui_title_width adds
    // kTitleBarAllowance on top of this width.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(QString::fromUtf8(title.c_str()));
}

Panel *create_panel(int parent, const char *title, int top, int left, int height, int width)
{
    State &s = state();
    if (!s.initialised)
        return nullptr;
    Panel *parentPanel = nullptr;
    // A parent of 0 makes a top-level panel. Any other parent must already exist, or no panel is
    // created.
    if (parent != 0 && !(parentPanel = find_panel(parent)))
        return nullptr;
    auto panel = std::make_unique<Panel>();
    Panel *p = panel.get();
    // Each new panel takes the next value of the state's counter as its handle.
    p->handle = s.nextPanel++;
    p->parent = parent;
    p->title = title ? title : "";
    p->top = top;
    p->left = left;
    // Non-positive sizes are raised to 1 here. SetPanelSize, by contrast, rejects them.
    p->height = height > 0 ? height : 1;
    p->width = width > 0 ? width : 1;
    // Passing the parent's window makes the panel a Qt child window, which stays with its parent.
    p->window = new PanelWindow(p->handle, parentPanel ? parentPanel->window.data() : nullptr);
    p->window->setWindowFlags(window_flags(*p));
    p->window->setWindowTitle(QString::fromUtf8(p->title.c_str()));
    auto *layout = new QVBoxLayout(p->window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // SetFixedSize makes the window's size follow the content plus any menu bar, so the user
    // cannot resize it through the layout.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    p->content = new QWidget(p->window);
    // This object name is what the background stylesheet set by ATTR_BACKCOLOR selects on.
    p->content->setObjectName("panelContent");
    layout->addWidget(p->content);
    s.panels.emplace(p->handle, std::move(panel));
    apply_panel_geometry(*p);
    return p;
}

int create_menu_bar(Panel &p)
{
    State &s = state();
    // A panel has at most one bar. A second call returns the existing handle instead of making
    // another.
    if (p.menuBar)
        return p.menuBar;
    MenuBar bar;
    bar.handle = s.nextMenuBar++;
    bar.panel = p.handle;
    bar.bar = new QMenuBar(p.window);
    // The bar is kept inside the panel window rather than moved to a platform-wide menu bar.
    bar.bar->setNativeMenuBar(false);
    // The layout's menu-bar slot places the bar above the content. Geometry is reapplied because
    // the window grows by the bar's height.
    static_cast<QVBoxLayout *>(p.window->layout())->setMenuBar(bar.bar);
    p.menuBar = bar.handle;
    s.menuBars.emplace(bar.handle, std::move(bar));
    apply_panel_geometry(p);
    return p.menuBar;
}

int add_menu_item(MenuBar &bar, int id, int parentMenu, bool isMenu, const std::string &name,
                  MenuCallbackPtr callback, bool separatorBefore)
{
    // Item ids must be positive and unique within the bar. Every rejection happens before any Qt
    // object is made, so a failed call changes nothing.
    if (id <= 0 || bar.items.count(id))
        return UIE_INVALID_MENU;
    MenuItem item;
    item.id = id;
    item.menu = parentMenu;
    item.isMenu = isMenu;
    item.name = name;
    item.callback = callback;
    QString text = QString::fromUtf8(name.c_str());
    // Items at the top of the bar must be menus. Only leaf items under a menu get a triggered
    // handler.
    if (parentMenu == 0) {
        if (!isMenu)
            return UIE_INVALID_MENU;
        item.qmenu = bar.bar->addMenu(text);
        item.action = item.qmenu->menuAction();
    } else {
        auto parent = bar.items.find(parentMenu);
        if (parent == bar.items.end() || !parent->second.isMenu)
            return UIE_INVALID_MENU;
        if (separatorBefore)
            parent->second.qmenu->addSeparator();
        if (isMenu) {
            item.qmenu = parent->second.qmenu->addMenu(text);
            item.action = item.qmenu->menuAction();
        } else {
            item.action = parent->second.qmenu->addAction(text);
            int handle = bar.handle;
            // The handler captures handles, not pointers, and rechecks at trigger time that the
            // bar and its panel still exist and that the panel takes input.
            QObject::connect(item.action, &QAction::triggered, [handle, id] {
                MenuBar *b = find_menu_bar(handle);
                Panel *p = b ? find_panel(b->panel) : nullptr;
                if (p && panel_takes_input(*p))
                    send_menu_pick(handle, id);
            });
        }
    }
    bar.items.emplace(id, std::move(item));
    return 0;
}

static void discard_menu_bar(int handle)
{
    // Queued picks from this bar are stored under its negated handle, so they are removed here
    // along with the bar.
    state().menuBars.erase(handle);
    auto &q = state().userEvents;
    for (auto it = q.begin(); it != q.end();)
        it = it->first == -handle ? q.erase(it) : it + 1;
}

static void forget_popup(int panel)
{
    // Every occurrence of the panel is removed, wherever it sits in the popup stack.
    auto &popups = state().popups;
    for (auto it = popups.begin(); it != popups.end();)
        it = *it == panel ? popups.erase(it) : it + 1;
}

}  // namespace ui

using namespace ui;

// ---- Start and loops ----------------------------------------------------------------------------

static bool local_x_display_exists(const char *display)
{
    // ":N" or ":N.S" names the local socket /tmp/.X11-unix/XN; other forms reach over the network.
    if (display[0] != ':')
        return true;
    // Example: ":1.0" gives number "1" and checks /tmp/.X11-unix/X1. A value such as "host:0"
    // returns true above without checking anything.
    std::string number;
    for (const char *p = display + 1; *p && *p != '.'; ++p)
        number += *p;
    struct stat st;
    std::string socketPath = "/tmp/.X11-unix/X" + number;
    return stat(socketPath.c_str(), &st) == 0;
}

// Why there is no display, or null when there is one. Qt would abort the process instead of
// failing when it cannot reach a display, so look first.
static const char *missing_display(int argc, char *argv[])
{
    // The platform comes from QT_QPA_PLATFORM, and the last "-platform NAME" argument overrides
    // it. Options after a colon are stripped, so "xcb:opt=1" becomes "xcb".
    std::string platform;
    if (const char *env = std::getenv("QT_QPA_PLATFORM"))
        platform = env;
    for (int i = 1; argv && i + 1 < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "-platform") == 0 && argv[i + 1])
            platform = argv[i + 1];
    platform = platform.substr(0, platform.find(':'));
    // These platforms draw without a desktop display, so no display check is made for them.
    if (platform == "offscreen" || platform == "minimal" || platform == "vnc" || platform == "linuxfb" ||
        platform == "eglfs")
        return nullptr;
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    const char *x11 = std::getenv("DISPLAY");
    // This is a prefix test, so any platform name starting with "wayland" needs WAYLAND_DISPLAY.
    if (platform.rfind("wayland", 0) == 0)
        return wayland && *wayland ? nullptr : "WAYLAND_DISPLAY is not set";
    if (x11 && *x11)
        return local_x_display_exists(x11) ? nullptr : "the X display named by DISPLAY is not running";
    // With no platform named and DISPLAY unset, a Wayland session is enough.
    if (platform.empty() && wayland && *wayland)
        return nullptr;
    return "DISPLAY is not set";
}

static void watch_socket(int fd)
{
    // The notifier is parented to the application and named after the descriptor, so
    // unwatch_socket can find it by name later.
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    notifier->setObjectName(QString("tcp-fd-%1").arg(fd));
    QObject::connect(notifier, &QSocketNotifier::activated, [fd] { tcp_dispatch_fd(fd); });
}

static void unwatch_socket(int fd)
{
    QString name = QString("tcp-fd-%1").arg(fd);
    // Clearing the object name means a later watch_socket on the same descriptor is not found and
    // removed when this notifier is finally freed.
    for (QSocketNotifier *n : QCoreApplication::instance()->findChildren<QSocketNotifier *>(name)) {
        // May run inside the notifier's own signal: switch it off now, free it later.
        n->setEnabled(false);
        n->setObjectName(QString());
        n->deleteLater();
    }
}

// Qt's offscreen platform warns about every window call it cannot carry out (raise, size hints);
// those say nothing about the program.
static QtMessageHandler g_previousHandler = nullptr;
static void quiet_platform_warnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only the offscreen plugin's "does not support" warnings are dropped. Every other message
    // goes on to the handler that was installed before.
    if (type == QtWarningMsg && message.startsWith("This plugin does not support"))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

int InitCVIRTEEx(int argc, char *argv[], void *)
{
    State &s = state();
    // A second call succeeds without doing anything.
    if (s.initialised)
        return 1;
    // An existing QApplication is reused as it is, and the display check is skipped.
    if (!QApplication::instance()) {
        if (const char *why = missing_display(argc, argv)) {
            // Only the part of the program name after the last slash is printed in the error
            // message.
            const char *name = argv && argc > 0 && argv[0] ? argv[0] : "program";
            if (const char *slash = std::strrchr(name, '/'))
                name = slash + 1;
            std::fprintf(stderr, "%s: no display to show the user interface on (%s)\n", name, why);
            return 0;
        }
        // QApplication keeps references to these for its whole life.
        static int keptArgc = 0;
        static std::vector<char *> keptArgv;
        for (int i = 0; argv && i < argc; ++i)
            keptArgv.push_back(argv[i]);
        if (keptArgv.empty())
            keptArgv.push_back(const_cast<char *>("klv6401"));
        // The count excludes the trailing null entry that is pushed next.
        keptArgc = static_cast<int>(keptArgv.size());
        keptArgv.push_back(nullptr);
        new QApplication(keptArgc, keptArgv.data());
    }
    g_previousHandler = qInstallMessageHandler(quiet_platform_warnings);
    // Closing windows never ends the program. Only QuitUserInterface ends a loop.
    QApplication::setQuitOnLastWindowClosed(false);
    if (QStyle *style = QStyleFactory::create("Fusion"))
        QApplication::setStyle(style);
    // The TCP module is handed the watch and unwatch functions, so its sockets are served by this
    // event loop.
    tcp_attach_loop(watch_socket, unwatch_socket);
    s.initialised = true;
    return 1;
}

int RunUserInterface(void)
{
    State &s = state();
    if (!s.initialised)
        return UIE_NOT_INITIALISED;
    QEventLoop loop;
    // Loops nest, for example when a callback calls RunUserInterface again. Each loop is on the
    // stack only while it runs.
    s.loops.push_back(&loop);
    int result = loop.exec();
    s.loops.pop_back();
    return result;
}

int QuitUserInterface(int value)
{
    State &s = state();
    if (s.loops.empty())
        return UIE_NO_LOOP;
    // Only the innermost running loop exits, and its RunUserInterface call returns value.
    s.loops.back()->exit(value);
    return 0;
}

int ProcessSystemEvents(void)
{
    if (!state().initialised)
        return UIE_NOT_INITIALISED;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return 0;
}

int GetUserEvent(int waitMode, int *panelOrMenuBar, int *controlOrMenuItem)
{
    State &s = state();
    if (!s.initialised)
        return UIE_NOT_INITIALISED;
    // One pass over pending events is made first. After that, only VAL_WAIT blocks until something
    // is queued, and any other mode returns EVENT_NONE if the queue is still empty.
    if (s.userEvents.empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (waitMode == VAL_WAIT && s.userEvents.empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (s.userEvents.empty())
        return EVENT_NONE;
    auto [first, second, cause] = s.userEvents.front();
    s.userEvents.pop_front();
    // The cause of the event just taken is kept so ui_last_user_event_cause can report it
    // afterwards.
    s.lastUserEventCause = cause;
    // Menu picks are queued with the menu bar's handle negated, to keep them apart from panels.
    if (panelOrMenuBar)
        *panelOrMenuBar = first < 0 ? -first : first;
    if (controlOrMenuItem)
        *controlOrMenuItem = second;
    return EVENT_COMMIT;
}

int ui_last_user_event_cause(void)
{
    return state().lastUserEventCause;
}

int SetMouseCursor(int cursorStyle)
{
    State &s = state();
    if (!s.initialised)
        return UIE_NOT_INITIALISED;
    if (cursorStyle != VAL_DEFAULT_CURSOR && cursorStyle != VAL_BUSY_CURSOR)
        return UIE_INVALID_VALUE;
    // Asking for the style already in use does nothing, so no override is added or removed.
    if (cursorStyle == s.cursor)
        return 0;
    // Every stacked override cursor is removed, including ones set elsewhere in the program, so at
    // most one busy cursor is ever in place.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (cursorStyle == VAL_BUSY_CURSOR)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    s.cursor = cursorStyle;
    return 0;
}

int GetMouseCursor(int *cursorStyle)
{
    if (!cursorStyle)
        return UIE_INVALID_VALUE;
    *cursorStyle = state().cursor;
    return 0;
}

int GetScreenSize(int *height, int *width)
{
    if (!state().initialised)
        return UIE_NOT_INITIALISED;
    QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen, an 800x600 size is reported.
    QRect r = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    if (height)
        *height = r.height();
    if (width)
        *width = r.width();
    return 0;
}

int GetSystemAttribute(int attribute, int *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    // Only ATTR_RESOLUTION_ADJUSTMENT is known, and it always reads 0.
    if (attribute != ATTR_RESOLUTION_ADJUSTMENT)
        return UIE_INVALID_ATTRIBUTE;
    *value = 0;
    return 0;
}

void ui_set_callback_table(const UiCallbackEntry *entries, int count)
{
    // Only the pointer is kept, so the caller's table must stay alive for as long as the table is
    // in use. A null table sets the count to 0.
    state().callbacks = entries;
    state().callbackCount = entries ? count : 0;
}

const char *ui_last_error(void) { return state().lastError.c_str(); }

// ---- Panels -------------------------------------------------------------------------------

int NewPanel(int parentPanel, const char *title, int top, int left, int height, int width)
{
    if (!state().initialised)
        return UIE_NOT_INITIALISED;
    // NewPanel checks initialisation itself so that it can return UIE_NOT_INITIALISED. Any other
    // failure in create_panel comes back as UIE_INVALID_PANEL.
    Panel *p = create_panel(parentPanel, title, top, left, height, width);
    return p ? p->handle : UIE_INVALID_PANEL;
}

int ui_title_width(const char *title)
{
    return title_text_width(title ? title : "") + kTitleBarAllowance;
}

int DisplayPanel(int panel)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // Showing, raising and activating the window brings an already visible panel to the front as
    // well.
    p->window->show();
    p->window->raise();
    p->window->activateWindow();
    return 0;
}

int HidePanel(int panel)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    p->window->hide();
    return 0;
}

int DiscardPanel(int panel)
{
    State &s = state();
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // Child handles are collected first, because each recursive call erases from the same map that
    // is being walked. Grandchildren are discarded by the recursion.
    std::vector<int> children;
    for (auto &[handle, other] : s.panels)
        if (other->parent == panel)
            children.push_back(handle);
    for (int child : children)
        DiscardPanel(child);
    p = find_panel(panel);
    if (!p)
        return 0;
    for (auto &[id, control] : p->controls)
        discard_control_widgets(*control);
    forget_popup(panel);
    if (p->menuBar)
        discard_menu_bar(p->menuBar);
    // Queued commits for this panel are dropped. Menu picks are stored negated and were removed
    // with the bar above.
    auto &q = s.userEvents;
    for (auto it = q.begin(); it != q.end();)
        it = it->first == panel ? q.erase(it) : it + 1;
    // The panel's widgets may be inside one of their own signals right now (a button whose
    // callback discards its panel): hide them at once, free them once the loop is back.
    QPointer<QWidget> window = p->window;
    // Erasing the panel frees the Panel object. The window survives only through the QPointer
    // until deleteLater runs.
    s.panels.erase(panel);
    if (window) {
        // Hidden first: Qt leaves a modal window on its modal stack when it loses its modality
        // while shown, and every other panel would refuse input until the loop frees it.
        window->hide();
        window->setWindowModality(Qt::NonModal);
        window->deleteLater();
    }
    return 0;
}

int InstallPanelCallback(int panel, PanelCallbackPtr callback, void *callbackData)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    p->callback = callback;
    p->callbackData = callbackData;
    return 0;
}

int SetPanelPos(int panel, int top, int left)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    p->top = top;
    p->left = left;
    apply_panel_geometry(*p);
    return 0;
}

int SetPanelSize(int panel, int height, int width)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    if (height <= 0 || width <= 0)
        return UIE_INVALID_VALUE;
    p->height = height;
    p->width = width;
    apply_panel_geometry(*p);
    return 0;
}

// These attributes are stored and read back but change nothing on screen.
static bool is_inert_panel_attribute(int attribute)
{
    switch (attribute) {
    case ATTR_PANEL_580: case ATTR_PANEL_581: case ATTR_PANEL_599: case ATTR_PANEL_600:
    case ATTR_PANEL_601: case ATTR_PANEL_617: case ATTR_PANEL_619: case ATTR_PANEL_621:
    case ATTR_ACTIVATE_WHEN_CLICKED_ON: case ATTR_SCALE_CONTENTS_ON_RESIZE:
        return true;
    default:
        return false;
    }
}

// Qt hides a window whose flags change, so a window that was visible is shown again.
static void refresh_window_flags(Panel &p)
{
    bool visible = p.window->isVisible();
    p.window->setWindowFlags(window_flags(p));
    if (visible)
        p.window->show();
}

int SetPanelAttribute(int panel, int attribute, double value)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // The value is truncated toward zero, so 2.9 becomes 2.
    int v = static_cast<int>(value);
    switch (attribute) {
    case ATTR_TOP:
        p->top = v;
        apply_panel_geometry(*p);
        return 0;
    case ATTR_LEFT:
        p->left = v;
        apply_panel_geometry(*p);
        return 0;
    case ATTR_WIDTH:
    case ATTR_HEIGHT:
        if (v <= 0)
            return UIE_INVALID_VALUE;
        (attribute == ATTR_WIDTH ? p->width : p->height) = v;
        apply_panel_geometry(*p);
        return 0;
    case ATTR_VISIBLE:
        return v ? DisplayPanel(panel) : HidePanel(panel);
    case ATTR_DIMMED:
        p->dimmed = v != 0;
        // Disabling the content disables every control in it. The menu bar sits outside the
        // content, but its picks are still refused because panel_takes_input checks dimmed.
        p->content->setEnabled(!p->dimmed);
        return 0;
    case ATTR_CLOSE_CTRL:
        // 0 clears the close control. Any other value must name an existing control.
        if (v != 0 && !find_control(panel, v))
            return UIE_INVALID_CONTROL;
        p->closeControl = v;
        return 0;
    case ATTR_DEFAULT_CTRL: {
        Control *c = v != 0 ? find_control(panel, v) : nullptr;
        if (v != 0 && !c)
            return UIE_INVALID_CONTROL;
        if (c && c->style != CTRL_COMMAND_BUTTON)
            return UIE_WRONG_TYPE;
        // The previous default button loses its default look before the new one, if any, gains it.
        // 0 leaves no default button.
        if (Control *old = find_control(panel, p->defaultControl); old && old->widget)
            static_cast<QPushButton *>(old->widget.data())->setDefault(false);
        p->defaultControl = v;
        if (c && c->widget)
            static_cast<QPushButton *>(c->widget.data())->setDefault(true);
        return 0;
    }
    case ATTR_CLOSE_ITEM_VISIBLE:
        p->closeItemVisible = v != 0;
        refresh_window_flags(*p);
        return 0;
    case ATTR_CAN_MINIMIZE:
        p->canMinimize = v != 0;
        refresh_window_flags(*p);
        return 0;
    case ATTR_CAN_MAXIMIZE:
        p->canMaximize = v != 0;
        refresh_window_flags(*p);
        return 0;
    case ATTR_SIZABLE:
        p->sizable = v != 0;
        refresh_window_flags(*p);
        return 0;
    case ATTR_BACKCOLOR:
        p->backColor = v;
        p->content->setAutoFillBackground(true);
        // Only the low 24 bits are used, written as six hex digits. For example, 0xFF8000 becomes
        // "#ff8000".
        p->content->setStyleSheet(QString("#panelContent { background: #%1; }").arg(v & 0xffffff, 6, 16, QChar('0')));
        return 0;
    default:
        if (is_inert_panel_attribute(attribute)) {
            p->inertAttributes[attribute] = value;
            return 0;
        }
        return UIE_INVALID_ATTRIBUTE;
    }
}

int SetPanelAttribute(int panel, int attribute, const char *value)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    if (attribute != ATTR_TITLE)
        return UIE_INVALID_ATTRIBUTE;
    if (!value)
        return UIE_INVALID_VALUE;
    p->title = value;
    p->window->setWindowTitle(QString::fromUtf8(value));
    return 0;
}

int GetPanelAttribute(int panel, int attribute, double *value)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    if (!value)
        return UIE_INVALID_VALUE;
    switch (attribute) {
    case ATTR_TOP: *value = p->top; return 0;
    case ATTR_LEFT: *value = p->left; return 0;
    case ATTR_WIDTH: *value = p->width; return 0;
    case ATTR_HEIGHT: *value = p->height; return 0;
    case ATTR_VISIBLE: *value = p->window->isVisible() ? 1 : 0; return 0;
    case ATTR_DIMMED: *value = p->dimmed; return 0;
    case ATTR_CLOSE_CTRL: *value = p->closeControl; return 0;
    case ATTR_DEFAULT_CTRL: *value = p->defaultControl; return 0;
    case ATTR_CLOSE_ITEM_VISIBLE: *value = p->closeItemVisible; return 0;
    case ATTR_CAN_MINIMIZE: *value = p->canMinimize; return 0;
    case ATTR_CAN_MAXIMIZE: *value = p->canMaximize; return 0;
    case ATTR_SIZABLE: *value = p->sizable; return 0;
    case ATTR_BACKCOLOR: *value = p->backColor; return 0;
    default:
        if (is_inert_panel_attribute(attribute)) {
            auto it = p->inertAttributes.find(attribute);
            *value = it == p->inertAttributes.end() ? 0 : it->second;
            return 0;
        }
        return UIE_INVALID_ATTRIBUTE;
    }
}

int GetPanelAttribute(int panel, int attribute, int *value)
{
    double d = 0;
    if (!value)
        return UIE_INVALID_VALUE;
    // The int overload reads the double value and truncates it.
    int rc = GetPanelAttribute(panel, attribute, &d);
    if (rc == 0)
        *value = static_cast<int>(d);
    return rc;
}

int GetPanelAttribute(int panel, int attribute, UiTextOut text)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    if (attribute != ATTR_TITLE)
        return UIE_INVALID_ATTRIBUTE;
    return copy_text(p->title, text);
}

int InstallPopup(int panel)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // Installing a panel that is already a popup moves it to the top of the stack instead of
    // adding it twice.
    forget_popup(panel);
    state().popups.push_back(panel);
    p->popup = true;
    // Qt takes a new modality only while the window is hidden.
    p->window->hide();
    p->window->setWindowModality(Qt::ApplicationModal);
    p->window->show();
    p->window->raise();
    p->window->activateWindow();
    return 0;
}

int RemovePopup(int removeAll)
{
    auto &popups = state().popups;
    if (popups.empty())
        return UIE_NO_POPUP;
    // Without removeAll, only the newest popup is removed. Entries whose panel has since been
    // discarded are skipped. A popup is hidden before its modality is dropped, as in DiscardPanel.
    do {
        int panel = popups.back();
        popups.pop_back();
        if (Panel *p = find_panel(panel)) {
            p->popup = false;
            p->window->hide();
            p->window->setWindowModality(Qt::NonModal);
        }
    } while (removeAll && !popups.empty());
    return 0;
}

int GetActivePanel(void)
{
    // The result is 0 when the active window belongs to no panel, or when no window is active.
    QWidget *active = QApplication::activeWindow();
    for (auto &[handle, p] : state().panels)
        if (p->window.data() == active)
            return handle;
    return 0;
}

int SetActivePanel(int panel)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    p->window->raise();
    p->window->activateWindow();
    return 0;
}

int GetPanelMenuBar(int panel)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // The result is 0 for a panel that has no menu bar.
    return p->menuBar;
}

// ---- Menu bars ----------------------------------------------------------------------------

static MenuItem *find_menu_item(int menuBar, int menuItem)
{
    MenuBar *bar = find_menu_bar(menuBar);
    if (!bar)
        return nullptr;
    auto it = bar->items.find(menuItem);
    return it == bar->items.end() ? nullptr : &it->second;
}

int SetMenuBarAttribute(int menuBar, int menuItem, int attribute, double value)
{
    MenuItem *item = find_menu_item(menuBar, menuItem);
    if (!item)
        return UIE_INVALID_MENU;
    switch (attribute) {
    case ATTR_DIMMED:
        item->dimmed = value != 0;
        // The action's enabled state follows dimmed. send_menu_pick checks dimmed as well, so a
        // dimmed item never fires.
        item->action->setEnabled(!item->dimmed);
        return 0;
    case ATTR_CHECKED:
        if (item->isMenu)
            return UIE_INVALID_ATTRIBUTE;
        item->checked = value != 0;
        // The first ATTR_CHECKED call makes the item checkable, and clearing the check later does
        // not undo that.
        item->action->setCheckable(true);
        item->action->setChecked(item->checked);
        return 0;
    default:
        return UIE_INVALID_ATTRIBUTE;
    }
}

int SetMenuBarAttribute(int menuBar, int menuItem, int attribute, const char *value)
{
    MenuItem *item = find_menu_item(menuBar, menuItem);
    if (!item)
        return UIE_INVALID_MENU;
    if (attribute != ATTR_MENU_NAME)
        return UIE_INVALID_ATTRIBUTE;
    if (!value)
        return UIE_INVALID_VALUE;
    item->name = value;
    // For a menu, the action's text is the menu's title shown on the bar or in its parent menu.
    item->action->setText(QString::fromUtf8(value));
    return 0;
}

int GetMenuBarAttribute(int menuBar, int menuItem, int attribute, int *value)
{
    MenuItem *item = find_menu_item(menuBar, menuItem);
    if (!item)
        return UIE_INVALID_MENU;
    if (!value)
        return UIE_INVALID_VALUE;
    if (attribute == ATTR_DIMMED)
        *value = item->dimmed;
    else if (attribute == ATTR_CHECKED)
        *value = item->checked;
    else
        return UIE_INVALID_ATTRIBUTE;
    return 0;
}

int GetMenuBarAttribute(int menuBar, int menuItem, int attribute, UiTextOut text)
{
    MenuItem *item = find_menu_item(menuBar, menuItem);
    if (!item)
        return UIE_INVALID_MENU;
    if (attribute != ATTR_MENU_NAME)
        return UIE_INVALID_ATTRIBUTE;
    return copy_text(item->name, text);
}

int InstallMenuCallback(int menuBar, int menuItem, MenuCallbackPtr callback, void *callbackData)
{
    MenuItem *item = find_menu_item(menuBar, menuItem);
    // Only leaf items take callbacks. Menus return UIE_INVALID_MENU.
    if (!item || item->isMenu)
        return UIE_INVALID_MENU;
    item->callback = callback;
    item->callbackData = callbackData;
    return 0;
}
