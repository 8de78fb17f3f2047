#include "shell/run/io_log.h"

#include "core/hex_text.h"
#include "platform/append_file.h"
#include "platform/latin1.h"
#include "platform/safe_file.h"
#include "shell/files/file_access.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTime>

#include <sys/stat.h>
#include <unistd.h>

namespace shell {

std::string io_log_line(std::string_view stamp, std::uint16_t pc, std::string_view instruction,
                        std::string_view data)
{
    std::string line;
    line.reserve(stamp.size() + instruction.size() + data.size() + 10);
    line.append(stamp);
    line.push_back('\t');
    line.append(core::hex4(pc));
    line.append("H: ");
    line.append(instruction);
    line.push_back('\t');
    line.append(data);
    return line;
}

std::string io_received_text(int value, int port)
{
    return "Data " + core::hex2(value) + "H received on port " + core::hex2(port) + "H";
}

std::string io_sent_text(int value, int port)
{
    return "Data " + core::hex2(value) + "H sent to port " + core::hex2(port) + "H";
}

QString date_time_stamp()
{
    const QLocale loc = QLocale::system();
    return loc.toString(QDate::currentDate(), QLocale::ShortFormat) + QLatin1Char(' ')
           + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

std::string io_log_stamp()
{
    return platform::latin1_bytes(date_time_stamp());
}

namespace {

// The first thing a run's port log has to say, once.
void tell(IoLogRun* run, const QString& text)
{
    if (run && run->told.isEmpty()) run->told = text;
}

}   // namespace

void append_io_line(const QString& path, std::string_view line, IoLogRun* run)
{
    std::string bytes(line);
    bytes += "\r\n";
    const std::string name = byte_path(path);
    const QString shown = QDir::toNativeSeparators(path);
    platform::AppendEnd end = platform::AppendEnd::refused;
    std::string why;
    const int fd = platform::open_for_append(name, &why, &end);
    if (fd < 0) {
        // Anything else there is left as it is, and the line with it: a new file would
        // take the lines written before.
        if (end == platform::AppendEnd::refused) {
            tell(run,
                 QStringLiteral("The port lines of this run were not written.\r\n") + qt_path(why));
            return;
        }
        // No file of its own there (none, a link, one with other names): a new one
        // takes the name, a link there replaced, never written through; the other
        // names of a file, and the file a link led to, keep their bytes.
        platform::WrittenFile file;
        if (!platform::write_output_file(name, bytes, &why, &file)) {
            tell(run,
                 QStringLiteral("The port lines of this run were not written.\r\n") + qt_path(why));
            return;
        }
        if (run) run->file = file.file;
        if (end == platform::AppendEnd::other_names)
            tell(run,
                 shown
                     + QStringLiteral(" had other names (hard links): the port lines of this run "
                                      "went to a new file of that name, and the other names "
                                      "kept their bytes."));
        if (end == platform::AppendEnd::link)
            tell(run, shown
                          + QStringLiteral(
                              " was a link: the port lines of this run went to a new file "
                              "of that name, and the file the link led to kept its bytes."));
        return;
    }
    QFile file;
    if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (run) run->file = platform::HeldFile::of(fd);
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    } else {
        ::close(fd);
    }
}

}   // namespace shell
