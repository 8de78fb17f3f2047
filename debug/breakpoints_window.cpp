/*
 * Shows twenty lines of the program's listing with a breakpoint mark and a PC mark beside each,
 * plus the ten breakpoint slots it shares by reference with its owner. A "Hold PC In Focus" option
 * scrolls the view to keep PC in sight during a run. on_load restores that option and calls
 * load_listing, which reads the listing beside the program file or makes one from memory by
 * disassembly, writing it out when none existed. drawlines places the PC marker and may move the
 * view; it asks for paints through a 16 ms single-shot timer, and paint_now fills the rows.
 * drawlines_stops hands callers a 65536-byte table of the addresses whose step needs drawlines.
 */
#include "debug/breakpoints_window.h"

#include "core/batch.h"
#include "core/hex_text.h"
#include "core/machine.h"
#include "debug/rows_font.h"
#include "platform/dialog_service.h"
#include "platform/file_read.h"
#include "platform/latin1.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/command_ids.h"
#include "shell/files/file_access.h"
#include "shell/files/output_plan.h"
#include "shell/windows/twips.h"

#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace debug {
namespace {

constexpr int tw = shell::twips_per_pixel;

}   // namespace

BreakpointsWindow::BreakpointsWindow(shell::AppContext& ctx, shell::WindowRegistry& windows,
                                     std::array<int, 10>& breakpoints, QWidget* parent)
    : ToolWindowOf(ctx, windows, form_number, parent), m_breakpoints(breakpoints)
{
    setWindowTitle(QStringLiteral("Breakpoints Manager"));
    const QFont fixed = rows_font();
    const QString dark = QStringLiteral("background: rgb(43,43,43); color: white");

    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    auto* header = new QLabel(QStringLiteral("Line   Addr Opcode      Label   Instruction"), this);
    header->setFont(fixed);
    header->setStyleSheet(dark);
    // Over the rows' text, past the breakpoint and PC mark columns.
    const int mark_width = QFontMetrics(fixed).horizontalAdvance(QStringLiteral("\u25CF")) + 4;
    header->setContentsMargins(2 * mark_width, 0, 0, 0);
    left->addWidget(header);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    for (int r = 0; r < listing_rows_shown; ++r) {
        m_marks[r] = new QLabel(QStringLiteral("\u25CF"), this);
        m_marks[r]->setStyleSheet(QStringLiteral("color: red"));
        m_pc[r] = new QLabel(QStringLiteral("\u25B6"), this);
        m_pc[r]->setStyleSheet(QStringLiteral("color: rgb(255,200,0)"));
        m_rows[r] = new QLabel(this);
        m_rows[r]->setFont(fixed);
        m_rows[r]->setStyleSheet(dark);
        m_rows[r]->setTextFormat(Qt::PlainText);
        m_rows[r]->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QLatin1Char('0')) * 64);
        // Clicks on a row reach eventFilter, which toggles a breakpoint on that row.
        m_rows[r]->installEventFilter(this);
        for (QLabel* l : {m_marks[r], m_pc[r]}) {
            l->setFixedWidth(mark_width);
            l->setVisible(false);
            QSizePolicy p = l->sizePolicy();
            // Hidden marks keep their width, so showing or hiding one never shifts the row text.
            p.setRetainSizeWhenHidden(true);
            l->setSizePolicy(p);
        }
        grid->addWidget(m_marks[r], r, 0);
        grid->addWidget(m_pc[r], r, 1);
        grid->addWidget(m_rows[r], r, 2);
    }
    m_scroll = new QScrollBar(Qt::Vertical, this);
    // The bar spans all twenty rows, in the column to the right of the text.
    grid->addWidget(m_scroll, 0, 3, listing_rows_shown, 1);
    left->addLayout(grid);
    auto* location = new QHBoxLayout;
    // A gap between the caption and the path, and the path off its box's edge: the
    // rows above stand without spacing, which this line would otherwise take.
    location->setSpacing(fontMetrics().averageCharWidth());
    auto* location_caption = new QLabel(QStringLiteral("Listing location"), this);
    location->addWidget(location_caption);
    m_location = new QLabel(this);
    m_location->setIndent(fontMetrics().averageCharWidth() / 2);
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    location->addWidget(m_location, 1);
    left->addLayout(location);
    outer->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* list_caption = new QLabel(QStringLiteral("Defined Breakpoints"), this);
    right->addWidget(list_caption);
    auto* list = new QGridLayout;
    std::vector<QWidget*> slot_numbers;
    for (int i = 0; i < 10; ++i) {
        slot_numbers.push_back(new QLabel(QString::number(i + 1), this));
        list->addWidget(slot_numbers.back(), i, 0);
        m_list[i] = new QLabel(this);
        m_list[i]->setFont(fixed);
        m_list[i]->setStyleSheet(QStringLiteral("background: white; color: rgb(0,0,128)"));
        m_list[i]->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("00000")));
        list->addWidget(m_list[i], i, 1);
    }
    right->addLayout(list);
    auto* clear = new QPushButton(QStringLiteral("Clear All Breakpoints"), this);
    right->addWidget(clear);
    m_on_top = new QCheckBox(QStringLiteral("Always On Top"), this);
    m_hold_pc = new QCheckBox(QStringLiteral("Hold PC In Focus"), this);
    right->addWidget(m_on_top);
    right->addWidget(m_hold_pc);
    right->addStretch();
    outer->addLayout(right);

    connect(clear, &QPushButton::clicked, this, &BreakpointsWindow::clear_all);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        // m_first follows the bar; until a listing is loaded nothing is drawn.
        m_first = value;
        if (m_listing_loaded) drawlines();
    });
    join_on_top(m_on_top);
    using look::ThemeColor;
    set_theme_table({{{this}, ThemeColor::back, std::nullopt},
                     {slot_numbers, ThemeColor::frame_back, ThemeColor::frame_fore},
                     {{location_caption, list_caption, m_on_top, m_hold_pc},
                      ThemeColor::control_back,
                      ThemeColor::control_fore},
                     {{m_location}, ThemeColor::value_back, ThemeColor::value_fore}});
    // toggled also fires on on_load's setChecked, so m_hold follows the restored setting; clicked
    // fires only for the user, so only a user's change is saved.
    connect(m_hold_pc, &QCheckBox::toggled, this, [this](bool on) { m_hold = on; });
    connect(m_hold_pc, &QCheckBox::clicked, this, [this](bool on) {
        m_ctx.settings.save_setting("Hold PC In Focus", on ? "1" : "0");
        if (m_listing_loaded) drawlines();
    });
    m_timer.setInterval(500);   // follows a run even when the step does not redraw
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_listing_loaded) drawlines();
    });
    // Single-shot and not restarted while a paint is pending (see schedule_paint), so many
    // requests within 16 ms give one paint.
    m_paint.setSingleShot(true);
    m_paint.setInterval(16);
    connect(&m_paint, &QTimer::timeout, this, &BreakpointsWindow::paint_now);
    setFocusPolicy(Qt::StrongFocus);
    adjustSize();
    // The height is fixed to fit the twenty rows; the width may grow up to 15000 twips, converted
    // to pixels through tw, or to the natural width if that is larger.
    setFixedHeight(sizeHint().height());
    setMinimumWidth(sizeHint().width());
    setMaximumWidth(std::max(15000 / tw, sizeHint().width()));
    keep_size(shell::KeptSize::width);
}

