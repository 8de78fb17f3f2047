#pragma once

#include "services/shortcuts/shortcut_commands.h"

#include <QObject>

namespace shell {
struct AppContext;
class MainWindow;
}   // namespace shell

namespace services {

class ShortcutPanelWidget;

// The shortcuts panel across the main window's top: laid out from its settings,
// each button running its main-window command, and the configuration dialog
// (Options "Shortcuts Panel Configuration" and a click on the panel's background).
class ShortcutPanel : public QObject {
    Q_OBJECT
public:
    ShortcutPanel(shell::AppContext& ctx, shell::MainWindow& main);

    // Lays the panel out from the settings; the window grows or shrinks by the
    // change of the panel's height.
    void shortcuts_layout_main();
    // Runs the command at a table index as its menu item does; false when it ran
    // nothing (the empty slot, a disabled or absent item).
    bool run_shortcut(int index);
    // The configuration dialog, modal; the panel is laid out again when it closes.
    void configure();

    ShortcutPanelWidget* widget() const { return m_widget; }
    const ShortcutTable& table() const { return m_table; }
    const ShortcutSlots& slots_in_use() const { return m_slots; }

private:
    shell::AppContext& m_ctx;
    shell::MainWindow& m_main;
    ShortcutTable m_table;
    ShortcutSlots m_slots;
    ShortcutPanelWidget* m_widget = nullptr;
    int m_height = 0;   // the panel's height the window holds now
};

ShortcutPanel* install_shortcuts_panel(shell::AppContext& ctx, shell::MainWindow& main);

}   // namespace services
