/*
 * Builds and owns the whole program. Parts holds the dialog wrapper, the machine, the options, the
 * pacer and the AppContext that refers to them. The constructor then creates the window registry,
 * holders, run control, wheel hook and main window, and installs each subsystem against them in a
 * fixed order. start() must follow construction: it sets the settings notice sink and loads and
 * shows the main window. The destructor clears that sink and drops the windows first.
 */
#include "app/program_join.h"

#include "app/settled_dialogs.h"

#include "asmedit/assembler_editor_join.h"
#include "asmedit/interactive_editor_join.h"
#include "basicedit/basic_compile_join.h"
#include "basicedit/basic_editor_join.h"
#include "core/machine.h"
#include "debug/debug_tools_join.h"
#include "disasm/disassembler_join.h"
#include "platform/app_paths.h"
#include "platform/dialog_service.h"
#include "platform/settings_store.h"
#include "services/autostart/auto_start_join.h"
#include "services/developer/developer_panel_join.h"
#include "services/help/help_join.h"
#include "services/network/network_join.h"
#include "services/shortcuts/shortcut_panel_join.h"
#include "services/themes/theme_join.h"
#include "shell/app_context.h"
#include "shell/main_window.h"
#include "shell/main_window_end.h"
#include "shell/options.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "shell/splash_window.h"
#include "shell/windows/wheel_hook.h"
#include "shell/windows/window_holders.h"
#include "shell/windows/window_registry.h"
#include "views/modules_join.h"
#include "views/views_join.h"

#include <QDate>

namespace app {

struct Program::Parts {
    // ctx takes *machine, options and pacer while Parts is being built. Members initialize in
    // declaration order, so dialogs, machine, options and pacer must stay declared above ctx.
    Parts(platform::SettingsStore& settings, platform::DialogService& given, QString folder)
        : dialogs(settings, given), ctx{*machine, options, settings,
                                        dialogs,  pacer,   std::move(folder)}
    {
    }
    SettledDialogs dialogs;
    std::unique_ptr<core::Machine> machine = std::make_unique<core::Machine>();
    shell::Options options;
    shell::QtPacer pacer;
    shell::AppContext ctx;
    // These are filled in the constructor body once ctx exists, in the order registry, holders,
    // run control, wheel hook, main window. Each later one takes the earlier ones by reference.
    std::unique_ptr<shell::WindowRegistry> windows;
    std::unique_ptr<shell::WindowHolders> holders;
    std::unique_ptr<shell::RunControl> run;
    std::unique_ptr<shell::WheelHook> wheel;
    std::unique_ptr<shell::MainWindow> window;
};

Program::Program(platform::SettingsStore& settings, platform::DialogService& dialogs,
                 platform::SingleInstance& instance, ProgramEnds ends, QString data_folder)
    : m(std::make_unique<Parts>(settings, dialogs, std::move(data_folder)))
{
    // Kept for the whole constructor, so the splash, the installs and everything they change in
    // the settings fall inside one batch.
    const platform::SettingsStore::Batch batch(settings);
    shell::show_splash(QDate::currentDate().day());
    shell::AppContext& ctx = m->ctx;
    m->windows = std::make_unique<shell::WindowRegistry>(ctx.window_open);
    m->holders = std::make_unique<shell::WindowHolders>(*m->windows);
    // The context points at holders owned here, and this is set before any install receives ctx.
    ctx.file_holders = m->holders.get();
    ctx.reaper_program = platform::reaper_program_path();
    m->run = std::make_unique<shell::RunControl>(ctx);
    m->wheel = std::make_unique<shell::WheelHook>(settings);
    m->window = std::make_unique<shell::MainWindow>(ctx, *m->run, *m->windows, *m->wheel);
    shell::MainWindow& window = *m->window;
    shell::WindowRegistry& windows = *m->windows;
    shell::RunControl& run = *m->run;
    views::install_modules(ctx, run, windows, window);
    asmedit::install(ctx, run, windows, window);
    // The BASIC editor's install runs first, and what it returns, dereferenced, is what the
    // compile step joins to.
    basicedit::install_compile(ctx, run, windows, window,
                               *basicedit::install(ctx, run, windows, window));
    debug::install(ctx, run, windows, &window, m->wheel.get());
    disasm::install(ctx, windows, window);
    asmedit::install_interactive_editor(ctx, windows, window, *m->wheel);
    views::install(ctx, run, windows, &window, m->wheel.get());
    services::install_help(ctx, windows, &window, m->wheel.get());
    services::install_shortcuts_panel(ctx, window);
    services::install_auto_start(ctx, window);
    services::install_developer_panel(ctx, window);
    services::install_theme_items(ctx, windows, window);
    services::install_network(ctx, windows, &window);
    shell::join_program_end(window, instance, std::move(ends.quit), std::move(ends.end_now));
    // No settings batch spans event processing: what it changed so far is on disk first.
    m->pacer.before_events = [&window, &settings] {
        settings.write_now();
        window.paint_if_dirty();
    };
}

Program::~Program()
{
    // The sink set in start() calls the dialog service inside Parts, while the settings store
    // outlives Program, so the sink is emptied before the parts go.
    m->ctx.settings.set_notice_sink({});
    m->window.reset();   // the windows go before what they use
}

void Program::start()
{
    platform::DialogService& dialogs = m->ctx.dialogs;
    m->ctx.settings.set_notice_sink([&dialogs](const std::string& text) {
        dialogs.message_box(QString::fromStdString(text), platform::MsgStyle::error);
    });
    m->window->load();
    m->window->show();
}

shell::MainWindow& Program::main_window()
{
    return *m->window;
}
shell::AppContext& Program::context()
{
    return m->ctx;
}
shell::WindowRegistry& Program::windows()
{
    return *m->windows;
}

}   // namespace app