void BreakpointsWindow::on_load()
{
    // Cleared first, so the scroll, timer and resize handlers skip drawing while the listing is
    // replaced.
    m_listing_loaded = false;
    // The setting defaults to "1", so Hold PC In Focus is on unless it was saved off.
    m_hold_pc->setChecked(
        platform::leading_number(m_ctx.settings.get_setting("Hold PC In Focus", "1")) == 1);
    load_listing();
    m_timer.start();
}

void BreakpointsWindow::on_unload()
{
    m_timer.stop();
    m_listing_loaded = false;
}

void BreakpointsWindow::load_listing()
{
    {
        // Signals are blocked so that resetting the bar does not run drawlines over the old
        // listing.
        const QSignalBlocker block(m_scroll);
        m_scroll->setRange(1, 1);
        m_scroll->setValue(1);
        m_scroll->setEnabled(false);
        m_first = 1;
    }
    m_listing = ListingLines();
    m_location->clear();
    m_pc_row = -1;
    // Blanks the rows at once, before a possibly slow read, disassembly or message box.
    paint_now();
    // Without the callback the name is empty and the path is just ".lst".
    const std::string file = program_file ? program_file() : std::string();
    const std::string path = listing_path_for(file);
    std::string text;
    platform::FileRead existing = platform::read_regular_file(path, shell::listing_bound.limit);
    // There are three cases. A file that reads is used as it is. A file with any end other than
    // missing is reported and replaced by a disassembly. A missing file is replaced by a
    // disassembly that is then written out.
    if (existing) {
        text = std::move(existing.bytes);
    } else if (existing.end != platform::FileReadEnd::missing) {
        // One that is there but refused is neither read nor written over: this opening
        // shows the listing made from memory.
        m_ctx.show(shell::read_outcome(std::move(existing), path, shell::listing_bound), this);
        text = disassembled_listing(m_ctx.machine.memory, program_size ? program_size() : 0);
    } else {
        m_ctx.dialogs.message_box(
            QStringLiteral("Breakpoints Manager could not find corresponding listing file \n")
                + shell::qt_path(path)
                + QStringLiteral(
                    " created by assembler.\nThe listing file "
                    "will be created by Z80 Corvantis disassembler.\nPlease, be patient."),
            platform::MsgStyle::information);
        text = disassembled_listing(m_ctx.machine.memory, program_size ? program_size() : 0);
        // Kept for later openings, a file the program names: a window holding it is
        // asked over its edits and takes it. A failed write still shows the listing made.
        shell::OutputSteps steps;
        // The plan names this one output so that a window holding the file is asked before it is
        // written.
        steps.plan = [&path] {
            shell::OutputPlan plan;
            plan.command = QStringLiteral("Breakpoints Manager");
            plan.outputs = {shell::qt_path(path)};
            plan.asked = plan.outputs;
            return plan;
        };
        steps.run = [&](shell::OutputPlan& plan) -> shell::WrittenFiles {
            platform::WrittenFile file;
            const shell::Result<bool> written = shell::write_output_bytes(path, text, &file);
            // A failed write is shown and yields no written files; the text that was made is still
            // shown below.
            if (!written) {
                m_ctx.show(written);
                return {};
            }
            plan.reached = std::move(file.at);
            return {{shell::qt_path(path), file.file}};
        };
        shell::run_output_plan(*m_ctx.file_holders, m_ctx.dialogs, steps);
    }
    m_location->setText(shell::qt_path(path));
    m_listing = read_listing_lines(std::move(text));
    // refused_lines is set for a listing over the line bound, which read_listing_lines leaves
    // empty.
    if (m_listing.refused_lines > 0) {
        // As one over its bound: said in a box (the user opened the window), and
        // the listing made from memory shown.
        m_ctx.show_message(
            shell::too_many_lines_message(path, m_listing.refused_lines, shell::listing_bound),
            platform::MsgStyle::error, shell::MsgKind::box, this);
        m_listing = read_listing_lines(
            disassembled_listing(m_ctx.machine.memory, program_size ? program_size() : 0));
    }
    // The stop table is rebuilt for each new listing, since its addresses come from the lines just
    // read.
    m_hold_stops.reset(m_listing);
    update_row_chars();
    {
        const QSignalBlocker block(m_scroll);
        // The range 1..scroll_max keeps the last page full; the bar is disabled when all lines fit
        // on twenty rows.
        m_scroll->setRange(1, m_listing.scroll_max());
        m_scroll->setEnabled(m_listing.listing_count() > listing_rows_shown);
        m_scroll->setPageStep(listing_rows_shown);
        // The value was set to 1 under the earlier blocker and the new range keeps it, so m_first
        // restarts at the top.
        m_first = m_scroll->value();
    }
    // The list labels show the slots in index order, so sorting lists the addresses ascending with
    // the empty slots at the end.
    sort_breakpoints(m_breakpoints);
    // drawlines may only schedule a paint, so paint_now follows to show the listing at once.
    drawlines();
    paint_now();
    // Set last, so a hold move made in drawlines above reaches m_first through the bar's signal
    // without drawing again.
    m_listing_loaded = true;
}

