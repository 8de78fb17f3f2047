#include "shell/run/simulation_log.h"

#include "shell/run/trace_record.h"

namespace shell {

bool SimulationLog::open(const QString& path, const QString& stamp)
{
    close();
    QFile::remove(path);
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly)) return false;
    m_buffer.reserve(flush_size + 256);
    write_line(QStringLiteral("Simulation started at ") + stamp + QLatin1Char('.'));
    write_line(trace_column_header);
    write_line(std::string_view());
    return true;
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
