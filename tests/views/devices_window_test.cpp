/*
 * Drives the DevicesWindow through the test rig's Program, which sends OUTs and INs on ports and
 * stores device set-ups. Scripted input boxes and pop-ups and modal prompts answered by when_modal
 * stand in for the user. The tests check that stored settings are read only when the window first
 * opens and the order in which an IN finds its byte. They also cover how switching a device asks
 * for its port, what the input terminal's queue accepts, and that the output box stays bounded.
 */
#include "views_test_rig.h"

#include "views/devices_window.h"
#include "views/terminal_widget.h"
#include "views/value_prompt_dialog.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace views;

TEST(DevicesWindow, DevicesAnswerOnlyOnceTheWindowWasOpened)
{
    Program p;
    p.store_device(1, false, 0x10);
    p.store_device(5, false, 0x11);
    p.out(0x10, 0x5A);
    p.out(0x11, 'X');
    // Before the window opens, the stored set-up is not loaded: the OUT to 0x10 leaves device 1 at
    // 0, and the 'X' on 0x11 reaches no terminal.
    EXPECT_EQ(p.device(1).value, 0);   // the stored set-up is not read before the window opens
    EXPECT_EQ(p.ctx.port_devices.outterm_text.text(), "");
    DevicesWindow& w = p.join.devices();
    w.open_window();
    EXPECT_TRUE(p.ctx.window_open[DevicesWindow::form_number]);
    EXPECT_EQ(w.switch_button(1)->text(), QStringLiteral("ON"));
    EXPECT_EQ(w.frame(1)->title(), QStringLiteral("I/O port 10H"));
    p.out(0x10, 0xA5);
    EXPECT_EQ(w.value_label(1)->text(), QStringLiteral("A5H"));
    // 0xA5 is 1010 0101, so lamp 7 is lit and lamp 6 is dark.
    EXPECT_TRUE(w.lamp_lit(1, 7));
    EXPECT_FALSE(w.lamp_lit(1, 6));
    // Closed, the devices still answer; output collected meanwhile shows on reopening.
    w.close();
    p.out(0x10, 0x33);
    p.out(0x11, 'H');
    p.out(0x11, 'i');
    EXPECT_EQ(p.device(1).value, 0x33);
    w.open_window();
    // Only the output sent while the window was closed shows; the 'X' sent before the first
    // opening is not there.
    EXPECT_EQ(w.terminals()->output_box()->toPlainText(), QStringLiteral("Hi"));
    EXPECT_EQ(w.value_label(1)->text(), QStringLiteral("33H"));
    p.out(0x11, '!');
    EXPECT_EQ(w.terminals()->output_box()->toPlainText(), QStringLiteral("Hi!"));
}

TEST(DevicesWindow, OneShotValuesComeFirstAndThePromptBeforeSteadyValues)
{
    Program p;
    p.store_device(1, true, 0x20);
    p.store_device(3, true, 0x20);
    p.m.io_ports[0x20] = 0x07;
    DevicesWindow& w = p.join.devices();
    w.open_window();
    EXPECT_EQ(p.device(1).value, 0x07);   // an IN device starts with its port's byte
    p.device(1).value = 0x01;
    p.device(3).value = 0x03;
    // The two modal prompts are answered in the order they open: 0x11 for device 1's one-shot,
    // then 0x33 for device 3's.
    when_modal({[](QWidget* d) {
                    as<HexPromptDialog>(d)->input()->setText(QStringLiteral("11"));
                    as<HexPromptDialog>(d)->enter_button()->click();
                },
                [](QWidget* d) {
                    as<HexPromptDialog>(d)->input()->setText(QStringLiteral("33"));
                    as<HexPromptDialog>(d)->enter_button()->click();
                }});
    w.oneshot_pressed(1);
    w.oneshot_pressed(3);
    EXPECT_EQ(p.oneshot_lines(1), QStringLiteral("One-shot|IN value:|11H"));
    // Each IN takes one pending one-shot: device 1's 0x11, then device 3's 0x33, with each box
    // going back to "Set one-shot" once used. After that the steady values answer, and device 3's
    // 0x03 wins over device 1's 0x01.
    EXPECT_EQ(p.in(0x20), 0x11);
    EXPECT_EQ(p.oneshot_lines(1), QStringLiteral("Set|one-shot|IN value"));
    EXPECT_EQ(p.in(0x20), 0x33);
    EXPECT_EQ(p.in(0x20), 0x03);   // the last steady device wins
    // With the prompt on, a steady value gives way to it.
    p.options.opt_prompt_in = true;
    // With the prompt on, it names the address and instruction, and "3c" is read as hex. That
    // answer goes to the IN and is also written to io_ports[0x20].
    when_modal({[](QWidget* d) {
        auto* prompt = as<InPromptDialog>(d);
        EXPECT_EQ(prompt->label1()->text(), QStringLiteral("0100H: IN A,(20H)"));
        EXPECT_EQ(prompt->label2()->text(), QStringLiteral("Enter data received on port 20H "
                                                           "[00-FF]."));
        prompt->input()->setText(QStringLiteral("3c"));
        prompt->enter_button()->click();
    }});
    EXPECT_EQ(p.in(0x20), 0x3C);
    EXPECT_EQ(p.m.io_ports[0x20], 0x3C);
}

