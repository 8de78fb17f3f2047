#include "shell/boxes/box_service.h"
#include "shell/boxes/popup_layout.h"
#include "shell/boxes/popup_window.h"

#include "tests/support/scripted_dialog_service.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gmock/gmock.h>
#include <map>

namespace {

using namespace shell;

TEST(PopupLayout, PlacesBelowOrInCornerByMode)
{
    // Owner 6000 x 4000 twips at (3000, 1500); text 1500 x 200; w = 1800, h = 260.
    const PopupOwner owner{{3000, 1500, 6000, 4000}, 5880, true};
    struct Case {
        const char* name;
        PopupMode mode;
        PopupOwner owner;
        int screen;   // its height; the screen is wide enough for every case
        TwipRect window;
    };
    const Case cases[] = {
        {"centred below", PopupMode::centred_below, owner, 20000, {4100, 5500, 3800, 380}},
        {"near the screen bottom: moved up onto the owner's edge",
         PopupMode::centred_below,
         owner,
         6000,
         {4100, 5120, 3800, 380}},
        {"narrow owner gives w + 1000",
         PopupMode::centred_below,
         PopupOwner{{3000, 1500, 3000, 4000}, 2880, true},
         20000,
         {3100, 5500, 2800, 380}},
        {"docked inside the corner, border 60",
         PopupMode::docked,
         owner,
         20000,
         {5140, 5120, 3800, 320}},
        {"docked, hidden owner: flush with the frame",
         PopupMode::docked,
         PopupOwner{{3000, 1500, 6000, 4000}, 5880, false},
         20000,
         {5200, 5180, 3800, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PopupLayout p =
            popup_layout(c.mode, c.owner, 1500, 200, {0, 0, 30000, c.screen}, 1.0);
        EXPECT_EQ(p.window, c.window);
        EXPECT_EQ(p.docked, c.mode == PopupMode::docked);
    }
}

// A notice beside an owner partly off the screen came up partly off it too, and a
// message wider than the screen could not be read whole. The notice is moved onto the
// owner's screen, no wider than it.
TEST(PopupLayout, StaysWhollyOnTheScreen)
{
    // Text 1500 x 200 at scale 1: a pop-up 3800 x 380 below, 3800 x 320 docked.
    const TwipRect screen{0, 0, 20000, 12000};
    struct Case {
        const char* name;
        PopupMode mode;
        TwipRect owner;
        int text_width;
        TwipRect screen;
        TwipRect window;
    };
    const Case cases[] = {
        {"owner off the left edge",
         PopupMode::centred_below,
         {-3000, 1500, 6000, 4000},
         1500,
         screen,
         {0, 5500, 3800, 380}},
        {"owner off the right edge",
         PopupMode::centred_below,
         {17000, 1500, 6000, 4000},
         1500,
         screen,
         {16200, 5500, 3800, 380}},
        {"owner above the top",
         PopupMode::centred_below,
         {3000, -6000, 6000, 4000},
         1500,
         screen,
         {4100, 0, 3800, 380}},
        {"docked, owner below the bottom",
         PopupMode::docked,
         {3000, 10000, 6000, 4000},
         1500,
         screen,
         {5140, 11680, 3800, 320}},
        {"a second screen to the right",
         PopupMode::centred_below,
         {18000, 1500, 6000, 4000},
         1500,
         {20000, 0, 20000, 12000},
         {20000, 5500, 3800, 380}},
        {"a message wider than the screen",
         PopupMode::centred_below,
         {3000, 1500, 6000, 4000},
         30000,
         screen,
         {0, 5500, 20000, 380}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PopupLayout p = popup_layout(c.mode, PopupOwner{c.owner, c.owner.width - 120, true},
                                           c.text_width, 200, c.screen, 1.0);
        EXPECT_EQ(p.window, c.window);
        EXPECT_EQ(p.window.width - p.text.width, c.mode == PopupMode::docked ? 60 : 120);
    }
}

struct PopupFixture : testing::Test {
    std::map<QString, int> values{{QStringLiteral("Messages Duration"), 1}};
    platform::ScriptedDialogService dialogs;
    PopupWindow popup{{[this](const QString& n, int d) { return values.count(n) ? values[n] : d; },
                       [this](const QString& n, int v) { values[n] = v; }},
                      dialogs};
    QWidget owner;
    PopupFixture()
    {
        owner.setGeometry(200, 100, 400, 300);
        owner.show();
    }
};

// An autosave notice naming a folder wider than the screen was wrapped at "/", but the
// one long piece was centred and cut off at both sides. Such a piece is broken
// anywhere: every character of the message is inside the label, on the screen.
TEST_F(PopupFixture, APieceWiderThanTheScreenIsShownWhole)
{
    const QRect screen = owner.screen()->availableGeometry();
    const QString piece(300, QLatin1Char('d'));
    const QString text = QStringLiteral("Auto Save could not write its copy in\r\n/home/") + piece
                         + QStringLiteral("/copies.");
    popup.showmessage(&owner, text);
    const QLabel* label = popup.text_label();
    const QFontMetrics metrics(label->font());
    ASSERT_GT(metrics.horizontalAdvance(piece), screen.width()) << "the piece fits the screen";
    QString shown = label->text();
    EXPECT_EQ(shown.remove(QLatin1Char('\n')), QString(text).remove(QStringLiteral("\r\n")));
    const QRect inside = label->contentsRect();
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        EXPECT_LE(metrics.horizontalAdvance(line), inside.width()) << line.toStdString();
    const QRect on_screen(label->mapToGlobal(inside.topLeft()), inside.size());
    EXPECT_TRUE(screen.contains(on_screen)) << on_screen.x() << "," << on_screen.y() << " "
                                            << on_screen.width() << "x" << on_screen.height();
}

TEST_F(PopupFixture, ClosesAfterItsDurationAndASecondMessageStartsAgain)
{
    popup.showmessage(&owner, QStringLiteral("Operation completed."));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.tick_limit(), 2);   // two ticks of 500 ms per second
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.ticks() == 1; }, 3000));
    popup.showmessage(&owner, QStringLiteral("Second\r\nmessage, longer than the first"));
    EXPECT_EQ(popup.text_label()->text(), QStringLiteral("Second\nmessage, longer than the first"));
    EXPECT_EQ(popup.ticks(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.ticks() == 1; }, 3000));
    EXPECT_TRUE(popup.isVisible()) << "the second message restarts the count";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, 3000));
    EXPECT_FALSE(popup.open());
    // Hangs below the owner, centred on it.
    EXPECT_EQ(popup.geometry().top(), owner.frameGeometry().bottom() + 1);
}

