#pragma once

#include <QFile>
#include <QString>
#include <fstream>
#include <string>

// For a test that a file is refused without being read: a file of any size that takes
// no room, and the bytes the process has read.
namespace corvantis_test {

// Where the kernel counts what this process has read.
inline constexpr const char* process_io_path = "/proc/self/io";

// The bytes this process has read from files so far ("rchar" of /proc/self/io); -1
// when the count cannot be had.
inline long long bytes_read_so_far()
{
    std::ifstream io(process_io_path);
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// A file of `size` zero bytes that holds no blocks (3 GB or 100 GB cost nothing).
inline bool make_sparse_file(const QString& path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(size);
}

}   // namespace corvantis_test
