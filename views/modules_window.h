#pragma once

#include "shell/windows/tool_window.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace shell {
struct AppContext;
class RunControl;
class WindowRegistry;
class MainWindow;
}   // namespace shell

namespace views {

class DbusServer;
class ModuleSlots;

// The "External Modules" window: edits the five slots; "Close" saves them and makes
// the modules anew. Created once, hidden on close.
// The setting of the window's D-Bus box: "ON" or "OFF".
inline constexpr const char* server_setting = "Automation Server";

class ExternalModulesWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::modules;

    // slots_changed runs after the slots changed (DEL, SET, "Close").
    ExternalModulesWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                          ModuleSlots& modules, DbusServer* dbus,
                          std::function<void()> slots_changed, QWidget* parent = nullptr);

    void show_module_slots();

    QPushButton* set_button(int slot) const { return m_set[slot - 1]; }
    QPushButton* del_button(int slot) const { return m_del[slot - 1]; }
    QLabel* progid_label(int slot) const { return m_obj[slot - 1]; }
    QPushButton* close_button() const { return m_close; }
    QCheckBox* server_box() const { return m_server; }

protected:
    void lay_out() override { adjustSize(); }
    void on_load() override { show_module_slots(); }

private:
    void set_slot(int slot);
    void del_slot(int slot);
    void close_and_create();
    void server_toggled(bool on);

    ModuleSlots& m_modules;
    DbusServer* m_dbus;
    std::function<void()> m_slots_changed;
    std::array<QLabel*, 5> m_obj{};
    std::array<QPushButton*, 5> m_set{}, m_del{};
    QPushButton* m_close = nullptr;
    QCheckBox* m_server = nullptr;
};

}   // namespace views
