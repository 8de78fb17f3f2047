/*
 * Builds the BASIC editors once: one shell link, then the compiler window, then the second editor,
 * which takes the compiler's keywords. Both windows are parented to the main window. Then it
 * registers the Tools command that opens the compiler window and the service that returns its
 * keyword-load log.
 */
#include "basicedit/basic_editor_join.h"
#include "basicedit/basicedit_command_ids.h"

#include "basicedit/basic_compiler_window.h"
#include "basicedit/second_basic_editor_window.h"
#include "editor/editor_shell_join.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"

#include <memory>

namespace basicedit {
namespace {

// Keeps the windows' link to the shell; made after them, it is destroyed after them.
class ShellLinkKeeper : public QObject {
public:
    ShellLinkKeeper(std::unique_ptr<editor::ShellEditorLink> link, QObject* parent)
        : QObject(parent), m_link(std::move(link))
    {
    }

private:
    std::unique_ptr<editor::ShellEditorLink> m_link;
};

}   // namespace

BasicCompilerWindow* install(shell::AppContext& ctx, shell::RunControl& run,
                             shell::WindowRegistry& windows, shell::MainWindow& main)
{
    auto link = std::make_unique<editor::ShellEditorLink>(ctx, run, main);
    auto* compiler = new BasicCompilerWindow(ctx, windows, *link, &main);
    auto* second = new SecondBasicEditorWindow(ctx, windows, *link, compiler->keywords(), &main);
    // The second window is handed back only after both exist, because building it needs the
    // compiler's keywords.
    compiler->set_second_editor(second);
    new ShellLinkKeeper(std::move(link), &main);
    // The lambdas capture the raw window pointer, which stays valid as long as the main window
    // that owns it.
    ctx.services.add_tool(shell::cmd::menucompiler, [compiler] { compiler->open_window(); });
    ctx.services.basic_keyword_log = [compiler] { return compiler->keyword_load_log(); };
    return compiler;
}

}   // namespace basicedit
