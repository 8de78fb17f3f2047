/*
 * Checks that the resize dialog's sliders snap to five-percent steps and show their value. Apply
 * writes the scale settings and calls the rescale targets while the dialog stays open, and OK
 * closes it. Releasing the dialog's own slider stores its factor and rescales the dialog. Each
 * test calls open() to build a fresh dialog, so anything saved or loaded before that call is what
 * the sliders start from.
 */
#include "services/themes/resize_windows_dialog.h"
#include "tests/support/main_fixture.h"

#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

using services::ResizeWindowsDialog;

struct ResizeFixture : MainFixture {
    // Counts calls of the second target; one Apply should make exactly one.
    int windows_rescaled = 0;
    std::unique_ptr<ResizeWindowsDialog> dialog;

    void open()
    {
        // Each call replaces any earlier dialog. The first target rescales the main window's look,
        // and the second only counts.
        dialog = std::make_unique<ResizeWindowsDialog>(
            ctx,
            ResizeWindowsDialog::Targets{[this] { window->look().apply_scale(); },
                                         [this] { ++windows_rescaled; }},
            window.get());
    }
    // Text of the i-th slider's value label, such as "120%".
    QString value(std::size_t i) const { return dialog->value_label(i)->text(); }
};

TEST_F(ResizeFixture, SlidersKeepToFivePercentSteps)
{
    open();
    QSlider* s = dialog->slider(0);
    // 123 lies between steps, so the slider settles on 120, the step at or below it.
    s->setValue(123);
    EXPECT_EQ(s->value(), 120);
    EXPECT_EQ(value(0), "120%");
    s->setValue(200);
    EXPECT_EQ(value(0), "200%");
    // Back to 120, so that the key cases below start on a known step.
    s->setValue(120);
    struct Case {
        Qt::Key key;
        int value;
    };
    // A step up comes back at once; a step down lands on the step below.
    const Case keys[] = {{Qt::Key_Right, 120},
                         {Qt::Key_Left, 115},
                         {Qt::Key_PageUp, 120},
                         {Qt::Key_Left, 115},
                         {Qt::Key_Left, 110}};
    for (const Case& k : keys) {
        QTest::keyClick(s, k.key);
        EXPECT_EQ(s->value(), k.value);
        EXPECT_EQ(value(0), QString::number(k.value) + '%');
    }
    // Moving a slider changes nothing outside the dialog.
    EXPECT_EQ(store.get_setting_long("Scale 1", 0), 125);
}

TEST_F(ResizeFixture, StoredFactorsShowAtTheirStepAndApplyStoresThem)
{
    // 123 is off-step, so the dialog shows 120, and Apply writes 120 back even though slider 0 is
    // never moved.
    store.save_setting_long("Scale 1", 123);
    store.save_setting_long("Scale 2", 150);
    store.save_setting_long("Scale 3", 100);
    window->load();
    open();
    dialog->show();
    EXPECT_EQ(value(0), "120%");
    EXPECT_EQ(value(1), "150%");
    EXPECT_EQ(value(2), "100%");
    // Nothing is stored for the dialog's own factor, so it starts at 100.
    EXPECT_EQ(value(3), "100%");
    dialog->slider(2)->setValue(175);
    dialog->apply_button()->click();
    EXPECT_EQ(store.get_setting_long("Scale 1", 0), 120);
    EXPECT_EQ(store.get_setting_long("Scale 2", 0), 150);
    EXPECT_EQ(store.get_setting_long("Scale 3", 0), 175);
    EXPECT_EQ(windows_rescaled, 1);
    EXPECT_TRUE(dialog->isVisible());   // Apply keeps the dialog open
}

TEST_F(ResizeFixture, MainWindowAt150AndBackKeepsItsPlaceAndContent)
{
    window->load();
    window->show();
    window->move(40, 30);
    // Base point size worked back from the font the window opened with, so the later checks
    // compare against multiples of one number.
    const double design_points = window->font().pointSizeF() / 1.275;   // opened at 125 %
    const QSize size = window->size();
    const QPoint place = window->pos();
    const QString a = panel("qa");
    open();
    dialog->slider(0)->setValue(150);
    dialog->apply_button()->click();
    EXPECT_NEAR(window->font().pointSizeF(), design_points * 1.55, 0.01);
    EXPECT_GT(window->width(), size.width());
    EXPECT_GT(window->height(), size.height());
    EXPECT_EQ(window->pos(), place);
    dialog->slider(0)->setValue(125);
    dialog->ok_button()->click();
    EXPECT_FALSE(dialog->isVisible());
    // Back at 125, the window returns to exactly its first size, with no rounding drift.
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(panel("qa"), a);
    EXPECT_NEAR(window->font().pointSizeF(), design_points * 1.275, 0.01);
}

TEST_F(ResizeFixture, ReleasingTheDialogsOwnSliderScalesTheDialogAtOnce)
{
    open();
    const double points = dialog->font().pointSizeF();
    const QSize size = dialog->size();
    dialog->slider(3)->setValue(150);
    // setValue alone changes no setting; storing waits for the mouse release.
    EXPECT_EQ(store.get_setting_long("Scale X", 0), 100);   // not before the release
    QTest::mouseRelease(dialog->slider(3), Qt::LeftButton);
    EXPECT_EQ(store.get_setting_long("Scale X", 0), 150);
    EXPECT_NEAR(dialog->font().pointSizeF(), points * 1.5, 0.01);
    EXPECT_GT(dialog->size().width(), size.width());
    dialog->ok_button()->click();
    EXPECT_EQ(store.get_setting_long("Scale X", 0), 150);
    // The next opening starts at that size.
    open();
    // The new dialog reads the stored 150 and so starts at one and a half times the first font
    // size.
    EXPECT_NEAR(dialog->font().pointSizeF(), points * 1.5, 0.01);
}

TEST_F(ResizeFixture, OkWithoutMovingASliderLeavesEveryWindowAsItWas)
{
    window->load();
    window->show();
    const QSize size = window->size();
    const double points = window->font().pointSizeF();
    open();
    dialog->ok_button()->click();
    EXPECT_EQ(window->size(), size);
    // Exact equality: OK with untouched sliders must not round-trip the font size at all.
    EXPECT_DOUBLE_EQ(window->font().pointSizeF(), points);
    EXPECT_EQ(store.get_setting_long("Scale 1", 0), 125);
    EXPECT_EQ(store.get_setting_long("Scale 2", 0), 100);
    EXPECT_EQ(store.get_setting_long("Scale 3", 0), 125);
    EXPECT_EQ(store.get_setting_long("Scale X", 0), 100);
}

TEST_F(ResizeFixture, EscapeDoesNotLeaveTheDialog)
{
    open();
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
}

}   // namespace
