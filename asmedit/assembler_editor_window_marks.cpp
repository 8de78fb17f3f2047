// Bookmarks, source breakpoints, the help panel and code tracking.
#include "editor/editor_shell.h"
#include "asmedit/asmedit_command_ids.h"
#include "asmedit/assembler_editor_window.h"
#include "asmedit/code_tracking.h"
#include "core/machine.h"
#include "platform/latin1.h"
#include "platform/dialog_service.h"
#include "platform/number_text.h"
#include "platform/settings_store.h"
#include "platform/source_editor_widget.h"
#include "shell/app_context.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <charconv>
#include <sstream>

namespace asmedit {
namespace {

constexpr int panel_line_height = 16;

std::vector<int> lines_of(const QString& list)
{
    return platform::parse_mark_list(platform::latin1_bytes(list));
}

// Forwards clicks on the panel's lines and wheel turns over the panel.
class PanelEvents : public QObject {
public:
    PanelEvents(QObject* parent, std::function<void(int)> click, std::function<void(int)> wheel)
        : QObject(parent), m_click(std::move(click)), m_wheel(std::move(wheel))
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            const QVariant i = o->property("hpanel_line");
            if (i.isValid()) {
                m_click(i.toInt());
                return true;
            }
        } else if (e->type() == QEvent::Wheel) {
            const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
            if (dy != 0) m_wheel(dy > 0 ? -1 : 1);
            return true;
        }
        return false;
    }

private:
    std::function<void(int)> m_click;
    std::function<void(int)> m_wheel;
};

const char* const info_lines[] = {
    "When the bookmarks and/or breakpoints are enabled, the special marks column in the editor "
    "will be displayed (it is also used for the Assembler Code Tracking feature).",
    "Left click on the marks column will toggle bookmark for the corresponding line. Right mouse "
    "click on the marks column will toggle breakpoint for the corresponding line.",
    "Left mouse click on the line numbers column will select the whole corresponding line of "
    "code in the editor, and this feature can be used as editing aid to easily copy/cut lines "
    "from one place to another. Right click moves cursor position to the beginning of the line.",
    "",
    "When bookmarks (and/or breakpoints) are enabled, the special 'Navigate to bookmarks and "
    "breakpoints' button will be displayed in the editor bottom right corner.",
    "Left click on the B-button will display the list of bookmarks in the Help Panel, for easy "
    "navigation through the code with a single click. Right mouse click on the B-button will "
    "display the list of breakpoints.",
    "Along with the line number, first 30 characters of the assembler code line will be quoted "
    "in the Help Panel.",
    "",
    "The breakpoints feature requires the code to be assembled and loaded into the simulator.",
    "Also, Assembler Code Tracking option must be turned on.",
    "Breakpoints can be added or removed even after the code assembly.",
    "If the assembler code has been modified, it needs to be assembled again for the proper "
    "operation of the breakpoints.",
    "When the assembler code line marked with a breakpoint has been reached during the code "
    "simulation, the simulation rate will be switched to Step By Step.",
};

}   // namespace

