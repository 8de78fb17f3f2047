#pragma once

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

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

// Watches a FIFO while a reader is given it: whoever opens it for reading is let go at
// once (the watchdog opens the writing end and closes it, so a read ends), and fired()
// tells that it happened. A reader that would wait in the open for ever fails the test
// instead of hanging it.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& fifo)
        : m_path(QFile::encodeName(fifo).toStdString()), m_thread([this] { watch(); })
    {
    }
    ~FifoWatchdog()
    {
        m_done = true;
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool fired() const { return m_fired; }

private:
    void watch()
    {
        while (!m_done) {
            // Succeeds only while someone has the FIFO open for reading.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_fired = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string m_path;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

}   // namespace corvantis_test
