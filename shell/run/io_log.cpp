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

void append_io_line(const QString& path, std::string_view line, QString* told)
{
    std::string bytes(line);
    bytes += "\r\n";
    const std::string name = byte_path(path);
    platform::AppendEnd end = platform::AppendEnd::refused;
    const int fd = platform::open_for_append(name, nullptr, &end);
    if (fd < 0) {
        // Anything else there is left as it is, and the line with it: a new file would
        // take the lines written before.
        if (end == platform::AppendEnd::refused) return;
        // No file of its own there (none, a link, one with other names): a new one
        // takes the name, a link there replaced, never written through; the other
        // names of a file keep their bytes.
        const bool written = platform::write_output_file(name, bytes);
        if (written && end == platform::AppendEnd::other_names && told && told->isEmpty())
            *told = QDir::toNativeSeparators(path)
                    + QStringLiteral(
                        " had other names (hard links): the port lines of this run "
                        "went to a new file of that name, and the other names "
                        "kept their bytes.");
        return;
    }
    QFile file;
    if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    else ::close(fd);
}

}   // namespace shell
