/*
 * Drives the dialogs from services/dialogos with scripted steps. Each test queues lambdas in a
 * LoopSteps, then calls the dialog function. The steps reach the open dialog through Dialogo_Panel
 * and Dialogo_Control and commit values or press Dialogo_Boton_Aceptar. Results the steps gather
 * are held in captured locals and checked after the call returns. The UI is started once for the
 * whole suite.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "services/dialogos.h"
#include "services/idioma.h"
#include "tests/support/loop_steps.h"
#include "tests/support/numbered_labels.h"

namespace {


class Dialogs : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(start_ui_with_numbered_labels());
    }
};

// The refused values are committed in order before the accepted one, each as its own step.
struct NumberCase {
    int minimum, maximum;
    std::vector<int> refused;
    int accepted;
};

// Each refused entry leaves the dialog open with its entry active; the accepted one ends it.
TEST_F(Dialogs, NumberDialogRefusesOutOfRangeAndAcceptsInRange)
{
    // For example {1, 10, {11, 0}, 10}: 11 and then 0 are committed and refused, so stillOpen
    // reaches 2, and then 10 ends the dialog.
    const NumberCase cases[] = {
        {1, 10, {11, 0}, 10},
        {1, 10, {}, 1},
        {0, 100, {-1, 101}, 0},
        // Signed bounds: negative ranges take their own numbers.
        {-5, 5, {-6, 6}, -3},
        // A number that once meant "cancelled" is an ordinary number now.
        {-300000000, 0, {1}, -252222222},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "bounds " << c.minimum << ".." << c.maximum);
        std::vector<std::function<void()>> steps;
        int stillOpen = 0;
        for (int v : c.refused)
            steps.push_back([&stillOpen, v] {
                ui_test_commit_value(Dialogo_Panel, Dialogo_Control, v);
                // A refused value counts only if the panel still exists and is still modal, so a
                // dialog that closed or lost modality leaves the count short.
                stillOpen += Dialogo_Panel > 0 && ui_test_panel_exists(Dialogo_Panel) == 1 &&
                             ui_test_is_modal(Dialogo_Panel) == 1;
            });
        steps.push_back([&c] { ui_test_commit_value(Dialogo_Panel, Dialogo_Control, c.accepted); });
        LoopSteps run(steps);
        // 12345 is outside every range here, so a call that never writes the number fails the next
        // check.
        int number = 12345;
        EXPECT_EQ(Vexo_Seleccionar_Numero_Int_Generico(5, &number, "Pick", c.minimum, c.maximum, 0), 0);
        EXPECT_EQ(number, c.accepted);
        EXPECT_EQ(stillOpen, static_cast<int>(c.refused.size()));
        // Once the dialog ends, Dialogo_Panel is back to 0, which the refusing steps also test
        // before using it.
        EXPECT_EQ(Dialogo_Panel, 0);
    }
}

TEST_F(Dialogs, NumberDialogAcceptButtonAndCancelByClosing)
{
    int title = 0, initial = 0, panel = 0;
    {
        LoopSteps run({[&] {
            // The handle is kept because Dialogo_Panel no longer names this panel after the call,
            // yet the test checks that the panel is gone.
            panel = Dialogo_Panel;
            char text[64];
            ui_test_title(Dialogo_Panel, text, sizeof text);
            title = std::string(text) == "Pick";
            double v = 0;
            ui_test_value(Dialogo_Panel, Dialogo_Control, &v);
            // The shown initial value must be the 4 passed as the first argument.
            initial = static_cast<int>(v);
            SetCtrlVal(Dialogo_Panel, Dialogo_Control, 7);
            ui_test_commit(Dialogo_Panel, Dialogo_Boton_Aceptar);
        }});
        int number = 0;
        EXPECT_EQ(Vexo_Seleccionar_Numero_Int_Generico(4, &number, "Pick", 1, 10, 0), 0);
        EXPECT_EQ(number, 7);
        EXPECT_EQ(title, 1);
        EXPECT_EQ(initial, 4);
        EXPECT_EQ(ui_test_panel_exists(panel), 0);
    }
    {
        LoopSteps run({[] { ui_test_close_panel(Dialogo_Panel); }});
        int number = 99;
        // Closing the panel cancels: the call returns -1 and overwrites 99 with 0.
        EXPECT_EQ(Vexo_Seleccionar_Numero_Int_Generico(4, &number, "Pick", 1, 10, 0), -1);
        EXPECT_EQ(number, 0);
        EXPECT_EQ(ui_test_panel_exists(panel), 0);
    }
}

TEST_F(Dialogs, AddressDialogTakesZeroTo255)
{
    int stillOpen = 0, modal = -1;
    auto refuse = [&stillOpen](int v) {
        return [&stillOpen, v] {
            ui_test_commit_value(Dialogo_Panel, Dialogo_Control, v);
            // Only existence is counted, since this dialog is not modal.
            stillOpen += ui_test_panel_exists(Dialogo_Panel) == 1;
        };
    };
    LoopSteps run({[&] {
                       modal = ui_test_is_modal(Dialogo_Panel);
                       char text[64];
                       ui_test_title(Dialogo_Panel, text, sizeof text);
                       EXPECT_STREQ(text, "L7");
                   },
                   refuse(256), refuse(-1),
                   [] { ui_test_commit_value(Dialogo_Panel, Dialogo_Control, 255); }});
    unsigned char address = 0;
    Vexo_Seleccionar_Identidad(17, &address);
    EXPECT_EQ(address, 255);
    EXPECT_EQ(stillOpen, 2);
    EXPECT_EQ(modal, 0); // an ordinary panel: others stay usable
}

TEST_F(Dialogs, PortDialogOffersSixteenPortsAndTcp)
{
    {
        int items = 0;
        char first[16] = "", last[16] = "";
        LoopSteps run({[&] {
            GetNumListItems(Dialogo_Panel, Dialogo_Control, &items);
            GetLabelFromIndex(Dialogo_Panel, Dialogo_Control, 0, first);
            // With 17 items the last index is 16: sixteen COM ports, then TCP/IP.
            GetLabelFromIndex(Dialogo_Panel, Dialogo_Control, items - 1, last);
            ui_test_commit(Dialogo_Panel, Dialogo_Boton_Aceptar);
        }});
        int port = 0;
        Vexo_Seleccionar_Puerto(&port);
        // Accepting without a change gives port 1, the first entry.
        EXPECT_EQ(port, 1);
        EXPECT_EQ(items, 17);
        EXPECT_STREQ(first, "COM 1");
        EXPECT_STREQ(last, "TCP/IP");
    }
    // 16 is the last COM port; PUERTO_TCP is cast so both choices share one int list.
    for (int choice : {16, static_cast<int>(PUERTO_TCP)}) {
        LoopSteps run({[choice] { ui_test_commit_value(Dialogo_Panel, Dialogo_Control, choice); },
                       [] { ui_test_commit(Dialogo_Panel, Dialogo_Boton_Aceptar); }});
        int port = 0;
        Vexo_Seleccionar_Puerto(&port);
        EXPECT_EQ(port, choice);
    }
}

} // namespace
