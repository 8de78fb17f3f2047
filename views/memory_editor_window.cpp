/*
 * Implements a memory editor window, in three numbered instances: a 16 × 16 byte view of machine
 * memory, positioned by a vertical scroll bar over rows 0..4080. The window takes a snapshot of
 * memory and SP through memorijaprint, on each scroll, on a 500 ms timer while loaded and after
 * each edit. The grid builds its text from that snapshot through the fill callback. A click on a
 * cell opens the entry box. Enter writes the byte and moves the box to the next cell, and the
 * arrow keys move the box or scroll the view.
 */
#include "views/memory_editor_window.h"

#include "core/hex_text.h"
#include "core/machine.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/run/run_control.h"
#include "shell/windows/window_frame.h"
#include "views/memory_editor_grid_widget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

namespace views {

bool paint_every_redraw(const shell::RunControl& run)
{
    // Only a running loop at the extremely-fast rate or faster delays the repaint to the next
    // frame timer; otherwise each redraw paints at the next event.
    return !run.loop_running() || run.state.sim_rate < shell::SimRate::extremely_fast;
}

QString MemoryEditorWindow::caption(shell::Form form)
{
    if (form == shell::Form::memory_editor_2) return QStringLiteral("Memory Editor 2");
    if (form == shell::Form::memory_editor_3) return QStringLiteral("Memory Editor 3");
    // Any form other than the second and third editor gets the plain caption.
    return QStringLiteral("Memory Editor");
}

MemoryEditorWindow::MemoryEditorWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                       const shell::RunControl& run, shell::Form form,
                                       QWidget* parent)
    : ToolWindowOf(ctx, windows, form, parent,
                   Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_run(run), m_grid(new ByteGridWidget(this, ascii_columns)),
      m_header(new GridHeaderWidget(this)), m_scroll(new QScrollBar(Qt::Vertical, this)),
      m_focus_sp(new QLabel(this)), m_on_top(new QCheckBox(QStringLiteral("Always On Top"), this))
{
    setWindowTitle(caption(form));
    m_scroll->setRange(0, max_top_row);
    m_scroll->setSingleStep(1);
    m_scroll->setPageStep(16);
    m_scroll->setFocusPolicy(Qt::StrongFocus);   // the keyboard scrolls the view
    m_focus_sp->setText(QStringLiteral("Focus SP"));
    m_focus_sp->setToolTip(QStringLiteral("Focus Stack Pointer!"));
    m_focus_sp->setCursor(Qt::PointingHandCursor);
    m_focus_sp->installEventFilter(this);
    m_grid->installEventFilter(this);
    m_scroll->installEventFilter(this);

    auto* layout = new QGridLayout(this);
    // The fixed size constraint makes the window follow the grid's sizeHint, so switching the
    // character column resizes the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setHorizontalSpacing(2);
    layout->addWidget(m_header, 0, 0);
    layout->addWidget(m_grid, 1, 0);
    layout->addWidget(m_scroll, 1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_focus_sp);
    bottom->addStretch();
    bottom->addWidget(m_on_top);
    layout->addLayout(bottom, 2, 0, 1, 2);

    m_grid->fill = [this](ByteGridWidget& g) { fill_grid(g); };
    // This valueChanged connection is the path by which scrolling refreshes the view.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { memorijaprint(); });
    connect(m_grid, &ByteGridWidget::released, this, &MemoryEditorWindow::grid_released);
    connect(m_grid, &ByteGridWidget::entered, this, &MemoryEditorWindow::entered);
    connect(m_grid, &ByteGridWidget::moved, this, &MemoryEditorWindow::moved);
    join_on_top(m_on_top);
    using look::ThemeColor;
    set_theme_table({{{this}, ThemeColor::back, std::nullopt},
                     {{m_on_top}, ThemeColor::control_back, ThemeColor::control_fore},
                     {{m_header}, ThemeColor::value_back, ThemeColor::value_fore},
                     {{m_grid},
                      ThemeColor::pointer_back,
                      ThemeColor::pointer_fore,
                      shell::ThemeRoles{QPalette::Highlight, QPalette::HighlightedText}},
                     {{m_focus_sp}, ThemeColor::marker_back, ThemeColor::marker_fore}});
    set_scale_group(look::ScaleGroup::windows, look::ScaleMode::caption);
    // Memory can change without the window knowing, so the timer re-reads it twice a second.
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &MemoryEditorWindow::memorijaprint);
}

