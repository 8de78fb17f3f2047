#include "disasm/disassembler_join.h"

#include "disasm/disassembler_window.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/files/file_access.h"
#include "shell/main_window.h"

namespace disasm {

// Creates the disassembler window parented to the main window and registers its opening as the
// main window's disassembler command; the program path is asked for on each call.
void install(shell::AppContext& ctx, shell::WindowRegistry& windows, shell::MainWindow& main)
{
    auto* w = new DisassemblerWindow(
        ctx, windows, [&main] { return shell::qt_path(main.program().program_file); }, &main);
    ctx.services.add_tool(shell::cmd::menudisassembler, [w] { w->open_window(); });
}

}   // namespace disasm