void AssemblerEditorWindow::build_marks_menus()
{
    using K = QKeySequence;
    QMenu* bm = menu(cmd::menubookmarks);
    QMenu* bp = menu(cmd::menubreakpoints);
    m_named.add_command(bm, cmd::menutogglebookmark, "Toggle Bookmark", K(Qt::CTRL | Qt::Key_B),
                        [this] { m_source->toggle_bookmark(m_source->caret_line()); });
    m_named.add_command(bm, cmd::menuclearbookmarks, "Clear All Bookmarks", K(),
                        [this] { m_source->remove_all_bookmarks(); });
    m_named.add_command(
        bm, cmd::menuprevbookmark, "Previous Bookmark", K(Qt::CTRL | Qt::Key_F11),
        [this] { m_source->goto_previous_marker(platform::SourceEditor::bookmark); });
    m_named.add_command(bm, cmd::menunextbookmark, "Next Bookmark", K(Qt::CTRL | Qt::Key_F12),
                        [this] { m_source->goto_next_marker(platform::SourceEditor::bookmark); });
    m_named.add_command(bp, cmd::menutogglebreakpoint, "Toggle Breakpoint", K(Qt::CTRL | Qt::Key_K),
                        [this] {
                            m_source->toggle_breakpoint(m_source->caret_line());
                            assembler_breakpoints();
                        });
    m_named.add_command(bp, cmd::menuclearbreakpoints, "Clear All Breakpoints", K(), [this] {
        m_source->remove_all_breakpoints();
        assembler_breakpoints();
    });
    m_named.add_command(
        bp, cmd::menuprevbreakpoint, "Previous Breakpoint", K(Qt::CTRL | Qt::Key_F5),
        [this] { m_source->goto_previous_marker(platform::SourceEditor::breakpoint); });
    m_named.add_command(bp, cmd::menunextbreakpoint, "Next Breakpoint", K(Qt::CTRL | Qt::Key_F6),
                        [this] { m_source->goto_next_marker(platform::SourceEditor::breakpoint); });

    QMenu* options = menu(cmd::menu4);
    options->addSeparator();
    auto check = [&](const char* name, const char* caption, std::function<void()> f) {
        QAction* a = m_named.add_command(options, name, caption, K(), std::move(f));
        a->setCheckable(true);
    };
    add_marks_options(options, "Save Bookmarks And Breakpoints In ASM File");
    m_named.add_command(options, cmd::menumarksinfo, "Info On Bookmarks And Breakpoints", K(),
                        [this] {
                            QString text;
                            for (const char* l : info_lines)
                                text += QString::fromLatin1(l) + QStringLiteral("\r\n");
                            m_ctx.dialogs.message_box(text, platform::MsgStyle::information);
                        });
    options->addSeparator();
    check(cmd::menuasstracking, "Assembler Code Tracking", [this] { toggle_tracking(); });
    check(cmd::menuassmarknext, "Mark Next Instruction", [this] { toggle_mark_next(); });
    check(cmd::menuassfocus, "Keep In Focus", [this] { toggle_keep_in_focus(); });
    m_named.add_command(options, cmd::menuassmode, "Display Mode", K(),
                        [this] { change_display_mode(); });

    connect(m_source, &platform::SourceEditor::marks_column_click, this,
            [this](int button, int line) {
                m_source->caret_to_line_start(line);
                if (button == 1 && m_bookmarks_enabled) m_source->toggle_bookmark(line);
                if (button == 2 && m_breakpoints_enabled) {
                    m_source->toggle_breakpoint(line);
                    assembler_breakpoints();
                }
            });
    connect(m_source, &platform::SourceEditor::navigate_button_click, this,
            &AssemblerEditorWindow::navigate);
    connect(m_source, &platform::SourceEditor::new_line, this, [this] { hpanel_hide(); });
    connect(m_source, &platform::SourceEditor::mouse_up, this, [this] { hpanel_hide(); });
    connect(m_source, &platform::SourceEditor::key_down, this, [this](int key) {
        if (key == Qt::Key_Backspace || key == Qt::Key_PageUp || key == Qt::Key_PageDown
            || key == Qt::Key_Up || key == Qt::Key_Down)
            hpanel_hide();
    });
}

void AssemblerEditorWindow::toggle_option(bool& value, const char* setting, const char* action_name)
{
    value = !value;
    m_ctx.settings.save_setting_long(setting, value ? 1 : 0);
    if (action_name) action(QString::fromLatin1(action_name))->setChecked(value);
}

void AssemblerEditorWindow::apply_marks_options()
{
    action(cmd::menusavemarks)->setChecked(m_save_marks);
    action(cmd::menuenablebookmarks)->setChecked(m_bookmarks_enabled);
    menu(cmd::menubookmarks)->setEnabled(m_bookmarks_enabled);
    action(cmd::menuenablebreakpoints)->setChecked(m_breakpoints_enabled);
    menu(cmd::menubreakpoints)->setEnabled(m_breakpoints_enabled);
    if (!m_bookmarks_enabled) m_source->remove_all_bookmarks();
    if (!m_breakpoints_enabled) {
        m_source->remove_all_breakpoints();
        assembler_breakpoints();
    }
    set_marks_column_mode();
}

