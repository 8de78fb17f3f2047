// Every command that writes an editor's own file, in every editor, against a file
// another program changed and a file the user may not write.
#include "tests/editor/windows/every_editor.h"

#include "platform/file_read.h"
#include "shell/files/file_access.h"
#include "tests/support/closed_folder.h"

#include <QFileInfo>
#include <cstdio>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace every_editor_test;

// A command that writes the window's file; `only` names the one editor that has it.
struct WritePath {
    const char* what;
    const char* item;
    std::optional<Form> only;
    bool save_as = false;   // the file chooser names the file, then overwrite: Yes
};
const WritePath every_write_path[] = {
    {"Save", editor::cmd::menusave, std::nullopt},
    {"Save As", editor::cmd::menusaveas, std::nullopt, true},
    {"Compile", basicedit::cmd::menucompile, Form::basic_editor},
    {"Compile & Assemble & Load", basicedit::cmd::menucompileload, Form::basic_editor},
    {"Assemble", asmedit::cmd::menuassemble, Form::assembler_editor},
    {"Assemble & Load", asmedit::cmd::menuassembleload, Form::assembler_editor},
    {"Assemble With TASM", asmedit::cmd::menutasm, Form::assembler_editor},
};

struct EveryWritePath : EveryEditor {
    EveryWritePath()
    {
        // Any program will do: the command never gets as far as running it.
        store.save_setting("TASM Path", shell::byte_path(write(QStringLiteral("tasm"), "")));
    }
    // Runs `path` in `w` over its file `p`, answering the file chooser and the
    // questions as a user who keeps what is on disk.
    // Save As onto the file asks whether to overwrite it only where the write would
    // replace it (`replaced`): a name the write refuses is not asked about.
    void run(editor::SourceFileWindow& w, const WritePath& path, const QString& p,
             Answer last_answer, bool replaced = true)
    {
        dialogs.clear_shown();
        if (path.save_as) {
            dialogs.script_files({{p, 1}});
            if (replaced) dialogs.script_messages({Answer::yes, last_answer});
            else dialogs.script_messages({last_answer});
        } else {
            dialogs.script_messages({last_answer});
        }
        command(w, path.item);
    }
    static ino_t inode(const QString& p)
    {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_ino;
    }
};

