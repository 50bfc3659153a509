// Tray icons on QSystemTrayIcon. Without a tray host (no notification area, the offscreen
// platform) the icons live only in this layer: every call succeeds and nothing shows.
//
// Setting a picture never processes events: the transport switches pictures in the middle of a
// transaction, and no callback may run there. A tray host that repaints only from the event
// loop shows the newest picture once the thread is free again, so during a blocking transaction
// the user sees the picture that was current when the transaction started.

#include "platform/wintools/wintools.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/ui_test_hooks.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Record for one installed icon, kept under its handle whether or not a tray host exists; the
// fields hold the last picture and tooltip so the record stays complete when nothing is shown.
struct TrayIcon {
    int handle = 0;
    std::string picture;
    std::string tooltip;
    TrayIconCallbackPtr callback = nullptr;
    QPointer<QSystemTrayIcon> icon;  // null without a tray host
    std::unique_ptr<QMenu> menu;
    std::vector<QAction *> items;   // item number n is items[n - 1]; separators included
    bool menu_on_left_click = false;
};

// The icons live in a function-local static std::map. Its elements keep their addresses while
// other handles are added or erased, so a pointer from find_icon stays valid until its own handle
// is removed.
std::map<int, TrayIcon> &icons()
{
    static std::map<int, TrayIcon> m;
    return m;
}

struct PictureSet {
    int handle;
    std::string file;
};
// The picture sets in the order they happened, appended only while ui::state().recording is on;
// the test hooks below read and clear it.
std::vector<PictureSet> &history()
{
    static std::vector<PictureSet> h;
    return h;
}

// Handles start at 1 and only increase, so a handle that has been removed is not handed out again
// and later calls with it give WT_TRAY_BAD_HANDLE.
int next_handle = 1;

// Null for any handle not in the map, including one already removed.
TrayIcon *find_icon(int handle)
{
    auto it = icons().find(handle);
    return it == icons().end() ? nullptr : &it->second;
}

// Icons are decoded once per file: the transport sets a picture several times per transaction.
const QIcon &picture(const std::string &file)
{
    // The cache is keyed by the file name as passed and is never emptied, so ui::resolve_file runs
    // only on the first use of each name.
    static std::map<std::string, QIcon> cache;
    auto it = cache.find(file);
    if (it == cache.end())
        it = cache.emplace(file, QIcon(QString::fromStdString(ui::resolve_file(file.c_str())))).first;
    return it->second;
}

// The icon is looked up when the event fires, so an event for a removed icon, or for one installed
// with a null callback, is dropped.
void send(int handle, int event, int data)
{
    TrayIcon *t = find_icon(handle);
    if (t && t->callback)
        t->callback(handle, event, data);
}

// The name is stored and recorded before the tray host is touched, so recording also works when
// the icon lives only in this layer.
void set_picture(TrayIcon &t, const char *file)
{
    t.picture = file;
    if (ui::state().recording)
        history().push_back({t.handle, t.picture});
    if (t.icon)
        t.icon->setIcon(picture(t.picture));
}

}  // namespace

int WT_InstallSysTrayIcon(const char iconImageFile[], const char toolTipText[], TrayIconCallbackPtr callback,
                          int *iconHandle)
{
    // QSystemTrayIcon is parented to the application instance, so nothing can be created before it
    // exists.
    if (!QApplication::instance())
        return WT_TRAY_NOT_INITIALISED;
    if (!iconImageFile || !iconHandle)
        return WT_TRAY_BAD_ATTRIBUTE;
    // Arguments are checked first, so a failed install uses up no handle and leaves no entry.
    int handle = next_handle++;
    TrayIcon &t = icons()[handle];
    t.handle = handle;
    t.callback = callback;
    t.tooltip = toolTipText ? toolTipText : "";
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        t.icon = new QSystemTrayIcon(QApplication::instance());
        t.icon->setToolTip(QString::fromUtf8(t.tooltip.c_str()));
        // The lambda captures the handle rather than a pointer, so an activation queued after
        // removal finds no icon and does nothing. On a left click with
        // ATTR_TRAY_MENU_ON_LEFT_CLICK set, the menu pops up and the callback still gets
        // EVENT_TRAY_LEFT_CLICK.
        QObject::connect(t.icon, &QSystemTrayIcon::activated, [handle](QSystemTrayIcon::ActivationReason reason) {
            TrayIcon *icon = find_icon(handle);
            if (!icon)
                return;
            if (reason == QSystemTrayIcon::Trigger) {
                if (icon->menu_on_left_click && icon->menu)
                    icon->menu->popup(QCursor::pos());
                send(handle, EVENT_TRAY_LEFT_CLICK, 0);
            } else if (reason == QSystemTrayIcon::Context) {
                send(handle, EVENT_TRAY_RIGHT_CLICK, 0);
            } else if (reason == QSystemTrayIcon::DoubleClick) {
                send(handle, EVENT_TRAY_LEFT_DOUBLE_CLICK, 0);
            }
        });
    }
    // The picture is set before show(), so the icon never appears without one.
    set_picture(t, iconImageFile);
    if (t.icon)
        t.icon->show();
    *iconHandle = handle;
    return 0;
}

