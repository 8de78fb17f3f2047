/*
 * Builds and runs the program's main window: menus, the register panel, the loaded program's path
 * line and the hidden developer button. RunControl's signals drive which menu items are enabled,
 * which rate is checked, and when the panel repaints, while the panel's buttons call back into
 * RunControl. Tool windows and dialogs join later through services placed in the AppContext
 * (add_tool, dialogs_by_item), and their menu items stay hidden until then. load() applies the
 * stored settings once the window exists. A close passes through several deferrals: running
 * commands, a running simulation, a 50 ms timer, then the other windows' consent, before settings
 * are written and `unloaded` is emitted.
 */
#include "shell/main_window.h"

#include "core/interrupts.h"
#include "core/machine.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/settings_store.h"
#include "shell/box_text.h"
#include "shell/boxes/select_option_dialog.h"
#include "shell/command_ids.h"
#include "shell/info_text.h"
#include "shell/register_edit.h"
#include "shell/register_panel_widget.h"
#include "shell/run/pacer.h"
#include "shell/run/run_control.h"
#include "shell/splash_window.h"
#include "shell/windows/elided_label.h"
#include "shell/windows/twips.h"
#include "shell/windows/window_frame.h"
#include "shell/windows/window_positions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cstdlib>

namespace shell {

MainWindow::MainWindow(AppContext& ctx, RunControl& run, WindowRegistry& windows, WheelHook& wheel)
    : m_ctx(ctx), m_run(run), m_windows(windows), m_wheel(wheel), m_look(*this, ctx)
{
    // Other parts reach the window through the context; the destructor clears this pointer again.
    m_ctx.main_window = this;
    auto* central = new QWidget(this);
    // A strip across the top (the shortcuts panel) stands above the window's body.
    m_top = new QVBoxLayout(central);
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(0);
    m_top->setSizeConstraint(QLayout::SetMinimumSize);
    m_body = new QWidget(central);
    m_top->addWidget(m_body);
    central = m_body;
    auto* layout = new QVBoxLayout(central);
    // The panel keeps its own size; a maximised window leaves the rest empty.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    m_panel = new RegisterPanelWidget(central);
    layout->addWidget(m_panel, 0, Qt::AlignLeft | Qt::AlignTop);
    m_program = new ElidedLabel(Qt::ElideMiddle, central);
    // The path's end, for a long path, lies over the whole path: the line keeps its
    // height whichever it shows.
    m_program2 = new ElidedLabel(Qt::ElideMiddle, central);
    m_program2->hide();
    auto* program_line = new QGridLayout;
    for (QLabel* l : {m_program, m_program2}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setToolTip(QStringLiteral("Click to reload the program"));
        // eventFilter turns a mouse release on either label into a reload.
        l->installEventFilter(this);
        keep_line_height(l);
        program_line->addWidget(l, 0, 0);
    }
    layout->addLayout(program_line);
    layout->addStretch();
    // Over the register area, in no layout: showing it moves nothing.
    m_developer = new QPushButton(QStringLiteral("QM"), central);
    m_developer->setToolTip(QStringLiteral("Click to open Quillmarn Panel..."));
    m_developer->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgb(255, 192, 192); border: 1px solid black; padding: 0; }"));
    m_developer->hide();
    connect(m_developer, &QPushButton::clicked, this, [this] {
        // joined_dialog gives an empty function until the panel's dialog has joined, and then a
        // click does nothing.
        if (const auto open = joined_dialog(cmd::cmd_quillmarn_panel)) open();
    });
    central->installEventFilter(this);
    setCentralWidget(m_body->parentWidget());
    build_menus();

