/*
 * Shows the machine's I/O ports in a ByteGridWidget that repaints from a snapshot taken every 500
 * ms while the window is loaded. A click or a navigation key opens an in-place entry at a cell. A
 * valid typed byte goes through enter_port_value, the grid is refreshed, affected LED devices are
 * redrawn through refresh_device, and the entry moves to the next port. Unloading stops the timer
 * and hides any open entry.
 */
#include "views/ports_editor_window.h"

#include "core/machine.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/run/run_control.h"
#include "shell/windows/window_frame.h"
#include "views/memory_editor_grid_widget.h"
#include "views/memory_editor_window.h"
#include "views/ports_editor_model.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>

namespace views {

PortsEditorWindow::PortsEditorWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                     const shell::RunControl& run, QWidget* parent)
    : ToolWindowOf(ctx, windows, form_number, parent,
                   Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_run(run), m_grid(new ByteGridWidget(this, hex_columns)),
      m_header(new GridHeaderWidget(this)),
      m_on_top(new QCheckBox(QStringLiteral("Always On Top"), this))
{
    setWindowTitle(QStringLiteral("I/O Ports Editor"));
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_header, 0, 0);
    layout->addWidget(m_grid, 1, 0);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_on_top);
    layout->addLayout(bottom, 2, 0);
    // The window's own focus rests on the check box, never on the grid.
    m_on_top->setFocus();
    // The grid paints from m_snapshot rather than the live array, so each paint shows one
    // consistent set of 256 values.
    m_grid->fill = [this](ByteGridWidget& g) { g.set_lines(ports_grid_text(m_snapshot)); };
    connect(m_grid, &ByteGridWidget::released, this, [this](QPoint pos) {
        // A release that lands on no cell opens no entry.
        if (const std::optional<Cell> c = cell_at(m_grid->geometry_cells(), pos.x(), pos.y()))
            start_entry({0, c->row, c->column});
    });
    connect(m_grid, &ByteGridWidget::entered, this, &PortsEditorWindow::entered);
    // Navigation keys compute the next place from the current m_place, so the entry moves on from
    // wherever the last one stood.
    connect(m_grid, &ByteGridWidget::moved, this,
            [this](NavKey key) { start_entry(move_entry(m_place, key, 0)); });
    join_on_top(m_on_top);
    using look::ThemeColor;
    set_theme_table({{{this}, ThemeColor::back, std::nullopt},
                     {{m_on_top}, ThemeColor::control_back, ThemeColor::control_fore},
                     {{m_header}, ThemeColor::value_back, ThemeColor::value_fore}});
    set_scale_group(look::ScaleGroup::windows, look::ScaleMode::caption);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &PortsEditorWindow::ioprint);
}

void PortsEditorWindow::on_load()
{
    // Painting once before the timer starts replaces the all-zero initial snapshot at once,
    // instead of after the first 500 ms tick.
    ioprint();
    m_timer.start();
}

void PortsEditorWindow::ioprint()
{
    m_snapshot = m_ctx.machine.io_ports;
    m_grid->invalidate(paint_every_redraw(m_run));
}

void PortsEditorWindow::start_entry(EntryPlace place)
{
    m_place = place;
    m_grid->show_entry({place.row, place.column});
}

void PortsEditorWindow::entered(const QString& text)
{
    // A negative entry_value marks text that is not a byte. The entry then closes and the port
    // keeps its value.
    const int v = entry_value(text.toStdString());
    if (v < 0) {
        m_grid->hide_entry();
        return;
    }
    const std::vector<int> changed = enter_port_value(m_ctx.machine.io_ports, m_ctx.port_devices,
                                                      static_cast<std::uint8_t>(m_place.address()),
                                                      static_cast<std::uint8_t>(v));
    // The snapshot is taken again right away, so the typed byte shows without waiting for the
    // timer.
    ioprint();
    for (int n : changed)
        if (refresh_device && m_ctx.window_open[shell::Form::devices]) refresh_device(n);
    // The entry moves on only after a byte was accepted. A rejected entry stays closed.
    start_entry(advance_entry(m_place, 0));
}

void PortsEditorWindow::on_unload()
{
    // Stopping the timer keeps the unloaded window from copying and repainting the ports every 500
    // ms.
    m_timer.stop();
    m_grid->hide_entry();
}

}   // namespace views
