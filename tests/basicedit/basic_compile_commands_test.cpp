#include "basic_compile_fakes.h"
#include "platform/file_names.h"
#include "tests/support/test_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using basicedit::BasicCompileCommands;

// Dim, a loop and a Gosub: a program whose statements the map has to tell apart.
const char* const loop_program =
    "Dim i As Integer\r\n"
    "Dim total As Integer\r\n"
    "For i = 1 To 5\r\n"
    "total = total + i\r\n"
    "Gosub twice\r\n"
    "Next i\r\n"
    "End\r\n"
    "twice:\r\n"
    "total = total + total\r\n"
    "Return\r\n";

struct CompileFixture : testing::Test, TestContext<> {
    FakeBasicWindow window;
    FakeBasicShell shell{m};
    BasicCompileCommands commands{ctx, window, shell};

    CompileFixture()
    {
        store.save_setting_long("Help To Improve Message", 1);
        window.options.compile_progress = 0;
        window.path = path(QStringLiteral("prog.bas"));
        window.text = loop_program;
        shell.open_bas = shell::byte_path(window.path);
    }
    bool exists(const char* name) const
    {
        return QFileInfo::exists(path(QString::fromLatin1(name)));
    }
    QByteArray read(const char* name) const
    {
        QFile f(path(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return f.readAll();
    }
};

TEST_F(CompileFixture, LoadWritesTheOutputsLoadsTheImageAndReports)
{
    commands.compile_assemble_load();
    for (const char* f : {"prog.asm", "prog.lst", "prog.obj", "prog.hex"})
        EXPECT_TRUE(exists(f)) << f;
    const QByteArray obj = read("prog.obj");
    ASSERT_GT(obj.size(), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m.memory.data()), obj.size()), obj);
    EXPECT_EQ(shell.program_size(), obj.size());
    // The map of the loaded program: the loop's body and the subroutine have entries.
    EXPECT_TRUE(shell.map.basic_map_valid);
    const auto& lines = shell.map.basic_map_lines;
    for (int line : {4, 5, 9})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    const QString p = path(QStringLiteral("prog"));
    ASSERT_EQ(window.notices.size(), 1u);
    const QString expected_tail =
        QStringLiteral("\r\nListing file: ") + p + QStringLiteral(".lst\r\nGenerated OBJ file: ")
        + p + QStringLiteral(".obj\r\nGenerated HEX file: ") + p + QStringLiteral(".hex\r\n")
        + BasicCompileCommands::loaded_line(obj.size());
    EXPECT_TRUE(window.notices[0].endsWith(expected_tail)) << window.notices[0].toStdString();
    EXPECT_FALSE(window.notices[0].startsWith(QStringLiteral("\r\n")));   // the compiler's message
    EXPECT_TRUE(window.menus_enabled);
    EXPECT_TRUE(window.editing_enabled);
    EXPECT_FALSE(commands.busy());
}

TEST_F(CompileFixture, TheDeveloperSwitchesReachTheNextCompilation)
{
    commands.compile();
    const QByteArray plain = read("prog.asm");
    ctx.developer.dev_debug_comments = true;
    commands.compile();
    EXPECT_NE(read("prog.asm"), plain);
    ctx.developer.dev_debug_comments = false;
    commands.compile();
    EXPECT_EQ(read("prog.asm"), plain);
}

TEST_F(CompileFixture, TheKilobyteFigureIsCutNotRounded)
{
    struct Case {
        int bytes;
        const char* line;
    };
    const Case cases[] = {{100, "Total 100 (.097K) bytes loaded."},
                          {1536, "Total 1536 (1.5K) bytes loaded."},
                          {2000, "Total 2000 (1.95K) bytes loaded."},
                          {65536, "Total 65536 (64K) bytes loaded."},
                          {0, "Total 0 (0K) bytes loaded."}};
    for (const Case& c : cases)
        EXPECT_EQ(BasicCompileCommands::loaded_line(c.bytes).toStdString(), c.line);
}