    select_option = [this](OptionChoice& c) { SelectOptionDialog::select_option(c, this, &m_ctx); };
    // std::_Exit ends the process at once, without destructors or atexit handlers.
    end_program_now = [] { std::_Exit(0); };
    connect(m_panel, &RegisterPanelWidget::value_clicked, this, [this](const QString& label) {
        // The edit box opens only while a step-by-step run is under way; any other click closes an
        // open box.
        if (m_run.state.sim_running && m_run.state.sim_rate == SimRate::step_by_step)
            m_panel->open_edit_box(label);
        else m_panel->close_edit_box();
    });
    connect(m_panel, &RegisterPanelWidget::edit_committed, this, &MainWindow::commit_register_edit);
    auto* f12 = new QAction(this);
    QList<QKeySequence> keys;
    // F12 whatever the shift state.
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier),
          Qt::ShiftModifier | Qt::ControlModifier})
        keys.append(QKeySequence(QKeyCombination(mods, Qt::Key_F12)));
    f12->setShortcuts(keys);
    f12->setShortcutContext(Qt::WindowShortcut);
    connect(f12, &QAction::triggered, this, &MainWindow::developer_prompt);
    addAction(f12);

    connect(&m_run, &RunControl::controls_changed, this, &MainWindow::sync_controls);
    // This only marks the panel; the repaint happens in paint_if_dirty.
    connect(&m_run, &RunControl::panel_changed, this, [this] { m_dirty = true; });
    connect(&m_run, &RunControl::rate_checked, this, &MainWindow::check_rate);
    connect(&m_run, &RunControl::run_ended, this, &MainWindow::after_run);
    connect(&m_run, &RunControl::run_started, this,
            [this] { m_panel->reset_button()->setFocus(); });
    connect(m_panel->nmi_button(), &QPushButton::clicked, &m_run, &RunControl::nmi_click);
    connect(m_panel->int_button(), &QPushButton::clicked, &m_run, &RunControl::int_click);
    connect(m_panel->reset_button(), &QPushButton::pressed, &m_run, &RunControl::reset_press);
    connect(m_panel->reset_button(), &QPushButton::released, &m_run, &RunControl::reset_release);

    // The service hands out a pointer to this window's member, which is valid only while the
    // window exists.
    m_ctx.services.basic_map = [this] { return &m_basic_map; };

    using look::ThemeColor;
    // The window's background comes first, then the panel's own rows, then both path labels with
    // the value colours.
    ThemeRows rows{{{this}, ThemeColor::back, std::nullopt}};
    for (ThemeRow& r : m_panel->theme_rows()) rows.push_back(std::move(r));
    rows.push_back({{m_program, m_program2}, ThemeColor::value_back, ThemeColor::value_fore});
    m_look.set_theme(std::move(rows));
    m_look.set_scale(look::ScaleGroup::main, look::ScaleMode::main_window);
    m_look.place_by_factor(m_developer, QRect(6180 / twips_per_pixel, 420 / twips_per_pixel,
                                              375 / twips_per_pixel, 315 / twips_per_pixel));
    // Ticks once a second; tips_tick acts on the fifth tick.
    m_tips_timer.setInterval(1000);
    connect(&m_tips_timer, &QTimer::timeout, this, &MainWindow::tips_tick);
    m_end_timer.setSingleShot(true);
    // Setting m_closing before close() lets closeEvent go past its timer step on this second pass.
    connect(&m_end_timer, &QTimer::timeout, this, [this] {
        m_closing = true;
        close();
    });
    connect(&m_ctx.commands_under_way, &CommandsUnderWay::all_ended, this, [this] {
        // Only a close that was put off by running commands is retried, and it runs on the next
        // pass of the event loop rather than inside the signal.
        if (!m_close_after_command) return;
        m_close_after_command = false;
        QTimer::singleShot(0, this, [this] { close(); });
    });
}

MainWindow::~MainWindow()
{
    m_ctx.main_window = nullptr;
    // Cleared so that no tool window adds its item to a destroyed menu.
    m_ctx.services.add_tool = nullptr;
}