TEST(DevicesWindow, SwitchingAskForAPortAndCancelsEveryOneShotValue)
{
    Program p;
    DevicesWindow& w = p.join.devices();
    w.open_window();
    // Three answers serve three clicks; "G1" is not hex and brings "Wrong entry.", and the third,
    // "a", gives port 0x0A.
    p.dialogs.script_inputs({{QStringLiteral("G1")}, {QStringLiteral("")}, {QStringLiteral("a")}});
    w.switch_clicked(2);   // wrong: a notice, still off
    EXPECT_EQ(p.dialogs.popups(), QStringList{QStringLiteral("Wrong entry.")});
    w.switch_clicked(2);   // cancelled: silently off
    EXPECT_EQ(p.dialogs.popups().size(), 1);
    EXPECT_FALSE(p.device(2).on);
    // Device 1 gets a pending one-shot of 0x44, so the test can see that switching device 2 on
    // cancels it.
    p.device(1) = {true, true, 0x05, 0, 0x44};
    w.switch_clicked(2);
    EXPECT_TRUE(p.device(2).on);
    EXPECT_EQ(p.device(2).port, 0x0A);
    EXPECT_EQ(w.frame(2)->title(), QStringLiteral("I/O port 0AH"));
    EXPECT_EQ(p.device(1).oneshot, -1);
    EXPECT_EQ(p.store.get_setting("Device 2 Port Number", ""), "10");
    // IN mode with the prompt on tells the user; a lamp release toggles its bit.
    p.options.opt_prompt_in = true;
    p.m.io_ports[0x0A] = 0x80;
    // Choosing IN takes port 0x0A's byte 0x80, and with the prompt on it shows one message.
    w.in_option(2)->click();
    EXPECT_EQ(p.device(2).value, 0x80);
    ASSERT_EQ(p.dialogs.messages().size(), 1);
    EXPECT_TRUE(p.dialogs.messages()[0].startsWith(QStringLiteral("In order to use port input")));
    // Both releases toggle a bit: 0x80 with bit 0 set gives 0x81, and clearing bit 7 leaves 0x01.
    w.lamp_released(2, QPointF(3600 / 15.0, 300 / 15.0));   // right end: bit 0
    w.lamp_released(2, QPointF(1680 / 15.0, 300 / 15.0));   // left end: bit 7
    EXPECT_EQ(p.device(2).value, 0x01);
    EXPECT_EQ(p.m.io_ports[0x0A], 0x01);   // an IN device's value goes to its port
    w.switch_clicked(2);
    EXPECT_FALSE(p.device(2).on);
    EXPECT_EQ(p.device(2).port, 0);
    EXPECT_TRUE(w.out_option(2)->isChecked());
    EXPECT_FALSE(w.frame(2)->isEnabled());
}

