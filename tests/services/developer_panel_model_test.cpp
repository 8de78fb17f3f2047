/*
 * Tests the developer switches and load-log saving at the model level, with no window involved.
 * compile_with points a fresh compiler state at a temporary folder and lets
 * apply_developer_switches rewrite its options. It then compiles a two-line program and returns
 * the .asm text along with every file name the folder holds. Each switch's effect therefore shows
 * up as a difference in text or file list against the all-off run. The save tests call
 * save_load_log with the folder as text and check the returned message and style, plus the bytes
 * written under #load_logs.
 */
#include "services/developer/developer_panel_model.h"

#include "asm/protected_lines.h"
#include "basic/compiler.h"
#include "platform/dialog_service.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <filesystem>
#include <gmock/gmock.h>

using namespace services;

namespace {
QString folder_text(const corvantis_test::TempFolder& dir)
{
    // The folder is handed over as text ending in a slash, the same form compile_with gives
    // last_path.
    return QString::fromStdString(dir.path().string()) + QLatin1Char('/');
}

QByteArray read(const std::filesystem::path& path)
{
    QFile f(QString::fromStdString(path.string()));
    // A missing file is recorded as a failure, not an abort: readAll on the unopened file gives an
    // empty array, so the comparison after it fails as well.
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "no file at " << path;
    return f.readAll();
}

// The generated text and the folder's files after compiling a two-line program
// with the compiler's options taken from the switches.
struct Compiled {
    std::string text;
    std::vector<std::string> files;
};
Compiled compile_with(const shell::DeveloperSwitches& switches)
{
    corvantis_test::TempFolder dir;
    basic::CompilerState st;
    // The folder option is derived from last_path rather than set on its own, so the two name the
    // same place and p.asm lands in dir.
    st.options.last_path = dir.path().string() + "/";
    st.options.folder = platform::reach(st.options.last_path, platform::LastPart::folder);
    // Only the options pass through the switches and the rest of the state stays default, so any
    // difference between runs comes from apply_developer_switches.
    apply_developer_switches(switches, st.options);
    std::string result;
    // The one expression x * 2 + 1 has the postfix form "x 2 * 1 +", which the debug-comments
    // switch writes as a comment line.
    basic::compile_basic(st, "p.bas", "Dim x As Integer\nx = x * 2 + 1\n", result);
    EXPECT_FALSE(result.empty());
    // The text and the file list are both taken here, while the local dir still exists.
    return {std::string(read(dir.path() / "p.asm").constData()), dir.names()};
}
}   // namespace

// set_all_switches sets only the entries listed in developer_switches; load_log_on is outside that
// list, so all-off leaves it as it was.
TEST(DeveloperPanel, AllOnAndAllOffSetTheSixSwitchesOnly)
{
    shell::DeveloperSwitches s;
    set_all_switches(s, true);
    // s.*d.member reads each listed switch through its pointer to member, and the control name is
    // printed on failure.
    for (const DeveloperSwitch& d : developer_switches) EXPECT_TRUE(s.*d.member) << d.control;
    EXPECT_FALSE(s.load_log_on);
    s.load_log_on = true;
    set_all_switches(s, false);
    for (const DeveloperSwitch& d : developer_switches) EXPECT_FALSE(s.*d.member) << d.control;
    EXPECT_TRUE(s.load_log_on);   // once on, it stays on
}

TEST(DeveloperPanel, TheCompilersTwoSwitchesChangeItsOutput)
{
    const Compiled plain = compile_with({});
    EXPECT_EQ(plain.text.find(";       Postfix:"), std::string::npos);
    EXPECT_THAT(plain.files, testing::ElementsAre("p.asm"));

    shell::DeveloperSwitches comments;
    comments.dev_debug_comments = true;
    EXPECT_NE(compile_with(comments).text.find(";       Postfix: x 2 * 1 +"), std::string::npos);

    shell::DeveloperSwitches files;
    files.dev_debug_files = true;
    EXPECT_THAT(compile_with(files).files,
                testing::IsSupersetOf({"z80_debug_adr_log.txt", "z80_debug_lin_log.txt"}));

    // The three switches nothing else reads leave the output as it was.
    shell::DeveloperSwitches others;
    // The chained assignment sets all three to true; the assembler text must still match the plain
    // run byte for byte.
    others.dev_config_bits_clip = others.dev_pin_functions_clip = others.dev_print_append = true;
    EXPECT_EQ(compile_with(others).text, plain.text);
}

