#include "basicedit/basic_editor_join.h"
#include "basicedit/basicedit_command_ids.h"

#include "basicedit/basic_compiler_window.h"
#include "basicedit/basic_compiler_window_explorer.h"
#include "basicedit/basic_compiler_window_help.h"
#include "basicedit/second_basic_editor_window.h"
#include "shell/app_context.h"
#include "shell/main_window.h"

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
    compiler->answer(cmd::menumanual, [&ctx] {
        if (ctx.services.show_reference_manual) ctx.services.show_reference_manual();
    });
    ctx.services.add_tool(cmd::menucompiler, [compiler] { compiler->open_window(); });
    ctx.services.basic_keyword_log = [compiler] { return compiler->keyword_load_log(); };
    return compiler;
}

}   // namespace basicedit
