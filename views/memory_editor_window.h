#pragma once

#include "shell/windows/wheel_hook.h"
#include "shell/windows/window_registry.h"
#include "views/memory_editor_model.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QScrollBar;

namespace platform { class SettingsStore; }

namespace shell {
struct AppContext;
class RunControl;
}  // namespace shell

namespace views {

class ByteGridWidget;
class GridHeaderWidget;

// Marks a tool window loaded or closed, through the program's window registry
// where there is one (its shutdown and theme calls then reach the window).
void mark_window(shell::AppContext& ctx, shell::WindowRegistry* registry, shell::Form form,
                 QWidget* w, bool open);

// The window's "Always On Top" box: a click keeps the window above the others, or
// takes it out, and keeps the choice as "On Top <form>".
void join_on_top_box(QWidget* w, QCheckBox* box, const platform::SettingsStore& settings,
                     shell::Form form);
// At load, with the option on: the box and the window take the kept choice.
void restore_on_top(QWidget* w, QCheckBox* box, const platform::SettingsStore& settings,
                    shell::Form form);

// The window's own font becomes the "Main Font" setting; the grid and key fonts,
// set on their widgets, stay.
void apply_main_font(QWidget* w, const platform::SettingsStore& settings);

// True while views should paint every redraw at once: outside the run loop and at
// the paced rates; at the two fast rates they paint at most once a frame.
bool paint_every_redraw(const shell::RunControl& run);

// One of the three memory editors (forms 2, 3 and 4): 256 bytes of memory as a hex
// grid with the stack-pointer marker and the character column, edited in place.
class MemoryEditorWindow : public QWidget, public shell::ProgramWindow {
    Q_OBJECT
public:
    MemoryEditorWindow(shell::AppContext& ctx, const shell::RunControl& run, shell::Form form,
                       QWidget* parent);
    ~MemoryEditorWindow() override;

    static QString caption(shell::Form form);
    shell::Form form_number() const { return m_form; }

    // Lays the window out, restores its place and draws it; shows it when it is
    // not open yet, raises it when it is.
    void open_window();
    void load();
    // Takes a new snapshot of the shown bytes and SP and repaints from it.
    void memorijaprint();
    void focus_sp();
    void mouse_wheel(int keys, int rotation, int x, int y) override;
    bool always_on_top_ticked() const override;
    void apply_main_font() override;

    // The program's registry and wheel hook; none in tests, where the window turns
    // the wheel itself.
    shell::WindowRegistry* registry = nullptr;
    shell::WheelHook* wheel = nullptr;

    ByteGridWidget* grid() const { return m_grid; }
    QScrollBar* scroll_bar() const { return m_scroll; }
    QLabel* focus_sp_label() const { return m_focus_sp; }
    QCheckBox* on_top_box() const { return m_on_top; }
    const MemorySnapshot& snapshot() const { return m_snapshot; }
    int entry_address() const { return m_place.address(); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill_grid(ByteGridWidget& grid) const;
    void start_entry(EntryPlace place);
    void grid_released(QPoint pos);
    void entered(const QString& text);
    void moved(NavKey key);

    shell::AppContext& m_ctx;
    const shell::RunControl& m_run;
    shell::Form m_form;
    ByteGridWidget* m_grid;
    GridHeaderWidget* m_header;
    QScrollBar* m_scroll;
    QLabel* m_focus_sp;
    QCheckBox* m_on_top;
    QTimer m_timer;
    MemorySnapshot m_snapshot;
    EntryPlace m_place;
};

}  // namespace views
