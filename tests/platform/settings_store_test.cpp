#include "platform/app_paths.h"
#include "platform/file_identity.h"
#include "platform/settings_store.h"
#include "tests/support/number_reuse.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::SettingsStore;
using namespace std::string_literals;

namespace {

struct TempStore {
    QTemporaryDir dir;
    SettingsStore store{dir.path() + QStringLiteral("/cfg/settings.ini")};
    int copies = 0;
    // What the next start of the program reads: a copy of the file under a new
    // name, so nothing cached from this run's writes can answer.
    SettingsStore reopened()
    {
        const QString copy = dir.path() + QStringLiteral("/copy%1.ini").arg(++copies);
        QFile::copy(store.file_path(), copy);
        return SettingsStore(copy);
    }
};

}   // namespace

TEST(SettingsStore, MissingValueIsWrittenWithItsDefault)
{
    TempStore t;
    EXPECT_EQ(t.store.get_setting("Enable Logging", "OFF"), "OFF");
    EXPECT_EQ(t.reopened().get_setting("Enable Logging", "ON"), "OFF");
    EXPECT_EQ(t.store.get_setting_long("Tips", 0), 0);
    EXPECT_EQ(t.reopened().get_setting_long("Tips", 5), 0);
    EXPECT_EQ(t.store.get_setting_long("Messages Duration", -3), -3);
    EXPECT_EQ(t.reopened().get_setting_long("Messages Duration", 1), -3);
}

TEST(SettingsStore, EmptyTextIsAValueOfItsOwn)
{
    TempStore t;
    t.store.save_setting("Last Path", "");
    EXPECT_EQ(t.store.get_setting("Last Path", "/home/x/"), "");
    EXPECT_EQ(t.reopened().get_setting("Last Path", "/other/"), "");
}

// Linux paths reach 255 characters; such a setting must not fall back to its default.
TEST(SettingsStore, LongTextIsKeptNotReplacedByItsDefault)
{
    TempStore t;
    for (std::size_t length : {254u, 255u, 256u, 4096u}) {
        SCOPED_TRACE(length);
        const std::string path = "/" + std::string(length - 1, 'p');
        t.store.save_setting("Last Path", path);
        EXPECT_EQ(t.reopened().get_setting("Last Path", "default"), path);
        EXPECT_EQ(t.reopened().get_setting("Last Path", "default"), path);
    }
}

TEST(SettingsStore, TextsKeepEveryByte)
{
    std::string all_bytes;
    for (int b = 1; b < 256; ++b) all_bytes += static_cast<char>(b);
    const std::string cases[] = {
        all_bytes,
        "a, b",
        "\"quoted\"",
        "@Invalid()",
        "@@",
        " lead",
        "trail ",
        ";semi",
        "#hash",
        "x=y",
        "C:\\work\\",
        "/home/user/prog dir/",
        "%41%",
        "[General]",
        "1,2,3",
        "\xc3\xa9t\xc3\xa9",   // UTF-8 bytes of a path stay those bytes
        "line\r\nbreak",
        "tab\there",
    };
    TempStore t;
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        t.store.save_setting("Main Font", text);
        EXPECT_EQ(t.reopened().get_setting("Main Font", "Tahoma"), text);
    }
}

TEST(SettingsStore, NamesAreKeptExactly)
{
    const std::string names[] = {
        "Window1 Left", "a\\b", "x/y", "%25",      "%",        "General",
        "with = sign",  "",     "[x]", "On Top 6", "\xc3\xa9",
    };
    TempStore t;
    for (std::size_t i = 0; i < std::size(names); ++i)
        t.store.save_setting(names[i], "v" + std::to_string(i));
    const SettingsStore again = t.reopened();
    EXPECT_TRUE(QFileInfo(again.file_path()).isFile());
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(again.get_setting(names[i], "missing"), "v" + std::to_string(i));
    }
}