void MainWindow::build_menus()
{
    QMenu* file = m_named.add_menu(cmd::menu1, QStringLiteral("&File"));
    connect(m_named.add_action(file, cmd::menuclear, QStringLiteral("&Clear Memory"),
                               QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, &MainWindow::clear_memory_command);
    connect(m_named.add_action(file, cmd::menuload, QStringLiteral("&Load Program"),
                               QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, &MainWindow::load_program_command);
    connect(m_named.add_action(file, cmd::menureload, QStringLiteral("Reload"),
                               QKeySequence(Qt::Key_F5)),
            &QAction::triggered, this, &MainWindow::reload_command);
    connect(m_named.add_action(file, cmd::menusave, QStringLiteral("&Save Memory"),
                               QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &MainWindow::save_memory_command);

    QMenu* sim = m_named.add_menu(cmd::menusim, QStringLiteral("&Simulation"));
    connect(m_named.add_action(sim, cmd::menustart, QStringLiteral("&1 Start"),
                               QKeySequence(Qt::Key_F1)),
            &QAction::triggered, &m_run, &RunControl::start);
    connect(
        m_named.add_action(sim, cmd::menustep, QStringLiteral("&2 Step"), QKeySequence(Qt::Key_F2)),
        &QAction::triggered, &m_run, &RunControl::step);
    connect(
        m_named.add_action(sim, cmd::menustop, QStringLiteral("&3 Stop"), QKeySequence(Qt::Key_F3)),
        &QAction::triggered, &m_run, &RunControl::stop);
    sim->addSeparator();
    connect(m_named.add_action(sim, cmd::menustep4, QStringLiteral("Run To Next BASIC Statement")),
            &QAction::triggered, &m_run, &RunControl::run_to_next_basic_statement);

    QMenu* rate = m_named.add_menu(cmd::menurate, QStringLiteral("&Rate"));
    const char* rates[] = {"&1 Step By Step", "&2 Slow",           "&3 Normal",
                           "&4 Fast",         "&5 Extremely Fast", "&6 Ultimate"};
    const Qt::Key keys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6};
    // Item i gets Ctrl+F(i+1) and selects rate i+1, so "&3 Normal" is Ctrl+F3 and rate 3.
    for (int i = 0; i < 6; ++i) {
        QAction* a = m_named.add_action(rate, cmd::rate_items[i], QString::fromLatin1(rates[i]),
                                        QKeySequence(Qt::CTRL | keys[i]));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { m_run.select_rate(rate_of(i + 1)); });
    }
    build_tools_menu(m_named.add_menu(cmd::menu4, QStringLiteral("&Tools")));
    build_options_menu();
    build_help_menu();
    // Opening any menu closes the register edit box.
    for (const auto& [name, m] : m_named.menus())
        connect(m, &QMenu::aboutToShow, m_panel, &RegisterPanelWidget::close_edit_box);

    // Created outside any menu; sync_controls shows or hides them from RunControls.
    m_step_item = m_named.add_action(nullptr, cmd::menustep2, QStringLiteral("STEP"));
    connect(m_step_item, &QAction::triggered, &m_run, &RunControl::step);
    m_next_basic_item =
        m_named.add_action(nullptr, cmd::menustep3, QStringLiteral("Next Basic St."));
    connect(m_next_basic_item, &QAction::triggered, &m_run,
            &RunControl::run_to_next_basic_statement);
    // Runs last, because it needs m_step_item and m_next_basic_item.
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
        {cmd::menueditor, "&Memory Editor", Qt::CTRL | Qt::Key_M},
        {cmd::menudisassembler, "&Disassembler", Qt::CTRL | Qt::Key_D},
        {cmd::menuperipheral, "&Peripheral Devices", Qt::CTRL | Qt::Key_P},
        {cmd::menuio, "&I/O Ports Editor", Qt::CTRL | Qt::Key_I},
        {cmd::menueditor2, "Memory Editor 2", none},
        {cmd::menueditor3, "Memory Editor 3", none},
        {cmd::menuassembler, "&Assembler", Qt::CTRL | Qt::Key_A},
        {cmd::menubreak, "&Breakpoints Manager", Qt::CTRL | Qt::Key_B},
        {cmd::menucompiler, "BASIC Compile&r", Qt::CTRL | Qt::Key_R},
        {cmd::menuieee754, "IEEE 754 Conversion &Tool", Qt::CTRL | Qt::Key_T},
        {cmd::menulogviewer, "Simulation Log &Viewer", Qt::CTRL | Qt::Key_V},
        {cmd::menuinteractive, "Interactive Assembler &Editor", Qt::CTRL | Qt::Key_E},
        {cmd::menuwatch, "Watch Variables", none},
        {cmd::menuexternal, "E&xternal Modules", Qt::CTRL | Qt::Key_X},
    };
    for (const Tool& t : items) {
        QAction* a =
            m_named.add_action(tools, QString::fromLatin1(t.name), QString::fromLatin1(t.caption),
                               t.key == none ? QKeySequence() : QKeySequence(t.key));
        // Both each item and the Tools menu itself stay hidden until add_tool makes them visible.
        a->setVisible(false);   // shown once its window has joined
    }
    tools->menuAction()->setVisible(false);
    m_ctx.services.add_tool = [this, tools](const QString& item, std::function<void()> show) {
        QAction* a = action(item);
        // An item name that has no action is ignored.
        if (!a) return;
        if (item == cmd::menubreak) {
            // The breakpoints manager works on a loaded program.
            show = [this, open = std::move(show)] {
                // program_size is 0 after clear_memory or before any load, and then the user is
                // told to load a program instead of the manager opening.
                if (m_loaded.program_size > 0) open();
                else
                    m_ctx.notice(QStringLiteral("Please load program file first."),
                                 platform::MsgStyle::information);
            };
        }
        connect(a, &QAction::triggered, this, std::move(show));
        a->setVisible(true);
        tools->menuAction()->setVisible(true);
    };
}

