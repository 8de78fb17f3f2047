#pragma once

#include "debug/breakpoints_listing.h"
#include "shell/windows/tool_window.h"

#include <QTimer>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QScrollBar;

namespace debug {

// "Breakpoints Manager": the loaded program's listing twenty rows at a time, the
// ten address breakpoints (set and removed by clicking rows) and the PC marker.
// The step only decides what to show; the rows are painted at most at the
// screen's rate.
class BreakpointsWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::breakpoints;

    BreakpointsWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                      std::array<int, 10>& breakpoints, QWidget* parent);

    void drawlines();
    // The addresses at which a step needs drawlines for more than the PC marker:
    // a table of 65536 bytes.
    const std::uint8_t* drawlines_stops();
    void click_row(int row);
    void clear_all();
    void mouse_wheel(int keys, int rotation, int x, int y) override;

    // The loaded program (byte path and size); a main window command by name
    // (`shell::cmd::menustart`, `shell::cmd::rate_items` ...); whether a run is active.
    std::function<std::string()> program_file;
    std::function<int()> program_size;
    std::function<void(const QString&)> run_command;
    std::function<bool()> run_active;

    void paint_now();
    const ListingLines& listing() const { return m_listing; }
    QScrollBar* scroll_bar() const { return m_scroll; }
    QString row_text(int row) const;
    bool row_marked(int row) const;
    int pc_marker_row() const { return m_pc_row; }   // -1 when hidden
    QString list_label(int slot) const;
    QString listing_location() const;

protected:
    void on_load() override;
    void on_unload() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load_listing();
    void update_row_chars();
    void schedule_paint();

    std::array<int, 10>& m_breakpoints;
    ListingLines m_listing;
    HoldPcStops m_hold_stops;
    bool m_listing_loaded = false;
    int m_row_chars = 60;
    int m_pc_row = -1;
    int m_first = 1;       // the scroll bar's value, kept for the step
    bool m_hold = false;   // "Hold PC In Focus"
    bool m_paint_pending = false;
    std::array<QLabel*, listing_rows_shown> m_rows{};
    std::array<QLabel*, listing_rows_shown> m_marks{};
    std::array<QLabel*, listing_rows_shown> m_pc{};
    std::array<QLabel*, 10> m_list{};
    QLabel* m_location = nullptr;
    QScrollBar* m_scroll = nullptr;
    QCheckBox* m_on_top = nullptr;
    QCheckBox* m_hold_pc = nullptr;
    QTimer m_timer;
    QTimer m_paint;
};

}   // namespace debug
