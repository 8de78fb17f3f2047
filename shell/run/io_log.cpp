#include "shell/run/io_log.h"

#include "core/hex_text.h"
#include "platform/latin1.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTime>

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

void append_io_line(const QString& path, std::string_view line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(line.data(), static_cast<qint64>(line.size()));
    file.write("\r\n", 2);
}

}   // namespace shell