void MainWindow::build_help_menu()
{
    QMenu* help = m_named.add_menu(cmd::menuhelp, QStringLiteral("&Help"));
    // Item visibility is refreshed each time the menu opens, so a dialog that joined later still
    // appears.
    connect(help, &QMenu::aboutToShow, this, &MainWindow::show_joined_items);
    add_joined_dialog(help, cmd::menuhelptopics, "Help Topics");
    add_joined_dialog(help, cmd::menubasiccompilerreferencemanual,
                      "BASIC Compiler Reference Manual");
    add_joined_dialog(help, cmd::menuexternalmodulesmanual, "External Modules Manual");
    connect(m_named.add_action(help, cmd::menutips, QStringLiteral("Show Tips")),
            &QAction::triggered, this, &MainWindow::show_tips);
    add_joined_dialog(help, cmd::menuupdates, "Check For Updates");
    add_joined_dialog(help, cmd::menubugreport, "Bug Report Interface");
    connect(m_named.add_action(help, cmd::menuabout, QStringLiteral("About ") + app_title),
            &QAction::triggered, this, [this] {
                show_splash(QDate::currentDate().day());
                m_ctx.dialogs.message_box(QString::fromStdString(about_text()),
                                          platform::MsgStyle::plain);
            });
}

QAction* MainWindow::add_command(QMenu* menu, const char* name, const char* caption,
                                 void (MainWindow::*command)())
{
    // Wraps a member function so that menu items can name their handler as a pointer to member.
    return m_named.add_command(menu, QString::fromLatin1(name), QString::fromLatin1(caption), {},
                               [this, command] { (this->*command)(); });
}

void MainWindow::add_joined_dialog(QMenu* menu, const char* name, const char* caption)
{
    QAction* a = m_named.add_action(menu, QString::fromLatin1(name), QString::fromLatin1(caption));
    a->setVisible(false);
    connect(a, &QAction::triggered, this, [this, item = QString::fromLatin1(name)] {
        if (const auto open = joined_dialog(item)) open();
    });
}