TEST_F(CompileFixture, AssembleReportNamesEveryFileWritten)
{
    store.save_setting_long("Generate OBJ File Copy", 1);
    store.save_setting("Generate OBJ File Copy Extension", "rom");
    commands.compile_assemble();
    EXPECT_TRUE(exists("prog.rom"));
    EXPECT_EQ(shell.loads, 0);
    const QString p = path(QStringLiteral("prog"));
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_TRUE(window.notices[0].endsWith(QStringLiteral(".hex\r\nGenerated ROM file: ") + p
                                           + QStringLiteral(".rom")));
    using assembler::OutputKind;
    EXPECT_EQ(BasicCompileCommands::assembly_report(
                  QStringLiteral("ok"),
                  {{"/a/b.lst", OutputKind::listing}, {"/a/b.obj", OutputKind::image}}),
              QStringLiteral("ok\r\nListing file: /a/b.lst\r\nGenerated OBJ file: /a/b.obj"));
}

// An output the assembly could not write (a FIFO or a folder at its name, which the
// stale-output deletion leaves) is told by its box, and no report names it as made.
TEST_F(CompileFixture, TheReportsNameNoOutputThatWasNotWritten)
{
    struct Case {
        const char* blocked;
        bool fifo;
        const char* line;   // the report's line for it
    };
    const Case cases[] = {{"prog.hex", true, "Generated HEX file: "},
                          {"prog.hex", false, "Generated HEX file: "},
                          {"prog.lst", false, "Listing file: "},
                          {"prog.rom", true, "Generated ROM file: "}};
    store.save_setting_long("Generate OBJ File Copy", 1);
    store.save_setting("Generate OBJ File Copy Extension", "rom");
    using Command = void (BasicCompileCommands::*)();
    for (const Command command :
         {&BasicCompileCommands::compile_assemble, &BasicCompileCommands::compile_assemble_load}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.blocked) + (c.fifo ? " FIFO" : " folder"));
            const QString blocked = path(QString::fromLatin1(c.blocked));
            const std::string at = shell::byte_path(blocked);
            QFile::remove(blocked);   // the last case's output
            if (c.fifo) ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0) << at;
            else ASSERT_TRUE(QDir().mkdir(blocked)) << at;
            window.notices.clear();
            dialogs.clear_shown();
            (commands.*command)();
            const QString shown = dialogs.messages().join(QStringLiteral("\n"));
            EXPECT_TRUE(shown.contains(QStringLiteral("The file ") + blocked
                                       + QStringLiteral(" could not be written.")))
                << shown.toStdString();
            ASSERT_EQ(window.notices.size(), 1u);
            const QString& report = window.notices[0];
            EXPECT_FALSE(report.contains(QString::fromLatin1(c.line) + blocked))
                << report.toStdString();
            EXPECT_TRUE(report.contains(QStringLiteral("Generated OBJ file: ")
                                        + path(QStringLiteral("prog.obj"))))
                << report.toStdString();
            if (c.fifo) ::unlink(at.c_str());
            else QDir().rmdir(blocked);
        }
    }
}

TEST_F(CompileFixture, ACompileErrorMarksItsLineAndWritesNothing)
{
    window.text = "Dim i As Integer\r\ni = 1\r\ni = = 2\r\n";
    for (auto command : {&BasicCompileCommands::compile, &BasicCompileCommands::compile_assemble,
                         &BasicCompileCommands::compile_assemble_load}) {
        window.calls.clear();
        (commands.*command)();
        EXPECT_EQ(commands.compiler().compile_error_line, 3);
        EXPECT_FALSE(exists("prog.asm"));
        EXPECT_FALSE(exists("prog.obj"));
        EXPECT_EQ(shell.loads, 0);
        EXPECT_EQ(window.calls.back(), "goto_line 3");
        EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "mark_line 3"),
                  window.calls.end());
        EXPECT_TRUE(window.menus_enabled);
        EXPECT_FALSE(window.warnings_shown);
    }
    EXPECT_EQ(dialogs.messages().size(), 3);   // the compiler's own message each time
}

