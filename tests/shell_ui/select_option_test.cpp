/*
 * Drives SelectOptionDialog against one shared OptionChoice. The dialog reads the texts and
 * preselected index when built, and it writes the chosen index and text back into that same object
 * as keys, clicks and buttons act. The tests check which labels show, where the list and buttons
 * sit, how keys and clicks move the choice, and how the list width follows the longest text.
 */
#include "shell/boxes/select_option_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>

namespace {

using shell::OptionChoice;
using shell::SelectOptionDialog;

// Builds four options with only the first title set; later tests pass -1 for nothing preselected.
OptionChoice rates(int index)
{
    OptionChoice c;
    c.title1 = QStringLiteral("Please select");
    c.texts = {"Normal", "Fast", "Extremely Fast", "Ultimate"};
    c.index = index;
    return c;
}

TEST(SelectOption, FourOptionsAndNoSecondTitle)
{
    OptionChoice c = rates(2);
    SelectOptionDialog d(c);
    d.show();
    EXPECT_TRUE(d.title_label(2)->isHidden());
    for (int i = 0; i < SelectOptionDialog::max_options; ++i)
        EXPECT_EQ(d.option_label(i)->isHidden(), i > 3) << i;
    // Building the dialog pads the caller's list to 21 entries, and entries past the fourth are
    // empty.
    EXPECT_EQ(c.texts.size(), 21u);
    EXPECT_TRUE(c.texts[4].isEmpty());
    // The list starts right under the first title, the buttons right under the list.
    EXPECT_LT(d.option_label(0)->y() - d.title_label(1)->geometry().bottom(), 12);
    // Select sits 24 pixels below the last shown option, not below the hidden ones.
    EXPECT_EQ(d.select_button()->y(), d.option_label(3)->y() + 24);
    EXPECT_EQ(d.select_button()->geometry().right(), d.title_label(1)->geometry().right());
    EXPECT_LT(d.cancel_button()->geometry().right(), d.select_button()->x());
    EXPECT_LE(d.select_button()->geometry().bottom(), d.height());
    // The preselected option shows selected, and Select returns it at once.
    EXPECT_NE(d.option_label(2)->palette().color(QPalette::Window),
              d.option_label(1)->palette().color(QPalette::Window));
    // Building the dialog already copies the preselected entry into text, before any key or click.
    EXPECT_EQ(c.text, QStringLiteral("Extremely Fast"));
    d.select_button()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(c.index, 2);
}

TEST(SelectOption, PageKeysStayInsideTheList)
{
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    // Each page key moves one step and stops at either end; from no choice (-1), both keys land on
    // the first entry.
    const Case cases[] = {{0, Qt::Key_PageUp, 0},   {3, Qt::Key_PageDown, 3},
                          {-1, Qt::Key_PageUp, 0},  {-1, Qt::Key_PageDown, 0},
                          {1, Qt::Key_PageDown, 2}, {2, Qt::Key_PageUp, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " " << k.key);
        OptionChoice c = rates(k.from);
        SelectOptionDialog d(c);
        d.show();
        QTest::keyRelease(&d, k.key);
        EXPECT_EQ(c.index, k.to);
        EXPECT_EQ(c.text, c.texts[static_cast<std::size_t>(k.to)]);
    }
}

TEST(SelectOption, ClicksChooseDoubleClickSelectsCancelGivesNothing)
{
    OptionChoice c = rates(-1);
    {
        SelectOptionDialog d(c);
        d.show();
        d.select_button()->click();   // nothing chosen: read as a cancel
        EXPECT_EQ(c.index, -1);
    }
    {
        SelectOptionDialog d(c);
        d.show();
        QTest::mouseClick(d.option_label(1), Qt::LeftButton);
        EXPECT_EQ(c.index, 1);
        EXPECT_EQ(c.text, QStringLiteral("Fast"));
        // Cancel undoes the click: index goes back to -1 and text is cleared, so the next block
        // starts with nothing chosen.
        d.cancel_button()->click();
        EXPECT_EQ(c.index, -1);
        EXPECT_TRUE(c.text.isEmpty());
    }
    {
        SelectOptionDialog d(c);
        d.show();
        QTest::mouseDClick(d.option_label(3), Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(c.index, 3);
        EXPECT_EQ(c.text, QStringLiteral("Ultimate"));
    }
}

TEST(SelectOption, LongTextWidensEveryLabel)
{
    OptionChoice short_texts = rates(0);
    SelectOptionDialog narrow(short_texts);
    // That is 149 pixels, the floor width that short texts keep.
    EXPECT_EQ(narrow.list_width(), 2235 / 15);   // the least width
    OptionChoice long_texts = rates(0);
    long_texts.texts[1] = QString(80, QLatin1Char('W'));
    SelectOptionDialog wide(long_texts);
    const int text = wide.option_label(1)->fontMetrics().horizontalAdvance(long_texts.texts[1]);
    // The widest text sets the list width: its pixel advance plus a 20-pixel margin.
    EXPECT_EQ(wide.list_width(), text + 300 / 15);
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(wide.option_label(i)->width(), wide.list_width());
    EXPECT_EQ(wide.title_label(1)->width(), wide.list_width());
    EXPECT_GT(wide.width(), wide.list_width());
    EXPECT_GT(wide.width(), narrow.width());
}

}   // namespace
