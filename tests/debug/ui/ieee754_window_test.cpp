#include "debug_ui_support.h"

#include "debug/ieee754_window.h"

#include <gtest/gtest.h>

namespace {

// Runs the IEEE 754 converter on the scripted answer 0.1 and checks its five boxes, then converts
// a cancelled prompt as 0, checking that opening and closing set and clear the window's open flag.
TEST(Ieee754Window, ConversionFillsTheFiveBoxesAndKeepsWindowOpenFlag)
{
    DebugContext t;
    debug::Ieee754Window w(t.ctx, t.windows, nullptr);
    w.open_window();
    EXPECT_TRUE(t.ctx.window_open[shell::Form::ieee754]);
    // Two scripted prompt answers in turn: 0.1, then an empty answer marked true, which the second
    // conversion treats as cancelled.
    t.dialogs.script_inputs({{QStringLiteral("0.1")}, {QString(), true}});
    w.convert_click();
    EXPECT_EQ(w.box_text(1), " .1");
    EXPECT_EQ(w.box_text(2),
              "SEEEEEEE  EMMMMMMM  MMMMMMMM  MMMMMMMM\n"
              "00111101  11001100  11001100  11001101");
    EXPECT_EQ(w.box_text(3), "3D CC CC CD");
    EXPECT_EQ(w.box_text(4), " .100000001490116");
    EXPECT_EQ(w.box_text(5), " 7.450581E-09");
    w.convert_click();   // a cancelled prompt converts as 0
    EXPECT_EQ(w.box_text(3), "00 00 00 00");
    EXPECT_EQ(w.box_text(1), "0");
    w.close();
    EXPECT_FALSE(t.ctx.window_open[shell::Form::ieee754]);
}

}   // namespace