TEST(DeveloperPanel, TheScramblersSwitchKeepsLinesPlain)
{
    shell::DeveloperSwitches s;
    assembler::Scrambler scrambler;
    // The no-crypt flag is passed straight to crypt_line. With it off, the line comes back
    // starting with ";protected:" (rfind at 0 is a starts-with check). With it on, the line comes
    // back unchanged.
    EXPECT_EQ(scrambler.crypt_line("\tLD A,5", s.dev_no_crypt).rfind(";protected:", 0), 0u);
    s.dev_no_crypt = true;
    EXPECT_EQ(scrambler.crypt_line("\tLD A,5", s.dev_no_crypt), "\tLD A,5");
}

// Each break, LF or CR LF, is written as CR LF, and a final break is added only when the text has
// none. The text is written as Latin-1, so é becomes the single byte 0xE9.
TEST(DeveloperPanel, SavedLogEndsInExactlyOneLineBreak)
{
    struct Case {
        const char* what;
        QString text;
        QByteArray file;
    };
    const Case cases[] = {
        {"no break at the end", QStringLiteral("keyword (main): LD\nkeyword (main): JP"),
         "keyword (main): LD\r\nkeyword (main): JP\r\n"},
        {"one break at the end", QStringLiteral("a\nb\n"), "a\r\nb\r\n"},
        {"CR LF from the list", QStringLiteral("a\r\nb\r\n"), "a\r\nb\r\n"},
        {"two breaks keep one empty line", QStringLiteral("a\n\n"), "a\r\n\r\n"},
        {"a typed Latin-1 letter", QStringLiteral("caf\u00e9"), "caf\xe9\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvantis_test::TempFolder dir;
        const LogSaveOutcome r =
            save_load_log(folder_text(dir), shown_log_name(KeywordLog::asm_list), c.text);
        // The asm list's shown name is saved as z80_asm_log.txt inside #load_logs under the given
        // folder.
        const auto path = dir.path() / "#load_logs" / "z80_asm_log.txt";
        EXPECT_EQ(r.style, platform::MsgStyle::plain);
        EXPECT_EQ(r.message,
                  QStringLiteral("File saved:\r\n") + QString::fromStdString(path.string()));
        EXPECT_EQ(read(path), c.file);
    }
}

// The second save overwrites the first, and afterwards the folder holds only the final file, so
// nothing temporary from the save is left behind.
TEST(DeveloperPanel, SaveReplacesAnOlderLogAndNamesEachList)
{
    corvantis_test::TempFolder dir;
    save_load_log(folder_text(dir), shown_log_name(KeywordLog::basic_list), QStringLiteral("old"));
    save_load_log(folder_text(dir), shown_log_name(KeywordLog::basic_list), QStringLiteral("new"));
    EXPECT_EQ(read(dir.path() / "#load_logs" / "z80_comp_log.txt"), "new\r\n");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "#load_logs"))
        names.push_back(e.path().filename().string());
    EXPECT_THAT(names, testing::ElementsAre("z80_comp_log.txt"));   // no temporary left
}

// An empty name and an empty text each give the information message, and the empty folder listing
// shows that not even #load_logs was made.
TEST(DeveloperPanel, NothingToSaveTouchesNoFolder)
{
    const std::pair<const char*, QString> cases[] = {{"", QStringLiteral("typed")},
                                                     {"_asm_log.txt", QString()}};
    for (const auto& [name, text] : cases) {
        corvantis_test::TempFolder dir;
        const LogSaveOutcome r = save_load_log(folder_text(dir), name, text);
        EXPECT_EQ(r.message, QStringLiteral("Nothing to save..."));
        EXPECT_EQ(r.style, platform::MsgStyle::information);
        EXPECT_TRUE(dir.names().empty());
    }
}

TEST(DeveloperPanel, AFolderThatCannotBeMadeIsReported)
{
    corvantis_test::TempFolder dir;
    // A file where the folder would go.
    QFile blocker(QString::fromStdString((dir.path() / "#load_logs").string()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const LogSaveOutcome r =
        save_load_log(folder_text(dir), shown_log_name(KeywordLog::asm_list), QStringLiteral("x"));
    EXPECT_EQ(r.style, platform::MsgStyle::error);
    EXPECT_THAT(r.message.toStdString(), testing::StartsWith("The log file could not be saved:"));
}
