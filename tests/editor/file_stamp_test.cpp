#include "editor/file_stamp.h"
#include "platform/file_read.h"
#include "tests/support/unread_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The stamp a window keeps of the bytes it has just written to `path`.
editor::FileStamp own_stamp(const QString& path, const QByteArray& bytes)
{
    const platform::FileRead look =
        platform::read_file_head(QFile::encodeName(path).toStdString(), 0);
    return editor::stamp_of(bytes, look.modified_ms());
}

void set_time(const QString& path, qint64 modified_ms)
{
    const timespec t{static_cast<time_t>(modified_ms / 1000),
                     static_cast<long>(modified_ms % 1000) * 1000000};
    const timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A window's stamp of its own write compared only within the bound of a source: the
// window's save of a larger text was taken for a change made elsewhere. Its own write
// compares at any size; a file of another size or time differs with nothing of it read,
// even one of 100 GB; one of the same size and time differs by its bytes; a file gone
// or no regular file (never opened) has no stamp.
TEST(FileStamp, AWindowsOwnWriteComparesAtAnySizeAndAnotherIsToldApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString p = dir.filePath(QStringLiteral("own.asm"));
    const qsizetype past_bound = platform::source_file_limit + 45;
    const QByteArray own(past_bound, 'a');
    ASSERT_TRUE(write_file(p, own)) << p.toStdString();
    const editor::FileStamp kept = own_stamp(p, own);

    EXPECT_EQ(editor::file_stamp(p, kept), kept);

    // The same bytes written again later.
    set_time(p, kept.modified_ms + 2000);
    EXPECT_NE(editor::file_stamp(p, kept), kept);

    // The same size and time, other bytes: a write within the clock's step.
    const QString small = dir.filePath(QStringLiteral("small.asm"));
    ASSERT_TRUE(write_file(small, "\tNOP\r\n"));
    const editor::FileStamp small_kept = own_stamp(small, "\tNOP\r\n");
    ASSERT_TRUE(write_file(small, "\tHALT\n"));
    set_time(small, small_kept.modified_ms);
    const std::optional<editor::FileStamp> same_size = editor::file_stamp(small, small_kept);
    ASSERT_TRUE(same_size);
    EXPECT_EQ(same_size->size, small_kept.size);
    EXPECT_NE(*same_size, small_kept);

    const long long before = corvantis_test::bytes_read_so_far();
    ASSERT_GE(before, 0) << "no read count at " << corvantis_test::process_io_path;
    for (const qint64 size : {qint64{10}, qint64{100} << 30}) {
        SCOPED_TRACE(size);
        QFile::remove(p);
        ASSERT_TRUE(corvantis_test::make_sparse_file(p, size));
        const std::optional<editor::FileStamp> other = editor::file_stamp(p, kept);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->size, size);
        EXPECT_NE(*other, kept);
    }
    EXPECT_LT(corvantis_test::bytes_read_so_far() - before, 64 * 1024);

    QFile::remove(p);
    EXPECT_FALSE(editor::file_stamp(p, kept));
    ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    {
        const corvantis_test::FifoWatchdog watchdog(p);
        EXPECT_FALSE(editor::file_stamp(p, kept));
        EXPECT_FALSE(watchdog.fired()) << "the FIFO was opened";
    }
}

// What stands at the name when a window's file has no stamp now: nothing there is gone,
// and a save makes the file with no question; a link there to a missing file was taken
// for gone, and the save wrote unasked through it. Gone is no entry at the name, a
// folder on the way gone with it; a link, a FIFO, a folder are something.
TEST(FileStamp, GoneIsNoEntryAtTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString p = dir.filePath(QStringLiteral("own.asm"));
    const std::string name = QFile::encodeName(p).toStdString();
    ASSERT_TRUE(write_file(p, "\tNOP\r\n"));
    const editor::FileStamp kept = own_stamp(p, "\tNOP\r\n");
    enum class Stands { nothing, no_folder, link_to_missing, fifo, folder };
    struct Case {
        const char* what;
        Stands stands;
        bool gone;
    };
    const Case cases[] = {
        {"nothing", Stands::nothing, true},
        {"no folder on the way", Stands::no_folder, true},
        {"a link to a missing file", Stands::link_to_missing, false},
        {"a FIFO", Stands::fifo, false},
        {"a folder", Stands::folder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString at = p;
        if (::unlink(name.c_str()) != 0) ::rmdir(name.c_str());   // the row before's
        switch (c.stands) {
        case Stands::nothing: break;
        case Stands::no_folder: at = dir.filePath(QStringLiteral("gone/own.asm")); break;
        case Stands::link_to_missing:
            ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("missing")), p));
            break;
        case Stands::fifo: ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); break;
        case Stands::folder: ASSERT_EQ(::mkdir(name.c_str(), 0700), 0); break;
        }
        bool gone = !c.gone;
        EXPECT_FALSE(editor::file_stamp(at, kept, &gone));
        EXPECT_EQ(gone, c.gone);
    }
}

}   // namespace
