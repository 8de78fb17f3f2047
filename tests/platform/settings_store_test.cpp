#include "platform/app_paths.h"
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

using platform::SettingsStore;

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