int WT_SetTrayIconAttr(int iconHandle, int attribute, const char *value)
{
    TrayIcon *t = find_icon(iconHandle);
    if (!t)
        return WT_TRAY_BAD_HANDLE;
    // A null value is rejected before the attribute is looked at.
    if (!value)
        return WT_TRAY_BAD_ATTRIBUTE;
    switch (attribute) {
    case ATTR_TRAY_ICON_IMAGE:
        set_picture(*t, value);
        return 0;
    case ATTR_TRAY_ICON_TOOLTIP:
        // The tooltip is kept even without a tray host.
        t->tooltip = value;
        if (t->icon)
            t->icon->setToolTip(QString::fromUtf8(value));
        return 0;
    default:
        return WT_TRAY_BAD_ATTRIBUTE;
    }
}

int WT_RemoveSysTrayIcon(int iconHandle)
{
    TrayIcon *t = find_icon(iconHandle);
    if (!t)
        return WT_TRAY_BAD_HANDLE;
    if (t->icon) {
        t->icon->hide();
        t->icon->deleteLater();
    }
    // The menu may be the sender of the callback that removes the icon: free it later.
    if (t->menu)
        t->menu.release()->deleteLater();
    // Erasing destroys the record; its menu pointer is already released, and the QAction pointers
    // in items go with the menu when it is deleted.
    icons().erase(iconHandle);
    return 0;
}

int WT_AttachTrayIconMenu(int iconHandle)
{
    TrayIcon *t = find_icon(iconHandle);
    if (!t)
        return WT_TRAY_BAD_HANDLE;
    // Attaching again keeps the existing menu and its items.
    if (!t->menu) {
        t->menu = std::make_unique<QMenu>();
        if (t->icon)
            t->icon->setContextMenu(t->menu.get());
    }
    return 0;
}

int WT_InsertTrayIconMenuItem(int iconHandle, const char itemName[], int *itemIndex)
{
    TrayIcon *t = find_icon(iconHandle);
    if (!t)
        return WT_TRAY_BAD_HANDLE;
    if (!t->menu)
        return WT_TRAY_NO_MENU;
    QAction *action = itemName && *itemName ? t->menu->addAction(QString::fromUtf8(itemName)) : t->menu->addSeparator();
    t->items.push_back(action);
    // The number is the list size after the push, so numbering starts at 1 and separators count:
    // "Open", separator, "Quit" get 1, 2 and 3.
    int index = static_cast<int>(t->items.size());
    if (!action->isSeparator())
        QObject::connect(action, &QAction::triggered, [iconHandle, index] {
            send(iconHandle, EVENT_TRAY_MENU_ITEM, index);
        });
    if (itemIndex)
        *itemIndex = index;
    return 0;
}

int WT_SetTrayIconMenuAttr(int iconHandle, int attribute, int value)
{
    TrayIcon *t = find_icon(iconHandle);
    if (!t)
        return WT_TRAY_BAD_HANDLE;
    if (!t->menu)
        return WT_TRAY_NO_MENU;
    // The checks run in a fixed order: handle, then menu, then attribute.
    if (attribute != ATTR_TRAY_MENU_ON_LEFT_CLICK)
        return WT_TRAY_BAD_ATTRIBUTE;
    t->menu_on_left_click = value != 0;
    return 0;
}

int WT_SetTrayIconMenuItemAttr(int iconHandle, int itemIndex, int attribute, int value)
{
    TrayIcon *t = find_icon(iconHandle);
    if (!t)
        return WT_TRAY_BAD_HANDLE;
    if (!t->menu)
        return WT_TRAY_NO_MENU;
    if (itemIndex < 1 || itemIndex > static_cast<int>(t->items.size()))
        return WT_TRAY_BAD_ITEM;
    QAction *action = t->items[static_cast<std::size_t>(itemIndex - 1)];
    switch (attribute) {
    case ATTR_TRAY_MENU_ITEM_DIMMED:
        // Any nonzero value dims the item; 0 enables it again.
        action->setEnabled(value == 0);
        return 0;
    case ATTR_TRAY_MENU_ITEM_CHECKED:
        // The action is made checkable first, since setChecked has no effect on an action that is
        // not checkable. Even a value of 0 leaves the item checkable.
        action->setCheckable(true);
        action->setChecked(value != 0);
        return 0;
    default:
        return WT_TRAY_BAD_ATTRIBUTE;
    }
}

// ---- Test hooks ---------------------------------------------------------------------------

int ui_test_tray_picture_count(void) { return ui::state().recording ? static_cast<int>(history().size()) : -1; }

const char *ui_test_tray_picture(int index, int *iconHandle)
{
    // An out-of-range index gives an empty string. A returned pointer is valid only until the
    // history changes.
    if (index < 0 || index >= static_cast<int>(history().size()))
        return "";
    const PictureSet &p = history()[static_cast<std::size_t>(index)];
    if (iconHandle)
        *iconHandle = p.handle;
    return p.file.c_str();
}

void ui_test_clear_tray_pictures(void)
{
    history().clear();
    // shrink_to_fit gives back the vector's memory, not just its entries.
    history().shrink_to_fit();
}

int ui_test_tray_icon_count(void) { return static_cast<int>(icons().size()); }

// Returns 1 when the item fired, 0 for a separator or dimmed item, or a negative code. trigger()
// runs the connected lambda at once, so the icon's callback runs inside this call.
int ui_test_pick_tray_menu(int iconHandle, int itemIndex)
{
    TrayIcon *t = find_icon(iconHandle);
    if (!t)
        return WT_TRAY_BAD_HANDLE;
    if (!t->menu || itemIndex < 1 || itemIndex > static_cast<int>(t->items.size()))
        return WT_TRAY_BAD_ITEM;
    QAction *action = t->items[static_cast<std::size_t>(itemIndex - 1)];
    if (action->isSeparator() || !action->isEnabled())
        return 0;
    action->trigger();
    return 1;
}