void MemoryEditorWindow::open_window()
{
    ToolWindow::open_window();
    m_scroll->setFocus();
}

void MemoryEditorWindow::lay_out()
{
    const bool ascii = m_ctx.options.opt_show_ascii;
    m_grid->set_text_columns(ascii ? ascii_columns : hex_columns);
    // Without this call the window keeps its old width until the next layout.
    adjustSize();
}

void MemoryEditorWindow::on_load()
{
    memorijaprint();
    m_timer.start();
}

void MemoryEditorWindow::on_unload()
{
    m_timer.stop();
    m_grid->hide_entry();
}

void MemoryEditorWindow::memorijaprint()
{
    m_snapshot =
        take_memory_snapshot(m_ctx.machine.memory, m_scroll->value(), m_ctx.machine.reg_sp);
    m_grid->invalidate(paint_every_redraw(m_run));
}

void MemoryEditorWindow::fill_grid(ByteGridWidget& grid) const
{
    const std::optional<Cell> sp = sp_cell(m_snapshot.top_row, m_snapshot.sp);
    QString marker;
    if (sp)
        marker = QString::fromStdString(
            core::hex2(m_snapshot.bytes[static_cast<std::size_t>(sp->row * 16 + sp->column)]));
    grid.set_marker(sp, marker);
    grid.set_lines(memory_grid_text(m_snapshot, m_ctx.options.opt_show_ascii));
}

void MemoryEditorWindow::focus_sp()
{
    m_scroll->setValue(focus_sp_row(m_ctx.machine.reg_sp));
    // setValue emits valueChanged only when the row changes, so this call also refreshes the view
    // when the row stays the same, for example after SP moved within the current view.
    memorijaprint();
    m_scroll->setFocus();
}

void MemoryEditorWindow::mouse_wheel(int, int rotation, int, int)
{
    m_scroll->setValue(wheel_row(m_scroll->value(), rotation));
    // The box stays at its pixel position while the rows under it move, so it is closed rather
    // than left over a different address.
    m_grid->hide_entry();
}

void MemoryEditorWindow::start_entry(EntryPlace place)
{
    m_place = place;
    // A different row triggers memorijaprint through valueChanged before the box is shown.
    if (m_scroll->value() != place.top_row) m_scroll->setValue(place.top_row);
    m_grid->show_entry({place.row, place.column});
}

void MemoryEditorWindow::grid_released(QPoint pos)
{
    const std::optional<Cell> cell = cell_at(m_grid->geometry_cells(), pos.x(), pos.y());
    if (!cell) return;
    start_entry({m_scroll->value(), cell->row, cell->column});
}

void MemoryEditorWindow::entered(const QString& text)
{
    const int v = entry_value(text.toStdString());
    if (v < 0) {
        m_grid->hide_entry();
        return;
    }
    // The address is (top_row + row) * 16 + column, so it is at most 0xFFFF with top_row no
    // greater than 4080.
    m_ctx.machine.memory[static_cast<std::size_t>(m_place.address())] =
        static_cast<std::uint8_t>(v);
    // The snapshot is retaken after the write so that the new byte appears on screen.
    memorijaprint();
    start_entry(advance_entry(m_place, max_top_row));
}

void MemoryEditorWindow::moved(NavKey key)
{
    // The view may have scrolled since the box was placed, so the place is first brought into line
    // with the scroll bar.
    m_place.top_row = m_scroll->value();
    start_entry(move_entry(m_place, key, max_top_row));
}

bool MemoryEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_focus_sp && event->type() == QEvent::MouseButtonRelease) {
        focus_sp();
        return true;
    }
    if ((watched == m_grid || watched == m_scroll) && event->type() == QEvent::Wheel) {
        // With the program's hook the turn has reached mouse_wheel already; the
        // scroll bar must not move a second time.
        if (wheel_hooked() || m_ctx.settings.get_setting_long("Mouse Wheel Enabled", 1) == 0)
            return true;
        const auto* w = static_cast<QWheelEvent*>(event);
        // A positive vertical turn (away from the user) gives 3 rows lower through wheel_row, and
        // a negative turn gives 3 rows higher.
        if (w->angleDelta().y() != 0) mouse_wheel(0, w->angleDelta().y(), 0, 0);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}   // namespace views
