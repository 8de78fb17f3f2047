/*
 * Drives the modal prompt dialogs through when_modal, which hands each dialog that opens, in
 * order, to the next scripted callback while ask() blocks. The IN prompt can only be left with a
 * valid byte, and the hex prompt gives -1 on cancel or bad text. The ASCII keyboard writes a key's
 * code into the prompt as two hex digits and keeps its small-letters state in the settings store.
 */
#include "views_test_rig.h"

#include "views/ascii_keyboard_dialog.h"
#include "views/value_prompt_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace views;

TEST(InPrompt, LeavesOnlyWithAValidByte)
{
    struct Case {
        const char* typed;
        int value;
        int wrong_entries;
    };
    const Case cases[] = {
        {"7", 0x07, 0}, {"ff", 0xFF, 0}, {"100", -1, 1}, {"G", -1, 1}, {"", -1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        ViewsRig r;
        int value = -2;
        when_modal({[&](QWidget* w) {
            auto* d = as<InPromptDialog>(w);
            EXPECT_EQ(d->label1()->text(), QStringLiteral("0100H: IN A,(01H)"));
            QTest::keyClick(d, Qt::Key_Escape);   // nothing
            d->close();                           // nothing
            EXPECT_TRUE(d->isVisible());
            d->input()->setText(QString::fromLatin1(k.typed));
            QTest::keyClick(d->input(), Qt::Key_Return);
            // Return closes the dialog only when the text is a valid byte.
            EXPECT_EQ(d->isVisible(), k.value < 0);
            if (k.value < 0) {   // still open: a good byte lets it go
                d->input()->setText(QStringLiteral("3c"));
                d->enter_button()->click();
            }
        }});
        value = InPromptDialog::ask(r.ctx, r.run, QStringLiteral("0100H: IN A,(01H)"),
                                    QStringLiteral("Enter data received on port 01H [00-FF]."),
                                    nullptr);
        EXPECT_EQ(value, k.value < 0 ? 0x3C : k.value);
        EXPECT_EQ(r.dialogs.messages().size(), static_cast<qsizetype>(k.wrong_entries));
        if (k.wrong_entries) {
            EXPECT_EQ(r.dialogs.messages()[0], QStringLiteral("Wrong entry."));
        }
        // After ask returns, the form is marked closed on both the direct path and the retry path.
        EXPECT_FALSE(r.ctx.window_open[InPromptDialog::form_number]);
    }
}

TEST(InPrompt, StepBoxRequestsStepByStepOnlyWhenLeftTicked)
{
    // One click ticks the step box and a second unticks it, and only a ticked box sets
    // step_after_in.
    for (int clicks : {1, 2}) {
        SCOPED_TRACE(clicks);
        ViewsRig r;
        when_modal({[&](QWidget* w) {
            auto* d = as<InPromptDialog>(w);
            for (int i = 0; i < clicks; ++i) d->step_box()->click();
            d->input()->setText(QStringLiteral("1"));
            d->enter_button()->click();
        }});
        InPromptDialog::ask(r.ctx, r.run, {}, {}, nullptr);
        EXPECT_EQ(r.run.state.step_after_in, clicks == 1);
    }
}

TEST(InPrompt, KeyboardWritesTheCodeAsTwoDigits)
{
    struct Case {
        const char* key;
        bool small;
        const char* shown;
    };
    // Named keys such as (enter) and (tab) give control codes 0D and 09, and && is the label of
    // the single ampersand key, code 26.
    const Case cases[] = {{"A", false, "41"},     {"a", true, "61"},   {"(enter)", false, "0D"},
                          {"(tab)", false, "09"}, {"&&", false, "26"}, {"\"", false, "22"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        ViewsRig r;
        r.store.save_setting("Keyboard Small Letters", k.small ? "1" : "0");
        QString shown;
        when_modal({[](QWidget* w) { as<InPromptDialog>(w)->keyboard_button()->click(); },
                    [&](QWidget* w) {
                        auto* kb = as<AsciiKeyboardDialog>(w);
                        // The keyboard shows 71 keys whether or not small letters are on.
                        EXPECT_EQ(kb->keys().size(), 71u);
                        ASSERT_NE(kb->key(QString::fromLatin1(k.key)), nullptr);
                        kb->key(QString::fromLatin1(k.key))->click();
                    },
                    [&](QWidget* w) {
                        auto* d = as<InPromptDialog>(w);
                        shown = d->input()->text();
                        d->enter_button()->click();
                    }});
        const int v = InPromptDialog::ask(r.ctx, r.run, {}, {}, nullptr);
        EXPECT_EQ(shown, QString::fromLatin1(k.shown));
        // ask returns the hex value of the text the keyboard filled in.
        EXPECT_EQ(v, QString::fromLatin1(k.shown).toInt(nullptr, 16));
    }
}

TEST(HexPrompt, CancelAndWrongTextsGiveNothing)
{
    struct Case {
        const char* typed;
        bool cancel;
        int value;
    };
    const Case cases[] = {{"5", false, 0x05}, {"c3", false, 0xC3}, {"7", true, -1},
                          {"", false, -1},    {"G1", false, -1},   {"123", false, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        ViewsRig r;
        when_modal({[&](QWidget* w) {
            auto* d = as<HexPromptDialog>(w);
            d->input()->setText(QString::fromLatin1(k.typed));
            (k.cancel ? d->cancel_button() : d->enter_button())->click();
        }});
        EXPECT_EQ(HexPromptDialog::ask(r.ctx, nullptr), k.value);
        // Unlike the IN prompt, wrong text gives -1 silently, with no message dialog.
        EXPECT_TRUE(r.dialogs.shown().empty());
    }
}

TEST(HexPrompt, KeyboardCancelKeepsTheText)
{
    ViewsRig r;
    when_modal({[](QWidget* w) {
                    auto* d = as<HexPromptDialog>(w);
                    d->input()->setText(QStringLiteral("12"));
                    d->keyboard_button()->click();
                },
                [](QWidget* w) { QTest::keyClick(as<AsciiKeyboardDialog>(w), Qt::Key_Escape); },
                [](QWidget* w) { as<HexPromptDialog>(w)->enter_button()->click(); }});
    EXPECT_EQ(HexPromptDialog::ask(r.ctx, nullptr), 0x12);
}

TEST(AsciiKeyboard, SmallLettersStateIsKept)
{
    ViewsRig r;
    {
        // The second argument is a preset code, which result_code still returns when the keyboard
        // is cancelled.
        AsciiKeyboardDialog kb(r.store, 0, nullptr);
        ASSERT_NE(kb.key(QStringLiteral("Q")), nullptr);
        kb.small_letters_box()->click();
        EXPECT_NE(kb.key(QStringLiteral("q")), nullptr);
        EXPECT_NE(kb.key(QStringLiteral("1")), nullptr);
    }
    // The first keyboard is destroyed at the end of the block and its ticked box is then found in
    // the store. That is why the next keyboard opens ticked with lower-case keys.
    EXPECT_EQ(r.store.get_setting("Keyboard Small Letters", ""), "1");
    AsciiKeyboardDialog again(r.store, 7, nullptr);
    EXPECT_TRUE(again.small_letters_box()->isChecked());
    EXPECT_NE(again.key(QStringLiteral("m")), nullptr);
    again.reject();
    EXPECT_EQ(again.result_code(), 7);   // cancelled: the preset stays
}
