// Print to a PDF file from every window that prints, through the print dialog as a user
// answers it.
#include "tests/editor/windows/writing_commands.h"

#include "debug/debug_command_ids.h"
#include "debug/text_viewer_window.h"
#include "platform/print_text_dialog.h"
#include "tests/support/waiting_reader.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTimer>
#include <filesystem>

#include <sys/stat.h>

namespace {

using namespace every_editor_test;
namespace fs = std::filesystem;

using corvantis_test::WaitingReader;

// Answers the next print dialog as a user printing to a file does: "Print to File
// (PDF)" chosen, `file` typed as its name, Print pressed. A box of the dialog's own
// (the old check's overwrite question) is answered Yes.
class PrintDialogAnswer : public QObject {
public:
    explicit PrintDialogAnswer(const QString& file) : m_file(file)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start();
    }
    bool answered() const { return m_answered; }

private:
    void answer()
    {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
            else box->accept();
            return;
        }
        auto* dialog = qobject_cast<QPrintDialog*>(top);
        if (!dialog) return;
        if (m_answered) {
            // Still open after Print: the dialog would not take the name (its own check
            // of the file), and a user can only cancel it.
            ADD_FAILURE() << "the print dialog did not take " << m_file.toStdString();
            dialog->reject();
            return;
        }
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (!printers || !name || !buttons) {
            ADD_FAILURE() << "the print dialog has no printer list, file name or buttons";
            dialog->reject();
            return;
        }
        m_answered = true;
        printers->setCurrentIndex(printers->count() - 1);   // "Print to File (PDF)"
        name->setText(m_file);
        // Pressed once this answer has returned, so a box the press opens is answered too.
        QMetaObject::invokeMethod(buttons->button(QDialogButtonBox::Ok), "click",
                                  Qt::QueuedConnection);
    }

    QString m_file;
    QTimer m_timer;
    bool m_answered = false;
};

enum class Printer { assembler, listing, basic, second, disassembler, viewer };
struct PrintCommand {
    const char* what;
    Printer printer;
};
const PrintCommand print_commands[] = {
    {"the assembler editor's Print", Printer::assembler},
    {"the assembler editor's Print Listing", Printer::listing},
    {"the BASIC compiler window's Print", Printer::basic},
    {"the second BASIC editor's Print", Printer::second},
    {"the disassembler's Print", Printer::disassembler},
    {"the viewer's Print", Printer::viewer},
};

enum class AtName { fifo, held, dangling_link, own_link, no_name };
struct Hazard {
    const char* what;
    AtName at;
};
const Hazard hazards[] = {
    {"a FIFO with a reader waiting", AtName::fifo},
    {"a file a window holds with unsaved edits", AtName::held},
    {"the user's own link to a file not there yet", AtName::dangling_link},
    {"the user's own link to a file", AtName::own_link},
    {"an empty Output file", AtName::no_name},
};

struct PrintFile : WritingCommands {
    debug::TextViewerWindow* viewer = nullptr;

    PrintFile()
    {
        // The print dialog is the real one, answered as a user answers it.
        dialogs.on_choose_printer = [](QPrinter& p) {
            return platform::choose_printer(p, nullptr);
        };
        // The viewer shows a file as Stop shows log.txt.
        ctx.services.show_text_file(write(QStringLiteral("shown.txt"), "a shown line\r\n"));
        viewer = dynamic_cast<debug::TextViewerWindow*>(windows.window(Form::text_viewer));
        // Each editor holds a file of text, the assembler's assembled for a listing.
        open_file(*assembler, write(QStringLiteral("p.asm"), "\tNOP\r\n\tHALT\r\n"));
        command(*assembler, asmedit::cmd::menuassemble);
        dialogs.clear_script();
        open_file(*basic, write(QStringLiteral("p.bas"), "End\r\n"));
        open_file(*second, write(QStringLiteral("q.bas"), "End\r\n"));
    }
    void print(Printer p)
    {
        switch (p) {
        case Printer::assembler: return command(*assembler, editor::cmd::menuprint);
        case Printer::listing: return command(*assembler, asmedit::cmd::menuprintlisting);
        case Printer::basic: return command(*basic, editor::cmd::menuprint);
        case Printer::second: return command(*second, editor::cmd::menuprint);
        case Printer::disassembler:
            return trigger(disassembler->action(QString::fromLatin1(disasm::cmd::menuprint)));
        case Printer::viewer:
            return trigger(viewer->action(QString::fromLatin1(debug::cmd::menuprint)));
        }
    }
};

bool is_pdf(const QByteArray& bytes)
{
    return bytes.startsWith("%PDF");
}

