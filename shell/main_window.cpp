#include "shell/main_window.h"

#include "core/machine.h"
#include "platform/dialog_service.h"
#include "platform/settings_store.h"
#include "shell/box_text.h"
#include "shell/info_text.h"
#include "shell/pacer.h"
#include "shell/register_panel_widget.h"
#include "shell/run_control.h"
#include "shell/window_positions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace shell {

MainWindow::MainWindow(AppContext& ctx, RunControl& run, WindowRegistry& windows,
                       WheelHook& wheel)
    : m_ctx(ctx), m_run(run), m_windows(windows), m_wheel(wheel)
{
    m_ctx.main_window = this;
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_panel = new RegisterPanelWidget(central);
    layout->addWidget(m_panel);
    m_program = new QLabel(central);
    m_program2 = new QLabel(central);
    m_program2->hide();
    for (QLabel* l : {m_program, m_program2}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setToolTip(QStringLiteral("Click to reload the program"));
        l->installEventFilter(this);
        layout->addWidget(l);
    }
    setCentralWidget(central);
    build_menus();

    connect(&m_run, &RunControl::controls_changed, this, &MainWindow::sync_controls);
    connect(&m_run, &RunControl::panel_changed, this, [this] { m_dirty = true; });
    connect(&m_run, &RunControl::rate_checked, this, &MainWindow::check_rate);
    connect(&m_run, &RunControl::run_ended, this, &MainWindow::after_run);
    connect(&m_run, &RunControl::run_started, this,
            [this] { m_panel->reset_button()->setFocus(); });
    connect(m_panel->nmi_button(), &QPushButton::clicked, &m_run, &RunControl::nmi_click);
    connect(m_panel->int_button(), &QPushButton::clicked, &m_run, &RunControl::int_click);
    connect(m_panel->reset_button(), &QPushButton::pressed, &m_run, &RunControl::reset_press);
    connect(m_panel->reset_button(), &QPushButton::released, &m_run, &RunControl::reset_release);

    m_ctx.services.basic_map = [this] { return &m_basic_map; };
    m_tips_timer.setInterval(1000);
    connect(&m_tips_timer, &QTimer::timeout, this, &MainWindow::tips_tick);
    m_end_timer.setSingleShot(true);
    connect(&m_end_timer, &QTimer::timeout, this, [this] {
        m_closing = true;
        close();
    });
}

MainWindow::~MainWindow()
{
    m_ctx.main_window = nullptr;
    m_ctx.services.add_tool = nullptr;
}

QAction* MainWindow::add_action(QMenu* menu, const QString& name, const QString& caption,
                                const QKeySequence& key)
{
    QAction* a = menu->addAction(caption);
    a->setShortcut(key);
    m_actions[name] = a;
    return a;
}

