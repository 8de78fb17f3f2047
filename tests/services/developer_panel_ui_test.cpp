/*
 * Drives the developer panel through the real main window. The fixture installs the panel and
 * loads the window. open_panel answers the prompt with scripted input, clicks the button the
 * prompt reveals, and finds the visible panel among the top-level widgets. Tests click the panel's
 * commands by name and then check ctx.developer, the settings store, the shown log and the files
 * under #load_logs in the fixture's folder. The last test also installs both editors, so each log
 * comes from that editor's own keyword list.
 */
#include "asmedit/assembler_editor_join.h"
#include "basicedit/basic_compiler_window.h"
#include "basicedit/basic_editor_join.h"
#include "services/developer/developer_panel_join.h"
#include "services/developer/developer_panel_window.h"
#include "shell/command_ids.h"
#include "tests/support/main_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace services;

namespace {

struct DeveloperFixture : MainFixture {
    DeveloperFixture()
    {
        install_developer_panel(ctx, *window);
        window->load();
    }
    // The F12 prompt with the code, then the revealed button: the panel.
    DeveloperPanelWindow* open_panel()
    {
        // One scripted answer is queued for the prompt. If it is not accepted, the button stays
        // hidden and open_panel returns null, which each test turns into a failed ASSERT.
        dialogs.script_inputs({{QStringLiteral("brandivel7264")}});
        window->developer_prompt();
        // isVisibleTo judges visibility relative to the main window, so the check holds even when
        // that window is not on screen.
        if (!window->developer_button()->isVisibleTo(window.get())) return nullptr;
        window->developer_button()->click();
        // The panel is a separate top-level window, so it is looked up there. Only a visible one
        // counts, which skips a panel closed earlier.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<DeveloperPanelWindow*>(w); p && p->isVisible()) return p;
        return nullptr;
    }
    void click(DeveloperPanelWindow* p, const char* name)
    {
        // A real mouse click on the command's widget goes through the same signal path a user's
        // click would.
        QTest::mouseClick(p->command(QString::fromLatin1(name)), Qt::LeftButton);
    }
};

TEST_F(DeveloperFixture, SwitchesFollowTheBoxesAndAllOnAllOffAndLiveOnlyInMemory)
{
    DeveloperPanelWindow* p = open_panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Quillmarn Panel"));
    // Ticking the debug-comments box sets that switch at once, and dev_no_crypt stays off.
    QTest::mouseClick(p->check_box("check_print_debug"), Qt::LeftButton);
    EXPECT_TRUE(ctx.developer.dev_debug_comments);
    EXPECT_FALSE(ctx.developer.dev_no_crypt);
    click(p, "lab_on");
    // After closing and reopening, both the boxes and ctx.developer must show every switch on.
    p->close();
    p = open_panel();
    ASSERT_NE(p, nullptr);
    for (const DeveloperSwitch& s : developer_switches) {
        EXPECT_TRUE(p->check_box(s.control)->isChecked()) << s.control;
        EXPECT_TRUE(ctx.developer.*s.member) << s.control;
    }
    click(p, "lab_off");
    for (const DeveloperSwitch& s : developer_switches)
        EXPECT_FALSE(p->check_box(s.control)->isChecked()) << s.control;
    // No switch reaches the settings, by its box's name or its caption.
    const std::string settings = store.list_settings();
    for (const DeveloperSwitch& s : developer_switches) {
        EXPECT_EQ(settings.find(s.control), std::string::npos) << s.control;
        EXPECT_EQ(settings.find(s.caption), std::string::npos) << s.caption;
    }
}

TEST_F(DeveloperFixture, HideButtonHidesTheMainWindowsButtonAndKeepsThePanel)
{
    DeveloperPanelWindow* p = open_panel();
    ASSERT_NE(p, nullptr);
    click(p, "lab_hide");
    // Only the main window's button is hidden; the panel stays open and usable.
    EXPECT_FALSE(window->developer_button()->isVisibleTo(window.get()));
    EXPECT_TRUE(p->isVisible());
}

TEST_F(DeveloperFixture, ShownLogIsSavedAsEditedIntoTheLoadLogsFolder)
{
    DeveloperPanelWindow* p = open_panel();
    ASSERT_NE(p, nullptr);
    p->log_view()->setPlainText(QStringLiteral("typed"));
    // With no log shown yet, Save refuses even typed text and creates no folder.
    click(p, "lab_save");
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Nothing to save..."));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("#load_logs"))));

    click(p, "lab_comploadlog");
    // Showing a load log turns load_log_on on; this is the flag that all-off leaves alone.
    EXPECT_TRUE(ctx.developer.load_log_on);
    EXPECT_EQ(p->shown_log(), "_comp_log.txt");
    const QString log = p->log_view()->toPlainText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("keyword (main): "))) << log.left(40).toStdString();
    // The config log command leaves both the view and the shown log name as they were.
    click(p, "lab_cfgloadlog");   // changes nothing
    EXPECT_EQ(p->log_view()->toPlainText(), log);
    EXPECT_EQ(p->shown_log(), "_comp_log.txt");

    // What is saved is the edited view text rather than the log itself, with LF turned into CR LF.
    p->log_view()->setPlainText(QStringLiteral("first\nsecond\n"));
    click(p, "lab_save");
    const QString path = dir.filePath(QStringLiteral("#load_logs/z80_comp_log.txt"));
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("File saved:\r\n") + path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(f.readAll(), QByteArray("first\r\nsecond\r\n"));
}

TEST_F(DeveloperFixture, EachLogComesFromItsEditorsOwnListOncePerShow)
{
    asmedit::install(ctx, run, windows, *window);
    basicedit::BasicCompilerWindow* compiler = basicedit::install(ctx, run, windows, *window);
    struct Case {
        const char* tool;
        shell::Form form;
        const char* command;
        const char* file;
        QString first_line;
    };
    const Case cases[] = {
        {shell::cmd::menuassembler, shell::Form::assembler_editor, "lab_asmloadlog", "_asm_log.txt",
         QStringLiteral("keyword (main): LD\n")},
        {shell::cmd::menucompiler, shell::Form::basic_editor, "lab_comploadlog", "_comp_log.txt",
         QStringLiteral("keyword (main): Dim\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // Opening each editor through its menu action builds its keyword list before the panel
        // asks for the log.
        window->action(QString::fromLatin1(c.tool))->trigger();
        ASSERT_TRUE(ctx.window_open[c.form]);
    }
    DeveloperPanelWindow* p = open_panel();
    ASSERT_NE(p, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each log is shown twice, and its first line appears exactly once each time, so a second
        // show does not append to the earlier log.
        for (int shown = 0; shown < 2; ++shown) {
            click(p, c.command);
            const QString log = p->log_view()->toPlainText();
            EXPECT_EQ(p->shown_log(), c.file);
            EXPECT_EQ(log.count(c.first_line), 1) << shown;
        }
    }
    // Once a log was shown, the BASIC window's own set-up keeps its list's log, and
    // the next show rebuilds that list and hands its log over.
    compiler->unload();
    // Reopening the BASIC window rebuilds its list and fills comp_load_log again. The next show
    // hands that log to the panel and empties it, while Wend is still found, so emptying the log
    // leaves the keywords intact.
    compiler->open_window();
    EXPECT_FALSE(compiler->keywords().comp_load_log.empty());
    click(p, "lab_comploadlog");
    EXPECT_TRUE(compiler->keywords().comp_load_log.empty());
    EXPECT_NE(basic::find_basic_keyword(compiler->keywords(), "Wend"), 0);
}

}   // namespace
