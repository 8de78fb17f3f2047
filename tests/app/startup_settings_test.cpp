/*
 * Starts the program on a settings file that is damaged in one way per case, and checks how it
 * handles that file. Each case builds the file and names the lines that must survive. The program
 * then starts and quits on that file while a Watchdog bounds the run. The checks are whether the
 * stored auto start options took effect, that every shown window fits its screen, and whether
 * exactly one box named the file. Afterwards a regular file must still hold its foreign lines; a
 * file of any other kind must keep its kind and, if it is a regular file, its bytes.
 */
#include "app/program_join.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "shell/app_context.h"
#include "shell/main_window.h"
#include "tests/support/placed.h"
#include "tests/support/scripted_dialog_service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using shell::Form;

// Ends the whole test program when a case hangs (a FIFO read at start-up did):
// a hang must fail, naming its case, not stall the run.
class Watchdog {
public:
    // The thread waits until m_done is set or the limit passes. On timeout it calls std::_Exit,
    // which ends the process without running destructors, so a main thread stuck in a read cannot
    // hold it up.
    Watchdog(std::string what, std::chrono::seconds limit)
        : m_thread([this, what = std::move(what), limit] {
              std::unique_lock lock(m_mutex);
              if (m_cv.wait_for(lock, limit, [this] { return m_done; })) return;
              std::fprintf(stderr, "start-up with %s did not end within %lld s\n", what.c_str(),
                           static_cast<long long>(limit.count()));
              std::_Exit(1);
          })
    {
    }
    // m_done is set under the mutex before notifying, so the thread cannot miss it between its
    // check and its wait. The join keeps the thread from outliving the members it uses.
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    // Declared last so the mutex, condition variable and flag already exist when the thread starts
    // using them.
    std::thread m_thread;
};

// A missing file gives a marker text rather than an empty string, so a failed comparison shows
// why.
std::string read_bytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<no file at " + path.toStdString() + ">";
    return f.readAll().toStdString();
}

