/*
 * Shows the watch list as read-only text holding only the scrolled-to slice of variables, with its
 * own scroll bar whose value is the 1-based index of the first variable shown. refreshwatch only
 * marks the formatted lines stale and starts a single-shot 16 ms timer. paint_now then formats the
 * slice from machine memory through current_lines, and colours the last three written variables
 * when tracking is on, so a burst of refreshes during a run gives one paint. write_accesses and
 * watchvariableswriteaccess pass write addresses to the list and scroll a written variable into
 * view. Clicks on the text change a variable, or delete it in delete mode. The hex, confirm and
 * track options are saved to settings when toggled and read back in on_load.
 */
#include "debug/watch_window.h"

#include "debug/debug_command_ids.h"
#include "core/batch.h"
#include "core/machine.h"
#include "debug/watch_window_dialogs.h"
#include "platform/dialog_service.h"
#include "platform/latin1.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "shell/app_context.h"
#include "shell/windows/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

namespace debug {
namespace {

constexpr int tw = shell::twips_per_pixel;
// The extra height the window takes while the delete notice is shown, converted from twips to
// pixels by integer division. delete_variable adds it and end_delete_mode takes it off again.
constexpr int delete_grow = 1050 / tw;

}   // namespace

WatchWindow::WatchWindow(shell::AppContext& ctx, shell::WindowRegistry& windows, WatchList& list,
                         QWidget* parent)
    : ToolWindowOf(ctx, windows, form_number, parent), m_list(list)
{
    setWindowTitle(QStringLiteral("Watch Variables"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    m_menus = new QMenuBar(this);
    layout->setMenuBar(m_menus);
    m_named = shell::NamedActions(m_menus);
    // "Add" is given no menu, unlike every other command here, and runs the same add_variable as
    // Ctrl+N under Variables.
    m_named.add_command(nullptr, cmd::menuadd0, QStringLiteral("Add"), {},
                        [this] { add_variable(); });
    QMenu* vars = m_named.add_menu(cmd::menu1, QStringLiteral("Variables"));
    m_named.add_command(vars, cmd::menuadd, QStringLiteral("Add New Variable"),
                        QKeySequence(Qt::CTRL | Qt::Key_N), [this] { add_variable(); });
    // Ctrl+C is bound to changing a value; the Copy command under Options has no shortcut.
    m_named.add_command(vars, cmd::menuchange, QStringLiteral("Change Variable Value"),
                        QKeySequence(Qt::CTRL | Qt::Key_C), [this] { change_variable(); });
    m_named.add_command(vars, cmd::menudelete, QStringLiteral("Delete Variable"),
                        QKeySequence(Qt::CTRL | Qt::Key_D), [this] { delete_variable(); });
    QMenu* options = m_named.add_menu(cmd::menu2, QStringLiteral("Options"));
    m_hex = m_named.add_action(options, cmd::menuhex, QStringLiteral("Display HEX Values"),
                               QKeySequence(Qt::CTRL | Qt::Key_H));
    m_confirm = m_named.add_action(options, cmd::menuconfirm, QStringLiteral("Confirm Delete"));
    m_track =
        m_named.add_action(options, cmd::menutrack, QStringLiteral("Track Variable Write Access"));
    // These are checkable toggles whose triggered handlers receive the new checked state; on_load
    // sets their initial checks from settings without triggering them.
    for (QAction* a : {m_hex, m_confirm, m_track}) a->setCheckable(true);
    // Hex is kept as "ON"/"OFF" text because format_watch_lines takes it in that form. It is the
    // only option whose handler refreshes at once, since it changes the text shown.
    connect(m_hex, &QAction::triggered, this, [this](bool on) {
        m_opt_hex = on ? "ON" : "OFF";
        m_ctx.settings.save_setting("Watch HEX Values", m_opt_hex);
        refreshwatch();
    });
    connect(m_confirm, &QAction::triggered, this, [this](bool on) {
        m_opt_confirm = on ? "ON" : "OFF";
        m_ctx.settings.save_setting("Watch Confirm Delete", m_opt_confirm);
    });
    connect(m_track, &QAction::triggered, this, [this](bool on) {
        m_opt_track = on;
        // Tracking is stored as a long, 1 or 0, and on_load reads anything but 1 as off.
        m_ctx.settings.save_setting_long("Watch Variables Track Write Access", on ? 1 : 0);
    });
    m_named.add_command(options, cmd::menucopy, QStringLiteral("Copy"), {},
                        [this] { copy_lines(); });
    options->addSeparator();
    m_named.add_command(options, cmd::menusortlocation, QStringLiteral("Sort By Location"), {},
                        [this] { sort_command(WatchSort::location); });
    m_named.add_command(options, cmd::menusortname, QStringLiteral("Sort By Name"), {},
                        [this] { sort_command(WatchSort::name); });
    m_named.add_command(options, cmd::menusortaddress, QStringLiteral("Sort By Address"), {},
                        [this] { sort_command(WatchSort::address); });
    m_named.add_command(options, cmd::menusorttype, QStringLiteral("Sort By Type"), {},
                        [this] { sort_command(WatchSort::type); });

    auto* row = new QHBoxLayout;
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setUndoRedoEnabled(false);
    // Tab stops are two spaces wide in the display's own font.
    m_text->setTabStopDistance(QFontMetricsF(m_text->font()).horizontalAdvance(QLatin1Char(' '))
                               * 2);
    // eventFilter turns releases of the left mouse button on the viewport into click_line calls.
    m_text->viewport()->installEventFilter(this);
    // The text edit's own vertical scroll bar is off. This bar instead picks the first variable,
    // so the document never holds more than the visible slice. The range stays 1..1 until
    // refreshwatch sets the maximum to the watch count.
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setRange(1, 1);
    m_scroll->setPageStep(10);
    row->addWidget(m_text);
    row->addWidget(m_scroll);
    layout->addLayout(row);
    auto* bottom = new QHBoxLayout;
    m_on_top = new QCheckBox(QStringLiteral("Always On Top"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setDefault(true);
    bottom->addWidget(m_on_top);
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
    m_delete_notice = new QFrame(this);
    m_delete_notice->setAutoFillBackground(true);
    m_delete_notice->setStyleSheet(QStringLiteral("background: rgb(255,192,192)"));
    auto* notice = new QVBoxLayout(m_delete_notice);
    notice->setSpacing(0);
    for (const char* t : {"Delete mode turned ON!", "To delete a variable",
                          "click on its line on the display.", "To turn OFF delete mode"})
        notice->addWidget(new QLabel(QString::fromLatin1(t), m_delete_notice), 0, Qt::AlignHCenter);
    auto* here = new QPushButton(QStringLiteral("click HERE!"), m_delete_notice);
    here->setStyleSheet(QStringLiteral("background: rgb(255,128,128); border: none"));
    notice->addWidget(here, 0, Qt::AlignHCenter);
    layout->addWidget(m_delete_notice);
    m_delete_notice->hide();
    connect(here, &QPushButton::clicked, this, &WatchWindow::end_delete_mode);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // Close is this window's default and cancel button, as a dialog's would be.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Escape)})
        connect(new QShortcut(key, this), &QShortcut::activated, m_close, &QPushButton::click);
    // Every change of scroll value refreshes, which re-formats the slice from the new first
    // variable.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { refreshwatch(); });
    join_on_top(m_on_top);
    using look::ThemeColor;
    set_theme_table({{{this}, ThemeColor::back, std::nullopt},
                     {{m_on_top}, ThemeColor::control_back, ThemeColor::control_fore}});
    // One change dialog lives as long as the window; open_dialog reuses it each time, and its
    // changed callback redraws after a write to memory.
    m_change = new ChangeValueDialog(ctx, list, this);
    m_change->changed = [this] { refreshwatch(); };
    run_modal = [](QDialog& d) { d.exec(); };
    m_paint.setSingleShot(true);
    m_paint.setInterval(16);   // at most the screen's rate
    // The timer is single-shot, and refreshes start it only when it is idle, so at most one paint
    // follows each 16 ms window.
    connect(&m_paint, &QTimer::timeout, this, &WatchWindow::paint_now);
    resize(2880 / tw, 5580 / tw);
    setMinimumSize(3000 / tw, 5000 / tw);
    keep_size(shell::KeptSize::client);
}

// Settings default to hex OFF, confirm ON and track 1. The visible-line count is set before the
// first refresh, and paint_now runs directly so the window does not open blank for one timer
// interval.
void WatchWindow::on_load()
{
    m_delete_mode = false;
    m_opt_hex = m_ctx.settings.get_setting("Watch HEX Values", "OFF");
    m_opt_confirm = m_ctx.settings.get_setting("Watch Confirm Delete", "ON");
    m_opt_track = m_ctx.settings.get_setting_long("Watch Variables Track Write Access", 1) == 1;
    m_hex->setChecked(m_opt_hex == "ON");
    m_confirm->setChecked(m_opt_confirm == "ON");
    m_track->setChecked(m_opt_track);
    // Clears the list's record of recent writes, so no line opens coloured from an earlier
    // session.
    m_list.reset_tracking();
    m_text->clear();
    update_visible_lines();
    refreshwatch();
    paint_now();
}

void WatchWindow::on_unload()
{
    // Delete mode is ended first so the menus and the window's height come back before it closes.
    // The change dialog is then rejected; its save_place skips it when it is not visible.
    if (m_delete_mode) end_delete_mode();
    m_change->reject();
}

void WatchWindow::update_visible_lines()
{
    const int line = QFontMetrics(m_text->font()).lineSpacing();
    // The line count is the viewport height over the line spacing, less one. For example, 170 px
    // with 17 px lines gives 10 - 1 = 9. Any viewport under two lines still gives 1, and max(line,
    // 1) keeps a zero spacing from dividing.
    m_visible_lines = std::max(m_text->viewport()->height() / std::max(line, 1) - 1, 1);
}

void WatchWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update_visible_lines();
    if (is_loaded()) refreshwatch();
}

void WatchWindow::refreshwatch()
{
    // paint_now reads this flag to clear the display when the list is empty.
    m_empty = m_list.entries().empty();
    if (!m_empty) {
        const int count = m_list.watch_count();
        // The blocker lasts to the end of this block. Clamping the value in setMaximum, and any
        // scroll made by watchvariableswriteaccess, therefore do not re-enter refreshwatch through
        // valueChanged.
        const QSignalBlocker block(m_scroll);
        m_scroll->setMaximum(count);
        // A page is a tenth of the list: 25 variables give a step of 2, and 10 or fewer give 1.
        m_scroll->setPageStep(count <= 10 ? 1 : count / 10);
        m_lines_stale = true;   // made when shown or clicked: a run may refresh far more often
        // A scroll made here is silent, so the paint picks up the new first variable only because
        // the lines are already stale and current_lines reads the scroll value when it formats.
        watchvariableswriteaccess();
    }
    // The timer is not restarted when it is already running, so steady refreshes cannot keep
    // pushing the paint back.
    if (!m_paint.isActive()) m_paint.start();
}

const WatchLines& WatchWindow::current_lines()
{
    if (m_lines_stale) {
        // The display shows one line more than it counts as visible.
        m_lines = format_watch_lines(m_list, m_scroll->value(), m_ctx.machine.memory, m_opt_hex,
                                     m_visible_lines + 1);
        m_lines_stale = false;
    }
    return m_lines;
}

void WatchWindow::watchvariableswriteaccess()
{
    if (!m_opt_track) return;
    // While write_accesses scrolls, the refresh triggered by that scroll sees the address of the
    // step being replayed instead of the machine's last write.
    const int address = m_given_write >= 0 ? m_given_write : m_ctx.machine.last_write_address;
    // write_access returns the 1-based index of the watched variable written, or 0 when the
    // address is not watched.
    if (const int i = m_list.write_access(address)) scroll_to_variable(i);
}

const std::uint8_t* WatchWindow::write_marks() const
{
    // With tracking off, the shared core::no_address table stands in for the list's marks.
    return m_opt_track ? m_list.watched_addresses() : core::no_address.data();
}

void WatchWindow::write_accesses(std::span<const std::uint16_t> addresses)
{
    if (!m_opt_track) return;
    // The scroll bar is asked again only after a scroll, the paint timer once. A
    // scroll refreshes the window, which then sees the write of the step given.
    int first = m_scroll->value();
    bool colours_moved = false;
    for (const std::uint16_t address : addresses) {
        const int i = m_list.write_access(address);
        if (i == 0) continue;
        // A written variable already on screen only moves the colours. For example, with first 5
        // and 9 visible lines, indices 5 to 13 set the flag and 14 scrolls. The single paint for
        // all of them is started after the loop.
        if (first <= i && i < first + m_visible_lines) {
            colours_moved = true;
            continue;
        }
        // This scroll is not blocked, so setValue refreshes, and watchvariableswriteaccess then
        // uses this address. Resetting it to -1 afterwards makes later refreshes use the machine's
        // last write again.
        m_given_write = address;
        scroll_to_variable(i);
        m_given_write = -1;
        first = m_scroll->value();
    }
    if (colours_moved && !m_paint.isActive()) m_paint.start();
}

void WatchWindow::scroll_to_variable(int index)
{
    const int value = m_scroll->value();
    // The variable is already among the visible lines, so only a repaint is needed for the new
    // colours.
    if (value <= index && index < value + m_visible_lines) {
        if (!m_paint.isActive()) m_paint.start();   // the colours moved
        return;
    }
    // The variable is put mid-window. With 9 visible lines, index 30 gives first 26; index 3 gives
    // -1, which is raised to 1.
    set_scroll_value(std::max(index - m_visible_lines / 2, 1));
}

void WatchWindow::set_scroll_value(int value)
{
    if (value != m_scroll->value()) m_scroll->setValue(value);   // redraws
}

void WatchWindow::paint_now()
{
    // Stopping the timer lets a direct call cancel a paint that is already pending.
    m_paint.stop();
    if (m_empty) {
        m_text->clear();
        return;
    }
    // New text starts black, whatever colour the caret last stood in.
    QTextCharFormat black;
    black.setForeground(QColor(0, 0, 0));
    m_text->setCurrentCharFormat(black);
    const WatchLines& lines = current_lines();
    m_text->setPlainText(platform::latin1(lines.text));
    // With everything selected, setCurrentCharFormat applies black to the whole document and not
    // only at the caret. Lines stay all black when tracking is off.
    m_text->selectAll();
    m_text->setCurrentCharFormat(black);
    m_text->moveCursor(QTextCursor::Start);
    if (!m_opt_track) return;
    // Each role colours the line of its own entry, so an entry the display skips
    // shifts nothing; a later role wins.
    const WatchTracking& t = m_list.tracking;
    const std::pair<int, QColor> roles[] = {{t.written_prev2, QColor(128, 128, 128)},
                                            {t.written_prev, QColor(150, 0, 150)},
                                            {t.written, QColor(0, 0, 255)}};
    // Only the counted visible lines are coloured, although current_lines formats one more.
    const int shown = std::min<int>(static_cast<int>(lines.line_entries.size()), m_visible_lines);
    for (const auto& [entry, colour] : roles) {
        for (int line = 0; line < shown; ++line) {
            // An entry of 0 marks a role with no write recorded, so it colours nothing.
            if (entry == 0 || lines.line_entries[static_cast<std::size_t>(line)] != entry) continue;
            QTextCursor c(m_text->document()->findBlockByNumber(line));
            c.select(QTextCursor::BlockUnderCursor);
            QTextCharFormat f;
            f.setForeground(colour);
            // mergeCharFormat changes only the foreground, leaving the rest of the line's format
            // alone.
            c.mergeCharFormat(f);
        }
    }
    m_text->moveCursor(QTextCursor::Start);
}

QColor WatchWindow::line_colour(int line) const
{
    const QTextBlock b = m_text->document()->findBlockByNumber(line);
    // A line past the end of the document gives a default, invalid QColor.
    if (!b.isValid()) return {};
    QTextCursor c(b);
    // A cursor's charFormat is that of the character before it, so the cursor steps past the first
    // character to read the line's own colour.
    c.movePosition(QTextCursor::NextCharacter);
    return c.charFormat().foreground().color();
}

bool WatchWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            const int line = m_text->cursorForPosition(me->position().toPoint()).blockNumber();
            m_close->setFocus();
            click_line(line);
        }
        // Releases of every mouse button on the viewport are consumed, not only left clicks.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WatchWindow::click_line(int line)
{
    const WatchLines& lines = current_lines();
    // Clicks below the last formatted line, or on an empty list, do nothing.
    if (line < 0 || line >= static_cast<int>(lines.line_entries.size()) || m_empty) return;
    const int idx = lines.line_entries[static_cast<std::size_t>(line)];
    // Line entries are 1-based, so idx - 1 indexes entries(); only indices up to watch_count are
    // acted on.
    if (idx > m_list.watch_count()) return;
    const std::string name = m_list.entries()[static_cast<std::size_t>(idx - 1)].name;
    if (m_delete_mode) {
        // The question box is shown only when the confirm option is "ON"; otherwise the
        // short-circuit deletes without asking.
        const bool yes =
            m_opt_confirm != "ON"
            || m_ctx.dialogs.message_box(QStringLiteral("Do you want to delete variable '")
                                             + platform::latin1(name) + QStringLiteral("'?"),
                                         platform::MsgStyle::question)
                   == platform::Answer::yes;
        if (yes) m_list.watch_delete(name);
    } else {
        // ChangeValueDialog::open_dialog reads this setting back to preselect the clicked
        // variable.
        m_ctx.settings.save_setting("Watch Variables Last Change", name);
        m_change->open_dialog();
    }
    // The refresh runs whether or not anything was deleted or changed.
    refreshwatch();
}

void WatchWindow::mouse_wheel(int, int rotation, int, int)
{
    // A negative rotation scrolls three variables down and a positive one three up, clamped to the
    // range. For example, value 2 with an upward turn gives clamp(-1, 1, max) = 1.
    set_scroll_value(std::clamp(m_scroll->value() + (rotation < 0 ? 3 : -3), m_scroll->minimum(),
                                m_scroll->maximum()));
}

bool WatchWindow::program_loaded()
{
    // An unset callback counts the same as an empty path.
    if (program_file && !program_file().empty()) return true;
    m_ctx.notice(QStringLiteral("No program loaded."), platform::MsgStyle::information);
    return false;
}

void WatchWindow::add_variable()
{
    if (!program_loaded()) return;
    // The dialog lives on the stack, so run_modal must return only after it closes; the default
    // exec does.
    AddVariableDialog d(m_ctx, m_list, this);
    d.added = [this] { refreshwatch(); };
    run_modal(d);
}

void WatchWindow::change_variable()
{
    if (!program_loaded()) return;
    if (m_list.entries().empty()) {
        m_ctx.notice(QStringLiteral("No variables defined."), platform::MsgStyle::information);
        return;
    }
    m_change->open_dialog();
}

void WatchWindow::delete_variable()
{
    if (!program_loaded()) return;
    if (m_list.entries().empty()) {
        m_ctx.notice(QStringLiteral("No variables defined."), platform::MsgStyle::information);
        return;
    }
    // A second request while delete mode is already on changes nothing.
    if (m_delete_mode) return;
    m_delete_mode = true;
    // Every top-level menu-bar action is disabled, including "Add" and both menus, until
    // end_delete_mode enables them all again.
    for (QAction* a : m_menus->actions()) a->setEnabled(false);
    m_on_top->setEnabled(false);
    m_delete_notice->show();
    resize(width(), height() + delete_grow);
}

void WatchWindow::end_delete_mode()
{
    if (!m_delete_mode) return;
    m_delete_mode = false;
    for (QAction* a : m_menus->actions()) a->setEnabled(true);
    m_on_top->setEnabled(true);
    m_delete_notice->hide();
    // The shrink never goes below the minimum height, so a window resized smaller in the meantime
    // is not cut under it.
    resize(width(), std::max(height() - delete_grow, minimumHeight()));
    m_close->setFocus();
}

void WatchWindow::toggle_hex()
{
    // trigger flips the check and emits triggered, running the same handler and saving as a menu
    // click. The same holds for the other two toggles.
    m_hex->trigger();
}

void WatchWindow::toggle_confirm()
{
    m_confirm->trigger();
}

void WatchWindow::toggle_track()
{
    m_track->trigger();
}

void WatchWindow::copy_lines()
{
    if (m_list.entries().empty()) return;
    // The copy starts at the first variable whatever the scroll position, with format_watch_lines'
    // default line count, and it formats the values of memory at the time of the copy.
    QApplication::clipboard()->setText(
        platform::latin1(format_watch_lines(m_list, 1, m_ctx.machine.memory, m_opt_hex).text));
}

void WatchWindow::sort_command(WatchSort ascending)
{
    // The new mode is derived from the stored one and the chosen key, saved as a long, and then
    // applied to the list.
    const WatchSort sort = next_sort_mode(
        watch_sort_of(m_ctx.settings.get_setting_long("Watch Variables Sort", 0)), ascending);
    m_ctx.settings.save_setting_long("Watch Variables Sort", static_cast<int>(sort));
    m_list.watch_sort(sort);
    refreshwatch();
}

}   // namespace debug