// F7, F8 and TASM wrote the pane over a file another program had changed since it
// was read, without a question; a read-only file was replaced (a new inode) on every
// path; a file in a folder the user may not write could not be saved at all, with
// no Save As offered; a file opened through another user's link in a shared folder
// was written where that link led. Every path asks the same question, or refuses
// with the reason, names the window and offers Save As; a user who keeps what is on
// disk finds the file as it was and the edits still unsaved in the window.
TEST_F(EveryWritePath, EveryWriteOfAnEditorsFileAsksOrRefusesFirst)
{
    enum class Refusal { changed_elsewhere, read_only, closed_folder, others_link };
    struct Case {
        const char* what;
        Refusal refusal;
        const char* reason;   // after the file's name, for a refusal
    };
    const Case cases[] = {
        {"changed elsewhere", Refusal::changed_elsewhere, nullptr},
        {"read-only", Refusal::read_only, " is read-only; it was not written."},
        {"in a closed folder", Refusal::closed_folder,
         " is in a folder that may not be written; it was not written."},
        {"through another user's link in a shared folder", Refusal::others_link,
         " is another user's link in a shared folder; it was not followed."},
    };
    // The rows this system cannot make: the others are checked, and the test then
    // shows as skipped, naming them.
    std::set<std::string> not_run;
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        for (const WritePath& path : every_write_path) {
            if (path.only && *path.only != e.form) continue;
            for (const Case& c : cases) {
                if (c.refusal == Refusal::others_link && ::geteuid() != 0) {
                    not_run.insert(std::string(c.what)
                                   + ": only root may give a link to another user");
                    continue;
                }
                SCOPED_TRACE(testing::Message() << e.name << ", " << path.what << ", " << c.what);
                // A file of each editor's own: a compile asks first about a window that
                // holds its output with unsaved edits.
                const QString name = QStringLiteral("own%1").arg(static_cast<int>(e.form));
                // Opened through a link, of the user's own until the window has read it.
                if (c.refusal == Refusal::others_link) {
                    QFile::remove(folder + name + e.extension);
                    ASSERT_TRUE(QFile::link(write(name + QStringLiteral(".real"), ""),
                                            folder + name + e.extension));
                }
                const QString p = write(name + e.extension, "10 REM\r\n");
                QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
                open_file(*w, p);
                QTest::keyClicks(w->source_pane(), "mine ");
                if (c.refusal == Refusal::changed_elsewhere)
                    write(name + e.extension, "20 REM\r\n");   // elsewhere
                if (c.refusal == Refusal::read_only)
                    QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup);
                const QByteArray shared = QFile::encodeName(folder);
                if (c.refusal == Refusal::others_link) {
                    ASSERT_EQ(::lchown(QFile::encodeName(p).constData(), 65534, 65534), 0);
                    ASSERT_EQ(::chmod(shared.constData(), 01777), 0);
                }
                std::optional<corvantis_test::ClosedFolder> closed;
                if (c.refusal == Refusal::closed_folder) {
                    closed.emplace(shell::byte_path(folder));
                    if (!closed->closed()) {
                        not_run.insert(std::string(c.what) + ": " + folder.toStdString()
                                       + " cannot be closed here (no immutable attribute on "
                                         "this file system)");
                        continue;
                    }
                }
                const QByteArray on_disk = read(p);
                const ino_t before = inode(p);
                const QString file = QDir::toNativeSeparators(p);
                const QString expected =
                    c.reason ? QStringLiteral("Can not write the file ") + file
                                   + QStringLiteral(".\r\n") + file + QString::fromLatin1(c.reason)
                                   + QStringLiteral("\r\n\r\nSave it under another name?")
                                   + named_file(e, p)
                             : changed_elsewhere_question(e, p);
                run(*w, path, p, c.reason ? Answer::no : Answer::cancel, !c.reason);
                if (closed) closed->open();
                ::chmod(shared.constData(), 0755);
                ASSERT_FALSE(dialogs.messages().isEmpty());
                EXPECT_EQ(dialogs.messages().back(), expected);
                if (c.reason) {
                    EXPECT_EQ(dialogs.messages().size(), 1)
                        << "asked before the refusal: " << dialogs.messages()[0].toStdString();
                }
                EXPECT_EQ(dialogs.shown().back().style, c.reason
                                                            ? platform::MsgStyle::question
                                                            : platform::MsgStyle::yes_no_cancel);
                EXPECT_EQ(read(p), on_disk);
                EXPECT_EQ(inode(p), before);
                EXPECT_EQ(
                    QFileInfo(p).permissions() & QFile::WriteOwner,
                    c.refusal == Refusal::read_only ? QFile::Permissions() : QFile::WriteOwner);
                EXPECT_EQ(w->file_path(), p);
                EXPECT_TRUE(w->source_pane()->editor_bytes().startsWith("mine "));
                EXPECT_TRUE(w->modified());
                QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
                if (c.refusal == Refusal::others_link) QFile::remove(p);
            }
        }
    }
    if (!not_run.empty()) {
        std::string rows;
        for (const std::string& r : not_run) rows += "\n  " + r;
        GTEST_SKIP() << "rows not run:" << rows;
    }
}

// Yes to the offer after a refused Save is Save As: the text goes to the file the
// user names, the window names that file, and the read-only one stays as it was.
// Save As onto the window's own read-only file, then Yes and other.asm: the text went
// to other.asm, but the window named the read-only file again, said both files were
// saved and kept other.asm's bytes as the record of the read-only one, so the next
// Save asked a false "changed outside" question. The window names the file it wrote,
// says so once, and the next Save writes it quietly.
TEST_F(EveryWritePath, ARefusedSaveOffersSaveAsAndNamesTheFileItWrote)
{
    struct Case {
        const char* what;
        const char* item;
        bool save_as;   // the chooser names the read-only file first, not asked about
    };
    const Case cases[] = {{"Save", editor::cmd::menusave, false},
                          {"Save As onto it", editor::cmd::menusaveas, true}};
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << c.what);
            const QString p = write(QStringLiteral("kept") + e.extension, "10 REM\r\n");
            open_file(*w, p);
            QTest::keyClicks(w->source_pane(), "mine ");
            QFile::setPermissions(p, QFile::ReadOwner);
            const QString other = folder + QStringLiteral("other") + e.extension;
            QFile::remove(other);
            dialogs.clear_shown();
            if (c.save_as) dialogs.script_files({{p, 1}, {other, 1}});
            else dialogs.script_files({{other, 1}});
            dialogs.script_messages({Answer::yes});   // the other name
            command(*w, c.item);
            EXPECT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join('|').toStdString();
            EXPECT_EQ(read(p), "10 REM\r\n");
            EXPECT_TRUE(read(other).startsWith("mine 10 REM\r\n")) << read(other).constData();
            EXPECT_EQ(w->file_path(), other);
            EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" - other") + e.extension))
                << w->windowTitle().toStdString();
            EXPECT_EQ(dialogs.popups(),
                      QStringList{QStringLiteral("File ") + QDir::toNativeSeparators(other)
                                  + QStringLiteral(" saved.")});
            EXPECT_FALSE(w->modified());
            w->source_pane()->set_caret_position(0);
            QTest::keyClicks(w->source_pane(), "more ");
            dialogs.clear_shown();
            command(*w, editor::cmd::menusave);
            EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join('|').toStdString();
            EXPECT_TRUE(read(other).startsWith("more mine 10 REM\r\n")) << read(other).constData();
            EXPECT_EQ(read(p), "10 REM\r\n");
            QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
}

