#include "basicedit/basic_editor_join.h"
#include "basicedit/basicedit_command_ids.h"

#include "basicedit/basic_compiler_window.h"
#include "basicedit/basic_compiler_window_explorer.h"
#include "basicedit/basic_compiler_window_help.h"
#include "basicedit/second_basic_editor_window.h"
#include "shell/app_context.h"
#include "platform/source_editor_widget.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/run/pacer.h"
#include "shell/windows/window_registry.h"

namespace basicedit {

BasicCompilerWindow* install(shell::AppContext& ctx, shell::WindowRegistry& windows,
                             shell::MainWindow& main)
{
    auto* compiler = new BasicCompilerWindow(ctx, windows, &main);
    auto* second = new SecondBasicEditorWindow(ctx, windows, compiler->keywords(), &main);
    compiler->set_second_editor(second);
    auto* explorer = new SourceExplorerPane(*compiler, ctx);
    auto* help = new CompilerHelpPanel(*compiler, ctx, *explorer);
    // The help viewer joins later; these look it up when they are used.
    help->focuskeyword = [&ctx](const QString& keyword) {
        if (ctx.services.focuskeyword) ctx.services.focuskeyword(keyword);
    };
    auto manual = [&ctx] {
        if (ctx.services.show_reference_manual) ctx.services.show_reference_manual();
    };
    compiler->answer(cmd::menumanual, manual);
    // On: the manual opens at the word at the caret, and a viewer kept on top gives
    // the focus back to the editor. Off: the viewer closes.
    compiler->assistant_switched_hook = [&ctx, &windows, compiler, help, manual](bool on) {
        QWidget* viewer = windows.window(shell::Form::help_viewer);
        const bool viewer_open = viewer && ctx.window_open[shell::Form::help_viewer];
        if (!on) {
            if (viewer_open) viewer->close();
            return;
        }
        manual();
        ctx.pacer.yield();
        help->assistant_focus_word();
        viewer = windows.window(shell::Form::help_viewer);
        if (viewer && ctx.window_open[shell::Form::help_viewer]
            && viewer->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            compiler->activateWindow();
            compiler->editor()->setFocus();
        }
    };
    ctx.services.add_tool(shell::cmd::menucompiler, [compiler] { compiler->open_window(); });
    ctx.services.basic_keyword_log = [compiler] { return compiler->keyword_load_log(); };
    return compiler;
}

}   // namespace basicedit