void AssemblerEditorWindow::assembler_breakpoints()
{
    m_break_addrs.clear();
    if (!m_shell.sim_running() || !asm_tracking_valid()) return;
    const std::vector<int> lines = lines_of(m_source->breakpoint_list());
    m_break_addrs = break_addresses(lines, m_assembly->asm_line_of_address);
}

// ---- the help panel ----

void AssemblerEditorWindow::build_help_panel()
{
    m_hpanel_box = new QFrame(centralWidget());
    m_hpanel_box->setAutoFillBackground(true);
    auto* events = new PanelEvents(
        this, [this](int i) { hpanel_click(i); }, [this](int n) { hpanel_wheel(n); });
    m_hpanel_box->installEventFilter(events);
    for (int i = 0; i < 10; ++i) {
        auto* l = new QLabel(m_hpanel_box);
        l->setProperty("hpanel_line", i);
        l->setAutoFillBackground(true);
        l->move(6, 4 + i * panel_line_height);
        l->installEventFilter(events);
        m_hpanel_labels.push_back(l);
    }
    m_hpanel_up = new QLabel(QStringLiteral("<"), m_hpanel_box);
    m_hpanel_down = new QLabel(QStringLiteral(">"), m_hpanel_box);
    m_hpanel_box->hide();
}

QLabel* AssemblerEditorWindow::hpanel_line(int i) const
{
    return i >= 0 && i < static_cast<int>(m_hpanel_labels.size()) ? m_hpanel_labels[i] : nullptr;
}

void AssemblerEditorWindow::navigate(int button)
{
    if (button != 1 && button != 2) return;
    const bool books = button == 1;
    const QString list = books ? m_source->bookmark_list() : m_source->breakpoint_list();
    const std::string prefix = books ? "bookmark line " : "breakpoint line ";
    m_hpanel.entries.clear();
    if (list.isEmpty()) {
        m_hpanel.entries.push_back(books ? "There are no defined bookmarks in the editor..."
                                         : "There are no defined breakpoints in the editor...");
        hpanel_show(2, editor::HelpPanelKind::note);
        return;
    }
    const QStringList fields = list.split(QLatin1Char(','));
    for (int i = 1; i < fields.size(); ++i) {
        const std::string field = platform::latin1_bytes(fields[i]);
        const int n = platform::rounded_int(platform::leading_number(field));
        m_hpanel.entries.push_back(editor::navigation_entry(
            prefix, field, platform::latin1_bytes(m_source->line_text(n))));
    }
    const int count = static_cast<int>(m_hpanel.entries.size());
    hpanel_show(count < 10 ? count + 1 : 10, editor::HelpPanelKind::navigation);
}

void AssemblerEditorWindow::hpanel_show(int lines, editor::HelpPanelKind kind)
{
    if (!m_hpanel_enabled && kind != editor::HelpPanelKind::navigation) return;
    m_hpanel.show(lines);
    const QFontMetrics fm(m_hpanel_labels[0]->font());
    int widest = 0;
    for (const std::string& e : m_hpanel.entries)
        widest = std::max(widest, fm.horizontalAdvance(QString::fromLatin1(e.c_str())));
    m_hpanel_width = widest + 15;
    for (int i = 0; i < 10; ++i) m_hpanel_labels[i]->setVisible(i < m_hpanel.lines);
    m_hpanel_box->resize(m_hpanel_box->width(), 4 + (m_hpanel.lines - 1) * panel_line_height + 21);
    const QColor back(32, 32, 32);
    const QColor fore = kind == editor::HelpPanelKind::navigation && m_hpanel_colour_mode == 1
                            ? QColor(255, 128, 0)
                            : QColor(224, 224, 224);
    QPalette p = m_hpanel_box->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    m_hpanel_box->setPalette(p);
    for (QLabel* l : m_hpanel_labels) {
        l->setPalette(p);
        l->setToolTip(kind == editor::HelpPanelKind::note
                          ? QStringLiteral("Click to close note...")
                          : QStringLiteral("Select line to navigate to..."));
    }
    m_hpanel_up->setPalette(p);
    m_hpanel_down->setPalette(p);
    m_hpanel_kind = kind;
    m_hpanel_visible = true;
    hpanel_fill();
    hpanel_layout();
}