std::function<void()> MainWindow::joined_dialog(const QString& item) const
{
    const auto it = m_ctx.services.dialogs_by_item.find(item);
    // An empty function means the item's dialog has not joined.
    return it != m_ctx.services.dialogs_by_item.end() ? it->second : std::function<void()>();
}

void MainWindow::show_joined_items()
{
    // Every name in this list was added by add_joined_dialog in the Options or Help menu, so
    // action() finds each one.
    for (const char* name :
         {cmd::menuresize, cmd::menushortcuts, cmd::menuautostart, cmd::menueditorsetup,
          cmd::menucolors, cmd::menumainfont, cmd::menuhelptopics,
          cmd::menubasiccompilerreferencemanual, cmd::menuexternalmodulesmanual, cmd::menuupdates,
          cmd::menubugreport}) {
        action(QString::fromLatin1(name))
            ->setVisible(static_cast<bool>(joined_dialog(QString::fromLatin1(name))));
    }
}

void MainWindow::build_options_menu()
{
    QMenu* options = m_named.add_menu(cmd::menuoptions, QStringLiteral("&Options"));
    connect(options, &QMenu::aboutToShow, this, &MainWindow::show_joined_items);
    // Switch i of switch_options is action i; load() sets its check from m_checks[i]. The three
    // slices, 0–9, 9–12 and 12–end, place the switches between the commands.
    auto add_switches = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const SwitchOption& item = switch_options[i];
            QAction* a = m_named.add_action(options, QString::fromLatin1(item.control),
                                            QString::fromLatin1(item.caption));
            a->setCheckable(true);
            connect(a, &QAction::triggered, this,
                    [this, &item](bool checked) { switch_clicked(item, checked); });
        }
    };
    add_joined_dialog(options, cmd::menuresize, "Resize Windows");
    add_joined_dialog(options, cmd::menushortcuts, "Shortcuts Panel Configuration");
    add_switches(0, 9);
    add_command(options, cmd::menuconfirmframes, "Configure Info Message Frames",
                &MainWindow::configure_message_frames);
    add_joined_dialog(options, cmd::menuautostart, "Auto Start Options");
    add_command(options, cmd::menuclock, "Change Clock Frequency", &MainWindow::change_clock);
    add_command(options, cmd::menuaddress, "Change Starting Address",
                &MainWindow::change_starting_address);
    add_command(options, cmd::menuoffset, "Change Offset Address For OBJ Files Loading",
                &MainWindow::change_obj_offset);
    add_switches(9, 12);
    add_command(options, cmd::menuarrange, "Change Registers Arrangement",
                &MainWindow::change_arrangement);
    add_command(options, cmd::menuultimaterefresh, "Change Ultimate Rate Refresh Interval",
                &MainWindow::change_ultimate_interval);
    add_command(options, cmd::menunextbasicsimrate, "Run To Next BASIC Statement Simulation Rate",
                &MainWindow::choose_next_basic_rate);
    add_switches(12, switch_options.size());
    add_joined_dialog(options, cmd::menueditorsetup, "Editor Setup");
    add_joined_dialog(options, cmd::menucolors, "Change Color Theme");
    add_joined_dialog(options, cmd::menumainfont, "Change Main Font");
    add_command(options, cmd::menuregistry, "Clear App Registry Settings",
                &MainWindow::clear_registry_settings);
}

void MainWindow::sync_controls()
{
    const RunControls& c = m_run.controls;
    action(cmd::menustart)->setEnabled(c.start);
    action(cmd::menustep)->setEnabled(c.step);
    action(cmd::menustop)->setEnabled(c.stop);
    action(cmd::menustep4)->setEnabled(c.run_to_next);
    m_step_item->setVisible(c.step_item);
    m_next_basic_item->setVisible(c.next_basic_item);
    m_panel->nmi_button()->setEnabled(m_ctx.machine.nmi_button_enabled);
    m_panel->int_button()->setEnabled(m_ctx.machine.int_button_enabled);
    m_panel->reset_button()->setEnabled(c.reset);
}

