
/*
 * Tests how RunControl drives the assembler editor, how MainWindow reports a program load in
 * progress, and which output files assemble_generated_source keeps. RecordingEditor is plugged
 * into ctx.services.steps and logs every editor call by name. The tests then compare the exact
 * order that Start and Stop produce. TestContext supplies ctx, options, store, dialogs and the
 * temporary dir used throughout. GeneratedSourceFixture writes prog.asm into a temporary folder,
 * builds the basis that a compile would reach, and checks which files exist after assembling.
 */
#include "shell/files/file_access.h"
#include "shell/files/generated_source.h"
#include "shell/main_window.h"
#include "shell/run/run_control.h"
#include "shell/windows/wheel_hook.h"
#include "tests/support/test_context.h"

#include <gmock/gmock.h>
#include <QFile>

namespace {

using namespace shell;
using testing::ElementsAre;

// Records the calls Start and Stop make into the assembler editor, in order.
struct RecordingEditor : StepCalls {
    // Each entry holds a method name with its argument, so ElementsAre checks the order and the
    // values together.
    std::vector<std::string> calls;
    bool tracking = false;
    // This is the answer asm_tracking_valid gives. The tests set it to decide whether Start places
    // the next-instruction mark.
    bool asm_tracking_valid() override { return tracking; }
    void prepare_assembler_edit_menu() override { calls.push_back("prepare_assembler_edit_menu"); }
    void marks_clear() override { calls.push_back("marks_clear"); }
    void clear_hit_line(int pane) override
    {
        calls.push_back("clear_hit_line " + std::to_string(pane));
    }
    void marks_set_next(std::uint16_t a) override
    {
        calls.push_back("marks_set_next " + std::to_string(a));
    }
    void assembler_breakpoints() override { calls.push_back("assembler_breakpoints"); }
};

struct AssemblerCallsFixture : testing::Test, TestContext<> {
    RecordingEditor editor;
    // rc is built before the constructor body runs. The editor pointer and the start address are
    // set in the body, before any test calls start.
    RunControl rc{ctx};