TEST_F(PopupFixture, ClickPromptsClampDurationAndMode)
{
    popup.showmessage(&owner, QStringLiteral("Note"));
    dialogs.script_inputs({{QStringLiteral("15")},
                           {QStringLiteral("abc")},
                           {QStringLiteral("2.6")},
                           {QStringLiteral("-4")}});
    QTest::mouseClick(popup.text_label(), Qt::LeftButton);
    EXPECT_EQ(values[QStringLiteral("Messages Duration")], 10);
    QTest::mouseClick(popup.text_label(), Qt::LeftButton);   // letters keep the value
    EXPECT_EQ(popup.tick_limit(), 20);
    QTest::mouseClick(popup.text_label(), Qt::LeftButton);
    EXPECT_EQ(values[QStringLiteral("Messages Duration")], 3);
    QTest::mouseClick(popup.text_label(), Qt::LeftButton);
    EXPECT_EQ(values[QStringLiteral("Messages Duration")], 1);
    dialogs.script_inputs({{QStringLiteral("3")}});
    QTest::mouseClick(popup.text_label(), Qt::RightButton);
    EXPECT_EQ(values[QStringLiteral("Messages Mode")], 2);
}

TEST_F(PopupFixture, DockedModeKeepsTheWhiteOnDarkMessage)
{
    values[QStringLiteral("Messages Mode")] = 2;
    popup.showmessage(&owner, QStringLiteral("Note"));
    EXPECT_EQ(popup.palette().color(QPalette::Window), QColor(192, 192, 192));
    const QPalette text = popup.text_label()->palette();
    EXPECT_TRUE(popup.text_label()->autoFillBackground());
    EXPECT_EQ(text.color(QPalette::Window), QColor(64, 64, 64));
    EXPECT_EQ(text.color(QPalette::WindowText), QColor(255, 255, 255));
}

