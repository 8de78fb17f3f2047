#include <QFile>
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