TEST(SettingsStore, NumberNameWithBackslashAddressesASubKey)
{
    TempStore t;
    EXPECT_EQ(t.store.get_setting_long("Scale\\Form6", 100), 100);   // created with its default
    t.store.save_setting_long("Scale\\Form6", 120);
    EXPECT_EQ(t.reopened().get_setting_long("Scale\\Form6", 0), 120);
    // A text name with a backslash is a value of the main key, not of the sub-key.
    EXPECT_EQ(t.store.get_setting("Scale\\Form6", "main"), "main");
    EXPECT_EQ(t.store.get_setting_long("Form6", 7), 7);
    EXPECT_EQ(t.reopened().get_setting_long("Scale\\Form6", 0), 120);

    // Two backslashes: the sub-key ends at the first, the rest is the value name.
    t.store.save_setting_long("A\\B\\C", -9);
    EXPECT_EQ(t.reopened().get_setting_long("A\\B\\C", 0), -9);
    EXPECT_EQ(t.reopened().get_setting_long("A\\B", 1), 1);

    // A sub-key named like the file's section of main-key values stays apart.
    t.store.save_setting_long("General\\Tips", 5);
    t.store.save_setting_long("Tips", 1);
    EXPECT_EQ(t.reopened().get_setting_long("General\\Tips", 0), 5);
    EXPECT_EQ(t.reopened().get_setting_long("Tips", 0), 1);

    // Sub-key values are not listed with the main key's values.
    EXPECT_EQ(t.reopened().list_settings().find("Form6\t120"), std::string::npos);
}

TEST(SettingsStore, NumberReadOfAForeignTextFallsBackToTheDefault)
{
    TempStore t;
    struct Case {
        const char* stored;
        std::int32_t read;
    };
    const Case cases[] = {
        {"42", 42},        {"-42", -42}, {"2147483647", 2147483647},
        {"2147483648", 5}, {"4.5", 5},   {"abc", 5},
        {"", 5},           {" 7", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        t.store.save_setting("Value", c.stored);
        EXPECT_EQ(t.store.get_setting_long("Value", 5), c.read);
        EXPECT_EQ(t.store.get_setting_long("Value", 6), c.read == 5 ? 5 : c.read);
    }
}

TEST(SettingsStore, ListsEveryValueOfTheMainKey)
{
    TempStore t;
    EXPECT_EQ(t.store.list_settings(), "");
    t.store.save_setting("Main Font", "Tahoma");
    t.store.save_setting_long("Tips", 1);
    t.store.save_setting_long("Delta", -12);
    t.store.save_setting_long("Sub\\Inner", 3);
    EXPECT_EQ(t.reopened().list_settings(),
              "0\tDelta\t-12\r\n1\tMain Font\tTahoma\r\n2\tTips\t1\r\n");
}

TEST(SettingsStore, DeleteRemovesEverythingAndReportsAMissingKey)
{
    TempStore t;
    EXPECT_EQ(t.store.delete_settings(), 2);
    t.store.save_setting("Main Font", "Courier");
    t.store.save_setting_long("Scale\\Form6", 120);
    EXPECT_EQ(t.store.delete_settings(), 0);
    EXPECT_FALSE(QFileInfo::exists(t.store.file_path()));
    EXPECT_EQ(t.store.delete_settings(), 2);
    EXPECT_EQ(t.store.get_setting("Main Font", "Tahoma"), "Tahoma");
    EXPECT_EQ(t.reopened().get_setting_long("Scale\\Form6", 100), 100);
}

namespace {

std::string read_bytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<no file>";
    return f.readAll().toStdString();
}

void write_bytes(const QString& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The texts the earlier store wrote through QSettings, and what it names keys.
const std::string exchanged_texts[] = {
    "Tahoma",
    "",
    "a, b",
    "\"quoted\"",
    "@Invalid()",
    "@@",
    " lead",
    "trail ",
    ";semi",
    "x=y",
    "C:\\work\\",
    "%41%",
    "1,2,3",
    "\xe9t\xe9",
    "\xc3\xa9",
    "line\r\nbreak",
    "tab\there",
    std::string("nul\0"
                "7",
                5),
    "\x01\x1f\x7f\x80\xff",
};

}   // namespace

// Settings files written by the earlier store (QSettings) read the same, and
// what the store writes reads the same through QSettings.
TEST(SettingsStore, ReadsAndWritesTheQSettingsForm)
{
    TempStore t;
    const QString theirs = t.dir.path() + QStringLiteral("/theirs.ini");
    {
        QSettings q(theirs, QSettings::IniFormat);
        int i = 0;
        for (const std::string& text : exchanged_texts)
            q.setValue(QStringLiteral("Text %1").arg(i++),
                       QString::fromLatin1(text.data(), text.size()));
        q.setValue(QStringLiteral("Tips"), 1);
        q.setValue(QStringLiteral("Scale/Form6"), -120);
        q.setValue(QStringLiteral("General/Tips"), 5);
        q.setValue(QStringLiteral("a%5Cb"), QStringLiteral("slash"));
    }
    const SettingsStore mine(theirs);
    int i = 0;
    for (const std::string& text : exchanged_texts) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mine.get_setting("Text " + std::to_string(i++), "missing"), text);
    }
    EXPECT_EQ(mine.get_setting_long("Tips", 0), 1);
    EXPECT_EQ(mine.get_setting_long("Scale\\Form6", 0), -120);
    EXPECT_EQ(mine.get_setting_long("General\\Tips", 0), 5);
    EXPECT_EQ(mine.get_setting("a\\b", "missing"), "slash");

    i = 0;
    for (const std::string& text : exchanged_texts)
        t.store.save_setting("Text " + std::to_string(i++), text);
    t.store.save_setting_long("Scale\\Form6", -120);
    t.store.save_setting_long("General\\Tips", 5);
    QSettings q(t.store.file_path(), QSettings::IniFormat);
    i = 0;
    for (const std::string& text : exchanged_texts) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q.value(QStringLiteral("Text %1").arg(i++)).toString(),
                  QString::fromLatin1(text.data(), text.size()));
    }
    EXPECT_EQ(q.value(QStringLiteral("Scale/Form6")).toInt(), -120);
    EXPECT_EQ(q.value(QStringLiteral("General/Tips")).toInt(), 5);
}

