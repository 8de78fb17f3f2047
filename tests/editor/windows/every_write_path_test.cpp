// Every command that writes an editor's own file, in every editor, against a file
// another program changed and a file the user may not write.
#include "tests/editor/windows/every_editor.h"

#include "shell/files/file_access.h"

#include <QFileInfo>
#include <sys/stat.h>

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
    void run(editor::SourceFileWindow& w, const WritePath& path, const QString& p,
             Answer last_answer)
    {
        dialogs.clear_shown();
        if (path.save_as) {
            dialogs.script_files({{p, 1}});
            dialogs.script_messages({Answer::yes, last_answer});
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
// path. Every path asks the same question, or refuses with the reason and offers
// Save As; a user who keeps what is on disk finds the file as it was and the edits
// still unsaved in the window.
TEST_F(EveryWritePath, EveryWriteOfAnEditorsFileAsksOrRefusesFirst)
{
    for (const EditorCase& e : every_editor) {
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr) << e.name;
        for (const WritePath& path : every_write_path) {
            if (path.only && *path.only != e.form) continue;
            for (const bool read_only : {false, true}) {
                SCOPED_TRACE(testing::Message() << e.name << ", " << path.what << ", "
                                                << (read_only ? "read-only" : "changed"));
                // A file of each editor's own: a compile asks first about a window that
                // holds its output with unsaved edits.
                const QString name = QStringLiteral("own%1").arg(static_cast<int>(e.form));
                const QString p = write(name + e.extension, "10 REM\r\n");
                QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
                open_file(*w, p);
                QTest::keyClicks(w->source_pane(), "mine ");
                if (read_only) QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup);
                else write(name + e.extension, "20 REM\r\n");   // elsewhere
                const QByteArray on_disk = read(p);
                const ino_t before = inode(p);
                const QString file = QDir::toNativeSeparators(p);
                const QString expected = read_only
                                             ? QStringLiteral("Can not write the file ") + file
                                                   + QStringLiteral(".\r\n") + file
                                                   + QStringLiteral(
                                                       " is read-only; it was not written.\r\n\r\n"
                                                       "Save it under another name?")
                                             : changed_elsewhere_question(e, p);
                run(*w, path, p, read_only ? Answer::no : Answer::cancel);
                ASSERT_FALSE(dialogs.messages().isEmpty());
                EXPECT_EQ(dialogs.messages().back(), expected);
                EXPECT_EQ(dialogs.shown().back().style, read_only
                                                            ? platform::MsgStyle::question
                                                            : platform::MsgStyle::yes_no_cancel);
                EXPECT_EQ(read(p), on_disk);
                EXPECT_EQ(inode(p), before);
                EXPECT_EQ(QFileInfo(p).permissions() & QFile::WriteOwner,
                          read_only ? QFile::Permissions() : QFile::WriteOwner);
                EXPECT_EQ(w->file_path(), p);
                EXPECT_TRUE(w->source_pane()->editor_bytes().startsWith("mine "));
                EXPECT_TRUE(w->modified());
                QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
            }
        }
    }
}

// Yes to the offer after a refused Save is Save As: the text goes to the file the
// user names, the window names that file, and the read-only one stays as it was.
TEST_F(EveryWritePath, ARefusedSaveOffersSaveAsUnderAnotherName)
{
    for (const EditorCase& e : every_editor) {
        SCOPED_TRACE(e.name);
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        const QString p = write(QStringLiteral("kept") + e.extension, "10 REM\r\n");
        open_file(*w, p);
        QTest::keyClicks(w->source_pane(), "mine ");
        QFile::setPermissions(p, QFile::ReadOwner);
        const QString other = folder + QStringLiteral("other") + e.extension;
        QFile::remove(other);
        dialogs.clear_shown();
        dialogs.script_messages({Answer::yes});
        dialogs.script_files({{other, 1}});
        command(*w, editor::cmd::menusave);
        EXPECT_EQ(read(p), "10 REM\r\n");
        EXPECT_TRUE(read(other).startsWith("mine 10 REM\r\n")) << read(other).constData();
        EXPECT_EQ(w->file_path(), other);
        EXPECT_FALSE(w->modified());
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
    }
}

}   // namespace