// Reload of a file deleted elsewhere left an empty untitled window that claimed
// unsaved work at close (the record of the deleted file's marks stayed); after New
// the same window claimed none. The window keeps the text, the only copy of what the
// file held, and its marks; nothing of it is unsaved work.
TEST_F(EveryWritePath, ReloadOfADeletedFileLeavesNothingUnsaved)
{
    editor::SourceFileWindow* w = open_editor(Form::assembler_editor);
    ASSERT_NE(w, nullptr);
    const QString p = write(QStringLiteral("gone.asm"),
                            "a\r\nb\r\n'quillmarn_bookmarks_and_breakpoints_info:1,2|1,1");
    open_file(*w, p);
    ASSERT_EQ(w->source_pane()->marker_lines(SourceEditor::bookmark), std::vector<int>{2});
    ASSERT_FALSE(w->modified());
    QFile::remove(p);
    command(*w, asmedit::cmd::menureload);
    EXPECT_EQ(w->file_path(), p);
    EXPECT_EQ(w->source_pane()->editor_bytes(), "a\r\nb");
    EXPECT_EQ(w->source_pane()->marker_lines(SourceEditor::bookmark), std::vector<int>{2});
    EXPECT_FALSE(w->modified());
    dialogs.clear_shown();
    w->close();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join('|').toStdString();
    EXPECT_FALSE(w->isVisible());
}

