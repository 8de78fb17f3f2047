#include "every_window.h"

#include "basicedit/basic_compile_join.h"
#include "basicedit/basic_compiler_window.h"
#include "basicedit/basicedit_command_ids.h"
#include "services/help/help_join.h"
#include "services/help/help_viewer_window.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {

// F1 of the BASIC window reaches the help viewer joined after it, as main() joins them.
struct BasicHelp : EveryWindow {
    services::HelpViewerWindow* viewer = services::install_help(ctx, windows, window.get(), &wheel);
    basicedit::BasicCompilerWindow* basic = window->findChild<basicedit::BasicCompilerWindow*>();
};

// "Reference Manual Assistant" acts at once: off closes the viewer and the manual
// no longer follows the caret; on opens the manual again.
TEST_F(BasicHelp, TheAssistantItemActsAtOnce)
{
    ASSERT_NE(basic, nullptr);
    basicedit::install_compile(ctx, run, windows, *window, *basic);
    basic->open_window();
    basic->action(QStringLiteral("menumanual"))->trigger();
    ASSERT_TRUE(ctx.window_open[shell::Form::help_viewer]);
    QAction* assistant = basic->action(QStringLiteral("menuassistant"));
    ASSERT_TRUE(assistant->isChecked());
    assistant->trigger();
    EXPECT_FALSE(assistant->isChecked());
    EXPECT_EQ(basic->compiler_options().assistant, 0);
    EXPECT_FALSE(ctx.window_open[shell::Form::help_viewer]);
    assistant->trigger();
    EXPECT_EQ(basic->compiler_options().assistant, 1);
    EXPECT_TRUE(ctx.window_open[shell::Form::help_viewer]);
    EXPECT_EQ(viewer->doc_kind(), services::DocKind::reference);
}

TEST_F(BasicHelp, F1OpensTheReferenceManualInTheHelpViewer)
{
    ASSERT_NE(basic, nullptr);
    basic->open_window();
    QAction* manual = basic->action(basicedit::cmd::menumanual);
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->isEnabled());
    manual->trigger();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->doc_kind(), services::DocKind::reference);
}

}   // namespace