// The print dialog checked a PDF file's name by opening it for appending before the
// program looked at it: a FIFO there froze the program for good (a reader waiting on
// it was let go instead), a window holding the file was neither asked nor told, and
// over the user's own link to a file not there yet the link was removed and an empty
// file left where it pointed. The name is now the program's, taken as Save Memory
// takes one: nothing is opened before the program has looked at it, a FIFO is refused
// with the writer's reason, a window holding the file is asked over its edits, and a
// link is followed as the user's own links are. Over the user's own link to a file, the
// overwrite question named the link only: it names the file the write goes to. With no
// name, the refusal named a folder as the file: it names none.
TEST_F(PrintFile, APdfFileIsSavedAsEveryNameTheUserChoseFromEveryPrintCommand)
{
    ASSERT_NE(viewer, nullptr);
    for (const PrintCommand& c : print_commands) {
        for (const Hazard& h : hazards) {
            SCOPED_TRACE(std::string(c.what) + ", " + h.what);
            new_row();
            const QString pdf = at(QStringLiteral("out.pdf"));
            std::optional<WaitingReader> reader;
            editor::SourceFileWindow* holder = c.printer == Printer::second ? basic : second;
            const EditorCase& held_in = every_editor[c.printer == Printer::second ? 1 : 2];
            QString held_question;
            switch (h.at) {
            case AtName::fifo:
                ASSERT_EQ(::mkfifo(shell::byte_path(pdf).c_str(), 0600), 0);
                reader.emplace(shell::byte_path(pdf));
                if (!reader->waiting()) GTEST_SKIP() << "the kernel does not show a waiting call";
                break;
            case AtName::held:
                put(QStringLiteral("out.pdf"), "the held text\r\n");
                open_file(*holder, pdf);
                holder->source_pane()->insert_text(QStringLiteral("typed "));
                held_question = QStringLiteral("Print will write a new file over ")
                                + QDir::toNativeSeparators(pdf)
                                + QStringLiteral(
                                    ", which has unsaved edits here.\r\n"
                                    "Do you want to save the edits under another name first?")
                                + named_file(held_in, pdf);
                dialogs.script_messages({Answer::yes, Answer::cancel});
                break;
            case AtName::dangling_link: link(pdf, at(QStringLiteral("target.pdf"))); break;
            case AtName::own_link:
                put(QStringLiteral("keep.txt"), "kept\r\n");
                link(pdf, at(QStringLiteral("keep.txt")));
                dialogs.script_messages({Answer::yes});
                break;
            case AtName::no_name: break;
            }
            dialogs.clear_shown();
            {
                PrintDialogAnswer answer(h.at == AtName::no_name ? QString() : pdf);
                print(c.printer);
                EXPECT_TRUE(answer.answered()) << "no print dialog";
            }
            const QStringList shown = dialogs.messages();
            switch (h.at) {
            case AtName::fifo:
                // Looked at first: refused at once, with no question about it before.
                EXPECT_FALSE(reader->let_go()) << "the FIFO was opened";
                EXPECT_EQ(shown, QStringList{QStringLiteral("Can not write the file %1.\r\n%1 is "
                                                            "not a regular file; it was not "
                                                            "written.")
                                                 .arg(QDir::toNativeSeparators(pdf))});
                break;
            case AtName::no_name:
                // No file: nothing asked about, nothing written.
                EXPECT_EQ(shown, QStringList{QStringLiteral("No file name was given.")});
                EXPECT_EQ(QDir(row).entryList(QDir::Files), QStringList());
                break;
            case AtName::held:
                EXPECT_TRUE(shown.contains(held_question)) << shown.join(" | ").toStdString();
                EXPECT_EQ(read(pdf), "the held text\r\n");
                EXPECT_TRUE(holder->modified());
                dialogs.clear_script();
                open_file(*holder, write(QStringLiteral("idle.bas"), "End\r\n"));
                break;
            case AtName::dangling_link:
                EXPECT_TRUE(fs::is_symlink(shell::byte_path(pdf)));
                EXPECT_TRUE(is_pdf(read(at(QStringLiteral("target.pdf")))));
                EXPECT_EQ(shown, QStringList());
                break;
            case AtName::own_link:
                // The question names the file the write goes to, and Yes writes there.
                EXPECT_EQ(shown, QStringList{QStringLiteral("Do you want to overwrite existing "
                                                            "file %1 (a link to %2)?")
                                                 .arg(QDir::toNativeSeparators(pdf),
                                                      QDir::toNativeSeparators(
                                                          at(QStringLiteral("keep.txt"))))});
                EXPECT_TRUE(fs::is_symlink(shell::byte_path(pdf)));
                EXPECT_TRUE(is_pdf(read(at(QStringLiteral("keep.txt")))));
                break;
            }
            dialogs.clear_script();
            reader.reset();
        }
    }
}

// Every save of a name the user chose asked "Do you want to overwrite existing file ...?"
// about a FIFO there and only then said it was no regular file. What stands at the name
// is looked at first: a name the write refuses is refused at once, with no question.
TEST_F(PrintFile, EveryChosenNameIsLookedAtBeforeTheOverwriteQuestion)
{
    for (const WritingCommand& c : writing_commands) {
        if (c.program_named) continue;
        SCOPED_TRACE(c.what);
        new_row();
        const QString target = at(QString::fromLatin1(c.target));
        ASSERT_EQ(::mkfifo(shell::byte_path(target).c_str(), 0600), 0);
        WaitingReader reader(shell::byte_path(target));
        if (!reader.waiting()) GTEST_SKIP() << "the kernel does not show a waiting call";
        dialogs.clear_shown();
        dialogs.script_files({{target, 1}});
        run(c);
        EXPECT_FALSE(reader.let_go()) << "the FIFO was opened";
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Can not write the file %1.\r\n%1 is not a regular "
                                             "file; it was not written.")
                                  .arg(QDir::toNativeSeparators(target))});
        dialogs.clear_script();
    }
}

}   // namespace