void MainWindow::check_rate(SimRate rate)
{
    // A rate whose number is outside 1–6 leaves every rate item unchecked.
    for (int i = 1; i <= 6; ++i) action(cmd::rate_items[i - 1])->setChecked(i == rate_number(rate));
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
    // Every setting written during the load goes to the file in one write, when the batch ends.
    const platform::SettingsStore::Batch batch(s);   // a first start writes the file once
    apply_main_font();
    reset_window_positions(s);
    m_ctx.theme = look::load_color_theme(s);
    settheme();
    const int rate =
        load_main_settings(s, m_ctx.data_folder, m_ctx.options, m_ctx.machine, m_checks);
    for (std::size_t i = 0; i < switch_options.size(); ++i)
        action(QString::fromLatin1(switch_options[i].control))->setChecked(m_checks[i]);
    m_run.clean();
    // Run state and controls go back to their defaults before the stored rate is applied.
    m_run.controls = RunControls{};
    sync_controls();
    m_run.state.sim_rate = rate_of(rate);
    // Only a rate from 1 to 6 is selected through RunControl; any other number just updates the
    // checks, with none checked.
    if (rate >= 1 && rate <= 6) m_run.select_rate(rate_of(rate));
    else check_rate(rate_of(rate));
    arrange_registers();
    setWindowTitle(app_title);
    action(cmd::menuabout)->setText(QStringLiteral("About ") + app_title);
    place_window();
    m_tips_timer.start();
    // Each optional service runs only if it was set.
    if (m_ctx.services.auto_start_windows) m_ctx.services.auto_start_windows();
    if (s.get_setting_long("Check For Updates Automatically", 0) == 1
        && m_ctx.services.check_for_updates)
        m_ctx.services.check_for_updates();
}

void MainWindow::tips_tick()
{
    ++m_tips_ticks;
    // The setting is read at every tick but used only at the fifth, after which the timer stops
    // for good.
    const int tips = m_ctx.settings.get_setting_long("Tips", 0);
    if (m_tips_ticks < 5) return;
    m_tips_timer.stop();
    m_tips_ticks = 0;
    if (tips != 0) return;
    // Written before any box is shown, so the welcome series appears only once, even if the
    // program ends while a box is open.
    m_ctx.settings.save_setting_long("Tips", 1);
    m_ctx.dialogs.message_box(QStringLiteral("Welcome to Quillmarn software!\r\n\r\n"
                                             "A short list of useful tips will be shown to you..."
                                             "\r\n\r\n(This series of messages will appear only "
                                             "once...)\r\n"),
                              platform::MsgStyle::plain);
    show_tips();
    m_ctx.dialogs.message_box(QStringLiteral("Tips can be displayed again with the Show Tips "
                                             "command available from the Help menu...\r\n"),
                              platform::MsgStyle::plain);
}

void MainWindow::show_tips()
{
    const QString crlf = QStringLiteral("\r\n");
    struct Tip {
        QString text;
        const char* dialog;   // the item whose dialog a Yes opens, or none
        QString question;
    };
    const Tip tips[4] = {
        {QStringLiteral("Tip 1/4\r\n\r\nThe easiest way to explore the features of the "
                        "application is to follow the 'Getting Started' presentation available "
                        "from the application program group. Please be sure to take a look at "
                        "least."),
         nullptr,
         {}},
        {QStringLiteral("Tip 2/4\r\n\r\nBy using the Change Color Theme command from the Options "
                        "menu, a dialog with the rich list of available fancy color themes will "
                        "be opened, and you will be able to customize the visual appearance of "
                        "the application."),
         cmd::menucolors, QStringLiteral("\r\n\r\nWould you like to take a look?")},
        {QStringLiteral("Tip 3/4\r\n\r\nBy using the Shortcuts Panel Configuration command from "
                        "the Options menu, an interface for turning on and customizing the "
                        "fancy-looking shortcuts panel on the main IDE window will be opened, "
                        "for an easy access to the most frequently used menu commands.\r\nThe "
                        "panel can contain up to three lines of menu item shortcuts. All main "
                        "IDE window menu items are available to be placed on the panel."),
         cmd::menushortcuts,
         QStringLiteral("\r\n\r\nWould you like to take a look now?\r\nIf not, please be sure "
                        "to remember this feature because it is very useful...")},
        {QStringLiteral("Tip 4/4\r\n\r\nPay attention to the Resize Windows command available "
                        "in the Options menu. It is a good way to further personalize your "
                        "application experience."),
         nullptr,
         {}}};
    for (const Tip& tip : tips) {
        // A tip offers its dialog only once that dialog is part of the program.
        const std::function<void()> dialog =
            tip.dialog ? joined_dialog(QString::fromLatin1(tip.dialog)) : nullptr;
        // A tip without a dialog, or whose dialog has not joined, is shown as plain text with no
        // question.
        if (!dialog) {
            m_ctx.dialogs.message_box(tip.text + crlf, platform::MsgStyle::plain);
            continue;
        }
        if (m_ctx.dialogs.message_box(tip.text + tip.question + crlf, platform::MsgStyle::question)
            == platform::Answer::yes)
            dialog();
    }
}

