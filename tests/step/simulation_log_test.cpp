#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include <gtest/gtest.h>

#include "shell/run/simulation_log.h"
#include "shell/run/trace_record.h"

using shell::SimulationLog;

namespace {

QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}   // namespace

TEST(SimulationLog, RunLogIsWholeOnceClosed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older run that is longer than the new one\r\n");
    }
    SimulationLog log;
    ASSERT_TRUE(log.open(path, QStringLiteral("1/2/26 10:11:12")));
    const std::string record(105, 'r');
    for (int i = 0; i < 1000; ++i)   // past the buffer, so part is written meanwhile
        log.write_line(record);
    log.write_line(QStringLiteral("Simulation stopped at 1/2/26 10:11:13."));
    log.close();
    log.write_line(record);   // after the close: nowhere

    QByteArray expected = "Simulation started at 1/2/26 10:11:12.\r\n";
    expected += QByteArray(shell::trace_column_header.data(),
                           static_cast<qsizetype>(shell::trace_column_header.size()));
    expected += "\r\n\r\n";
    for (int i = 0; i < 1000; ++i) expected += QByteArray(record.c_str()) + "\r\n";
    expected += "Simulation stopped at 1/2/26 10:11:13.\r\n";
    EXPECT_EQ(read_all(path), expected);
}

TEST(SimulationLog, RecordsReachTheFileWhenFlushed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    SimulationLog log;
    ASSERT_TRUE(log.open(path, QStringLiteral("s")));
    log.write_line(std::string("one record"));
    log.flush();
    EXPECT_TRUE(read_all(path).endsWith("\r\n\r\none record\r\n"));
    EXPECT_FALSE(log.open(dir.filePath("missing/log.txt"), QStringLiteral("s")));
    EXPECT_FALSE(log.is_open());
}

#include "shell/run/io_log.h"

namespace {

// log.txt and io.txt were opened with their own file handling: io.txt was appended to
// through a link at its name, into whatever file the link led to. A link at either
// name is replaced by the log, and the file it led to keeps its bytes; a log file of
// its own at the name is written (log.txt anew, io.txt appended to).
TEST(SimulationLog, NeitherLogIsWrittenThroughALinkAtItsName)
{
    struct Case {
        const char* what;
        bool io;       // io.txt, else log.txt
        bool linked;   // a link at the name, else a file of its own
    };
    const Case cases[] = {
        {"log.txt, a link at the name", false, true},
        {"log.txt, an older log", false, false},
        {"io.txt, a link at the name", true, true},
        {"io.txt, an older log", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString name = dir.filePath(c.io ? "io.txt" : "log.txt");
        const QString elsewhere = dir.filePath("source.asm");
        const QByteArray kept = "\tLD A,1\r\n";
        {
            QFile f(c.linked ? elsewhere : name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kept);
        }
        if (c.linked) {
            ASSERT_TRUE(QFile::link(elsewhere, name));
        }
        if (c.io) {
            shell::append_io_line(name, "a line");
        } else {
            SimulationLog log;
            ASSERT_TRUE(log.open(name, QStringLiteral("1/2/26 10:11:12")));
            log.write_line(std::string("a line"));
            log.close();
        }
        EXPECT_FALSE(QFileInfo(name).isSymLink());
        const QByteArray log = read_all(name);
        EXPECT_TRUE(log.endsWith("a line\r\n")) << log.constData();
        if (c.linked) {
            EXPECT_EQ(read_all(elsewhere), kept);
        }
        // io.txt keeps the lines of the runs before; log.txt starts anew.
        EXPECT_EQ(log.startsWith(kept), c.io && !c.linked);
    }
}

}   // namespace
