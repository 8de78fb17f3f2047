/*
 * Builds the interactive editor window once and adds a Tools command that brings it up.
 */
#include "asmedit/interactive_editor_join.h"
#include "asmedit/asmedit_command_ids.h"

#include "asmedit/interactive_editor_window.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"

namespace asmedit {

void install_interactive_editor(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                shell::MainWindow& main, shell::WheelHook& wheel)
{
    // The constructor already fills the listing, so it is ready before the first opening.
    auto* w = new InteractiveEditorWindow(ctx, windows, &wheel, &main);
    ctx.services.add_tool(shell::cmd::menuinteractive, [w] { w->open_window(); });
}

}   // namespace asmedit