bool MainWindow::run_shortcut(const QString& caption)
{
    if (caption.isEmpty()) return false;
    // Brings item visibility up to date first, since it is otherwise refreshed only when a menu
    // opens.
    show_joined_items();
    // Items with no shortcut caption; one item's caption differs from its text.
    static const QStringList excluded = {
        QStringLiteral("Reload"),
        QStringLiteral("Show ASCII Characters"),
        QStringLiteral("Configure Info Message Frames"),
        QStringLiteral("Run To Next BASIC Statement Simulation Rate"),
        QStringLiteral("Change Main Font"),
        QStringLiteral("Clear App Registry Settings"),
        QStringLiteral("Show Tips")};
    for (const auto& [name, a] : m_named.actions()) {
        // The menu bar's stepping items have no shortcut caption.
        if (a == m_step_item || a == m_next_basic_item) continue;
        QString text = a->text().remove(QLatin1Char('&'));
        // Strips the menu's "&" marks and a leading digit and space, so "&1 Start" matches the
        // caption "Start".
        if (text.size() > 2 && text[0].isDigit() && text[1] == QLatin1Char(' ')) text.remove(0, 2);
        if (text == QStringLiteral("Show Pop-up Info Message Boxes"))
            text = QStringLiteral("Show Confirmation Boxes");
        if (text != caption || excluded.contains(text)) continue;
        // A disabled run command or an item whose window is not there runs nothing.
        if (!a->isVisible() || !a->isEnabled()) return false;
        a->trigger();
        return true;
    }
    return false;
}

void MainWindow::developer_prompt()
{
    const QString answer = m_ctx.dialogs.password_box(QStringLiteral("Enter password:"));
    // Cancelling the box ends the prompt without any comparison.
    if (m_ctx.dialogs.input_cancelled()) return;
    const QString code =
        QString::fromLatin1(m_ctx.settings.get_setting(access_code_setting, access_code_default));
    const bool panel = static_cast<bool>(joined_dialog(cmd::cmd_quillmarn_panel));
    // The button shows only once the panel it opens is part of the program.
    if (answer == code && panel) {
        m_developer->show();
        m_developer->raise();
    }
}

void MainWindow::arrange_registers()
{
    // The design size is the new arrangement's at 100 %, then the window scales.
    m_look.reset_scale();
    m_panel->arrange_registers(arrange_mode(m_ctx.settings));
    m_look.apply_scale();
    // The shortcuts panel is laid out again to fit the window's new size, when that service is
    // set.
    if (m_ctx.services.shortcuts_layout_main) m_ctx.services.shortcuts_layout_main();
}

void MainWindow::set_top_strip(QWidget* strip)
{
    m_top->insertWidget(0, strip);
}

void MainWindow::settheme()
{
    m_look.settheme();
    m_panel->set_frame_borders(m_ctx.theme.theme_border);
}