// Non-UTF-8 bytes in any value became U+FFFD at the next save. Only what the
// program sets is written anew: every other byte of the file stays as it was,
// comments, odd spacing and lines the store does not understand included.
TEST(SettingsStore, ValuesTheProgramDoesNotSetKeepTheirBytes)
{
    TempStore t;
    const std::string before =
        "; written by hand\r\n"
        "[General]\r\n"
        "Main%20Font = Caf\xe9 Sans  \r\n"
        "Foreign=\xff\xfe\x80 \"x\"\r\n"
        "Last%20Path=/home/\xe9t\xe9/\r\n"
        "not a setting\r\n"
        "Enable%20Logging=OFF\r\n"
        "\r\n"
        "[Scale]\r\n"
        "Form6=120 ; percent\r\n";
    write_bytes(t.store.file_path(), before);
    EXPECT_EQ(t.store.get_setting("Main Font", "x"), "Caf\xe9 Sans");
    EXPECT_EQ(t.store.get_setting("Last Path", "x"), "/home/\xe9t\xe9/");
    EXPECT_EQ(t.store.get_setting_long("Scale\\Form6", 0), 120);
    t.store.save_setting("Main Font", "Caf\xe9 Sans");   // the same text: nothing to write
    EXPECT_EQ(read_bytes(t.store.file_path()), before);
    t.store.save_setting("Enable Logging", "ON");
    t.store.save_setting("Tips", "1");
    t.store.save_setting_long("Scale\\Form9", 90);
    t.store.save_setting_long("Other\\Form9", 80);
    EXPECT_EQ(read_bytes(t.store.file_path()),
              "; written by hand\r\n"
              "[General]\r\n"
              "Main%20Font = Caf\xe9 Sans  \r\n"
              "Foreign=\xff\xfe\x80 \"x\"\r\n"
              "Last%20Path=/home/\xe9t\xe9/\r\n"
              "not a setting\r\n"
              "Enable%20Logging=ON\r\n"
              "Tips=1\r\n"
              "\r\n"
              "[Scale]\r\n"
              "Form6=120 ; percent\r\n"
              "Form9=90\r\n"
              "\r\n"
              "[Other]\r\n"
              "Form9=80\r\n");
}