// After Reload (F5) found the window's file gone, or a command's new file at its name was
// gone before the window could take it, every save asked "... has been changed outside
// this window since it was opened. Save over it?", Cancel the default, though nothing
// stood there to save over. Nothing is lost by writing a file that is gone: every write
// path makes it anew with the window's text, unasked, and the next Save asks nothing.
TEST_F(EveryWritePath, AFileFoundGoneIsMadeAnewWithNoQuestion)
{
    enum class Found { by_reload, at_a_hand_over };
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        for (const WritePath& path : every_write_path) {
            if (path.only && *path.only != e.form) continue;
            for (const Found found : {Found::by_reload, Found::at_a_hand_over}) {
                // Only the assembler reloads its file.
                if (found == Found::by_reload && e.form != Form::assembler_editor) continue;
                SCOPED_TRACE(testing::Message()
                             << e.name << ", " << path.what << ", "
                             << (found == Found::by_reload ? "F5" : "a hand-over"));
                const QString name = QStringLiteral("gone%1").arg(static_cast<int>(e.form));
                const QString p = write(name + e.extension, "10 REM\r\n");
                open_file(*w, p);
                dialogs.clear_shown();
                if (found == Found::by_reload) {
                    QFile::remove(p);
                    command(*w, asmedit::cmd::menureload);
                } else {
                    // A command's new file, removed before the window takes it.
                    write(name + e.extension, "the command's\r\n");
                    const int fd = ::open(shell::byte_path(p).c_str(), O_RDONLY | O_CLOEXEC);
                    ASSERT_GE(fd, 0);
                    const platform::HeldFile written = platform::HeldFile::of(fd);
                    ::close(fd);
                    const platform::ReachedFolder at =
                        platform::reach(shell::byte_path(p), platform::LastPart::keep);
                    QFile::remove(p);
                    w->take_replaced_file(at, shell::byte_path(platform::name_of(p)), written, 0);
                }
                // Told once that the text is no longer the file's.
                ASSERT_EQ(dialogs.messages().size(), 1);
                ASSERT_FALSE(QFileInfo::exists(p));
                QTest::keyClicks(w->source_pane(), "mine ");
                dialogs.clear_shown();
                if (path.save_as) dialogs.script_files({{p, 1}});
                command(*w, path.item);
                dialogs.clear_script();
                EXPECT_TRUE(dialogs.messages().filter(QStringLiteral("changed outside")).isEmpty())
                    << dialogs.messages().join('|').toStdString();
                EXPECT_TRUE(read(p).startsWith("mine 10 REM\r\n")) << read(p).constData();
                EXPECT_FALSE(w->modified());
                w->source_pane()->set_caret_position(0);
                QTest::keyClicks(w->source_pane(), "more ");
                dialogs.clear_shown();
                command(*w, editor::cmd::menusave);
                EXPECT_EQ(dialogs.messages(), QStringList{});
                EXPECT_TRUE(read(p).startsWith("more mine 10 REM\r\n")) << read(p).constData();
                QFile::remove(p);
            }
        }
    }
}
// The window's file was replaced by the user's own link to a file that is missing: taken
// for nothing at the name, every write path wrote unasked, through the link, making the
// file it named. A link is something at the name, and a change of the way to the file:
// each write path asks first, and Escape
// leaves the link as it was and makes nothing where it leads.
TEST_F(EveryWritePath, ALinkToAMissingFileAtTheNameIsNotGone)
{
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        for (const WritePath& path : every_write_path) {
            if (path.only && *path.only != e.form) continue;
            SCOPED_TRACE(testing::Message() << e.name << ", " << path.what);
            const QString name = QStringLiteral("linked%1").arg(static_cast<int>(e.form));
            const QString p = write(name + e.extension, "10 REM\r\n");
            const QString missing = folder + name + QStringLiteral(".missing");
            open_file(*w, p);
            QTest::keyClicks(w->source_pane(), "mine ");
            ASSERT_TRUE(QFile::remove(p));
            ASSERT_TRUE(QFile::link(missing, p));
            dialogs.clear_shown();
            // Save As names the window's file: nothing is replaced there, so the chooser
            // asks nothing, and the window's own question comes.
            if (path.save_as) dialogs.script_files({{p, 1}});
            dialogs.script_escape();
            command(*w, path.item);
            dialogs.clear_script();
            // A link where the window's file stood is a change of its way: one question,
            // naming where the name now leads.
            EXPECT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join('|').toStdString();
            EXPECT_EQ(dialogs.messages().filter(QStringLiteral("now leads to ") + missing).size(),
                      1)
                << dialogs.messages().join('|').toStdString();
            EXPECT_TRUE(QFileInfo(p).isSymLink());
            EXPECT_FALSE(QFileInfo::exists(missing));
            EXPECT_TRUE(w->modified());
            QFile::remove(p);
        }
    }
}

}   // namespace

namespace {

// A window kept no digest of a file past the bound of a source, so its own save of a
// text of 16 MB (the marks line or the CR LF line ends taking the file past it) was a
// change made elsewhere to the next command: F7 twice in the assembler asked whether to
// save over it. A window's record of its own write compares at any size. Every write
// path asks through the one check (above); each window's text past the bound, saved,
// is saved again, or assembled, without a question.
TEST_F(EveryWritePath, AWindowsOwnSaveOfAnySizeIsNoChangeElsewhere)
{
    const auto limit = static_cast<qsizetype>(platform::source_file_limit);
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        const bool assembler = e.form == Form::assembler_editor;
        SCOPED_TRACE(e.name);
        // Comment lines of 4 KB, past the bound by a byte.
        const QByteArray marker = assembler ? ";" : "'";
        const QByteArray comment = marker + " " + QByteArray(4092, 'x') + "\r\n";
        const QByteArray text = comment.repeated(limit / comment.size()) + marker;
        const QString p = write(QStringLiteral("large") + e.extension, "10 REM\r\n");
        open_file(*w, p);
        w->source_pane()->set_editor_bytes(text);
        command(*w, assembler ? asmedit::cmd::menuassemble : editor::cmd::menusave);
        ASSERT_GT(QFileInfo(p).size(), limit);
        ASSERT_TRUE(read(p).startsWith(text));
        w->source_pane()->set_caret_position(SourceEditor::caret_end);
        QTest::keyClicks(w->source_pane(), "x");
        dialogs.clear_shown();
        command(*w, assembler ? asmedit::cmd::menuassemble : editor::cmd::menusave);
        EXPECT_TRUE(dialogs.messages().filter(QStringLiteral("changed outside")).isEmpty())
            << dialogs.messages().join('|').toStdString();
        EXPECT_TRUE(read(p).startsWith(text + "x"));
        EXPECT_FALSE(w->modified());
    }
}

}   // namespace