void MainWindow::apply_main_font()
{
    m_look.apply_main_font();
}

void MainWindow::commit_register_edit(const QString& label, const QString& text)
{
    if (!shell::commit_register_edit(m_ctx.machine, label.toStdString(),
                                     platform::latin1_bytes(text)))
        return;
    // A new PC shows the instruction there as the next one at once.
    if (label == QStringLiteral("qpc")) core::keep_next(m_ctx.machine);
    m_run.ekran();
}

void MainWindow::place_window()
{
    // The place is set once the window is shown at its real size.
    m_place_pending = true;
    if (isVisible()) showEvent(nullptr);
}

void MainWindow::showEvent(QShowEvent* event)
{
    if (event) QMainWindow::showEvent(event);
    if (!m_place_pending) return;
    m_place_pending = false;
    m_look.apply_scale();
    // The scale is applied before the stored place, so the place is restored at the window's
    // scaled size.
    restore_window_place(this, m_ctx.settings, form_number, m_ctx.options.opt_save_positions);
}

void MainWindow::after_run()
{
    paint_if_dirty();
    // The deferred close runs on the next pass of the event loop, after the run's report.
    if (m_quit_after_run) QTimer::singleShot(0, this, [this] { close(); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_wheel.wheel_unhook();
    // Commands are checked before a running simulation. Each deferral ignores this event and comes
    // back through close() once its wait has ended.
    if (m_ctx.commands_under_way.any()) {
        // An assembly or a compilation still needs its window: the close comes back
        // once the last command has ended. One that waits only for its notices to
        // show ends at once.
        m_close_after_command = true;
        event->ignore();
        m_ctx.commands_under_way.ask_end();
        return;
    }
    if (m_run.state.sim_running) {
        // The run ends first (log closed, report shown); the close comes back after it.
        m_quit_after_run = true;
        event->ignore();
        m_run.stop();
        return;
    }
    // A first request only starts the 50 ms timer; its timeout sets m_closing and closes again. A
    // request arriving while the timer runs does not restart it.
    if (!m_closing) {
        if (!m_end_timer.isActive()) m_end_timer.start(50);
        event->ignore();
        return;
    }
    // Every window with unsaved work is asked first; one refusal (Cancel, or a Save
    // As cancelled or failed) cancels the quit and leaves every window as it was.
    m_closing = false;
    m_quit_after_run = false;
    // m_asking_windows turns away a close that arrives while the windows' questions are still
    // open.
    if (m_asking_windows || !ask_windows_to_close()) {
        event->ignore();
        return;
    }
    {
        // The batch ends at this block's close, so every setting above reaches the file in one
        // write before the close is accepted.
        const platform::SettingsStore::Batch batch(m_ctx.settings);   // the end writes once
        m_ctx.settings.session_ends();   // a failure now is told, whatever was told before
        save_window_place(this, m_ctx.settings, form_number);
        if (m_ctx.services.remember_open_windows) m_ctx.services.remember_open_windows();
        m_windows.unload_all_agreed();
    }
    // The session's values are on disk, or the failure told, before the modules'
    // release code runs and before the instance lock goes (both follow `unloaded`).
    event->accept();
    // Emitted only after every window has agreed and the settings have been written.
    emit unloaded();
}

bool MainWindow::ask_windows_to_close()
{
    // A close request while a question is open waits for its answer.
    m_asking_windows = true;
    const bool agreed = m_windows.query_close_all();
    m_asking_windows = false;
    return agreed;
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        // The wheel hook follows activation, and closeEvent removes it before anything else.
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
        // The release is consumed: the edit box closes and the program reloads.
        m_panel->close_edit_box();
        reload_command();
        return true;
    }
    // A press on the body only closes the edit box and still passes on to the normal handling.
    if (watched == m_body && event->type() == QEvent::MouseButtonPress) m_panel->close_edit_box();
    return QMainWindow::eventFilter(watched, event);
}

}   // namespace shell