// A very first start wrote the file once per new setting (seconds on a slow
// disk); a 10 MB file made every write cost a second.
TEST(SettingsStore, ABatchOfChangesIsWrittenOnce)
{
    TempStore t;
    const QString path = t.store.file_path();
    {
        const SettingsStore::Batch batch(t.store);
        for (int i = 0; i < 50; ++i) t.store.get_setting("Name " + std::to_string(i), "d");
        {
            const SettingsStore::Batch inner(t.store);
            t.store.save_setting_long("Sub\\N", 7);
        }
        EXPECT_FALSE(QFileInfo::exists(path));                    // the inner batch wrote nothing
        EXPECT_EQ(t.store.get_setting("Name 3", "other"), "d");   // but reads see the changes
    }
    EXPECT_EQ(t.reopened().get_setting("Name 49", "x"), "d");
    EXPECT_EQ(t.reopened().get_setting_long("Sub\\N", 0), 7);
    // Outside a batch each change is written at once.
    t.store.save_setting("Name 0", "e");
    EXPECT_EQ(t.reopened().get_setting("Name 0", "x"), "e");
}

// A UTF-16 file read as empty and was overwritten with defaults.
TEST(SettingsStore, AFileInAnotherFormatIsKeptAsideAndTheUserToldOnce)
{
    const std::string utf16 = "\xff\xfe[\0G\0e\0n\0\x0d\0\x0a\0"s;
    const std::string cases[] = {utf16, "Tips=1\0\0\0"s, "\xfe\xff\0["s};
    for (const std::string& bytes : cases) {
        TempStore t;
        write_bytes(t.store.file_path(), bytes);
        write_bytes(t.store.file_path() + ".unreadable", "earlier");
        std::vector<std::string> told;
        t.store.set_notice_sink([&](const std::string& s) { told.push_back(s); });
        EXPECT_EQ(t.store.get_setting("Main Font", "Tahoma"), "Tahoma");
        EXPECT_EQ(t.store.get_setting_long("Tips", 0), 0);
        const QString aside = t.store.file_path() + ".2.unreadable";
        EXPECT_EQ(read_bytes(aside), bytes);
        EXPECT_EQ(read_bytes(t.store.file_path() + ".unreadable"), "earlier");
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(aside.toStdString()), std::string::npos) << told[0];
        EXPECT_EQ(t.reopened().get_setting("Main Font", "x"), "Tahoma");
    }
}

