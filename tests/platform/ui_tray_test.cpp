// Tray icons: without a tray host (the offscreen platform) every call succeeds and the pictures
// set are kept in order; setting one runs no callback; menus deliver their picks.

#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/wintools/wintools.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <string>
#include <vector>

namespace {

// Each tray callback appends "icon:event:data", so one vector comparison checks both the order and
// the values.
std::vector<std::string> g_events;

int tray_cb(int icon, int event, int data)
{
    g_events.push_back(std::to_string(icon) + ":" + std::to_string(event) + ":" + std::to_string(data));
    return 0;
}

class UiTray : public testing::Test {
protected:
    void SetUp() override
    {
        static char arg0[] = "ui_tray_test";
        static char *argv[] = {arg0, nullptr};
        ASSERT_EQ(InitCVIRTEEx(1, argv, nullptr), 1);
        // Recording must be on for the picture and popup records to exist.
        // NothingIsRecordedUntilATestAsks turns it off again first.
        ui_test_record(1);
        g_events.clear();
    }
};

TEST_F(UiTray, PicturesAreKeptInOrderAndSettingOneProcessesNothing)
{
    int icon = 0;
    // The install records its picture too. With the five sets below, that makes six entries,
    // starting with two "trffc_a.ico".
    ASSERT_EQ(WT_InstallSysTrayIcon("trffc_a.ico", "KLV6401", tray_cb, &icon), 0);
    EXPECT_GT(icon, 0);
    bool ran = false;
    // The zero-delay timer stays pending while the pictures are set. It runs only at
    // ProcessSystemEvents, which shows that setting a picture processes no events.
    QTimer::singleShot(0, [&ran] { ran = true; });
    for (const char *file : {"trffc_a.ico", "trffc_c.ico", "trffc_b.ico", "trffc_d.ico", "trffc_a.ico"})
        ASSERT_EQ(WT_SetTrayIconAttr(icon, ATTR_TRAY_ICON_IMAGE, file), 0);
    EXPECT_FALSE(ran) << "a pending event ran while a picture was set";
    ProcessSystemEvents();
    EXPECT_TRUE(ran);

    std::vector<std::string> pictures;
    for (int i = 0; i < ui_test_tray_picture_count(); ++i) {
        int handle = 0;
        pictures.push_back(ui_test_tray_picture(i, &handle));
        EXPECT_EQ(handle, icon);
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"trffc_a.ico", "trffc_a.ico", "trffc_c.ico", "trffc_b.ico",
                                                  "trffc_d.ico", "trffc_a.ico"}));
    // An unknown attribute is refused. After removal, the same handle is refused by both the set
    // and a second remove.
    EXPECT_EQ(WT_SetTrayIconAttr(icon, 9999, "x"), WT_TRAY_BAD_ATTRIBUTE);
    EXPECT_EQ(WT_RemoveSysTrayIcon(icon), 0);
    EXPECT_EQ(WT_SetTrayIconAttr(icon, ATTR_TRAY_ICON_IMAGE, "trffc_a.ico"), WT_TRAY_BAD_HANDLE);
    EXPECT_EQ(WT_RemoveSysTrayIcon(icon), WT_TRAY_BAD_HANDLE);
    // Installing, setting pictures and removing reached tray_cb with no event at all.
    EXPECT_TRUE(g_events.empty());
}

TEST_F(UiTray, MenuPicksReachTheCallbackWithTheItemNumber)
{
    int icon = 0;
    ASSERT_EQ(WT_InstallSysTrayIcon("phone_c.ico", "KLV6401", tray_cb, &icon), 0);
    int item = 0;
    // Items cannot be inserted until a menu is attached.
    EXPECT_EQ(WT_InsertTrayIconMenuItem(icon, "Exit", &item), WT_TRAY_NO_MENU);
    ASSERT_EQ(WT_AttachTrayIconMenu(icon), 0);
    std::vector<int> numbers;
    // Items are numbered from 1 in insertion order, so the empty name, a separator, takes number
    // 2.
    for (const char *name : {"Exit", "", "Hang up"}) {
        ASSERT_EQ(WT_InsertTrayIconMenuItem(icon, name, &item), 0);
        numbers.push_back(item);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(WT_SetTrayIconMenuAttr(icon, ATTR_TRAY_MENU_ON_LEFT_CLICK, 1), 0);

    EXPECT_EQ(ui_test_pick_tray_menu(icon, 3), 1);
    EXPECT_EQ(ui_test_pick_tray_menu(icon, 2), 0) << "a separator is no choice";
    // A dimmed item cannot be picked; item 4 does not exist among the three.
    WT_SetTrayIconMenuItemAttr(icon, 1, ATTR_TRAY_MENU_ITEM_DIMMED, 1);
    EXPECT_EQ(ui_test_pick_tray_menu(icon, 1), 0);
    EXPECT_EQ(WT_SetTrayIconMenuItemAttr(icon, 4, ATTR_TRAY_MENU_ITEM_DIMMED, 1), WT_TRAY_BAD_ITEM);
    std::string pick = std::to_string(icon) + ":" + std::to_string(EVENT_TRAY_MENU_ITEM) + ":3";
    // Of the three pick attempts, only item 3 reached the callback, with the item number as its
    // data.
    EXPECT_EQ(g_events, std::vector<std::string>{pick});
    EXPECT_EQ(WT_RemoveSysTrayIcon(icon), 0);
    EXPECT_EQ(ui_test_tray_icon_count(), 0);
}

// A running program shows a picture several times per transaction and popups by the thousand:
// nothing of them is kept until a test asks for the records.
TEST_F(UiTray, NothingIsRecordedUntilATestAsks)
{
    ui_test_record(0);
    int icon = 0;
    ASSERT_EQ(WT_InstallSysTrayIcon("trffc_a.ico", "KLV6401", tray_cb, &icon), 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(WT_SetTrayIconAttr(icon, ATTR_TRAY_ICON_IMAGE, "trffc_b.ico"), 0);
    ui_test_queue_popup_answer(1);
    MessagePopup("Unrecorded", "shown while nothing records");
    // With recording off, both counts are negative rather than 0, which tells "not recording"
    // apart from "nothing recorded".
    EXPECT_LT(ui_test_tray_picture_count(), 0);
    EXPECT_LT(ui_test_popup_count(), 0);

    ui_test_record(1);
    // Turning recording on starts from zero. The 100 pictures and the popup shown while it was off
    // are not kept.
    EXPECT_EQ(ui_test_tray_picture_count(), 0);
    EXPECT_EQ(ui_test_popup_count(), 0);
    ASSERT_EQ(WT_SetTrayIconAttr(icon, ATTR_TRAY_ICON_IMAGE, "trffc_c.ico"), 0);
    ui_test_queue_popup_answer(1);
    MessagePopup("Recorded", "shown while a test records");
    ASSERT_EQ(ui_test_tray_picture_count(), 1);
    EXPECT_STREQ(ui_test_tray_picture(0), "trffc_c.ico");
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), "Recorded");
    EXPECT_EQ(WT_RemoveSysTrayIcon(icon), 0);
}

}  // namespace