// F8 and F9 refuse a program whose code would run into its variables: one
// message with the addresses, nothing assembled or loaded. F7 assembles
// nothing and leaves the check to them.
TEST_F(CompileFixture, AProgramRunningIntoItsVariablesIsNeitherAssembledNorLoaded)
{
    std::string text = "Define RAMEND = 4095\r\nDim a, b As Integer\r\n";
    for (int n = 0; n < 500; ++n) text += "a = a + 1\r\n";
    window.text = text;
    for (auto command :
         {&BasicCompileCommands::compile_assemble, &BasicCompileCommands::compile_assemble_load}) {
        dialogs.clear_shown();
        (commands.*command)();
        EXPECT_GT(commands.compiler().compile_error_line, 0);
        EXPECT_FALSE(exists("prog.obj"));
        EXPECT_EQ(shell.loads, 0);
        EXPECT_TRUE(window.notices.empty());
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages()[0].contains(
            QStringLiteral("leaves no room for the stack below the variables at 0EFCH. Set a "
                           "higher RAMEND or make the program smaller.")))
            << dialogs.messages()[0].toStdString();
    }
    commands.compile();
    EXPECT_EQ(commands.compiler().compile_error_line, 0);
    EXPECT_TRUE(exists("prog.asm"));
}

TEST_F(CompileFixture, AnErrorInAnIncludedFileShowsThatFileAndLine)
{
    QFile inc(path(QStringLiteral("part.bas")));
    ASSERT_TRUE(inc.open(QIODevice::WriteOnly));
    inc.write("Poke 1, 1\r\nPoke 2,\r\n");
    inc.close();
    window.text = "Dim s As Short\r\nInclude \"part.bas\"\r\n";
    commands.compile();
    EXPECT_EQ(window.include_path, path(QStringLiteral("part.bas")));
    EXPECT_EQ(window.include_line, 2);
    ASSERT_FALSE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.messages().back().startsWith(
        QStringLiteral("Error in line 2 of the included file ") + path(QStringLiteral("part.bas"))
        + QStringLiteral(":\r\nPoke 2,\r\n")))
        << dialogs.messages().back().toStdString();
    const int line = static_cast<int>(commands.compiler().compile_error_line);
    EXPECT_GT(line, 2);   // past the end of the main text
    EXPECT_EQ(window.calls.back(), "goto_line " + std::to_string(line));
}

TEST_F(CompileFixture, EmptyAndUntitledTextsEndTheCommandWithoutCompiling)
{
    window.text.clear();
    commands.compile();
    EXPECT_EQ(window.notices, std::vector<QString>{QStringLiteral("The editor is empty.")});
    window.text = loop_program;
    window.path.clear();
    window.notices.clear();
    commands.compile_assemble_load();   // Save As cancelled
    EXPECT_EQ(window.calls, std::vector<std::string>{"save_as"});
    EXPECT_TRUE(window.notices.empty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    window.save_as_path = path(QStringLiteral("named.BAS"));
    commands.compile();
    EXPECT_TRUE(exists("named.asm"));   // ".bas" cut in any case
}

TEST_F(CompileFixture, TheHelpToImproveNoteComesBeforeTheFirstCompileOnly)
{
    store.save_setting_long("Help To Improve Message", 0);
    commands.compile_assemble();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    commands.compile();
    commands.compile();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("Help To Improve!\r\n")));
}

TEST_F(CompileFixture, NoSecondCommandStartsWhileOneRuns)
{
    int refused_inside = 0;
    window.on_save = [&] {
        if (!commands.busy()) return;
        const std::size_t before = window.calls.size();
        commands.compile();   // a key or button meanwhile
        commands.compile_assemble_load();
        refused_inside += window.calls.size() == before ? 1 : 0;
    };
    commands.compile_assemble_load();
    EXPECT_EQ(refused_inside, 1);
    EXPECT_EQ(shell.loads, 1);
    EXPECT_FALSE(commands.busy());
}

// F9 during a run asks once and loads only when the run control says the run has
// ended, after the handler that ended it has returned.
TEST_F(CompileFixture, LoadDuringARunStopsItOnceAndLoadsAfterItEnded)
{
    shell.running = true;
    commands.compile_assemble_load();
    commands.compile_assemble_load();   // pressed again while the stop is pending
    EXPECT_EQ(shell.stops, 1);
    EXPECT_TRUE(commands.load_pending());
    EXPECT_FALSE(exists("prog.asm"));
    shell.running = false;
    commands.run_ended();
    EXPECT_EQ(shell.loads, 0);   // not inside the run's end
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.loads, 1);
    EXPECT_EQ(shell.stops, 1);
    EXPECT_FALSE(commands.load_pending());
    EXPECT_GT(shell.program_size(), 0);
}