// A FIFO in the file's place stopped the start-up for good; a link to a device
// had the device replaced by a regular file. Only a regular file is read or
// written; anything else is left as it is, the settings live in memory and the
// user is told why once.
TEST(SettingsStore, OnlyARegularFileIsReadOrWritten)
{
    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
        bool as_root_too;
    };
    const Case cases[] = {
        {"a FIFO", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); },
         true},
        {"a link to a device",
         [](const QString& p) { QFile::link(QStringLiteral("/dev/null"), p); }, true},
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, true},
        {"an unreadable file",
         [](const QString& p) {
             write_bytes(p, "Tips=1\n");
             QFile::setPermissions(p, QFileDevice::WriteOwner);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.as_root_too && ::geteuid() == 0) continue;   // root reads it anyway
        TempStore t;
        QDir().mkpath(t.dir.path() + QStringLiteral("/cfg"));
        c.make(t.store.file_path());
        const QFileInfo before(t.store.file_path());
        std::vector<std::string> told;
        t.store.set_notice_sink([&](const std::string& s) { told.push_back(s); });
        EXPECT_EQ(t.store.get_setting("Main Font", "Tahoma"), "Tahoma");
        t.store.save_setting("Main Font", "Courier");
        EXPECT_EQ(t.store.get_setting("Main Font", "Tahoma"), "Courier");   // kept in memory
        {
            const SettingsStore::Batch b(t.store);
            t.store.save_setting_long("Tips", 1);
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(t.store.file_path().toStdString()), std::string::npos) << told[0];
        const QFileInfo after(t.store.file_path());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(t.store.delete_settings(), 2);   // not removed either
        EXPECT_TRUE(QFileInfo::exists(t.store.file_path()) || after.isSymLink());
        QFile::setPermissions(t.store.file_path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// A link to a regular file is followed: the file gets the settings, the link stays.
TEST(SettingsStore, ALinkToARegularFileIsFollowed)
{
    TempStore t;
    const QString real = t.dir.path() + QStringLiteral("/real.ini");
    write_bytes(real, "[General]\nTips=1\n");
    QDir().mkpath(t.dir.path() + QStringLiteral("/cfg"));
    QFile::link(real, t.store.file_path());
    EXPECT_EQ(t.store.get_setting_long("Tips", 0), 1);
    t.store.save_setting("Main Font", "Courier");
    EXPECT_TRUE(QFileInfo(t.store.file_path()).isSymLink());
    EXPECT_EQ(read_bytes(real), "[General]\nTips=1\nMain%20Font=Courier\n");
}

// Clearing the settings through a link removed the link and left every old value in
// the file it named, and the next start made the settings file a regular file. The
// link stays, as at every write, and the file it names is emptied.
TEST(SettingsStore, DeleteThroughALinkEmptiesTheFileItNamesAndKeepsTheLink)
{
    struct Case {
        const char* what;
        std::vector<const char*> links;   // from the settings file on, the last to real.ini
    };
    const Case cases[] = {{"one link", {}}, {"a chain of two links", {"middle.ini"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempStore t;
        const QString real = t.dir.path() + QStringLiteral("/real.ini");
        write_bytes(real, "[General]\nTips=1\nDeveloper%20Panel%20Access%20Code=secret\n");
        QDir().mkpath(t.dir.path() + QStringLiteral("/cfg"));
        QString next = real;
        for (const char* name : c.links) {
            const QString middle = t.dir.path() + QLatin1Char('/') + QLatin1String(name);
            QFile::link(next, middle);
            next = middle;
        }
        QFile::link(next, t.store.file_path());
        t.store.save_setting("Main Font", "Courier");

        EXPECT_EQ(t.store.delete_settings(), 0);
        EXPECT_TRUE(QFileInfo(t.store.file_path()).isSymLink());
        EXPECT_EQ(read_bytes(real), "");
        SettingsStore after(t.store.file_path());   // the next start: every default
        EXPECT_EQ(after.get_setting_long("Tips", 0), 0);
        EXPECT_EQ(after.get_setting("Developer Panel Access Code", "d"), "d");
        EXPECT_TRUE(QFileInfo(t.store.file_path()).isSymLink());
        EXPECT_EQ(read_bytes(real), "[General]\nTips=0\nDeveloper%20Panel%20Access%20Code=d\n");
    }
    // A link that leads nowhere: nothing to delete, and the link stays.
    TempStore t;
    QDir().mkpath(t.dir.path() + QStringLiteral("/cfg"));
    QFile::link(t.dir.path() + QStringLiteral("/gone.ini"), t.store.file_path());
    EXPECT_EQ(t.store.delete_settings(), 2);
    EXPECT_TRUE(QFileInfo(t.store.file_path()).isSymLink());
}

// What one start of the program does with the file: reads its settings (a missing
// one written with its default, in one batch) and tells what it must.
struct Start {
    std::string font, last_path, rate;
    int tips = 0;
    std::vector<std::string> told;
    qint64 size = -1;   // the file's size afterwards
};

Start start_on(const QString& path)
{
    Start r;
    SettingsStore s(path);
    s.set_notice_sink([&r](const std::string& t) { r.told.push_back(t); });
    {
        const SettingsStore::Batch batch(s);
        r.font = s.get_setting("Main Font", "Tahoma");
        r.last_path = s.get_setting("Last Path", "/data/");
        r.tips = s.get_setting_long("Tips", 0);
        r.rate = s.get_setting("Simulation Rate", "4");
    }
    r.size = QFileInfo(path).size();
    return r;
}

// Odd settings files, each over two starts in a row: the settings are those of the
// file (or the defaults, the user told once), the second start reads what the first
// one left, and the file no longer grows. Found by a hostile-input trial and fuzzing:
// a link to a missing file was replaced by a regular file; a link to an unreadable
// file was set aside and replaced, its file left beside; a long name could not be
// saved; a sparse 100 GB file ended the start on bad_alloc; an unclosed quote or a
// trailing backslash swallowed the lines after it and the file grew at every start;
// a byte order mark hid the first section.
TEST(SettingsStore, OddFilesKeepTheirSettingsOverTwoStarts)
{
    const std::string utf16 = "\xff\xfe[\0G\0e\0n\0\x0d\0\x0a\0"s;
    struct Case {
        const char* what;
        // Makes the file in the folder; gives the settings file's path.
        std::function<QString(const QString& dir)> make;
        std::string font;   // "Main Font" as both starts read it
        int tips;           // "Tips" likewise
        std::size_t told;   // messages at the first start
        std::function<void(const QString& dir, const QString& path)> check;
    };
    auto link_to = [](const QString& dir, const char* target) {
        QDir().mkpath(dir + "/real");
        QFile::link(QString::fromLatin1(target), dir + "/settings.ini");
        return dir + "/settings.ini";
    };
    auto file = [](const QString& path, const std::string& bytes) {
        write_bytes(path, bytes);
        return path;
    };
    const Case cases[] = {
        {"a link to a missing file",
         [&](const QString& d) { return link_to(d, "real/settings.ini"); }, "Tahoma", 0, 0,
         [](const QString& d, const QString& path) {
             EXPECT_TRUE(QFileInfo(path).isSymLink());
             EXPECT_NE(read_bytes(d + "/real/settings.ini").find("Main%20Font=Tahoma"),
                       std::string::npos);
         }},
        {"a link to a UTF-16 file",
         [&](const QString& d) {
             write_bytes(d + "/real/settings.ini", utf16);
             return link_to(d, "real/settings.ini");
         },
         "Tahoma", 0, 1,
         [&](const QString& d, const QString& path) {
             EXPECT_TRUE(QFileInfo(path).isSymLink());
             EXPECT_EQ(read_bytes(d + "/real/settings.ini.unreadable"), utf16);
             EXPECT_FALSE(QFileInfo::exists(path + ".unreadable"));
             EXPECT_NE(read_bytes(d + "/real/settings.ini").find("Main%20Font=Tahoma"),
                       std::string::npos);
         }},
        {"a link to a file holding NUL",
         [&](const QString& d) {
             write_bytes(d + "/real/settings.ini", std::string("Tips=1\0", 7));
             return link_to(d, "real/settings.ini");
         },
         "Tahoma", 0, 1,
         [](const QString& d, const QString& path) {
             EXPECT_TRUE(QFileInfo(path).isSymLink());
             EXPECT_EQ(read_bytes(d + "/real/settings.ini.unreadable"), std::string("Tips=1\0", 7));
         }},
        {"a name of 240 bytes",
         [&](const QString& d) {
             return file(d + "/" + QString(236, 's') + ".ini", "[General]\nMain%20Font=Courier\n");
         },
         "Courier", 0, 0,
         [](const QString&, const QString& path) {
             EXPECT_NE(read_bytes(path).find("Simulation%20Rate=4"), std::string::npos);
         }},
        {"a sparse 100 GB file",
         [](const QString& d) {
             const QString path = d + "/settings.ini";
             write_bytes(path, "[General]\nMain%20Font=Courier\n");
             EXPECT_EQ(::truncate(QFile::encodeName(path).constData(), 100LL << 30), 0);
             return path;
         },
         "Tahoma", 0, 1,
         [](const QString&, const QString& path) {
             EXPECT_EQ(QFileInfo(path + ".unreadable").size(), 100LL << 30);
             EXPECT_LT(QFileInfo(path).size(), 4096);
         }},
        {"an unclosed quote",
         [&](const QString& d) {
             return file(d + "/settings.ini",
                         "[General]\nLast%20Path=\"/home/u/work\n"
                         "Main%20Font=Courier\nTips=1\n[Other]\nKey=1\n");
         },
         "Courier",
         1,
         0,
         {}},
        {"a trailing backslash at the main section's end",
         [&](const QString& d) {
             return file(d + "/settings.ini",
                         "[General]\nMain%20Font=Courier\nTips=1\n"
                         "Last%20Path=/home/u/work\\\n[Other]\nKey=1\n");
         },
         "Courier",
         1,
         0,
         {}},
        {"a trailing backslash at the file's end",
         [&](const QString& d) {
             return file(d + "/settings.ini", "Main%20Font=Courier\nTips=1\nLast%20Path=C:\\");
         },
         "Courier",
         1,
         0,
         {}},
        {"a byte order mark",
         [&](const QString& d) {
             return file(d + "/settings.ini",
                         "\xEF\xBB\xBF[General]\r\nMain%20Font=Courier\r\nTips=1\r\n");
         },
         "Courier", 1, 0,
         [](const QString&, const QString& path) {
             const std::string bytes = read_bytes(path);
             EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF[General]\r\n", 0), 0u) << bytes;
             EXPECT_EQ(bytes.find("[General]", 4), std::string::npos) << bytes;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = c.make(dir.path());
        const Start first = start_on(path);
        const Start second = start_on(path);
        EXPECT_EQ(first.font, c.font);
        EXPECT_EQ(first.tips, c.tips);
        EXPECT_EQ(first.told.size(), c.told);
        EXPECT_TRUE(second.told.empty()) << second.told.front();
        EXPECT_EQ(second.font, first.font);
        EXPECT_EQ(second.last_path, first.last_path);
        EXPECT_EQ(second.tips, first.tips);
        EXPECT_EQ(second.rate, "4");
        EXPECT_EQ(second.size, first.size);
        if (c.check) c.check(dir.path(), path);
    }
}

// The settings lived on in memory after a failed write, but every yield and box
// tried the write again; and a failure inside a batch was shown while the batch
// was open. The next change tries again; the user is told once, at the batch's end.
TEST(SettingsStore, AFailedWriteIsToldOnceWhenTheBatchEndsAndTriedAgainAtTheNextChange)
{
    TempStore t;
    t.store.save_setting("Main Font", "Tahoma");
    std::vector<std::string> told;
    t.store.set_notice_sink([&](const std::string& s) { told.push_back(s); });
    const QString folder = QFileInfo(t.store.file_path()).absolutePath();
    QDir(folder).removeRecursively();
    write_bytes(folder, "a file where the folder was");   // no write can succeed now
    {
        const SettingsStore::Batch batch(t.store);
        t.store.save_setting("Main Font", "Courier");
        t.store.write_now();
        EXPECT_TRUE(told.empty());   // not while the batch is open
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("could not be saved"), std::string::npos) << told[0];
    EXPECT_EQ(t.store.get_setting("Main Font", "x"), "Courier");   // kept in memory
    QFile::remove(folder);
    t.store.write_now();   // nothing new: no write
    EXPECT_FALSE(QFileInfo::exists(t.store.file_path()));
    t.store.save_setting_long("Tips", 1);   // the next change writes all of it
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(t.reopened().get_setting("Main Font", "x"), "Courier");
}

// The mark that a failure was told was never cleared: once a write had gone through,
// a second failure (the folder read-only again) lost the settings without a word, and
// so did the session's end. A failure is told again once a write has succeeded, and at
// the session's end whenever its values do not reach the disk.
TEST(SettingsStore, AFailureIsToldAgainAfterASuccessAndAtTheSessionsEnd)
{
    TempStore t;
    std::vector<std::string> told;
    t.store.set_notice_sink([&](const std::string& s) { told.push_back(s); });
    const QString folder = QFileInfo(t.store.file_path()).absolutePath();
    auto block = [&] {
        QDir(folder).removeRecursively();
        write_bytes(folder, "a file where the folder was");   // no write can succeed now
    };
    auto unblock = [&] { QFile::remove(folder); };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::size_t told;      // failures told so far
        const char* on_disk;   // "Main Font" in the file, or nullptr for no file
    };
    auto font = [&](const char* name) {
        return [&t, name] { t.store.save_setting("Main Font", name); };
    };
    const Step steps[] = {
        {"a failure",
         [&] {
             block();
             t.store.save_setting("Main Font", "A");
         },
         1, nullptr},
        {"the same failure again", font("B"), 1, nullptr},
        {"a write that succeeds",
         [&] {
             unblock();
             t.store.save_setting("Main Font", "C");
         },
         1, "C"},
        {"a failure after it",
         [&] {
             block();
             t.store.save_setting("Main Font", "D");
         },
         2, nullptr},
        {"that failure again", font("E"), 2, nullptr},
        {"the session's end, nothing new to write", [&] { t.store.session_ends(); }, 3, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(told.size(), s.told);
        if (told.size() == s.told && s.told > 0) {
            EXPECT_NE(told.back().find("could not be saved"), std::string::npos) << told.back();
        }
        if (s.on_disk) {
            EXPECT_EQ(t.reopened().get_setting("Main Font", "x"), s.on_disk);
        }
    }

    // A session's end inside a batch tells its failure when the batch ends; one whose
    // write goes through says nothing and leaves the kept values on disk.
    {
        const SettingsStore::Batch batch(t.store);
        t.store.session_ends();
        t.store.save_setting("Main Font", "F");
        EXPECT_EQ(told.size(), 3u);
    }
    EXPECT_EQ(told.size(), 4u);
    unblock();
    t.store.session_ends();
    EXPECT_EQ(told.size(), 4u);
    EXPECT_EQ(t.reopened().get_setting("Main Font", "x"), "F");
}

// A value that must be on disk before something risky is written at once, inside
// a batch too.
TEST(SettingsStore, WriteNowPutsABatchsChangesOnDisk)
{
    TempStore t;
    const SettingsStore::Batch batch(t.store);
    t.store.save_setting("External Module 1 Loading", "Test.A");
    EXPECT_FALSE(QFileInfo::exists(t.store.file_path()));
    t.store.write_now();
    EXPECT_EQ(t.reopened().get_setting("External Module 1 Loading", ""), "Test.A");
}

// A test that points the two folders elsewhere must find every file there.
TEST(AppPaths, SettingsAndDataLiveUnderTheXdgFolders)
{
    QTemporaryDir home;
    const QByteArray old_config = qgetenv("XDG_CONFIG_HOME");
    const QByteArray old_data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());

    SettingsStore store;
    store.save_setting("Main Font", "Tahoma");
    const QString data = platform::data_folder_path();

    EXPECT_TRUE(store.file_path().startsWith(home.path() + "/config/"));
    EXPECT_TRUE(QFileInfo(store.file_path()).isFile());
    EXPECT_TRUE(data.startsWith(home.path() + "/data/"));
    EXPECT_TRUE(data.endsWith('/'));
    EXPECT_TRUE(QFileInfo(data).isDir());

    qputenv("XDG_CONFIG_HOME", old_config);
    qputenv("XDG_DATA_HOME", old_data);
}

// The store read its file again only when the device, number, size or time changed:
// another program that wrote a new settings file of the same size and time, which took
// the removed file's number, was taken for the file read, and its values went unseen.
// The file is known by identity (a new file given the number was born later); where the
// file system gives no birth time, the number, size and time decide, and a new size
// is still a change.
TEST(SettingsStore, ANewFileWithTheOldFilesNumberIsReadAgain)
{
    struct Case {
        const char* what;
        bool birth_times;
        const char* value;   // the new file's
    };
    const Case cases[] = {
        {"the same size and time", true, "BBBB"},
        {"no birth times, another size", false, "BBBBB"},
    };
    corvantis_test::NumberReuseRows reuse;
    reuse.run_each(cases, [&](const Case& c) {
        corvantis_test::set_no_birth_times(!c.birth_times);
        const corvantis_test::NoBirthTimesEnd seam_ends;
        TempStore t;
        t.store.save_setting("Name", "AAAA");
        ASSERT_EQ(t.store.get_setting("Name", ""), "AAAA");
        const std::string path = QFile::encodeName(t.store.file_path()).toStdString();
        QFile in(t.store.file_path());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        in.close();
        bytes.replace("AAAA", c.value);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        ASSERT_EQ(::unlink(path.c_str()), 0);
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        const corvantis_test::NumberReuse back =
            reuse.bring_back(folder, st.st_ino, [&](const std::filesystem::path& p) {
                std::ofstream(p, std::ios::binary) << bytes.toStdString();
            });
        if (!back.came_back) return;
        std::filesystem::rename(back.made, path);
        const timespec times[2] = {st.st_mtim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        EXPECT_EQ(t.store.get_setting("Name", ""), c.value);
    });
    reuse.end();
}