void AssemblerEditorWindow::hpanel_fill()
{
    m_hpanel.scroll(0);
    m_hpanel_up->setVisible(m_hpanel.more_above());
    m_hpanel_down->setVisible(m_hpanel.more_below());
    for (int i = 0; i < 10; ++i)
        m_hpanel_labels[i]->setText(QString::fromLatin1(m_hpanel.line(i).c_str()));
}

void AssemblerEditorWindow::hpanel_layout()
{
    if (!m_hpanel_box) return;
    m_hpanel_width = std::max(m_hpanel_width, 85);
    for (QLabel* l : m_hpanel_labels) l->resize(m_hpanel_width, panel_line_height);
    m_hpanel_box->resize(m_hpanel_width + 12, m_hpanel_box->height());
    const QRect src = m_source->geometry();
    m_hpanel_box->move(src.x() + src.width() - m_hpanel_width - 31,
                       src.y() + src.height() - m_hpanel_box->height() - 20);
    m_hpanel_up->move(m_hpanel_width, 2);
    m_hpanel_down->move(m_hpanel_width, 4 + (m_hpanel.lines - 1) * panel_line_height);
    m_hpanel_box->setVisible(m_hpanel_visible);
    if (m_hpanel_visible) m_hpanel_box->raise();
}

void AssemblerEditorWindow::hpanel_hide()
{
    if (!m_hpanel_visible) return;
    m_hpanel_visible = false;
    hpanel_layout();
}

void AssemblerEditorWindow::hpanel_wheel(int notches)
{
    m_hpanel.scroll(m_hpanel.wheel_step() * notches);
    hpanel_fill();
}

void AssemblerEditorWindow::hpanel_click(int i)
{
    const std::string text = m_hpanel.line(i);
    if (m_hpanel_kind == editor::HelpPanelKind::navigation && !text.empty()) {
        const int line = editor::navigation_line(text);
        if (line > 0) m_source->goto_line(line);
    }
    hpanel_hide();
}

// ---- code tracking ----

bool AssemblerEditorWindow::asm_tracking_valid() const
{
    return m_assembly && m_assembly->asm_tracking_valid && !m_tables_stale_for_run;
}

int AssemblerEditorWindow::asm_line_of_address(std::uint16_t a) const
{
    if (!m_assembly || a >= m_assembly->asm_line_of_address.size()) return 0;
    return m_assembly->asm_line_of_address[a];
}

int AssemblerEditorWindow::asm_row_of_address(std::uint16_t a) const
{
    if (!m_assembly || a >= m_assembly->asm_row_of_address.size()) return 0;
    return m_assembly->asm_row_of_address[a];
}

void AssemblerEditorWindow::marks_clear()
{
    m_source->clear_tracking_marks();
    m_listing->clear_tracking_marks();
}

void AssemblerEditorWindow::marks_set(std::uint16_t address)
{
    m_asm_mark_address = address;
    const int line = asm_line_of_address(address), row = asm_row_of_address(address);
    m_source->mark_current_instruction(line);
    if (m_listing_tracking_marks) m_listing->mark_current_instruction(row);
    if (m_asm_keep_in_focus) {
        m_source->scroll_to_line(line);
        m_listing->scroll_to_line(row);
    }
}

void AssemblerEditorWindow::marks_set_next(std::uint16_t address)
{
    if (!m_asm_mark_next) return;
    const int line = asm_line_of_address(address);
    if (m_asm_keep_in_focus) m_source->scroll_to_line(line);
    m_asm_mark_address = address;
    m_source->mark_next_instruction(line);
}