// F9 waited for its load's notices in an event loop of its own, holding its folder and
// every command that came meanwhile, which ran inside it. Its report follows the load's
// notices and the window's menus stay off until they are over, but the command has
// returned (a quit waits for none of them), and another command asked for meanwhile is
// refused, as one during the command is.
TEST_F(CompileFixture, TheReportFollowsTheLoadsNoticesOnceTheCommandHasReturned)
{
    int finished = 0;
    QObject::connect(&commands, &BasicCompileCommands::finished, [&] { ++finished; });
    shell.notices_showing = true;
    commands.compile_assemble_load();
    EXPECT_EQ(shell.loads, 1);
    EXPECT_TRUE(window.notices.empty()) << "the loader's notices first";
    EXPECT_FALSE(window.menus_enabled);
    EXPECT_TRUE(commands.busy());
    EXPECT_TRUE(ctx.commands_under_way.any());
    EXPECT_EQ(finished, 0);
    commands.compile_assemble_load();
    commands.compile();
    EXPECT_EQ(shell.loads, 1);

    shell.notices_showing = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.busy(); }));
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_TRUE(window.notices[0].endsWith(BasicCompileCommands::loaded_line(shell.program_size())))
        << window.notices[0].toStdString();
    EXPECT_EQ(window.notice_loads, std::vector<platform::NoticeGroup>{{1}}) << "one of the load's";
    EXPECT_TRUE(window.menus_enabled);
    EXPECT_FALSE(ctx.commands_under_way.any());
    EXPECT_EQ(finished, 1);
}

TEST_F(CompileFixture, LoadDuringARunWithoutStoppingCompilesAndAssemblesOnly)
{
    store.save_setting_long("Assemble and Load Stops Simulation", 0);
    shell.running = true;
    commands.compile_assemble_load();
    EXPECT_EQ(shell.stops, 0);
    EXPECT_TRUE(exists("prog.obj"));
    EXPECT_EQ(shell.loads, 0);
    EXPECT_EQ(window.notices,
              std::vector<QString>{QStringLiteral("Please stop the simulation first.")});
}

// An open assembler is handed the compiled file, which it stores as "Auto Start Asm
// File" itself once it agreed to show it: the compile stored it before the window's
// question, so after Cancel there the setting named a file the window did not show.
TEST_F(CompileFixture, TheGeneratedSourceGoesToAnOpenAssemblerAsTheOptionSays)
{
    // The paths handed over, each the file written there in the folder reached.
    std::vector<std::string> shown;
    ctx.services.hand_over_assembler_source = [&](const QString& p,
                                                  const platform::ReachedFolder& at,
                                                  const platform::HeldFile& written,
                                                  shell::AnswerToken) {
        const std::optional<platform::WalkEnd> e = at.entry(shell::byte_path(platform::name_of(p)));
        const bool there = e && e->exists && written.is(platform::file_id_of(*e));
        shown.push_back(there ? shell::byte_path(p) : "not in the folder reached");
    };
    const std::string asm_path = shell::byte_path(path(QStringLiteral("prog.asm")));
    struct Case {
        const char* what;
        int auto_select;
        bool assembler_open;
        std::string setting_before;
        std::string setting_after;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"selected, assembler open", 1, true, "", "", {asm_path}},
        {"selected, assembler closed", 1, false, "", asm_path, {}},
        {"not selected, the assembler shows it", 0, true, asm_path, asm_path, {asm_path}},
        {"not selected, another file", 0, true, "/x/other.asm", "/x/other.asm", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        window.options.auto_select_asm = c.auto_select;
        ctx.window_open[shell::Form::assembler_editor] = c.assembler_open;
        store.save_setting("Auto Start Asm File", c.setting_before);
        commands.compile();
        EXPECT_EQ(store.get_setting("Auto Start Asm File", "?"), c.setting_after);
        EXPECT_EQ(shown, c.shown);
    }
}

