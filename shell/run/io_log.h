#pragma once

#include "platform/path_walk.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Lines of the port log io.txt.
namespace shell {

// "<stamp>\t<hex4(pc)>H: <instruction>\t<data>" without the line end.
std::string io_log_line(std::string_view stamp, std::uint16_t pc, std::string_view instruction,
                        std::string_view data);

// "Data 3FH received on port 10H" and "Data 3FH sent to port 10H".
std::string io_received_text(int value, int port);
std::string io_sent_text(int value, int port);

// The system's short date, a blank and the time "HH:mm:ss": the stamp of the
// log.txt and io.txt lines.
QString date_time_stamp();
// The same as the bytes of an io.txt line.
std::string io_log_stamp();

// What a run's port lines did to io.txt: the file the last of them went to (by identity,
// from the file itself), for the window holding io.txt at the run's end, and what the
// run's end tells once, empty when nothing.
struct IoLogRun {
    platform::HeldFile file;
    QString told;
};

// Opens the file for appending (created when missing), writes the line and CR LF,
// and closes it again; only a regular file of one name is added to. A link at the
// name, or a file with other names (hard links), gives way to a new file of that name
// (the link's file and the other names keep their bytes). Anything else there (a FIFO,
// a folder), or a file that cannot be written, is left, and the line with it. With
// `run`, the file written is noted there by identity, and the first of these a run meets
// is said in `run->told`.
void append_io_line(const QString& path, std::string_view line, IoLogRun* run = nullptr);

}   // namespace shell
