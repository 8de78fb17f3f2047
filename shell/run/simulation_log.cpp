#include "shell/run/simulation_log.h"

#include "platform/latin1.h"
#include "platform/safe_file.h"
#include "shell/files/file_access.h"
#include "shell/run/trace_record.h"

#include <sys/stat.h>
#include <unistd.h>

namespace shell {

bool SimulationLog::open(const QString& path, const QString& stamp, std::string* why)
{
    close();
    // A new file under the name, a link there replaced, never written through; the
    // lines that follow go to that file only.
    const std::string header =
        platform::latin1_bytes(QStringLiteral("Simulation started at ") + stamp + QLatin1Char('.'))
        + "\r\n" + std::string(trace_column_header) + "\r\n\r\n";
    // One walk: the new file is written and kept open, never looked up by name again.
    const int fd = platform::open_new_output(byte_path(path), header, why);
    if (fd < 0) return false;
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (why) *why = m_file.errorString().toStdString();
        return false;
    }
    m_buffer.reserve(flush_size + 256);
    return true;
}

platform::HeldFile SimulationLog::file() const
{
    if (!m_file.isOpen()) return {};
    return platform::HeldFile::of(m_file.handle());
}

void SimulationLog::write_line(std::string_view line)
{
    if (!m_file.isOpen()) return;
    m_buffer.append(line);
    m_buffer.append("\r\n");
    if (m_buffer.size() >= flush_size) flush();
}

void SimulationLog::write_line(const QString& line)
{
    const QByteArray bytes = line.toLatin1();
    write_line(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void SimulationLog::flush()
{
    if (!m_file.isOpen() || m_buffer.empty()) return;
    // Write errors are not reported: the log never stops a run.
    m_file.write(m_buffer.data(), static_cast<qint64>(m_buffer.size()));
    m_file.flush();
    m_buffer.clear();
}

void SimulationLog::close()
{
    flush();
    if (m_file.isOpen()) m_file.close();
}

}   // namespace shell
