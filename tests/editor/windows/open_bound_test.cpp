#include "tests/editor/windows/every_editor.h"

#include "editor/source_pane_commands.h"
#include "tests/support/unread_files.h"
#include "tests/support/qt_print.h"

namespace every_editor_test {
namespace {

// Open read the whole file: a multi-GB file picked by mistake exhausted the memory and
// took the other windows' unsaved work with it. A file over 16 MB is refused without a
// byte of it read, with a message naming it and its size; the window keeps its text.
TEST_F(EveryEditor, OpenRefusesAFileOverSixteenMegabytesUnread)
{
    ASSERT_GE(corvantis_test::bytes_read_so_far(), 0)
        << "no read count at " << corvantis_test::process_io_path;
    const struct {
        const char* what;
        qint64 size;
    } cases[] = {{"a byte more than 16 MB", editor::source_file_limit + 1},
                 {"3 GB", 3LL << 30},
                 {"100 GB", 100LL << 30}};
    for (const EditorCase& e : every_editor) {
        SCOPED_TRACE(e.name);
        editor::SourceFileWindow* w = open_editor(e.form);
        ASSERT_NE(w, nullptr);
        const QString kept = write(QStringLiteral("kept") + e.extension, "\tNOP\r\n");
        open_file(*w, kept);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const QString big = folder + QStringLiteral("big") + QLatin1String(e.extension);
            ASSERT_TRUE(corvantis_test::make_sparse_file(big, c.size));
            dialogs.clear_shown();
            dialogs.script_files({{big, 1}});
            const long long before = corvantis_test::bytes_read_so_far();
            command(*w, editor::cmd::menuopen);
            EXPECT_LT(corvantis_test::bytes_read_so_far() - before, 64 * 1024);
            EXPECT_EQ(dialogs.messages(),
                      QStringList{QStringLiteral("The file %1 has %2 bytes, more than the 16 MB a "
                                                 "source may have, and is not opened.")
                                      .arg(QDir::toNativeSeparators(big))
                                      .arg(c.size)});
            EXPECT_EQ(w->file_path(), kept);
            EXPECT_EQ(w->source_pane()->editor_bytes(), QByteArray("\tNOP\r\n"));
            EXPECT_FALSE(w->modified());
        }
    }
}

// A source of exactly 16 MB is still read.
TEST_F(EveryEditor, ASourceOfSixteenMegabytesIsRead)
{
    const QString p = write(QStringLiteral("full.asm"), QByteArray(editor::source_file_limit, ';'));
    const std::optional<editor::SourceFileRead> read = editor::read_source_file(dialogs, p);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text.size(), editor::source_file_limit);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

}   // namespace
}   // namespace every_editor_test