QAction* MainWindow::action(const QString& name) const
{
    const auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

QMenu* MainWindow::menu(const QString& name) const
{
    const auto it = m_menus.find(name);
    return it == m_menus.end() ? nullptr : it->second;
}

void MainWindow::build_menus()
{
    QMenuBar* bar = menuBar();
    auto top = [&](const QString& name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m_menus[name] = m;
        return m;
    };
    QMenu* file = top(QStringLiteral("menu1"), QStringLiteral("&File"));
    connect(add_action(file, QStringLiteral("menuclear"), QStringLiteral("&Clear Memory"),
                       QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, &MainWindow::clear_memory_command);
    connect(add_action(file, QStringLiteral("menuload"), QStringLiteral("&Load Program"),
                       QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, &MainWindow::load_program_command);
    connect(add_action(file, QStringLiteral("menureload"), QStringLiteral("Reload"),
                       QKeySequence(Qt::Key_F5)),
            &QAction::triggered, this, &MainWindow::reload_command);
    connect(add_action(file, QStringLiteral("menusave"), QStringLiteral("&Save Memory"),
                       QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &MainWindow::save_memory_command);

    QMenu* sim = top(QStringLiteral("menusim"), QStringLiteral("&Simulation"));
    connect(add_action(sim, QStringLiteral("menustart"), QStringLiteral("&1 Start"),
                       QKeySequence(Qt::Key_F1)),
            &QAction::triggered, &m_run, &RunControl::start);
    connect(add_action(sim, QStringLiteral("menustep"), QStringLiteral("&2 Step"),
                       QKeySequence(Qt::Key_F2)),
            &QAction::triggered, &m_run, &RunControl::step);
    connect(add_action(sim, QStringLiteral("menustop"), QStringLiteral("&3 Stop"),
                       QKeySequence(Qt::Key_F3)),
            &QAction::triggered, &m_run, &RunControl::stop);
    sim->addSeparator();
    connect(add_action(sim, QStringLiteral("menustep4"),
                       QStringLiteral("Run To Next BASIC Statement")),
            &QAction::triggered, &m_run, &RunControl::run_to_next_basic_statement);

    QMenu* rate = top(QStringLiteral("menurate"), QStringLiteral("&Rate"));
    const char* rates[] = {"&1 Step By Step", "&2 Slow", "&3 Normal", "&4 Fast",
                           "&5 Extremely Fast", "&6 Ultimate"};
    const Qt::Key keys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3,
                            Qt::Key_F4, Qt::Key_F5, Qt::Key_F6};
    for (int i = 0; i < 6; ++i) {
        QAction* a = add_action(rate, QStringLiteral("menuspeed%1").arg(i + 1),
                                QString::fromLatin1(rates[i]), QKeySequence(Qt::CTRL | keys[i]));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { m_run.select_rate(i + 1); });
    }
    build_tools_menu(top(QStringLiteral("menu4"), QStringLiteral("&Tools")));
    build_options_menu();
    QMenu* help = top(QStringLiteral("menuhelp"), QStringLiteral("&Help"));
    connect(add_action(help, QStringLiteral("menutips"), QStringLiteral("Show Tips")),
            &QAction::triggered, this, &MainWindow::show_tips);
    connect(add_action(help, QStringLiteral("menuabout"), QStringLiteral("About")),
            &QAction::triggered, this, [this] {
                m_ctx.dialogs.message_box(QString::fromStdString(about_text()),
                                          platform::msg::plain);
            });

    m_step_item = bar->addAction(QStringLiteral("STEP"));
    connect(m_step_item, &QAction::triggered, &m_run, &RunControl::step);
    m_next_basic_item = bar->addAction(QStringLiteral("Next Basic St."));
    connect(m_next_basic_item, &QAction::triggered, &m_run,
            &RunControl::run_to_next_basic_statement);
    sync_controls();
}

void MainWindow::build_tools_menu(QMenu* tools)
{
    struct Tool {
        const char* name;
        const char* caption;
        QKeyCombination key;
    };
    const QKeyCombination none{};
    const Tool items[] = {
        {"menueditor", "&Memory Editor", Qt::CTRL | Qt::Key_M},
        {"menudisassembler", "&Disassembler", Qt::CTRL | Qt::Key_D},
        {"menuperipheral", "&Peripheral Devices", Qt::CTRL | Qt::Key_P},
        {"menuio", "&I/O Ports Editor", Qt::CTRL | Qt::Key_I},
        {"menueditor2", "Memory Editor 2", none},
        {"menueditor3", "Memory Editor 3", none},
        {"menuassembler", "&Assembler", Qt::CTRL | Qt::Key_A},
        {"menubreak", "&Breakpoints Manager", Qt::CTRL | Qt::Key_B},
        {"menucompiler", "BASIC Compile&r", Qt::CTRL | Qt::Key_R},
        {"menuieee754", "IEEE 754 Conversion &Tool", Qt::CTRL | Qt::Key_T},
        {"menulogviewer", "Simulation Log &Viewer", Qt::CTRL | Qt::Key_V},
        {"menuinteractive", "Interactive Assembler &Editor", Qt::CTRL | Qt::Key_E},
        {"menuwatch", "Watch Variables", none},
        {"menuexternal", "E&xternal Modules", Qt::CTRL | Qt::Key_X},
    };
    for (const Tool& t : items) {
        QAction* a = add_action(tools, QString::fromLatin1(t.name), QString::fromLatin1(t.caption),
                                t.key == none ? QKeySequence() : QKeySequence(t.key));
        a->setVisible(false);   // shown once its window has joined
    }
    tools->menuAction()->setVisible(false);
    m_ctx.services.add_tool = [this, tools](const QString& item, std::function<void()> show) {
        QAction* a = action(item);
        if (!a) return;
        connect(a, &QAction::triggered, this, std::move(show));
        a->setVisible(true);
        tools->menuAction()->setVisible(true);
    };
}

void MainWindow::build_options_menu()
{
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    m_menus[QStringLiteral("menuoptions")] = options;
    // The on/off items show the loaded settings; the Options commands own their changes.
    const char* items[] = {"Enable Logging", "HALT Stops Simulation", "FF Power On Defaults",
                           "Refresh Memory Editor", "Show ASCII Characters",
                           "Refresh Breakpoints Manager", "Save Positions",
                           "Enable Unofficial Instructions",
                           "Prompt For Value Before IN Instruction",
                           "Enable IN/OUT Instructions Logging",
                           "Show Pop-up Info Message Boxes", "Save Always On Top",
                           "Basic Program Tracking"};
    for (const char* item : items) {
        QAction* a = add_action(options, QString::fromLatin1(item), QString::fromLatin1(item));
        a->setCheckable(true);
        a->setEnabled(false);
    }
}

void MainWindow::sync_controls()
{
    const RunControls& c = m_run.controls;
    action(QStringLiteral("menustart"))->setEnabled(c.start);
    action(QStringLiteral("menustep"))->setEnabled(c.step);
    action(QStringLiteral("menustop"))->setEnabled(c.stop);
    action(QStringLiteral("menustep4"))->setEnabled(c.run_to_next);
    m_step_item->setVisible(c.step_item);
    m_next_basic_item->setVisible(c.next_basic_item);
    m_panel->nmi_button()->setEnabled(m_ctx.machine.nmi_button_enabled);
    m_panel->int_button()->setEnabled(m_ctx.machine.int_button_enabled);
    m_panel->reset_button()->setEnabled(c.reset);
}

void MainWindow::check_rate(int rate)
{
    for (int i = 1; i <= 6; ++i)
        action(QStringLiteral("menuspeed%1").arg(i))->setChecked(i == rate);
}

void MainWindow::paint_if_dirty()
{
    // The core keeps the INT and NMI buttons' states: follow them at every paint.
    if (m_panel->nmi_button()->isEnabled() != m_ctx.machine.nmi_button_enabled
        || m_panel->int_button()->isEnabled() != m_ctx.machine.int_button_enabled)
        sync_controls();
    if (!m_dirty) return;
    m_dirty = false;
    m_panel->show_machine(m_ctx.machine);
}

void MainWindow::load()
{
    const platform::SettingsStore& s = m_ctx.settings;
    reset_window_positions(s);
    const int rate = load_main_settings(s, m_ctx.data_folder, m_ctx.options, m_ctx.machine,
                                        m_checks);
    const std::pair<const char*, bool> checks[] = {
        {"Enable Logging", m_checks.enable_logging},
        {"HALT Stops Simulation", m_checks.halt_stops},
        {"FF Power On Defaults", m_checks.ff_defaults},
        {"Refresh Memory Editor", m_checks.refresh_memory},
        {"Show ASCII Characters", m_checks.show_ascii},
        {"Refresh Breakpoints Manager", m_checks.refresh_breakpoints},
        {"Save Positions", m_checks.save_positions},
        {"Enable Unofficial Instructions", m_checks.unofficial},
        {"Prompt For Value Before IN Instruction", m_checks.prompt_in},
        {"Enable IN/OUT Instructions Logging", m_checks.log_io},
        {"Show Pop-up Info Message Boxes", m_checks.confirmations},
        {"Save Always On Top", m_checks.save_on_top},
        {"Basic Program Tracking", m_checks.basic_tracking}};
    for (const auto& [name, on] : checks) action(QString::fromLatin1(name))->setChecked(on);
    m_run.clean();
    m_run.controls = RunControls{};
    sync_controls();
    m_run.state.sim_rate = rate;
    if (rate >= 1 && rate <= 6) m_run.select_rate(rate);
    else check_rate(0);
    restore_window_place(this, s, form_number, m_ctx.options.opt_save_positions);
    setWindowTitle(app_title);
    action(QStringLiteral("menuabout"))->setText(QStringLiteral("About ") + app_title);
    m_tips_timer.start();
}

void MainWindow::tips_tick()
{
    ++m_tips_ticks;
    const int tips = m_ctx.settings.get_setting_long("Tips", 0);
    if (m_tips_ticks < 5) return;
    m_tips_timer.stop();
    m_tips_ticks = 0;
    if (tips != 0) return;
    m_ctx.settings.save_setting_long("Tips", 1);
    m_ctx.dialogs.message_box(QStringLiteral("Welcome to Quillmarn software!\r\n\r\n"
                                             "A short list of useful tips will be shown to you..."
                                             "\r\n\r\n(This series of messages will appear only "
                                             "once...)\r\n"),
                              platform::msg::plain);
    show_tips();
    m_ctx.dialogs.message_box(QStringLiteral("Tips can be displayed again with the Show Tips "
                                             "command available from the Help menu...\r\n"),
                              platform::msg::plain);
}

void MainWindow::show_tips()
{
    const QString tips[4] = {
        QStringLiteral("Tip 1/4\r\n\r\nThe easiest way to explore the features of the application "
                       "is to follow the 'Getting Started' presentation available from the "
                       "application program group. Please be sure to take a look at least.\r\n"),
        QStringLiteral("Tip 2/4\r\n\r\nBy using the Change Color Theme command from the Options "
                       "menu, a dialog with the rich list of available fancy color themes will be "
                       "opened, and you will be able to customize the visual appearance of the "
                       "application.\r\n\r\nWould you like to take a look?\r\n"),
        QStringLiteral("Tip 3/4\r\n\r\nBy using the Shortcuts Panel Configuration command from "
                       "the Options menu, an interface for turning on and customizing the "
                       "fancy-looking shortcuts panel on the main IDE window will be opened, for "
                       "an easy access to the most frequently used menu commands.\r\nThe panel "
                       "can contain up to three lines of menu item shortcuts. All main IDE window "
                       "menu items are available to be placed on the panel.\r\n\r\nWould you "
                       "like to take a look now?\r\nIf not, please be sure to remember this "
                       "feature because it is very useful...\r\n"),
        QStringLiteral("Tip 4/4\r\n\r\nPay attention to the Resize Windows command available in "
                       "the Options menu. It is a good way to further personalize your "
                       "application experience.\r\n")};
    const int styles[4] = {platform::msg::plain, platform::msg::question, platform::msg::question,
                           platform::msg::plain};
    for (int i = 0; i < 4; ++i) {
        // Yes opens the named dialog; those dialogs belong to the environment services.
        m_ctx.dialogs.message_box(tips[i], styles[i]);
    }
}

void MainWindow::after_run()
{
    paint_if_dirty();
    if (m_quit_after_run) QTimer::singleShot(0, this, [this] { close(); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_wheel.wheel_unhook();
    if (m_run.state.sim_running) {
        // The run ends first (log closed, report shown); the close comes back after it.
        m_quit_after_run = true;
        event->ignore();
        m_run.stop();
        return;
    }
    if (!m_closing) {
        if (!m_end_timer.isActive()) m_end_timer.start(50);
        event->ignore();
        return;
    }
    save_window_place(this, m_ctx.settings, form_number);
    m_windows.unload_all_windows();
    event->accept();
    emit unloaded();
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) m_wheel.wheel_hook(this);
        else m_wheel.wheel_unhook(this);
    } else if (event->type() == QEvent::WindowStateChange) {
        m_windows.follow_main_window_state(this);
    }
    QMainWindow::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_program || watched == m_program2)
        && event->type() == QEvent::MouseButtonRelease) {
        reload_command();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace shell