void BreakpointsWindow::drawlines()
{
    const int first = m_first;
    const int pc = m_ctx.machine.reg_pc;
    if (m_listing.listing_count() == 0) {
        m_pc_row = -1;
        schedule_paint();
        return;
    }
    // -1 when PC's row is not on the shown page.
    m_pc_row = m_listing.marker_row(pc, first);
    // Whether a run is active is asked last: the view mostly stays.
    if (m_hold) {
        const int position = hold_pc_position(m_listing, pc, m_pc_row);
        if (position != 0 && position != first && run_active && run_active()) {
            m_scroll->setValue(position);   // redraws through the scroll bar
            return;
        }
    }
    schedule_paint();
}

const std::uint8_t* BreakpointsWindow::drawlines_stops()
{
    // Without holding PC, drawlines only moves the marker; an impossible first
    // line leaves every step to drawlines.
    if (!m_hold || m_listing.listing_count() == 0) return core::no_address.data();
    if (m_first < 1 || m_first > m_listing.scroll_max()) return core::every_address.data();
    // Otherwise the table is the HoldPcStops one for the current first line, built on first use
    // and re-decided only when the first line changes.
    return m_hold_stops.table(m_listing, m_first);
}

void BreakpointsWindow::schedule_paint()
{
    // Without this flag, restarting the timer on each request would put the paint off for as long
    // as requests come faster than every 16 ms.
    if (m_paint_pending) return;
    m_paint_pending = true;
    m_paint.start();
}