const std::uint8_t* AssemblerEditorWindow::asm_tracking_stops()
{
    const auto pane = [](const std::vector<std::int32_t>& lines, const platform::SourceEditor& e) {
        return shell::TrackingStops::Pane{lines, e.lines(), e.first_visible_line(),
                                          e.lines_on_screen()};
    };
    std::array<shell::TrackingStops::Pane, 2> panes;
    std::size_t shown = 0;
    if (asm_tracking_valid()) {   // else marks_set and marks_set_next are not called
        panes = {pane(m_assembly->asm_line_of_address, *m_source),
                 pane(m_assembly->asm_row_of_address, *m_listing)};
        shown = panes.size();
    }
    return m_tracking_stops.table({panes.data(), shown}, m_break_addrs, m_asm_keep_in_focus);
}

void AssemblerEditorWindow::set_marks_column_mode()
{
    const bool marks = m_bookmarks_enabled || m_breakpoints_enabled;
    const auto modes = marks_column_modes(marks, m_asm_tracking, m_tracking_display_mode);
    if (modes) {
        m_source->set_marks_column_mode(modes->source);
        m_listing->set_marks_column_mode(modes->listing);
    }
    m_listing_tracking_marks = m_listing->marks_column_mode() != platform::MarksColumn::none;
}

void AssemblerEditorWindow::toggle_tracking()
{
    toggle_option(m_asm_tracking, "Assembler Code Tracking", cmd::menuasstracking);
    if (!m_asm_tracking) {
        marks_clear();
        m_asm_mark_address = 0;
        if (m_assembly) {
            m_assembly->asm_tracking_valid = false;
            m_assembly->asm_line_of_address.assign(1, 0);
            m_assembly->asm_row_of_address.assign(1, 0);
            m_tracking_stops.reset();
        }
    }
    set_marks_column_mode();
}

void AssemblerEditorWindow::toggle_mark_next()
{
    toggle_option(m_asm_mark_next, "Assembler Code Tracking Mark Next", cmd::menuassmarknext);
}

void AssemblerEditorWindow::toggle_keep_in_focus()
{
    toggle_option(m_asm_keep_in_focus, "Assembler Code Tracking Keep In Focus", cmd::menuassfocus);
    if (m_asm_keep_in_focus && asm_tracking_valid()) {
        const auto a = static_cast<std::uint16_t>(m_asm_mark_address);
        m_source->scroll_to_line(asm_line_of_address(a));
        m_listing->scroll_to_line(asm_row_of_address(a));
    }
}

void AssemblerEditorWindow::change_display_mode()
{
    const QString answer = m_ctx.dialogs.input_box(
        QStringLiteral("Please select display mode\r\nfor assembler code tracking [1-4]:\r\n"
                       "1 - Display mode 1 (source panel only)\r\n"
                       "2 - Display mode 1 (listing panel included; slower)\r\n"
                       "3 - Display mode 2 (source panel only)\r\n"
                       "4 - Display mode 2 (listing panel included; slower)\r\n"),
        QString::number(m_tracking_display_mode + 1));
    const int v = platform::rounded_int(platform::leading_number(platform::latin1_bytes(answer)));
    if (v < 1 || v > 4) return;
    m_tracking_display_mode = v - 1;
    m_ctx.settings.save_setting_long("Assembler Code Tracking Display Mode", v - 1);
    set_marks_column_mode();
}

void AssemblerEditorWindow::check_tables_against_memory()
{
    // An assembly during a run: its tables describe the new source, while memory holds
    // the program that runs. Where they differ, lines would be marked wrongly.
    m_tables_stale_for_run = false;
    if (!m_shell.sim_running() || !m_assembly || !m_assembly->asm_tracking_valid) return;
    for (const assembler::LineRecord& r : m_assembly->lines) {
        std::istringstream bytes(r.opcodes);
        std::string b;
        int offset = 0;
        while (bytes >> b) {
            const auto a = static_cast<std::uint16_t>(r.address + offset++);
            unsigned v = 0;
            std::from_chars(b.data(), b.data() + b.size(), v, 16);
            if (m_ctx.machine.memory[a] != static_cast<std::uint8_t>(v)) {
                m_tables_stale_for_run = true;
                marks_clear();
                return;
            }
        }
    }
}

}   // namespace asmedit
