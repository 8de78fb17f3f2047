#pragma once

#include "shell/app_context.h"
#include "shell/files/basic_map.h"
#include "shell/files/program_images.h"
#include "shell/windows/named_actions.h"
#include "shell/windows/wheel_hook.h"
#include "shell/windows/window_look.h"
#include "shell/windows/window_registry.h"

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace shell {

class RegisterPanelWidget;
class RunControl;
struct OptionChoice;
struct SwitchOption;

// The main window: menus, the register panel, NMI, INT and RESET, the program
// label, and the program's start and end (settings read at load, tips, the
// two-phase close that saves the window's place).
class MainWindow : public QMainWindow, public ProgramWindow {
    Q_OBJECT
public:
    static constexpr Form form_number = Form::main;

    MainWindow(AppContext& ctx, RunControl& run, WindowRegistry& windows, WheelHook& wheel);
    ~MainWindow() override;

    // The load: settings, CPU reset, rate, place and caption.
    void load();

    // File commands.
    void clear_memory_command();
    void load_program_command();
    void reload_command();
    void save_memory_command();
    void clear_memory();
    // A failure is reported in a box; `failure_lead`, when given, opens its text. With
    // `built` (the image a build command wrote, in the folder it reached) the file is
    // read by its name within that folder, never by `path` again, and only while it is
    // that file; so is the listing it wrote beside it, for the statement map. Each load's
    // notices are a group of their own (platform::NoticeGroup), given in `notices` when
    // asked for.
    bool load_program_file(const QString& path, const QString& failure_lead = {},
                           const BuiltImage* built = nullptr,
                           platform::NoticeGroup* notices = nullptr);
    // True while load_program_file works.
    bool program_loading() const { return m_program_loading; }
    void autostartload();
    void disable_main_menus();
    void enable_main_menus();
    void set_program_label(const QString& path);

    void show_tips();
    // Runs the main-window command of a shortcut caption ("Step", "Load Program" ...),
    // as its menu item does; false when no such command is there to run.
    bool run_shortcut(const QString& caption);
    // The F12 prompt for the developer panel's access code.
    void developer_prompt();
    // Lays the register panel out for the stored "Arrange Mode".
    void arrange_registers();
    // One tick of the tips timer (every second from the load).
    void tips_tick();
    void paint_if_dirty();

    // The window's colours from the current theme, the frames' border with them.
    void settheme() override;
    void apply_main_font() override;
    WindowLook& look() { return m_look; }

    RegisterPanelWidget* panel() const { return m_panel; }
    // The open tool windows: the editors' link asks which of them hold a file.
    WindowRegistry& windows() const { return m_windows; }
    QAction* action(const QString& name) const { return m_named.action(name); }
    QMenu* menu(const QString& name) const { return m_named.menu(name); }
    QLabel* program_label() const { return m_program; }
    QLabel* program_label_short() const { return m_program2; }
    const LoadedProgram& program() const { return m_loaded; }
    const BasicMap& basic_map() const { return m_basic_map; }
    QPushButton* developer_button() const { return m_developer; }
    // Puts a strip across the window's top, above the register panel.
    void set_top_strip(QWidget* strip);

    // Shows the select-option dialog; tests put a scripted choice in its place.
    std::function<void(OptionChoice&)> select_option;
    // Ends the program at once, after the settings were cleared: nothing may be
    // written after that, so no close, no saved place.
    std::function<void()> end_program_now;

signals:
    // The close has passed: the place is saved and the tool windows are closed.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menus();
    void build_tools_menu(QMenu* tools);
    bool ask_windows_to_close();
    void build_options_menu();
    void build_help_menu();
    QAction* add_command(QMenu* menu, const char* name, const char* caption,
                         void (MainWindow::*command)());
    // An item whose dialog another part of the program brings; hidden until it has.
    void add_joined_dialog(QMenu* menu, const char* name, const char* caption);
    // The dialog another part brought for an item; empty while none has.
    std::function<void()> joined_dialog(const QString& item) const;
    void show_joined_items();
    void place_window();
    // Puts the frame at the stored place, or centres it; `margins` are the frame's
    // left and top widths once the window manager has framed the window.

    // The Options commands.
    void switch_clicked(const SwitchOption& item, bool checked);
    void tracking_changed();
    void change_clock();
    // The typed address of a prompt, or none (empty answer, or "Wrong entry!" shown).
    std::optional<int> ask_address(const QString& prompt, int current);
    void change_starting_address();
    void change_obj_offset();
    void change_ultimate_interval();
    void configure_message_frames();
    void change_arrangement();
    void choose_next_basic_rate();
    void clear_registry_settings();
    void commit_register_edit(const QString& label, const QString& text);
    void sync_controls();
    void check_rate(SimRate rate);
    bool refuse_while_running();
    void after_run();

    AppContext& m_ctx;
    RunControl& m_run;
    WindowRegistry& m_windows;
    WheelHook& m_wheel;
    QVBoxLayout* m_top = nullptr;   // the top strip, then the body
    QWidget* m_body = nullptr;
    RegisterPanelWidget* m_panel = nullptr;
    QLabel* m_program = nullptr;
    QLabel* m_program2 = nullptr;
    QPushButton* m_developer = nullptr;
    bool m_place_pending = false;
    NamedActions m_named{menuBar()};
    QAction* m_step_item = nullptr;
    QAction* m_next_basic_item = nullptr;
    QTimer m_tips_timer;
    QTimer m_end_timer;
    int m_tips_ticks = 0;
    bool m_closing = false;
    bool m_quit_after_run = false;
    bool m_close_after_command = false;
    bool m_asking_windows = false;
    bool m_dirty = false;
    bool m_program_loading = false;
    std::uint64_t m_loads = 0;   // the loads begun, which number their notices
    LoadedProgram m_loaded;
    BasicMap m_basic_map;
    OptionChecks m_checks;
    int m_filter_index = 1;
    WindowLook m_look;
};

}   // namespace shell