// Two windows whose Auto Save failed within one pop-up's time: the second message
// replaced the first, which was never read whole. A message read whole waits for the
// one showing and then has the whole duration; a plain notice that cuts one short is
// shown at once, and the one it cut comes again after it.
TEST_F(PopupFixture, MessagesReadWholeWaitTheirTurn)
{
    QWidget second;
    second.setGeometry(500, 150, 300, 200);
    second.show();
    const QString first_text = QStringLiteral("The first window's copy failed.");
    const QString second_text = QStringLiteral("The second window's copy failed.");
    popup.showmessage_in_turn(&owner, first_text, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.ticks() == 1; }, 3000));
    popup.showmessage_in_turn(&second, second_text, {});
    EXPECT_EQ(popup.text_label()->text(), first_text) << "the first keeps its time";
    EXPECT_EQ(popup.ticks(), 1);
    EXPECT_EQ(popup.waiting(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.text_label()->text() == second_text; }, 3000));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.ticks(), 0) << "the whole duration again";
    EXPECT_EQ(popup.geometry().top(), second.frameGeometry().bottom() + 1) << "beside its owner";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, 3000));
    EXPECT_EQ(popup.waiting(), 0u);

    popup.showmessage_in_turn(&owner, first_text, {});
    popup.showmessage(&owner, QStringLiteral("Operation completed."));
    EXPECT_EQ(popup.text_label()->text(), QStringLiteral("Operation completed."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.text_label()->text() == first_text; }, 3000));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, 3000));
}

// Every load's notices waited behind every other's: pressed again and again, the loads
// kept the pop-up up for the sum of their times, and each command waited for all of
// them. Only one load's notices belong together: the first of a later load takes the
// place of an earlier load's, showing or waiting, one of an earlier load that comes
// later is dropped, and a window's own notice (no load's) keeps its turn.
TEST_F(PopupFixture, ALaterLoadsNoticesReplaceAnEarlierLoads)
{
    const platform::NoticeGroup first{1}, second{2}, none{};
    const QString own = QStringLiteral("Auto Save could not write the copy.");
    popup.showmessage_in_turn(&owner, QStringLiteral("Operation completed. (1)"), first);
    popup.showmessage_in_turn(&owner, QStringLiteral("watch.dat passed over. (1)"), first);
    popup.showmessage_in_turn(&owner, own, none);
    EXPECT_EQ(popup.waiting(), 2u) << "one load's notices come in turn";
    EXPECT_TRUE(popup.pending(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.ticks() == 1; }, 3000));

    struct Step {
        const char* what;
        QString text;
        platform::NoticeGroup group;
        QString showing;
        std::size_t waiting;
        bool first_pending, second_pending;
    };
    const Step steps[] = {
        {"a later load's first notice: shown at once, the earlier load's gone",
         QStringLiteral("Operation completed. (2)"), second,
         QStringLiteral("Operation completed. (2)"), 1, false, true},
        {"its next waits its turn", QStringLiteral("The listing passed over. (2)"), second,
         QStringLiteral("Operation completed. (2)"), 2, false, true},
        {"an earlier load's late notice is dropped", QStringLiteral("F9's report. (1)"), first,
         QStringLiteral("Operation completed. (2)"), 2, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        popup.showmessage_in_turn(&owner, step.text, step.group);
        EXPECT_EQ(popup.text_label()->text(), step.showing);
        EXPECT_EQ(popup.waiting(), step.waiting);
        EXPECT_EQ(popup.pending(first), step.first_pending);
        EXPECT_EQ(popup.pending(second), step.second_pending);
    }
    EXPECT_EQ(popup.ticks(), 0) << "the later load's notice has the whole duration";

    QStringList shown{popup.text_label()->text()};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (popup.text_label()->text() != shown.back()) shown << popup.text_label()->text();
            return !popup.isVisible();
        },
        6000));
    EXPECT_EQ(shown, QStringList({QStringLiteral("Operation completed. (2)"), own,
                                  QStringLiteral("The listing passed over. (2)")}));
    EXPECT_FALSE(popup.pending(second));
}

// A notice is seen when it shows, not when it is queued: one replaced while it waited
// is never seen, and the same notice of the same load is queued once.
TEST_F(PopupFixture, ANoticeIsSeenWhenItShowsAndQueuedOnce)
{
    const platform::NoticeGroup first{1}, second{2};
    QStringList seen;
    const auto seen_as = [&seen](const QString& text) { return [&seen, text] { seen << text; }; };
    const QString done = QStringLiteral("Operation completed."),
                  dat = QStringLiteral("watch.dat passed over.");
    popup.showmessage_in_turn(&owner, done, first, seen_as(done));
    popup.showmessage_in_turn(&owner, dat, first, seen_as(dat));
    popup.showmessage_in_turn(&owner, dat, first, seen_as(dat));
    EXPECT_EQ(popup.waiting(), 1u) << "queued once";
    EXPECT_EQ(seen, QStringList{done}) << "the waiting one is not seen yet";
    popup.showmessage_in_turn(&owner, done, second, seen_as(done));
    popup.showmessage_in_turn(&owner, dat, second, seen_as(dat + " (2)"));
    EXPECT_EQ(seen, QStringList({done, done}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, 6000));
    EXPECT_EQ(seen, QStringList({done, done, dat + " (2)"}));
}

}   // namespace