    AssemblerCallsFixture()
    {
        ctx.services.steps.asm_editor = &editor;
        options.start_address = 0x0100;
        // The step_by_step rate keeps start from running the program on, so the recorded calls are
        // Start's own.
        rc.select_rate(shell::SimRate::step_by_step);
    }
};

TEST_F(AssemblerCallsFixture, StartPreparesTheMenuThenTheMarksThenTheBreakpoints)
{
    ctx.window_open[shell::Form::assembler_editor] = true;
    editor.tracking = true;
    rc.start();
    // The next mark goes at the start address 0x0100, which prints as 256. Stop only prepares the
    // edit menu again.
    EXPECT_THAT(editor.calls,
                ElementsAre("prepare_assembler_edit_menu", "marks_clear", "clear_hit_line 1",
                            "clear_hit_line 2", "marks_set_next 256", "assembler_breakpoints"));
    editor.calls.clear();
    rc.stop();
    EXPECT_THAT(editor.calls, ElementsAre("prepare_assembler_edit_menu"));
}

// The marks of an earlier run went only with valid tables: they stayed on lines
// that the new run does not execute.
TEST_F(AssemblerCallsFixture, WithoutValidTablesTheMarksGoAndAClosedWindowGetsNothing)
{
    // tracking is still false here, so marks_set_next drops out of the list while both hit lines
    // are still cleared.
    ctx.window_open[shell::Form::assembler_editor] = true;
    rc.start();
    EXPECT_THAT(editor.calls,
                ElementsAre("prepare_assembler_edit_menu", "marks_clear", "clear_hit_line 1",
                            "clear_hit_line 2", "assembler_breakpoints"));
    rc.stop();
    editor.calls.clear();
    // A closed editor window gets no call from either Start or Stop, even with valid tracking.
    ctx.window_open[shell::Form::assembler_editor] = false;
    editor.tracking = true;
    rc.start();
    rc.stop();
    EXPECT_TRUE(editor.calls.empty());
}

// program_loading is set while the loader works (seen from a redraw inside it) and
// cleared on every way out.
TEST_F(AssemblerCallsFixture, ProgramLoadingIsSetWhileTheLoaderWorksAndClearedOnEveryWayOut)
{
    WindowRegistry windows{ctx.window_open};
    WheelHook wheel{store};
    store.save_setting_long("Tips", 1);
    MainWindow window(ctx, rc, windows, wheel);
    window.load();
    // Views records program_loading() on each memory-view redraw. The load triggers such a redraw
    // because the memory editor is open and opt_refresh_memory is set.
    struct Views : StepCalls {
        MainWindow* w = nullptr;
        std::vector<bool> seen;
        void memorijaprint(Form) override { seen.push_back(w->program_loading()); }
    } views;
    views.w = &window;
    ctx.services.steps.views = &views;
    ctx.window_open[shell::Form::memory_editor] = true;
    options.opt_refresh_memory = true;
    // Writes the bytes to a file in the temporary dir and returns its path.
    auto file = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    bool loading_at_message = false;
    // Captures the flag at the moment an error message is shown during a failing load.
    dialogs.on_message = [&](const QString&) { loading_at_message = window.program_loading(); };
    // A two-byte obj file loads, and the one redraw it caused saw the flag set.
    EXPECT_TRUE(window.load_program_file(file("ok.obj", "\x3E\x01")));
    EXPECT_THAT(views.seen, ElementsAre(true));
    // A malformed hex file fails and shows its message while the flag is still set, and the flag
    // is cleared afterwards. An empty obj file also fails and leaves the flag clear.
    EXPECT_FALSE(window.load_program_file(file("bad.hex", ":0300000001020304\r\n")));
    EXPECT_TRUE(loading_at_message);
    EXPECT_FALSE(window.program_loading());
    EXPECT_FALSE(window.load_program_file(file("empty.obj", "")));
    EXPECT_FALSE(window.program_loading());
    // Clears the pointer so no later call reaches the local Views after it is gone.
    ctx.services.steps.views = nullptr;
}

struct GeneratedSourceFixture : testing::Test {
    QTemporaryDir dir;
    platform::SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
    // The folder ends in a slash because file names are appended to it directly.
    QString folder = dir.path() + QStringLiteral("/");

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    bool exists(const char* name) { return QFile::exists(folder + QString::fromLatin1(name)); }
    // The basis of the folder as a compile's save reached it.
    AssemblyBasis basis()
    {
        AssemblyBasis b = assembly_basis(store, folder, QStringLiteral("prog"), false, false);
        b.reached = platform::reach(byte_path(folder), platform::LastPart::folder);
        return b;
    }
};

TEST_F(GeneratedSourceFixture, SuccessKeepsTheOutputsAndErrorsDeleteThem)
{
    // Turning on the OBJ copy with the extension "bin" is what adds prog.bin to the outputs.
    store.save_setting_long("Generate OBJ File Copy", 1);
    store.save_setting("Generate OBJ File Copy Extension", "bin");
    write(QStringLiteral("prog.asm"), "\tLD A,1\r\n\tHALT\r\n");
    EXPECT_EQ(assemble_generated_source(basis()).errors, 0);
    for (const char* f : {"prog.lst", "prog.obj", "prog.hex", "prog.bin"})
        EXPECT_TRUE(exists(f)) << f;
    QFile obj(folder + QStringLiteral("prog.obj"));
    ASSERT_TRUE(obj.open(QIODevice::ReadOnly));
    // The object file holds exactly the three bytes of the two instructions, with nothing padded.
    EXPECT_EQ(obj.readAll(), QByteArray("\x3E\x01\x76", 3));

    write(QStringLiteral("prog.asm"), "\tLD A,1\r\n\tFOO\r\n\tJP nowhere\r\n");
    // An unknown mnemonic and a jump to an undefined label give two errors. All four outputs are
    // then deleted, including those the first assembly left behind.
    EXPECT_EQ(assemble_generated_source(basis()).errors, 2);
    for (const char* f : {"prog.lst", "prog.obj", "prog.hex", "prog.bin"})
        EXPECT_FALSE(exists(f)) << f;
}

TEST_F(GeneratedSourceFixture, HexFileIsLeftAloneWhileHexFilesAreNotGenerated)
{
    // With hex generation off, a prog.hex already in the folder is not deleted, even though the
    // assembly succeeds.
    store.save_setting("Generate HEX File Also", "OFF");
    write(QStringLiteral("prog.hex"), ":00000001FF\r\n");   // someone else's file
    write(QStringLiteral("prog.asm"), "\tNOP\r\n");
    EXPECT_EQ(assemble_generated_source(basis()).errors, 0);
    EXPECT_TRUE(exists("prog.hex"));
    EXPECT_TRUE(exists("prog.obj"));
}

}   // namespace