// "Generate HEX File Also" switched on while the compile's progress box let events
// through: the assembly read the setting again and wrote prog.hex, which the plan had
// not named, so a window holding it was never asked. What the command writes and
// reports is what its plan named when it asked: the HEX file is asked about, or not
// written.
TEST_F(CompileFixture, AHexSettingChangedDuringTheCompileChangesNothingItWrites)
{
    struct Case {
        const char* what;
        const char* planned;   // "Generate HEX File Also" when the command starts
        const char* during;    // and once the compile shows its progress
    };
    const Case cases[] = {{"switched on", "OFF", "ON"}, {"switched off", "ON", "OFF"}};
    const QString hex = path(QStringLiteral("prog.hex"));
    window.options.compile_progress = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(hex);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("someone's file\r\n");
        }
        store.save_setting("Generate HEX File Also", c.planned);
        window.on_progress = [&](const QString&) {
            store.save_setting("Generate HEX File Also", c.during);
        };
        shell.asked.clear();
        window.notices.clear();
        commands.compile_assemble();
        window.on_progress = nullptr;
        const bool planned = std::string(c.planned) == "ON";
        EXPECT_EQ(shell.asked.contains(hex), planned) << shell.asked.join('|').toStdString();
        EXPECT_EQ(read("prog.hex") == "someone's file\r\n", !planned);
        ASSERT_EQ(window.notices.size(), 1u);
        EXPECT_EQ(window.notices[0].contains(QStringLiteral("Generated HEX file: ")), planned)
            << window.notices[0].toStdString();
    }
}

TEST_F(CompileFixture, ProgressTextsMoveTheBar)
{
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"Compiling in progress...   50%", 50},
                          {"Compiling in progress...   100%", 100},
                          {"Assembling...", -1},
                          {"a   b", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(BasicCompileCommands::progress_value(QString::fromLatin1(c.text)), c.value)
            << c.text;
}

// "Open Assembler Editor" names the compiled source only for a source with a file
// and "Automatically Select Compiled ASM File" on (read from the store, as the
// compile reads it); otherwise the assembler comes up as it is.
TEST_F(CompileFixture, OpenAssemblerSelectsTheCompiledSourceOnlyWhenAsked)
{
    struct Case {
        const char* what;
        bool untitled;
        long auto_select;
        bool assembler_open;   // it stores the name itself, once it agreed
        std::string setting_after;
        std::string call;
    };
    const std::string asm_path = shell::byte_path(path(QStringLiteral("prog.asm")));
    const std::string with_source = "open_assembler_editor with " + asm_path;
    const Case cases[] = {
        {"a file, selected", false, 1, false, asm_path, with_source},
        {"a file, selected, the assembler open", false, 1, true, "/x/other.asm", with_source},
        {"a file, not selected", false, 0, false, "/x/other.asm", "open_assembler_editor"},
        {"untitled, selected", true, 1, false, "/x/other.asm", "open_assembler_editor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.calls.clear();
        ctx.window_open[shell::Form::assembler_editor] = c.assembler_open;
        window.path = c.untitled ? QString() : path(QStringLiteral("prog.bas"));
        store.save_setting_long("Automatically Select Compiled ASM File", c.auto_select);
        store.save_setting("Auto Start Asm File", "/x/other.asm");
        commands.open_assembler();
        EXPECT_EQ(store.get_setting("Auto Start Asm File", "?"), c.setting_after);
        EXPECT_EQ(window.calls, std::vector<std::string>{c.call});
    }
}

// The warnings box shows the viewer only with warnings to show and "Show Warnings"
// on; any other click, and the box hidden, close it.
TEST_F(CompileFixture, TheWarningsBoxOpensTheViewerOnlyOverWarningsShown)
{
    struct Case {
        const char* what;
        std::string warnings;
        long show_warnings;
        const char* call;
    };
    const Case cases[] = {
        {"warnings, shown", "Line 3: x", 1, "show_warnings_viewer"},
        {"warnings, switched off", "Line 3: x", 0, "close_warnings_viewer"},
        {"no warnings", "", 1, "close_warnings_viewer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.calls.clear();
        commands.compiler().compile_warnings = c.warnings;
        store.save_setting_long("Show Warnings", c.show_warnings);
        commands.show_warnings();
        commands.warnings_box_hidden();
        EXPECT_EQ(window.calls, (std::vector<std::string>{c.call, "close_warnings_viewer"}));
    }
}

}   // namespace
