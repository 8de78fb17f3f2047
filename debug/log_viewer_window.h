#pragma once

#include "debug/log_records.h"
#include "shell/windows/named_actions.h"
#include "shell/windows/tool_window.h"

#include <QTimer>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QScrollBar;

namespace debug {

class LogRowsView;

// "Simulation Log Viewer": the trace records of the running simulation (up to
// 450000, while the window is open) or of a saved .log file, fifteen rows of
// sixty columns at a time, each field in its colour.
class LogViewerWindow : public shell::ToolWindowOf<QWidget> {
    Q_OBJECT
public:
    static constexpr shell::Form form_number = shell::Form::log_viewer;

    LogViewerWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, QWidget* parent);

    void logadd(const std::string& record);
    // A step's record, kept as the state it is made from.
    void logadd(const shell::TraceSnapshot& snapshot);
    void logclean();
    void open_log_file();
    void save_log_file();
    void close_log_file();
    void mouse_wheel(int keys, int rotation, int x, int y) override;

    const LogRecords& records() const { return m_records; }
    bool log_file_open() const { return m_file_open; }
    // The live log takes records: no file shown and room left.
    bool takes_records() const { return !m_file_open && !m_records.full(); }
    bool reading() const { return m_reading; }
    QScrollBar* vertical_bar() const { return m_vbar; }
    QScrollBar* horizontal_bar() const { return m_hbar; }
    QCheckBox* keep_last() const { return m_keep_last; }
    QCheckBox* no_colors() const { return m_no_colors; }
    QMenu* file_menu() const { return m_file_menu; }
    QAction* action(const QString& name) const { return m_named.action(name); }
    // What row `row` (from 0) shows, and the colour of its column `column` (from 0).
    QString row_text(int row) const;
    QColor row_colour(int row, int column) const;
    QString header_text() const;
    void paint_now();

protected:
    void on_load() override;
    void on_unload() override;

private:
    void log_refresh();
    void schedule_paint();

    LogRecords m_records;
    bool m_file_open = false;
    bool m_reading = false;
    int m_read_generation = 0;   // a close during a read ends that read
    shell::NamedActions m_named{nullptr};
    QMenu* m_file_menu = nullptr;
    QLabel* m_header = nullptr;
    LogRowsView* m_rows = nullptr;
    QScrollBar* m_vbar = nullptr;
    QScrollBar* m_hbar = nullptr;
    QCheckBox* m_on_top = nullptr;
    QCheckBox* m_keep_last = nullptr;
    QCheckBox* m_no_colors = nullptr;
    QTimer m_paint;
};

}   // namespace debug
