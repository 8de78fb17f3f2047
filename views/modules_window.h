#pragma once

#include "shell/windows/window_registry.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace shell { struct AppContext; class RunControl; class WindowRegistry; class MainWindow; }

namespace views {

class DbusServer;
class ModuleSlots;

// The "External Modules" window: edits the five slots; "Close" saves them and makes
// the modules anew. Created once, hidden on close.
class ExternalModulesWindow : public QWidget, public shell::ProgramWindow {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::modules;

    // slots_changed runs after the slots changed (DEL, SET, "Close").
    ExternalModulesWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                          ModuleSlots& modules, DbusServer* dbus,
                          std::function<void()> slots_changed, QWidget* parent = nullptr);

    void open();
    void show_module_slots();
    void apply_main_font() override;

    QPushButton* set_button(int slot) const { return m_set[slot - 1]; }
    QPushButton* del_button(int slot) const { return m_del[slot - 1]; }
    QLabel* progid_label(int slot) const { return m_obj[slot - 1]; }
    QPushButton* close_button() const { return m_close; }
    QCheckBox* server_box() const { return m_server; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void set_slot(int slot);
    void del_slot(int slot);
    void close_and_create();
    void server_toggled(bool on);

    shell::AppContext& m_ctx;
    shell::WindowRegistry& m_windows;
    ModuleSlots& m_modules;
    DbusServer* m_dbus;
    std::function<void()> m_slots_changed;
    std::array<QLabel*, 5> m_obj{};
    std::array<QPushButton*, 5> m_set{}, m_del{};
    QPushButton* m_close = nullptr;
    QCheckBox* m_server = nullptr;
};

// Joins the external modules and the server to the program: the slots, the step and
// port routes, the Tools item, the session-bus server.
void install_modules(shell::AppContext& ctx, shell::RunControl& run,
                     shell::WindowRegistry& windows, shell::MainWindow& main);

}  // namespace views
