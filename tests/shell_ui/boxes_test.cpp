/*
 * Tests WidgetDialogService's modal message and input boxes, the layout of MessageBoxDialog and
 * InputBoxDialog, and wrap_long_words. A modal box blocks the call that opens it. when_box_opens
 * therefore queues its action on a zero-delay timer, which fires inside the box's own event loop
 * and acts on the active modal widget. FakeNumbers backs the service's NumberSettings with a map,
 * so no settings file is needed. The tests check the answer each key gives in each style, that the
 * service is no longer busy afterwards, that a nested box is refused, and which window owns a file
 * dialog after a box.
 */
#include "platform/dialog_service.h"
#include "shell/box_text.h"
#include "shell/boxes/box_service.h"
#include "shell/boxes/input_box_dialog.h"
#include "shell/boxes/message_box_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gmock/gmock.h>
#include <map>

namespace {

using namespace shell;
using platform::Answer;
using platform::MsgStyle;

struct FakeNumbers {
    std::map<QString, int> values;
    // The getter returns the stored value, or the default d when the name is absent, and the
    // setter stores it. Both capture this, so the FakeNumbers must outlive any service built from
    // its settings.
    NumberSettings settings()
    {
        return {[this](const QString& n, int d) { return values.count(n) ? values[n] : d; },
                [this](const QString& n, int v) { values[n] = v; }};
    }
};

// Runs `act` on the modal box as soon as it is open.
void when_box_opens(std::function<void(QWidget*)> act)
{
    // The zero-delay shot runs once the event loop turns, which happens inside the modal box's
    // loop, so activeModalWidget returns the box.
    QTimer::singleShot(0, [act] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        act(box);
    });
}

TEST(MessageBox, KeysAnswerByStyle)
{
    struct Case {
        MsgStyle style;
        int key;
        Answer answer;
        // A question whose Yes writes over what is no longer the asker's own: Enter
        // keeps it, as Escape does; only a Yes chosen writes.
        bool keeping = false;
    };
    // A question answers Yes to Return, Y and even Z, and No to Escape and N. Plain and error
    // boxes answer OK, while information answers No to N. With keeping set, Return and Enter give
    // Cancel in yes_no_cancel and No in a question, while a plain box stays OK.
    const Case cases[] = {
        {MsgStyle::question, Qt::Key_Return, Answer::yes},
        {MsgStyle::question, Qt::Key_Y, Answer::yes},
        {MsgStyle::question, Qt::Key_Z, Answer::yes},
        {MsgStyle::question, Qt::Key_Escape, Answer::no},
        {MsgStyle::question, Qt::Key_N, Answer::no},
        {MsgStyle::plain, Qt::Key_Return, Answer::ok},
        {MsgStyle::plain, Qt::Key_Escape, Answer::ok},
        {MsgStyle::information, Qt::Key_Y, Answer::ok},
        {MsgStyle::error, Qt::Key_Z, Answer::ok},
        {MsgStyle::information, Qt::Key_N, Answer::no},
        // Escape keeps the user's work where the box offers Cancel.
        {MsgStyle::yes_no_cancel, Qt::Key_Escape, Answer::cancel},
        {MsgStyle::yes_no_cancel, Qt::Key_Return, Answer::yes},
        {MsgStyle::yes_no_cancel, Qt::Key_N, Answer::no},
        {MsgStyle::yes_no_cancel, Qt::Key_Return, Answer::cancel, true},
        {MsgStyle::yes_no_cancel, Qt::Key_Enter, Answer::cancel, true},
        {MsgStyle::yes_no_cancel, Qt::Key_Escape, Answer::cancel, true},
        {MsgStyle::yes_no_cancel, Qt::Key_Y, Answer::yes, true},
        {MsgStyle::yes_no_cancel, Qt::Key_N, Answer::no, true},
        {MsgStyle::question, Qt::Key_Return, Answer::no, true},
        {MsgStyle::question, Qt::Key_Y, Answer::yes, true},
        {MsgStyle::plain, Qt::Key_Return, Answer::ok, true},
    };
    FakeNumbers numbers;
    WidgetDialogService dialogs(numbers.settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(c.style) << " key " << c.key
                                        << (c.keeping ? ", keeping" : ""));
        // c is captured by reference, which holds because the box closes before the iteration
        // ends.
        when_box_opens([&](QWidget* box) { QTest::keyClick(box, Qt::Key(c.key)); });
        const QString text = QStringLiteral("Go on?");
        EXPECT_EQ(c.keeping ? dialogs.ask_keeping_by_default(text, c.style)
                            : dialogs.message_box(text, c.style),
                  c.answer);
        // The service must be free again after each box, or the next case would be refused.
        EXPECT_FALSE(dialogs.busy());
    }
}

