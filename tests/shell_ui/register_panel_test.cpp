#include "shell/register_panel_widget.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// RESET is held while any mouse button holds it down: the right and middle
// buttons press and release it as the left one does.
TEST(RegisterPanel, ResetIsPressedAndReleasedByAnyMouseButton)
{
    shell::RegisterPanelWidget panel;
    panel.show();
    QPushButton* reset = panel.reset_button();
    reset->setEnabled(true);
    QSignalSpy pressed(reset, &QPushButton::pressed);
    QSignalSpy released(reset, &QPushButton::released);
    int expected = 0;
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(b));
        QTest::mousePress(reset, b);
        ++expected;
        EXPECT_EQ(pressed.size(), expected);
        EXPECT_TRUE(reset->isDown());
        EXPECT_EQ(released.size(), expected - 1);
        QTest::mouseRelease(reset, b);
        EXPECT_EQ(released.size(), expected);
        EXPECT_FALSE(reset->isDown());
    }
    // A second button during the hold neither presses again nor releases.
    QTest::mousePress(reset, Qt::RightButton);
    QTest::mousePress(reset, Qt::LeftButton);
    QTest::mouseRelease(reset, Qt::LeftButton);
    EXPECT_EQ(pressed.size(), 4);
    EXPECT_EQ(released.size(), 3);
    QTest::mouseRelease(reset, Qt::RightButton);
    EXPECT_EQ(released.size(), 4);
}

}   // namespace