// On a failed open the ASSERT returns from this function only; the calling test carries on.
void write_bytes(const QString& path, const std::string& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// What every case starts from: no tips, no update check, places kept, and the
// BASIC compiler, the assembler editor and the watch window open at start-up.
const std::string base_settings =
    "[General]\n"
    "Tips=1\n"
    "Check%20For%20Updates%20Automatically=0\n"
    "Save%20Positions=ON\n"
    "Auto%20Start%20Compiler=1\n"
    "Auto%20Start%20Assembler=1\n"
    "Auto%20Start%20Watch=1\n";

// Lines no part of the program sets: they must come back byte for byte.
const std::vector<std::string> foreign_lines = {
    "; a comment of the user's",
    "Foreign%20Key=\x80\xff \"q\" \xe9t\xe9",
    "Last%20Tool=caf\xe9",
};

std::string foreign_block()
{
    std::string s;
    for (const std::string& l : foreign_lines) s += l + '\n';
    return s;
}

// For example, form 12 with "1e30" and "1e30" gives
// "Window12%20Width=1e30\nWindow12%20Height=1e30\n".
std::string size_lines(int form, const std::string& width, const std::string& height)
{
    const std::string key = "Window" + std::to_string(form) + "%20";
    return key + "Width=" + width + '\n' + key + "Height=" + height + '\n';
}

struct Case {
    const char* what;
    // Makes the settings file at the path; gives the lines that must survive as they are.
    std::function<std::vector<std::string>(const QString& path)> make;
    bool auto_started;     // the stored auto start options were read
    bool told;             // a box says what is wrong with the file, naming it
    bool left_as_it_was;   // the file's place holds what it held (not a regular file)
};

// Only the foreign lines are returned as kept; the base and extra lines may be rewritten by the
// program.
std::vector<std::string> settings_file(const QString& path, const std::string& extra)
{
    write_bytes(path, base_settings + foreign_block() + extra);
    std::vector<std::string> kept = foreign_lines;
    return kept;
}

TEST(StartUp, DamagedSettingsStartAProgramThatFitsItsScreenAndKeepsForeignBytes)
{
    // A width of 102,400 digits, far beyond any integer type.
    const std::string digits(100 * 1024, '7');
    // Each junk line is about 75 bytes, so the loop writes some 42,000 lines before it passes 3
    // MB.
    std::string junk;
    // Large, but within what a settings file may be (a few MB).
    for (int i = 0; junk.size() < 3 * 1024 * 1024; ++i)
        junk += "Junk%20" + std::to_string(i) + "=" + std::string(60, 'j') + "\xe9\n";
    // Each case gives whether the auto starts were read, whether exactly one box names the file,
    // and whether the file's place must keep its kind and bytes.
    const Case cases[] = {
        {"huge sizes",
         [&](const QString& p) {
             return settings_file(p, size_lines(12, "1e30", "1e30")
                                         + size_lines(6, "2147483648", "9223372036854775808")
                                         + size_lines(39, digits, "1e308"));
         },
         true, false, false},
        {"sizes and places from a larger screen",
         [](const QString& p) {
             return settings_file(p, size_lines(12, "57600", "32400")
                                         + size_lines(6, "57600", "32400")
                                         + "Window12%20Left=30000\nWindow12%20Top=15000\n");
         },
         true, false, false},
        {"places far off and not numbers",
         [](const QString& p) {
             return settings_file(p,
                                  "Window12%20Left=-1e30\nWindow12%20Top=1e30\n"
                                  "Window6%20Left=abc\nWindow1%20Left=99999999\n"
                                  "Window39%20Top=-0.4\nWindow1%20Top=1e999\n");
         },
         true, false, false},
        {"values that are no numbers",
         [](const QString& p) {
             return settings_file(p, size_lines(12, "abc", "") + size_lines(6, "-", "0x10")
                                         + "Simulation%20Rate=fast\nClock%20Frequency=x\n"
                                         + "Starting%20Address=&HZZ\n");
         },
         true, false, false},
        {"huge numbers",
         [](const QString& p) {
             return settings_file(p,
                                  "Clock%20Frequency=1e308\nStarting%20Address=99999999999\n"
                                  "Offset%20Address%20For%20OBJ%20Files%20Loading=-1e30\n"
                                  "Simulation%20Rate=2147483648\nArrange%20Mode=-9e99\n");
         },
         true, false, false},
        {"non-UTF-8 values",
         [](const QString& p) {
             return settings_file(p,
                                  "Main%20Font=\xff\xfe\n"
                                  "Last%20Path=/h\xe9/\x80/\n[Other]\nForeign=\xfe\xfd\n");
         },
         true, false, false},
        {"a 3 MB file",
         [&](const QString& p) {
             std::vector<std::string> kept = settings_file(p, junk);
             kept.push_back(junk);
             return kept;
         },
         true, false, false},
        {"a FIFO",
         [](const QString& p) {
             ::mkfifo(QFile::encodeName(p).constData(), 0600);
             // Opening a FIFO for reading blocks until a writer comes, which is the hang the
             // Watchdog guards against.
             return std::vector<std::string>{};
         },
         false, true, true},
        {"a link to a device",
         [](const QString& p) {
             // The link must still be a link afterwards, not replaced by a regular file.
             QFile::link(QStringLiteral("/dev/null"), p);
             return std::vector<std::string>{};
         },
         false, true, true},
        {"a UTF-16 file",
         [](const QString& p) {
             const QString text = QString::fromStdString(base_settings);
             // A byte order mark followed by the string's UTF-16 code units in host byte order.
             // The .expected copy is compared later with the file the program moves aside.
             std::string bytes("\xff\xfe");
             bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
             write_bytes(p, bytes);
             write_bytes(p + QStringLiteral(".expected"), bytes);
             return std::vector<std::string>{};
         },
         false, true, false},
        {"an unreadable file",
         [](const QString& p) {
             // The bytes are copied before the file is made write-only, since reading it
             // afterwards would fail.
             settings_file(p, {});
             write_bytes(p + QStringLiteral(".expected"), read_bytes(p));
             QFile::setPermissions(p, QFileDevice::WriteOwner);
             return std::vector<std::string>{};
         },
         false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Root can read a write-only file, so this case cannot fail for root and is skipped.
        if (std::string_view(c.what) == "an unreadable file" && ::geteuid() == 0) continue;
        const Watchdog watchdog(c.what, std::chrono::seconds(90));
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("cfg")));
        const QString path = dir.filePath(QStringLiteral("cfg/settings.ini"));
        // The file is made before `before` is taken, so `before` records its kind.
        const std::vector<std::string> kept = c.make(path);
        const QFileInfo before(path);
        int quits = 0;
        {
            platform::SettingsStore settings(path);
            platform::ScriptedDialogService dialogs;
            platform::SingleInstance instance(dir.filePath(QStringLiteral("z80corvantis.lock")));
            ASSERT_TRUE(instance.acquire());
            auto program = std::make_unique<app::Program>(settings, dialogs, instance,
                                                          app::ProgramEnds{[&] { ++quits; }, [] {}},
                                                          dir.path() + QLatin1Char('/'));
            program->start();
            shell::MainWindow& main = program->main_window();
            ASSERT_TRUE(QTest::qWaitFor([&] { return main.isVisible(); }, 10000));
            // When the file could not be read, the defaults leave these three windows closed.
            const shell::WindowOpen& open = program->context().window_open;
            EXPECT_EQ(open[Form::basic_editor], c.auto_started);
            EXPECT_EQ(open[Form::assembler_editor], c.auto_started);
            EXPECT_EQ(open[Form::watch], c.auto_started);
            // Places and sizes are set again once a window is framed; wait for that.
            EXPECT_TRUE(corvantis_test::wait_until_placed());
            // A window fits its screen's room, unless its own least size is larger
            // (the main window's is on the offscreen 800 x 600 screen): then it has that.
            for (const QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) continue;
                SCOPED_TRACE(w->windowTitle().toStdString());
                const QScreen* s = w->screen();
                ASSERT_NE(s, nullptr);
                const QSize room = s->availableGeometry().size();
                // For example, a frame of 810 x 630 around a client area of 800 x 600 gives
                // margins of 10 x 30. On an 800 x 600 screen the width may then be at most 790,
                // unless the window's least width is larger.
                const QSize margins = w->frameGeometry().size() - w->size();
                const QSize least = w->minimumSize().expandedTo(w->minimumSizeHint());
                EXPECT_LE(w->width(), std::max(room.width() - margins.width(), least.width()));
                EXPECT_LE(w->height(), std::max(room.height() - margins.height(), least.height()));
                // The frame's centre must lie on some screen, so no window is placed entirely off
                // screen.
                EXPECT_TRUE(QGuiApplication::screenAt(w->frameGeometry().center()));
            }
            const QStringList told = dialogs.messages();
            if (c.told) {
                ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(told[0].contains(path)) << told[0].toStdString();
            } else {
                EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('|')).toStdString();
            }
            // The quit goes through the program's own close path, and the program is released only
            // after the quit has been counted.
            main.close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 10000));
            program.reset();
        }
        const QFileInfo after(path);
        if (c.left_as_it_was) {
            EXPECT_EQ(after.isSymLink(), before.isSymLink());
            EXPECT_EQ(after.isFile(), before.isFile());
            // Permissions are restored so the write-only case can be read for the comparison. A
            // FIFO or link is not a regular file, so it is never read here; reading a FIFO would
            // block.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            if (before.isFile()) {
                EXPECT_EQ(read_bytes(path), read_bytes(path + QStringLiteral(".expected")));
            }
            continue;
        }
        // Each kept line is searched for as a substring, so the 3 MB case passes only if its whole
        // junk block comes back in one piece.
        const std::string now = read_bytes(path);
        for (const std::string& line : kept)
            EXPECT_NE(now.find(line), std::string::npos)
                << "lost: " << line.substr(0, 60) << " in " << path.toStdString();
        // The test expects the unreadable UTF-16 file to be moved aside unchanged to
        // ".unreadable", and a new file holding defaults to be written in its place.
        if (std::string_view(c.what) == "a UTF-16 file") {
            EXPECT_EQ(read_bytes(path + QStringLiteral(".unreadable")),
                      read_bytes(path + QStringLiteral(".expected")));
            EXPECT_NE(now.find("[General]"), std::string::npos);   // defaults written anew
        }
    }
}

}   // namespace