void BreakpointsWindow::paint_now()
{
    m_paint.stop();
    m_paint_pending = false;
    // Rows are taken from the bar's value, which the scroll handler copies into m_first.
    const int first = m_scroll->value();
    for (int r = 0; r < listing_rows_shown; ++r) {
        const int line = first + r;
        QString text;
        int address = -1;
        // Rows past the last line stay blank and carry no address.
        if (line <= m_listing.listing_count()) {
            text = platform::latin1(
                m_listing.line(line, static_cast<std::size_t>(std::max(m_row_chars, 0))));
            address = m_listing.row_address(line);
        }
        // setText only on a change, so unchanged rows are not re-laid out.
        if (m_rows[r]->text() != text) m_rows[r]->setText(text);
        const bool marked = address >= 0
                            && std::find(m_breakpoints.begin(), m_breakpoints.end(), address)
                                   != m_breakpoints.end();
        m_marks[r]->setVisible(marked);
        m_pc[r]->setVisible(r == m_pc_row);
    }
    for (int i = 0; i < 10; ++i)
        m_list[i]->setText(m_breakpoints[i] < empty_slot
                               ? platform::latin1(core::hex4(m_breakpoints[i]))
                               : QString());
}

void BreakpointsWindow::click_row(int row)
{
    if (row < 0 || row >= listing_rows_shown) return;
    const int line = m_scroll->value() + row;
    if (line > m_listing.listing_count()) return;
    // The address is read from the shown text, so a row cut narrower than 14 characters gives no
    // address and is not toggled.
    const int address = instruction_row_address(
        m_listing.line(line, static_cast<std::size_t>(std::max(m_row_chars, 0))));
    if (address < 0) return;
    if (!toggle_breakpoint(m_breakpoints, address))
        m_ctx.notice(QStringLiteral("You can not define more than 10 breakpoints."),
                     platform::MsgStyle::information);
    drawlines();
    paint_now();
}

void BreakpointsWindow::clear_all()
{
    m_breakpoints.fill(empty_slot);
    drawlines();
    paint_now();
}

void BreakpointsWindow::mouse_wheel(int, int rotation, int, int)
{
    // A rotation below zero scrolls down three lines, any other scrolls up three, kept within the
    // bar's range.
    m_scroll->setValue(std::clamp(m_scroll->value() + (rotation < 0 ? 3 : -3), m_scroll->minimum(),
                                  m_scroll->maximum()));
}

void BreakpointsWindow::keyPressEvent(QKeyEvent* event)
{
    // Only Shift, Ctrl and Alt are compared, so other modifier flags do not block these keys.
    const auto mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    const bool active = run_active && run_active();
    QString command;
    if (mods == Qt::NoModifier) {
        // F1 starts a run only when none is active; F2 steps and F3 stops only during one.
        if (key == Qt::Key_F1 && !active) command = shell::cmd::menustart;
        if (key == Qt::Key_F2 && active) command = shell::cmd::menustep;
        if (key == Qt::Key_F3 && active) command = shell::cmd::menustop;
    } else if (mods == Qt::ControlModifier && key >= Qt::Key_F1 && key <= Qt::Key_F6) {
        // Ctrl+F1 to Ctrl+F6 pick rate_items 0 to 5.
        command = shell::cmd::rate_items[key - Qt::Key_F1];
    }
    if (command.isEmpty()) {
        // Keys mapped to no command go on to the default handling.
        QWidget::keyPressEvent(event);
        return;
    }
    if (run_command) run_command(command);
}

bool BreakpointsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a row label counts as a click on that row and is consumed.
    if (event->type() == QEvent::MouseButtonPress)
        for (int r = 0; r < listing_rows_shown; ++r)
            if (watched == m_rows[r]) {
                click_row(r);
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

void BreakpointsWindow::update_row_chars()
{
    const int cell = QFontMetrics(m_rows[0]->font()).horizontalAdvance(QLatin1Char('0'));
    // The characters that fit are the label width over the digit width, rounded, less one: 640
    // pixels at 10 per digit gives 63.
    m_row_chars = std::max(
        static_cast<int>(std::lround(double(m_rows[0]->width()) / std::max(cell, 1))) - 1, 0);
}

void BreakpointsWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Recomputed before drawing, so the rows are cut to the new width.
    update_row_chars();
    if (m_listing_loaded) drawlines();
}

QString BreakpointsWindow::row_text(int row) const
{
    return m_rows.at(static_cast<std::size_t>(row))->text();
}

bool BreakpointsWindow::row_marked(int row) const
{
    // isVisibleTo(this) reads the mark's own state, which stays true even while the window itself
    // is hidden.
    return m_marks.at(static_cast<std::size_t>(row))->isVisibleTo(this);
}

QString BreakpointsWindow::list_label(int slot) const
{
    return m_list.at(static_cast<std::size_t>(slot))->text();
}

QString BreakpointsWindow::listing_location() const
{
    return m_location->text();
}

}   // namespace debug
