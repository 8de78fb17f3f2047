#pragma once

#include "platform/path_walk.h"

#include <QFile>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

// log.txt of a run: opened by Start, one line per record, closed by Stop. Lines
// gather in memory and reach the file in large writes; everything is on disk once
// the log is flushed or closed.
namespace shell {

class SimulationLog {
public:
    SimulationLog() = default;
    SimulationLog(const SimulationLog&) = delete;
    SimulationLog& operator=(const SimulationLog&) = delete;
    ~SimulationLog() { close(); }

    // Replaces any old file at path with "Simulation started at <stamp>.", the
    // column header and an empty line. False (and nothing open), with the reason in
    // `why`, when it cannot: the old file is then left as it was.
    bool open(const QString& path, const QString& stamp, std::string* why = nullptr);
    bool is_open() const { return m_file.isOpen(); }
    // The file the log writes, by identity; none while no log is open.
    platform::HeldFile file() const;

    // One line ended by CR LF; ignored while no log is open. Texts are Latin-1.
    void write_line(std::string_view line);
    void write_line(const QString& line);

    void flush();
    void close();   // flushes first

private:
    static constexpr std::size_t flush_size = 64 * 1024;
    QFile m_file;
    std::string m_buffer;
};

}   // namespace shell
