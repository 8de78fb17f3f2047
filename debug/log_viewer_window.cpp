/*
 * Shows the Simulation Log Viewer: a LogRecords store fed by logadd from a running simulation or
 * by reading a .log file, drawn fifteen rows of sixty columns at a time by LogRowsView. Each
 * change goes through log_refresh, which recomputes the LogPage, sets the vertical bar with its
 * signals blocked and starts a single-shot 16 ms timer, so a burst of records costs one paint_now.
 * While m_file_open is set, live records and logclean are ignored. m_read_generation lets an
 * unload during a file read end that read at its next line.
 */
#include "debug/log_viewer_window.h"

#include "debug/debug_command_ids.h"
#include "debug/rows_font.h"
#include "platform/dialog_service.h"
#include "platform/file_names.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/files/file_access.h"
#include "shell/files/file_questions.h"
#include "shell/files/output_plan.h"
#include "shell/run/trace_record.h"
#include "platform/plain_text.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace debug {

namespace {

const QString filter = QStringLiteral("LOG files (*.log);;All files (*.*)");
const QColor dark(43, 43, 43);

// LogColour::white and any other value fall to the default, white.
QColor colour_of(LogColour c)
{
    switch (c) {
    case LogColour::red: return {255, 0, 0};
    case LogColour::light_red: return {255, 128, 128};
    case LogColour::orange: return {255, 192, 128};
    case LogColour::light_green: return {128, 255, 128};
    case LogColour::light_blue: return {128, 128, 255};
    case LogColour::light_magenta: return {255, 128, 255};
    default: return {255, 255, 255};
    }
}

}   // namespace

// Paints the fifteen rows straight from the raw records.
class LogRowsView : public QWidget {
public:
    LogRowsView(const LogViewerWindow& w, QWidget* parent) : QWidget(parent), m_w(w)
    {
        setFont(rows_font());
        const QFontMetrics fm(font());
        // Sixty widths of '0' plus 4 pixels each side; fifteen line heights plus 2 above and
        // below.
        setFixedSize(fm.horizontalAdvance(QLatin1Char('0')) * log_columns_shown + 8,
                     fm.lineSpacing() * log_rows_shown + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), dark);
        const QFontMetrics fm(font());
        const int cell = fm.horizontalAdvance(QLatin1Char('0'));
        for (int row = 0; row < log_rows_shown; ++row) {
            const QString text = m_w.row_text(row);
            // Baseline: the 2-pixel top margin, the row's offset, then the font's ascent.
            const int y = 2 + row * fm.lineSpacing() + fm.ascent();
            // One drawText per run of columns in the same colour.
            for (int c = 0; c < text.size();) {
                // Columns are placed at c times the width of '0', which holds only for the
                // fixed-pitch rows font.
                const QColor colour = m_w.row_colour(row, c);
                int end = c + 1;
                while (end < text.size() && m_w.row_colour(row, end) == colour) ++end;
                p.setPen(colour);
                p.drawText(4 + c * cell, y, text.mid(c, end - c));
                c = end;
            }
        }
    }

private:
    const LogViewerWindow& m_w;
};

