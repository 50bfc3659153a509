/*
 * Tests the password functions end to end through their dialogs: adding, checking, changing and
 * removing, and whether a password exists. Each test starts with the registry store file removed
 * and popups recorded. A call that opens a dialog gets its typing and clicks from a LoopSteps
 * built just before it. When a wrong-password message is expected, an answer is queued for it
 * first, and the messages shown are then counted. The stored value is read back or written raw to
 * cover argon2id hashes, the legacy form, unreadable values and damaged store files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sodium.h>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/wintools/wintools.h"
#include "services/idioma.h"
#include "services/password.h"
#include "services/programa.h"
#include "tests/support/loop_steps.h"
#include "tests/support/numbered_labels.h"

namespace {

using namespace std::string_literals;

std::string key()
{
    return std::string("SOFTWARE\\") + NOMBRE_PROGRAMA;
}

// Returns "<missing>" when the read fails, which tells an absent value from an empty one.
std::string stored()
{
    char value[PASSWORD_STORED_SIZE] = "";
    unsigned size = 0;
    if (WT_RegReadString(WT_KEY_HKLM, key().c_str(), PASSWORD_VALUE_NAME, reinterpret_cast<unsigned char *>(value),
                         sizeof value, &size) != WT_REG_OK)
        return "<missing>";
    return value;
}

// The WT_Reg calls keep their values in this file; tests delete, rewrite or edit it directly.
std::string store_file()
{
    return std::string(wt_config_dir()) + "/registry.ini";
}

// Writes any text as the stored value without a dialog, to plant empty, legacy, damaged or foreign
// values.
void store_raw(const char *text)
{
    WT_RegWriteString(WT_KEY_HKLM, key().c_str(), PASSWORD_VALUE_NAME, text);
}

// Steps that type into the entries of the dialog that is open (each as text plus Enter) and
// then press a button (0: none).
std::function<void()> type(int entry, const char *text)
{
    // Entry 0 is the first field. In the change dialog, 1 and 2 take the new password and its
    // repeat.
    return [entry, text] { ui_test_commit_text(Password_Panel, Password_Entrada[entry], text); };
}
std::function<void()> accept()
{
    return [] { ui_test_commit(Password_Panel, Password_Boton_Aceptar); };
}

class Password : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(start_ui_with_numbered_labels());
    }
    void SetUp() override
    {
        // Removing the store gives each test a start with no password set. Recording makes the
        // popups countable by wrong_messages.
        std::remove(store_file().c_str());
        ui_test_record(1);
    }
    // The number of "wrong password" messages shown since the test began.
    static int wrong_messages()
    {
        int n = 0;
        for (int i = 0; i < ui_test_popup_count(); ++i)
            n += std::string(ui_test_popup_title(i)) == "L21" && std::string(ui_test_popup_message(i)) == "L214";
        return n;
    }
    static int add(std::vector<std::function<void()>> steps)
    {
        // The steps are set up before the call, since the call only returns once its dialog is
        // answered.
        LoopSteps run(std::move(steps));
        return Vexo_GEN_Annadir_Password();
    }
};

TEST_F(Password, WithoutPasswordNothingAsksAndAddingOpensTheDialog)
{
    // Two empty states are tried. On the first pass the value is absent because SetUp removed the
    // file; on the second it is an empty string. Neither counts as a password, and no call opens a
    // panel.
    for (const char *empty : {"<remove>", ""}) {
        if (std::string(empty) == "")
            store_raw("");
        int panels = ui_test_panel_count();
        EXPECT_EQ(Vexo_GEN_Existe_Password(), 0);
        EXPECT_EQ(Vexo_GEN_Verificar_Password(), 0);
        EXPECT_EQ(Vexo_GEN_Eliminar_Password(), 0);
        EXPECT_EQ(Vexo_GEN_Modificar_Password(), 0);
        EXPECT_EQ(ui_test_panel_count(), panels);
    }
    int entries = 0, height = 0;
    EXPECT_EQ(add({[&] {
                       entries = (Password_Entrada[0] > 0) + (Password_Entrada[1] > 0) + (Password_Entrada[2] > 0);
                       GetPanelAttribute(Password_Panel, ATTR_HEIGHT, &height);
                       EXPECT_EQ(ui_test_is_modal(Password_Panel), 1);
                   },
                   type(0, "secret"), type(1, "secret"), accept()}),
              1);
    // The add dialog has two entries and is 130 high; the one-entry check dialog is 80.
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(height, 130);
    // rfind at position 0 tests that the value starts with the argon2id prefix. The plain text
    // must not appear in it.
    EXPECT_EQ(stored().rfind("$argon2id$", 0), 0u) << stored();
    EXPECT_EQ(stored().find("secret"), std::string::npos);
    EXPECT_EQ(Vexo_GEN_Existe_Password(), 1);
    // A password is set: adding refuses at once.
    int panels = ui_test_panel_count();
    // With a password already set, add returns -1 without opening a panel.
    EXPECT_EQ(Vexo_GEN_Annadir_Password(), -1);
    EXPECT_EQ(ui_test_panel_count(), panels);
}

TEST_F(Password, AddingRefusesEmptyOrDifferentEntriesAndCancels)
{
    struct Case {
        const char *first, *second;
    } refused[] = {{"", ""}, {"abc", ""}, {"", "abc"}, {"abc", "abd"}};
    for (const auto &c : refused) {
        // Each refused case shows one wrong-password message, and its answer is queued before the
        // call.
        ui_test_queue_popup_answer(1);
        EXPECT_EQ(add({type(0, c.first), type(1, c.second), accept()}), 0);
    }
    EXPECT_EQ(wrong_messages(), 4);
    // The cancel button and the close box cancel without a message.
    EXPECT_EQ(add({type(0, "abc"), [] { ui_test_commit(Password_Panel, Password_Boton_Cancelar); }}), 0);
    EXPECT_EQ(add({type(0, "abc"), type(1, "abc"), [] { ui_test_close_panel(Password_Panel); }}), 0);
    EXPECT_EQ(wrong_messages(), 4);
    EXPECT_EQ(Vexo_GEN_Existe_Password(), 0);
}

TEST_F(Password, CheckRemoveAndChangeAgainstAHash)
{
    ASSERT_EQ(add({type(0, "first pw"), type(1, "first pw"), accept()}), 1);
    std::string firstHash = stored();

    auto check = [](std::vector<std::function<void()>> steps) {
        LoopSteps run(std::move(steps));
        return Vexo_GEN_Verificar_Password();
    };
    int height = 0;
    // Enter in the one entry ends the check.
    EXPECT_EQ(check({[&] { GetPanelAttribute(Password_Panel, ATTR_HEIGHT, &height); }, type(0, "first pw")}), 0);
    EXPECT_EQ(height, 80);
    ui_test_queue_popup_answer(1);
    // A wrong password gives -1 and one message. Closing the panel gives -1 with no message.
    EXPECT_EQ(check({type(0, "wrong")}), -1);
    EXPECT_EQ(wrong_messages(), 1);
    EXPECT_EQ(check({[] { ui_test_close_panel(Password_Panel); }}), -1);
    // A press of cancel right behind the Enter cancels.
    EXPECT_EQ(check({[] {
                  ui_test_commit_text(Password_Panel, Password_Entrada[0], "first pw");
                  ui_test_commit(Password_Panel, Password_Boton_Cancelar);
              }}),
              -1);
    EXPECT_EQ(wrong_messages(), 1);

    auto change = [](std::vector<std::function<void()>> steps) {
        LoopSteps run(std::move(steps));
        return Vexo_GEN_Modificar_Password();
    };
    struct Case {
        const char *current, *fresh, *repeat;
    } refused[] = {{"first pw", "", "new"}, {"first pw", "new", ""}, {"first pw", "new", "other"}, {"bad", "new", "new"}};
    for (const auto &c : refused) {
        ui_test_queue_popup_answer(1);
        EXPECT_EQ(change({type(0, c.current), type(1, c.fresh), type(2, c.repeat), accept()}), -1);
    }
    EXPECT_EQ(wrong_messages(), 5);
    EXPECT_EQ(stored(), firstHash);
    EXPECT_EQ(change({type(0, "first pw"), type(1, "second"), type(2, "second"), accept()}), 1);
    EXPECT_NE(stored(), firstHash);
    EXPECT_EQ(check({type(0, "second")}), 0);

    auto remove = [](std::vector<std::function<void()>> steps) {
        LoopSteps run(std::move(steps));
        return Vexo_GEN_Eliminar_Password();
    };
    ui_test_queue_popup_answer(1);
    // After the change the old password removes nothing. This gives -1 and a message, and cancel
    // gives -1 too.
    EXPECT_EQ(remove({type(0, "first pw")}), -1);
    EXPECT_EQ(remove({[] { ui_test_commit(Password_Panel, Password_Boton_Cancelar); }}), -1);
    EXPECT_EQ(Vexo_GEN_Existe_Password(), 1);
    EXPECT_EQ(remove({type(0, "second")}), 1);
    // Removal leaves an empty string, which counts as no password.
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(Vexo_GEN_Existe_Password(), 0);
}

TEST_F(Password, SamePasswordHashesDifferentlyEachTime)
{
    ASSERT_EQ(add({type(0, "same"), type(1, "same"), accept()}), 1);
    std::string first = stored();
    // Clearing the value lets add run again. The second hash of the same text must differ.
    store_raw("");
    ASSERT_EQ(add({type(0, "same"), type(1, "same"), accept()}), 1);
    EXPECT_NE(stored(), first);
}

TEST_F(Password, LegacyValueIsAcceptedAndReplacedByAHashOnItsFirstMatch)
{
    // There is room for four characters per input character, such as "-02", plus the NUL.
    char legacy[4 * PASSWORD_MAX_CHARS + 1];
    // Last character first, each code minus its position, three digits at least.
    password_legacy_form("abc", legacy);
    // Trace: c is 99 minus position 2, b is 98 minus 1 and a is 97 minus 0, each 97 and padded to
    // 097.
    EXPECT_STREQ(legacy, "097097097");
    password_legacy_form("A\xff", legacy);
    // 0xff counts as -1 here, and minus position 1 gives -2, written -02. A is 65 minus 0, written
    // 065.
    EXPECT_STREQ(legacy, "-02065");

    password_legacy_form("old one", legacy);
    store_raw(legacy);
    ui_test_queue_popup_answer(1);
    {
        // A near miss is refused and leaves the legacy value as it was.
        LoopSteps run({type(0, "old onf")});
        EXPECT_EQ(Vexo_GEN_Verificar_Password(), -1);
    }
    EXPECT_EQ(stored(), legacy);
    {
        LoopSteps run({type(0, "old one")});
        EXPECT_EQ(Vexo_GEN_Verificar_Password(), 0);
    }
    // The first match rewrites the value as an argon2id hash, and the next check runs against that
    // hash.
    EXPECT_EQ(stored().rfind("$argon2id$", 0), 0u) << stored();
    {
        LoopSteps run({type(0, "old one")});
        EXPECT_EQ(Vexo_GEN_Verificar_Password(), 0);
    }
    store_raw(legacy);
    ui_test_queue_popup_answer(1);
    {
        LoopSteps run({type(0, "old onf")});
        EXPECT_EQ(Vexo_GEN_Verificar_Password(), -1);
    }
    {
        // Change also takes the legacy value as the current password and stores a hash.
        LoopSteps run({type(0, "old one"), type(1, "new one"), type(2, "new one"), accept()});
        EXPECT_EQ(Vexo_GEN_Modificar_Password(), 1);
    }
    EXPECT_EQ(stored()[0], '$');
    LoopSteps run({type(0, "new one")});
    EXPECT_EQ(Vexo_GEN_Verificar_Password(), 0);
}

TEST_F(Password, StoredValueThatCannotBeReadRefusesEveryCheck)
{
    const std::string storeFile = store_file();
    // Drops the closing quote from the value's line in the store file, so that line no longer
    // reads.
    auto damage = [&] {
        store_raw("12345");
        std::ifstream in(storeFile);
        std::stringstream all;
        all << in.rdbuf();
        std::string text = all.str();
        const std::string line = "\"Main\" = sz \"12345\"";
        size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, line.size(), "\"Main\" = sz \"12345");
        std::ofstream(storeFile) << text;
    };
    const std::string tooLong(330, '1');
    for (int unreadable = 0; unreadable < 2; ++unreadable) {
        if (unreadable == 0)
            store_raw(tooLong.c_str());
        else
            damage();
        // Each pass counts an unreadable value as a password. Check and remove each refuse with
        // one message, two per pass and four in all, and add refuses.
        EXPECT_EQ(Vexo_GEN_Existe_Password(), 1);
        ui_test_queue_popup_answer(1);
        {
            LoopSteps run({type(0, tooLong.c_str())});
            EXPECT_EQ(Vexo_GEN_Verificar_Password(), -1);
        }
        ui_test_queue_popup_answer(1);
        {
            LoopSteps run({type(0, "12345")});
            EXPECT_EQ(Vexo_GEN_Eliminar_Password(), -1);
        }
        EXPECT_EQ(Vexo_GEN_Annadir_Password(), -1);
        EXPECT_EQ(Vexo_GEN_Existe_Password(), 1);
    }
    EXPECT_EQ(wrong_messages(), 4);
}

TEST_F(Password, CancelPressedAndReleasedWithTheRightPasswordTyped)
{
    ASSERT_EQ(add({type(0, "right one"), type(1, "right one"), accept()}), 1);
    // A person's click on cancel: the press, a moment, then the release over the button.
    auto cancel_click = [] {
        return std::vector<std::function<void()>>{
            [] { ui_test_type_text(Password_Panel, Password_Entrada[0], "right one"); },
            [] { ui_test_mouse_press(Password_Panel, Password_Boton_Cancelar); },
            [] {},
            [] { ui_test_mouse_release(Password_Panel, Password_Boton_Cancelar); }};
    };
    {
        LoopSteps run(cancel_click());
        EXPECT_EQ(Vexo_GEN_Verificar_Password(), -1);
    }
    {
        LoopSteps run(cancel_click());
        EXPECT_EQ(Vexo_GEN_Eliminar_Password(), -1);
    }
    EXPECT_EQ(Vexo_GEN_Existe_Password(), 1);
    EXPECT_EQ(wrong_messages(), 0);
    // Enter in the entry after the same typing still ends the check.
    LoopSteps run({[] { ui_test_type_text(Password_Panel, Password_Entrada[0], "right one"); },
                   [] { ui_test_commit(Password_Panel, Password_Entrada[0]); }});
    EXPECT_EQ(Vexo_GEN_Verificar_Password(), 0);
}

// A store edited by hand whose key line or value name is slightly off may hide the hash: the
// check still asks, and refuses even the right password until the store is mended.
TEST_F(Password, DamagedStoreLinesAroundTheHashFailClosed)
{
    ASSERT_EQ(add({type(0, "pw"), type(1, "pw"), accept()}), 1);
    const std::string value = "\"Main\" = sz \"" + stored() + "\"\n";
    // Puts a well-formed key before the damaged one, so the damage is not on the file's first key.
    const std::string language = "[\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\KLV6401\\\\Language\"]\n\"Language\" = sz \"1\"\n";
    const struct {
        const char *what;
        std::string store;
    } cases[] = {
        {"key unquoted", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KLV6401]\n" + value},
        {"single backslashes", "[\"HKEY_LOCAL_MACHINE\\SOFTWARE\\KLV6401\"]\n" + value},
        {"comment after the key", "[\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\KLV6401\"] ; comment\n" + value},
        {"value name unquoted",
         "[\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\KLV6401\"]\nMain = sz \"" + stored() + "\"\n"},
        {"damaged key after another key", language + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KLV6401]\n" + value},
        {"key without its opening bracket",
         language + "\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\KLV6401\"]\n" + value},
        {"value name holding a control byte",
         "[\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\KLV6401\"]\n\"Ma\x01in\" = sz \"" + stored() + "\"\n"},
        // Lines that end with bytes the store does not take for line ends: the first line holds
        // them all and does not read.
        {"form feeds between the lines",
         "; Settings\f[\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\KLV6401\"]\f\"Main\" = sz \"" + stored() + "\"\f"},
        {"NULs between the lines",
         "; Settings\0[\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\KLV6401\"]\0\"Main\" = sz \""s + stored() + "\"\0"s},
    };
    // Each case must add exactly one message. The dialog still opens, which asked records, and
    // even the right password is refused.
    int messages = wrong_messages();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Binary mode writes the form feeds and NULs unchanged.
        std::ofstream(store_file(), std::ios::binary | std::ios::trunc) << c.store;
        EXPECT_EQ(Vexo_GEN_Existe_Password(), 1);
        bool asked = false;
        ui_test_queue_popup_answer(1);
        {
            LoopSteps run({[&] { asked = Password_Panel > 0; }, type(0, "pw")});
            EXPECT_EQ(Vexo_GEN_Verificar_Password(), -1);
        }
        EXPECT_TRUE(asked);
        EXPECT_EQ(wrong_messages(), ++messages);
        EXPECT_EQ(Vexo_GEN_Annadir_Password(), -1);
    }
}

// A store saved by an editor that ends lines with a lone carriage return still holds the
// password: the check asks for it and refuses a wrong one.
TEST_F(Password, StoreWithCarriageReturnLineEndsStillAsks)
{
    ASSERT_EQ(add({type(0, "pw"), type(1, "pw"), accept()}), 1);
    std::ofstream(store_file(), std::ios::binary | std::ios::trunc)
        << "; Settings\r[\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\KLV6401\"]\r\"Main\" = sz \"" + stored() + "\"\r";
    EXPECT_EQ(Vexo_GEN_Existe_Password(), 1);
    bool asked = false;
    ui_test_queue_popup_answer(1);
    LoopSteps run({[&] { asked = Password_Panel > 0; }, type(0, "wrong")});
    EXPECT_EQ(Vexo_GEN_Verificar_Password(), -1);
    EXPECT_TRUE(asked);
}

// Only the hashing parameters the program writes are honoured: a hash of the right password made
// with any others (a cost raised by hand) is refused, and it is never worked out.
TEST_F(Password, HashWithOtherParametersIsRefusedBeforeAnyHashing)
{
    ASSERT_EQ(add({type(0, "pw"), type(1, "pw"), accept()}), 1);
    const std::string own = stored();
    ASSERT_GE(sodium_init(), 0);
    char slower[crypto_pwhash_STRBYTES], otherKind[crypto_pwhash_STRBYTES];
    // Builds two foreign hashes of the right password: one with one more operation than the
    // interactive limit, and one made with argon2i.
    ASSERT_EQ(crypto_pwhash_str(slower, "pw", 2, crypto_pwhash_OPSLIMIT_INTERACTIVE + 1,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    ASSERT_EQ(crypto_pwhash_str_alg(otherKind, "pw", 2, crypto_pwhash_argon2i_OPSLIMIT_INTERACTIVE,
                                    crypto_pwhash_argon2i_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2I13),
              0);
    // Worked out, this one would take hours: the test would not end.
    std::string endless = own;
    // The program's own hash must hold t=2. Replacing those five characters sets the cost to the
    // largest 32-bit value.
    const size_t t = own.find(",t=2,");
    ASSERT_NE(t, std::string::npos) << own;
    endless.replace(t, 5, ",t=4294967295,");
    // Each foreign hash is refused with one message, three in all, and restoring the own hash lets
    // the right password through.
    for (const std::string &hash : {std::string(slower), std::string(otherKind), endless}) {
        SCOPED_TRACE(hash);
        store_raw(hash.c_str());
        ui_test_queue_popup_answer(1);
        LoopSteps run({type(0, "pw")});
        EXPECT_EQ(Vexo_GEN_Verificar_Password(), -1);
    }
    EXPECT_EQ(wrong_messages(), 3);
    store_raw(own.c_str());
    LoopSteps run({type(0, "pw")});
    EXPECT_EQ(Vexo_GEN_Verificar_Password(), 0);
}

} // namespace