TEST(MessageBox, QuestionPutsYesLeftOfNoAndOtherStylesShowOkOnly)
{
    MessageBoxDialog ask(QStringLiteral("Overwrite?"), MsgStyle::question);
    EXPECT_EQ(ask.first_button()->text(), QStringLiteral("Yes"));
    EXPECT_FALSE(ask.no_button()->isHidden());
    EXPECT_LT(ask.first_button()->x(), ask.no_button()->x());
    EXPECT_TRUE(ask.cancel_button()->isHidden());
    MessageBoxDialog info(QStringLiteral("Done."), MsgStyle::information);
    EXPECT_EQ(info.first_button()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(info.no_button()->isHidden());
    EXPECT_TRUE(info.cancel_button()->isHidden());
}

TEST(MessageBox, YesNoCancelShowsThreeButtonsAndAClosedBoxAnswersCancel)
{
    MessageBoxDialog save(QStringLiteral("Save changes?"), MsgStyle::yes_no_cancel);
    EXPECT_EQ(save.first_button()->text(), QStringLiteral("Yes"));
    EXPECT_FALSE(save.no_button()->isHidden());
    EXPECT_FALSE(save.cancel_button()->isHidden());
    EXPECT_LT(save.first_button()->x(), save.no_button()->x());
    EXPECT_LT(save.no_button()->x(), save.cancel_button()->x());
    // Within the box, as the two-button rows are.
    EXPECT_GE(save.first_button()->x(), 0);
    // The right edge of Cancel must not pass the box's width, so all three buttons fit.
    EXPECT_LE(save.cancel_button()->geometry().right(), save.width());
    save.show();
    save.close();   // the window system's close: nothing chosen, nothing lost
    EXPECT_EQ(save.answer(), Answer::cancel);
}

TEST(MessageBox, OneLineIsCentredAndSeveralLinesAreLeftAligned)
{
    MessageBoxDialog one(QStringLiteral("Operation completed."), MsgStyle::plain);
    // One line is centred horizontally, while text with a CR LF is aligned left.
    EXPECT_TRUE(one.text_label()->alignment() & Qt::AlignHCenter);
    MessageBoxDialog two(QStringLiteral("Operation completed.\r\nTotal 3 bytes."), MsgStyle::plain);
    EXPECT_TRUE(two.text_label()->alignment() & Qt::AlignLeft);
    // A longer text pushes the buttons down.
    EXPECT_GT(two.first_button()->y(), one.first_button()->y());
}

TEST(MessageBox, ClickOnTextCopiesWrappedTextAndKeepsBoxOpen)
{
    // The path is 3 + 40 + 1 + 30 + 4 = 78 characters, long enough for wrap_long_words to break
    // it.
    const QString path = QStringLiteral("C:\\") + QString(40, 'a') + QStringLiteral("\\")
                         + QString(30, 'b') + QStringLiteral(".obj");
    MessageBoxDialog box(path, MsgStyle::plain);
    box.show();
    QTest::mouseClick(box.text_label(), Qt::LeftButton);
    // The clipboard gets the wrapped text rather than the raw path.
    EXPECT_EQ(QApplication::clipboard()->text(), wrap_long_words(path));
    EXPECT_TRUE(box.isVisible());
}

TEST(WrapLongWords, BreaksOnceAfterLastPathSeparatorElseUnderscore)
{
    struct Case {
        QString in, out;
    };
    const QString a40 = QString(40, 'a'), b29 = QString(29, 'b');
    // The breaks: case 1 (2 + 38 + 1 + 29 = 70 characters) breaks after the backslash at position
    // 41. Case 2 breaks after the slash at 47 rather than at the underscore at 49. Case 3 prefers
    // the slash at 44 to the backslash at 3. In case 5 the underscore at 61 lies beyond 55, so
    // there is no break.
    const Case cases[] = {
        // A backslash at position 41 of a 70-character path: two lines.
        {QStringLiteral("C:") + a40.left(38) + QStringLiteral("\\") + b29,
         QStringLiteral("C:") + a40.left(38) + QStringLiteral("\\\r\n") + b29},
        // A Linux path breaks after its last "/", before the underscore.
        {QStringLiteral("/home/") + a40 + QStringLiteral("/x_") + b29,
         QStringLiteral("/home/") + a40 + QStringLiteral("/\r\nx_") + b29},
        // The later of "\\" and "/" wins.
        {QStringLiteral("C:\\") + a40 + QStringLiteral("/") + b29,
         QStringLiteral("C:\\") + a40 + QStringLiteral("/\r\n") + b29},
        // An underscore at position 30, no backslash.
        {QString(29, 'x') + QStringLiteral("_") + QString(40, 'y'),
         QString(29, 'x') + QStringLiteral("_\r\n") + QString(40, 'y')},
        // Neither within the first 55 characters: no break.
        {QString(60, 'z') + QStringLiteral("_q"), QString(60, 'z') + QStringLiteral("_q")},
        // A trailing CR LF goes; short words stay.
        {QStringLiteral("one two\r\nthree\r\n"), QStringLiteral("one two\r\nthree")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(wrap_long_words(c.in), c.out);
    }
}

// Cancel and an emptied OK both return an empty QString, and only input_cancelled tells them
// apart. Return accepts the default "12".
TEST(InputBox, CancelDiffersFromEmptyOk)
{
    FakeNumbers numbers;
    WidgetDialogService dialogs(numbers.settings());

    when_box_opens([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.input_box(QStringLiteral("Value:"), QStringLiteral("12")), QString());
    EXPECT_TRUE(dialogs.input_cancelled());

    when_box_opens([](QWidget* box) {
        auto* in = static_cast<InputBoxDialog*>(box);
        in->entry()->clear();
        QTest::mouseClick(in->ok_button(), Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.input_box(QStringLiteral("Value:"), QStringLiteral("12")), QString());
    EXPECT_FALSE(dialogs.input_cancelled());

    when_box_opens([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(dialogs.input_box(QStringLiteral("Value:"), QStringLiteral("12")),
              QStringLiteral("12"));
    EXPECT_FALSE(dialogs.input_cancelled());

    when_box_opens([](QWidget* box) {
        auto* in = static_cast<InputBoxDialog*>(box);
        QTest::keyClicks(in->entry(), QStringLiteral("A5"));   // replaces the selected default
        QTest::keyClick(in->entry(), Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.input_box(QStringLiteral("Value:"), QStringLiteral("12")),
              QStringLiteral("A5"));
}

TEST(InputBox, PasswordBoxHidesWhatIsTypedAndReturnsIt)
{
    FakeNumbers numbers;
    WidgetDialogService dialogs(numbers.settings());
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    when_box_opens([&echo](QWidget* box) {
        auto* in = static_cast<InputBoxDialog*>(box);
        echo = in->entry()->echoMode();
        QTest::keyClicks(in->entry(), QStringLiteral("s3cret"));
        QTest::keyClick(in->entry(), Qt::Key_Return);
    });
    // The password box returns the typed text unchanged and reports it as not cancelled.
    EXPECT_EQ(dialogs.password_box(QStringLiteral("Enter password:")), QStringLiteral("s3cret"));
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_FALSE(dialogs.input_cancelled());
    // The ordinary input box still shows what is typed.
    when_box_opens([&echo](QWidget* box) {
        echo = static_cast<InputBoxDialog*>(box)->entry()->echoMode();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    dialogs.input_box(QStringLiteral("Value:"), QString());
    EXPECT_EQ(echo, QLineEdit::Normal);
}

TEST(InputBox, LongPromptPushesEntryAndButtonsDown)
{
    InputBoxDialog short_box(QStringLiteral("Value:"), {});
    InputBoxDialog long_box(QStringLiteral("Enter the choice:\r\n1 - RST 00H\r\n2 - RST 08H"), {});
    EXPECT_GT(long_box.entry()->y(), short_box.entry()->y());
    // The extra height of the long box equals how far OK moves down, so the taller prompt only
    // shifts the content below it.
    EXPECT_EQ(long_box.height() - short_box.height(),
              long_box.ok_button()->y() - short_box.ok_button()->y());
}

TEST(Boxes, SecondBoxWhileOneIsOpenIsRefused)
{
    FakeNumbers numbers;
    WidgetDialogService dialogs(numbers.settings());
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    dialogs.set_main_window(&owner);
    Answer nested_message = Answer::ok;
    QString nested_input = QStringLiteral("unchanged");
    // Inside the outer box, the nested calls return at once, with refused and an empty string. N
    // then closes the outer box with No.
    when_box_opens([&](QWidget* box) {
        nested_message = dialogs.message_box(QStringLiteral("inner"), MsgStyle::question);
        nested_input = dialogs.input_box(QStringLiteral("inner"), QStringLiteral("x"));
        QTest::keyClick(box, Qt::Key_N);
    });
    EXPECT_EQ(dialogs.message_box(QStringLiteral("outer"), MsgStyle::question), Answer::no);
    EXPECT_EQ(nested_message, Answer::refused);
    EXPECT_EQ(nested_input, QString());
    // The refusal also leaves the service's popup window visible, with its fixed text.
    EXPECT_TRUE(dialogs.popup_window().isVisible());
    EXPECT_EQ(dialogs.popup_window().text_label()->text(),
              QStringLiteral("Please inform Quillmarn about this situation..."));
    EXPECT_FALSE(dialogs.busy());
}

// A file dialog that follows a box belongs to the window the box was asked from,
// even before the window manager has made any window active again: given to the
// main window, it would raise the main window over the asking one.
TEST(Boxes, AFileDialogAfterABoxBelongsToTheWindowThatAsked)
{
    FakeNumbers numbers;
    WidgetDialogService dialogs(numbers.settings());
    QWidget main_window, editor;
    for (QWidget* w : {&main_window, &editor}) {
        w->resize(300, 200);
        w->show();
    }
    dialogs.set_main_window(&main_window);
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    when_box_opens([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    dialogs.message_box(QStringLiteral("Do you want to overwrite it?"), MsgStyle::question);
    // Clearing the active window recreates the moment before the window manager activates one
    // again. dialog_owner still gives the editor the box was asked from.
    QApplication::setActiveWindow(nullptr);   // the moment before activation comes back
    EXPECT_EQ(dialogs.dialog_owner(), &editor);
    // A second box at once, before any window is active again ("... is read-only; Save
    // it under another name?" after the overwrite question), was asked from it too.
    when_box_opens([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    dialogs.message_box(QStringLiteral("Save it under another name?"), MsgStyle::question);
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(dialogs.dialog_owner(), &editor);
    editor.hide();
    // Once that window is hidden, the owner falls back to the main window.
    EXPECT_EQ(dialogs.dialog_owner(), &main_window);
}

}   // namespace