TEST(DevicesWindow, InputTerminalQueueAnswersInsAndRefusesBadLines)
{
    Program p;
    p.store_device(6, false, 0x30);
    DevicesWindow& w = p.join.devices();
    w.open_window();
    TerminalPanelWidget& t = *w.terminals();
    // "AB" is queued as a string, and "0d" as the hex byte 0x0D. "13,1e30" is refused whole
    // because 1e30 is no byte, which is why the queue shows only the first and third entries.
    p.dialogs.script_inputs(
        {{QStringLiteral("AB")}, {QStringLiteral("13,1e30")}, {QStringLiteral("0d")}});
    t.send_string();
    t.send_dec_bytes();   // refused whole
    EXPECT_EQ(p.dialogs.popups(), QStringList{QStringLiteral("Incorrect input!")});
    t.send_hex_bytes();
    EXPECT_EQ(t.queue_box()->text(), QStringLiteral("\"AB\",0D"));
    // Each IN on 0x30 takes one byte from the front of the queue, and the queue box shrinks to
    // match.
    EXPECT_EQ(p.in(0x30), 'A');
    EXPECT_EQ(t.queue_box()->text(), QStringLiteral("\"B\",0D"));
    EXPECT_EQ(p.in(0x30), 'B');
    EXPECT_EQ(p.in(0x30), 0x0D);
    p.m.io_ports[0x30] = 0x66;
    EXPECT_EQ(p.in(0x30), 0x66);   // empty: falls through to the port array
}

TEST(DevicesWindow, SendStringRefusesCharactersOutsideLatin1)
{
    Program p;
    DevicesWindow& w = p.join.devices();
    w.open_window();
    TerminalPanelWidget& t = *w.terminals();
    // The euro sign lies outside Latin-1, so that string is refused with nothing queued; é goes as
    // the single byte 0xE9.
    p.dialogs.script_inputs({{QStringLiteral("A\u20ACB")}, {QStringLiteral("A\u00E9")}});
    t.send_string();
    EXPECT_EQ(p.dialogs.popups(),
              QStringList{QStringLiteral("Only characters of the Latin-1 set can be sent.")});
    EXPECT_EQ(p.ctx.port_devices.interm_queue, "");
    t.send_string();
    EXPECT_EQ(p.ctx.port_devices.interm_queue, "A\xE9");
}

TEST(DevicesWindow, TheOutputTerminalKeepsABoundedTailAndSaysEarlierOutputWasDropped)
{
    struct Case {
        const char* name;
        std::string piece;
    };
    // Both pieces are 64 KiB: one has no line breaks and one holds nothing else, so line length
    // and line count are each bounded.
    const Case cases[] = {{"one endless line", std::string(65536, 'x')},
                          {"many short lines", std::string(65536, '\n')}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Program p;
        p.store_device(5, false, 0x11);
        DevicesWindow& w = p.join.devices();
        w.open_window();
        TerminalPanelWidget& t = *w.terminals();
        shell::OutputTail& tail = p.ctx.port_devices.outterm_text;
        // 24 pieces of 64 KiB come to 1.5 MiB, far more than the tail keeps.
        for (int i = 0; i < 24; ++i) {   // 1.5 MB, shown piece by piece as a run shows it
            tail.append(k.piece);
            t.refresh5(true);
        }
        tail.append("end");
        t.refresh5(true);
        EXPECT_LE(tail.size(), shell::OutputTail::kept + shell::OutputTail::slack);
        const QTextDocument* doc = t.output_box()->document();
        // The document may hold at most an eighth more lines than shown_lines, plus one.
        EXPECT_LE(doc->blockCount(), TerminalPanelWidget::shown_lines * 9 / 8 + 1);
        EXPECT_EQ(doc->firstBlock().text(), QStringLiteral("[Earlier output was dropped.]"));
        // Every line fits the box's width: none is longer than the box shows.
        const QFontMetricsF metrics(t.output_box()->font());
        const qreal room = t.output_box()->viewport()->width() - 2 * doc->documentMargin();
        qreal widest = 0;
        // The first block is the notice and is skipped; the room is the viewport width less the
        // document margin on each side.
        for (QTextBlock b = doc->firstBlock().next(); b.isValid(); b = b.next())
            widest = std::max(widest, metrics.horizontalAdvance(b.text()));
        EXPECT_LE(widest, room);
        EXPECT_TRUE(t.output_box()->toPlainText().endsWith(QStringLiteral("end")));
    }
}
