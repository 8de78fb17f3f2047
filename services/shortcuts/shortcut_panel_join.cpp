/*
 * Drives the shortcuts panel on the main window. Each layout loads the slots from settings, lays
 * them out for the panel widget and changes the window's height by the change in panel height. A
 * button click maps its line and slot to a command index and runs that command through the main
 * window. A background click, or the menu item registered by install_shortcuts_panel, opens the
 * configuration dialog, and the panel is laid out again afterwards.
 */
#include "services/shortcuts/shortcut_panel_join.h"

#include "services/shortcuts/shortcut_config_dialog.h"
#include "services/shortcuts/shortcut_panel_widget.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"

#include <QLayout>

namespace services {

// Parented to the main window, which deletes it; the command table is built once here.
ShortcutPanel::ShortcutPanel(shell::AppContext& ctx, shell::MainWindow& main)
    : QObject(&main), m_ctx(ctx), m_main(main), m_table(build_shortcut_commands())
{
    m_widget = new ShortcutPanelWidget(ShortcutPanelKind::main, &main);
    main.set_top_strip(m_widget);
    connect(m_widget, &ShortcutPanelWidget::button_clicked, this, [this](int line, int slot) {
        // The widget's line and slot indices, both from 0, index m_slots directly, as loaded by
        // the last layout.
        run_shortcut(m_slots.rows[static_cast<std::size_t>(line)][static_cast<std::size_t>(slot)]);
    });
    connect(m_widget, &ShortcutPanelWidget::background_clicked, this, &ShortcutPanel::configure);
}

void ShortcutPanel::shortcuts_layout_main()
{
    // Read from settings each time, so changes the dialog saved show up.
    m_slots = shortcuts_load(m_ctx.settings, m_table.command_count);
    // The window's scale reaches the buttons through its scaled font.
    const ShortcutPanelLayout l =
        shortcuts_layout(m_slots, m_table, m_widget->metrics(1.0), ShortcutPanelKind::main);
    // The window's height changes by exactly the panel's: the layout alone would
    // grow it but never shrink it.
    const int before = m_main.height();
    m_widget->show_layout(l);
    // From a 21-pixel panel to a 37-pixel one, d is 16, and a 500-pixel window becomes 516.
    const int d = l.height - m_height;
    m_height = l.height;
    // A maximized or full-screen window keeps its size, but m_height still takes the new height.
    if (d != 0 && !m_main.isMaximized() && !m_main.isFullScreen()) {
        // The window's least height follows the panel first, or a smaller one is refused.
        for (QLayout* l : {m_widget->parentWidget()->layout(), m_main.layout()})
            if (l) l->activate();
        m_main.resize(m_main.width(), before + d);
    }
}

bool ShortcutPanel::run_shortcut(int index)
{
    // Index 0 and out-of-range indices are refused without calling the main window.
    if (index <= 0 || index > m_table.command_count) return false;
    return m_main.run_shortcut(QString::fromStdString(m_table.name(index)));
}

void ShortcutPanel::configure()
{
    {
        // The dialog is scoped so that it is destroyed before the final relayout; meanwhile
        // "Update Main Window" relays out through the lambda.
        ShortcutConfigDialog dialog(
            m_ctx.settings, [this] { shortcuts_layout_main(); }, &m_main);
        dialog.exec();
    }
    shortcuts_layout_main();
}

ShortcutPanel* install_shortcuts_panel(shell::AppContext& ctx, shell::MainWindow& main)
{
    auto* panel = new ShortcutPanel(ctx, main);
    // Exposes relayout and the dialog to other services through the shared context.
    ctx.services.shortcuts_layout_main = [panel] { panel->shortcuts_layout_main(); };
    ctx.services.dialogs_by_item[shell::cmd::menushortcuts] = [panel] { panel->configure(); };
    return panel;
}

}   // namespace services