// The vertical bar starts at 1..1 and disabled until log_page enables it; the horizontal bar's
// value is the first column shown.
LogViewerWindow::LogViewerWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                 QWidget* parent)
    : ToolWindowOf(ctx, windows, form_number, parent)
{
    setWindowTitle(QStringLiteral("Simulation Log Viewer"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    m_named = shell::NamedActions(bar);
    m_file_menu = m_named.add_menu(cmd::menu1, QStringLiteral("&File"));
    m_named.add_command(m_file_menu, cmd::menuopen, QStringLiteral("&Open Log File"),
                        QKeySequence(Qt::CTRL | Qt::Key_O), [this] { open_log_file(); });
    m_named.add_command(m_file_menu, cmd::menusave, QStringLiteral("&Save Log File"),
                        QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save_log_file(); });
    m_named.add_command(m_file_menu, cmd::menuclose, QStringLiteral("&Close Log File"),
                        QKeySequence(Qt::CTRL | Qt::Key_C), [this] { close_log_file(); });
    layout->setMenuBar(bar);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    m_header = new QLabel(this);
    m_header->setFont(rows_font());
    m_header->setStyleSheet(QStringLiteral("background: rgb(43,43,43); color: white"));
    m_header->setAlignment(Qt::AlignCenter);
    m_rows = new LogRowsView(*this, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_vbar->setRange(1, 1);
    m_vbar->setPageStep(15);
    m_vbar->setEnabled(false);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    // 105 - 60 + 1 = 46: at 46 the view shows columns 46 to 105.
    m_hbar->setRange(1, log_record_width - log_columns_shown + 1);
    m_hbar->setPageStep(15);
    grid->addWidget(m_header, 0, 0);
    grid->addWidget(m_rows, 1, 0);
    grid->addWidget(m_vbar, 1, 1);
    grid->addWidget(m_hbar, 2, 0);
    layout->addLayout(grid);
    auto* checks = new QHBoxLayout;
    m_on_top = new QCheckBox(QStringLiteral("Always On Top"), this);
    m_keep_last = new QCheckBox(QStringLiteral("Keep Last Record In Focus"), this);
    m_no_colors = new QCheckBox(QStringLiteral("No Colors"), this);
    for (QCheckBox* c : {m_on_top, m_keep_last, m_no_colors}) checks->addWidget(c);
    layout->addLayout(checks);
    // Both bars and both boxes lead to log_refresh, which repaints through the timer.
    connect(m_vbar, &QScrollBar::valueChanged, this, [this] { log_refresh(); });
    connect(m_hbar, &QScrollBar::valueChanged, this, [this] { log_refresh(); });
    connect(m_keep_last, &QCheckBox::clicked, this, [this] { log_refresh(); });
    connect(m_no_colors, &QCheckBox::clicked, this, [this] { log_refresh(); });
    join_on_top(m_on_top);
    using look::ThemeColor;
    set_theme_table({{{this}, ThemeColor::back, std::nullopt},
                     {{m_on_top, m_keep_last, m_no_colors},
                      ThemeColor::control_back,
                      ThemeColor::control_fore}});
    // Single-shot: started only when idle, so records arriving within 16 ms share one paint.
    m_paint.setSingleShot(true);
    m_paint.setInterval(16);   // at most the screen's rate; every record is kept
    connect(&m_paint, &QTimer::timeout, this, &LogViewerWindow::paint_now);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void LogViewerWindow::on_load()
{
    // Cleared first, or logclean would return without clearing the records.
    m_file_open = false;
    m_keep_last->setChecked(false);
    m_no_colors->setChecked(false);
    logclean();
    // Paints at once instead of waiting for the timer.
    paint_now();
}

void LogViewerWindow::on_unload()
{
    ++m_read_generation;   // a read under way stops at its next line
    m_file_open = false;
    m_records.clear();
    setWindowTitle(QStringLiteral("Simulation Log Viewer"));
    m_file_menu->setEnabled(true);
}

void LogViewerWindow::logadd(const std::string& record)
{
    // Records are dropped, without a refresh, while a file is shown or the store is full; No
    // Colors decides the colour bit stored with each.
    if (m_file_open || !m_records.add(record, !m_no_colors->isChecked())) return;
    log_refresh();
}

void LogViewerWindow::logadd(const shell::TraceSnapshot& snapshot)
{
    if (m_file_open || !m_records.add(snapshot, !m_no_colors->isChecked())) return;
    log_refresh();
}

void LogViewerWindow::logclean()
{
    // The simulation cannot wipe a file being shown.
    if (m_file_open) return;
    m_records.clear();
    log_refresh();
}

void LogViewerWindow::log_refresh()
{
    // keep_last is applied here only; row_text and row_colour then read the bar's value that this
    // sets.
    const LogPage page = log_page(m_records.count(), m_vbar->value(), m_keep_last->isChecked());
    // Above 30000 records the bar moves once a page: most records leave it as it is.
    if (page.maximum != m_vbar->maximum() || page.position != m_vbar->value()
        || page.enabled != m_vbar->isEnabled()) {
        // Without the blocker, setValue would fire valueChanged and call log_refresh again from
        // within itself.
        const QSignalBlocker block(m_vbar);
        m_vbar->setRange(1, page.maximum);
        m_vbar->setValue(page.position);
        m_vbar->setEnabled(page.enabled);
    }
    schedule_paint();
}

void LogViewerWindow::schedule_paint()
{
    // A paint already pending will show the latest state, so nothing more is needed.
    if (!m_paint.isActive()) m_paint.start();
}

void LogViewerWindow::paint_now()
{
    // Stopping the timer lets a direct call stand in for a pending one.
    m_paint.stop();
    m_header->setText(header_text());
    m_rows->update();
}

QString LogViewerWindow::header_text() const
{
    // The header scrolls with the rows: sixty characters from column value - 1 of the column
    // header.
    return QString::fromLatin1(shell::trace_column_header.data() + m_hbar->value() - 1,
                               log_columns_shown);
}

QString LogViewerWindow::row_text(int row) const
{
    // keep_last is false because log_refresh has already moved the bar to the last page.
    const LogPage page = log_page(m_records.count(), m_vbar->value(), false);
    if (row >= page.rows) return {};
    const std::string r = m_records.raw(page.first_record + row);
    // Bar value 1 gives characters 0..59; 46 gives 45..104, the last of a record.
    return QString::fromLatin1(r.data() + m_hbar->value() - 1, log_columns_shown);
}

QColor LogViewerWindow::row_colour(int row, int column) const
{
    const LogPage page = log_page(m_records.count(), m_vbar->value(), false);
    // Rows without a record, No Colors ticked, or a record stored without colour are white.
    if (row >= page.rows || m_no_colors->isChecked()
        || !m_records.coloured(page.first_record + row))
        return Qt::white;
    // The view's column is from 0 and the bar from 1: bar 1, column 0 is record column 1, red.
    return colour_of(log_column_colour(m_hbar->value() + column));
}

void LogViewerWindow::open_log_file()
{
    // Clears the log shown, live or from a file, before choosing another.
    close_log_file();
    const platform::FileChoice c = m_ctx.dialogs.open_file(QStringLiteral("Select Log File"),
                                                           m_ctx.options.last_path, filter, 1);
    if (c.path.isEmpty()) return;
    shell::remember_last_path(m_ctx, c.path);
    const shell::Result<std::string> file =
        shell::read_file_bytes(shell::byte_path(c.path), log_file_bound);
    if (!file) {
        m_ctx.show(file, this);
        return;
    }
    const std::string_view bytes = *file.value;
    // Set before the read, so records sent during processEvents are dropped rather than mixed in.
    m_file_open = true;
    setWindowTitle(QStringLiteral("Simulation Log Viewer - ") + platform::name_of(c.path));
    // Open, Save and Close cannot start while the read is under way.
    m_file_menu->setEnabled(false);
    m_reading = true;
    const int generation = ++m_read_generation;
    QCoreApplication::processEvents();
    QString failure;
    std::size_t at = 0;
    // The loop also ends when on_unload raises the generation.
    for (int lines = 1; generation == m_read_generation && at < bytes.size(); ++lines) {
        const std::string_view line = text::next_line(bytes, at);
        const LogLine r = append_log_file_line(m_records, line, !m_no_colors->isChecked());
        if (r != LogLine::added) {
            failure = r == LogLine::corrupted ? QStringLiteral("The log file is corrupted.")
                                              : QStringLiteral("The log file too large.");
            break;
        }
        // Every 4096 lines the window stays responsive and can be closed.
        if (lines % 4096 == 0) QCoreApplication::processEvents();
    }
    m_reading = false;
    if (generation != m_read_generation) return;   // the window was closed meanwhile
    m_file_menu->setEnabled(true);
    if (!failure.isEmpty()) {
        m_ctx.notice(failure, platform::MsgStyle::information);
        // A bad line discards all the records read before it.
        close_log_file();
        return;
    }
    log_refresh();
}

void LogViewerWindow::save_log_file()
{
    if (m_records.count() == 0) {
        m_ctx.notice(QStringLiteral("Simulation Log Viewer is empty."),
                     platform::MsgStyle::information);
        return;
    }
    const platform::FileChoice c = m_ctx.dialogs.save_file(QStringLiteral("Save Log File As"),
                                                           m_ctx.options.last_path, filter, 1);
    if (c.path.isEmpty()) return;
    shell::remember_last_path(m_ctx, c.path);
    // Only the name part goes through log_save_name, so "trace.LOG" becomes "trace.log" and
    // "trace" gains ".log"; the overwrite question is asked of this adjusted path.
    const QString path =
        platform::folder_of(c.path)
        + shell::qt_path(log_save_name(shell::byte_path(platform::name_of(c.path))));
    if (!shell::may_overwrite(m_ctx, path)) return;
    // A window holding the file replaced (through the user's own link too) is asked
    // over its edits and takes the new file.
    const std::string text = log_file_text(m_records);
    const std::optional<shell::Result<bool>> written = shell::save_to_chosen_name(
        *m_ctx.file_holders, m_ctx.dialogs, QStringLiteral("Save Log File"), path, text,
        [this](bool writing) {
            // The File menu is off while writing, and events are processed so the window keeps
            // drawing.
            m_file_menu->setEnabled(!writing);
            if (writing) QCoreApplication::processEvents();
        });
    // Only a result that holds a failure is shown.
    if (written && !*written) m_ctx.show(*written);
}

void LogViewerWindow::close_log_file()
{
    m_file_open = false;
    setWindowTitle(QStringLiteral("Simulation Log Viewer"));
    logclean();
}

void LogViewerWindow::mouse_wheel(int, int rotation, int, int)
{
    // Wheel down (negative rotation) moves three positions on, up moves three back; above 30000
    // records that is three pages. The value change reaches log_refresh through the signal.
    m_vbar->setValue(std::clamp(m_vbar->value() + (rotation < 0 ? 3 : -3), m_vbar->minimum(),
                                m_vbar->maximum()));
}

}   // namespace debug
