#pragma once

#include "shell/windows/tool_window.h"
#include "views/memory_editor_model.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QScrollBar;

namespace platform {
class SettingsStore;
}   // namespace platform

namespace shell {
struct AppContext;
class RunControl;
}   // namespace shell

namespace views {

class ByteGridWidget;
class GridHeaderWidget;

// True while views should paint every redraw at once: outside the run loop and at
// the paced rates; at the two fast rates they paint at most once a frame.
bool paint_every_redraw(const shell::RunControl& run);

// One of the three memory editors (forms 2, 3 and 4): 256 bytes of memory as a hex
// grid with the stack-pointer marker and the character column, edited in place.
class MemoryEditorWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    MemoryEditorWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                       const shell::RunControl& run, shell::Form form, QWidget* parent);

    static QString caption(shell::Form form);

    // The grid takes the keyboard whenever the window is brought up.
    void open_window() override;
    // Takes a new snapshot of the shown bytes and SP and repaints from it.
    void memorijaprint();
    void focus_sp();
    void mouse_wheel(int keys, int rotation, int x, int y) override;

    ByteGridWidget* grid() const { return m_grid; }
    QScrollBar* scroll_bar() const { return m_scroll; }
    QLabel* focus_sp_label() const { return m_focus_sp; }
    QCheckBox* on_top_box() const { return m_on_top; }
    const MemorySnapshot& snapshot() const { return m_snapshot; }
    int entry_address() const { return m_place.address(); }

protected:
    void lay_out() override;
    void on_load() override;
    void on_unload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill_grid(ByteGridWidget& grid) const;
    void start_entry(EntryPlace place);
    void grid_released(QPoint pos);
    void entered(const QString& text);
    void moved(NavKey key);

    const shell::RunControl& m_run;
    ByteGridWidget* m_grid;
    GridHeaderWidget* m_header;
    QScrollBar* m_scroll;
    QLabel* m_focus_sp;
    QCheckBox* m_on_top;
    QTimer m_timer;
    MemorySnapshot m_snapshot;
    EntryPlace m_place;
};

}   // namespace views
