// The marks and code tracking options, source breakpoints and code tracking.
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
#include <span>

namespace asmedit {
namespace {

// Turns a mark list held as text into line numbers by converting it to Latin-1 bytes and passing
// them to parse_mark_list.
std::vector<int> lines_of(const QString& list)
{
    return platform::parse_mark_list(platform::latin1_bytes(list));
}

}   // namespace

// Extends the menu4 menu with the shared marks options, the marks info command, three checkable
// tracking options and Display Mode, with separators between the groups.
void AssemblerEditorWindow::build_marks_options()
{
    using K = QKeySequence;
    QMenu* options = menu(cmd::menu4);
    options->addSeparator();
    // Each checkable option is registered in m_named under a command id, and toggle_option is
    // handed that same id so it can find the action again and set its check mark.
    auto check = [&](const char* name, const char* caption, std::function<void()> f) {
        QAction* a = m_named.add_command(options, name, caption, K(), std::move(f));
        a->setCheckable(true);
    };
    add_marks_options(options, "Save Bookmarks And Breakpoints In ASM File");
    add_marks_info_command(options);
    options->addSeparator();
    check(cmd::menuasstracking, "Assembler Code Tracking", [this] { toggle_tracking(); });
    check(cmd::menuassmarknext, "Mark Next Instruction", [this] { toggle_mark_next(); });
    check(cmd::menuassfocus, "Keep In Focus", [this] { toggle_keep_in_focus(); });
    m_named.add_command(options, cmd::menuassmode, "Display Mode", K(),
                        [this] { change_display_mode(); });
}

// Flips the flag, stores it as 1 or 0 under the setting, and keeps the menu check mark in step
// with it; a null action_name updates the setting only.
void AssemblerEditorWindow::toggle_option(bool& value, const char* setting, const char* action_name)
{
    value = !value;
    m_ctx.settings.save_setting_long(setting, value ? 1 : 0);
    if (action_name) action(QString::fromLatin1(action_name))->setChecked(value);
}

// The list is cleared first, so addresses from an earlier run or assembly never remain; it stays
// empty unless a run is under way and the tables still match memory, and otherwise each source
// breakpoint line is converted to addresses through the line table.
void AssemblerEditorWindow::assembler_breakpoints()
{
    m_break_addrs.clear();
    if (!m_shell.sim_running() || !asm_tracking_valid()) return;
    const std::vector<int> lines = lines_of(m_source->breakpoint_list());
    m_break_addrs = break_addresses(lines, m_tables.asm_line_of_address);
}

// ---- code tracking ----

bool AssemblerEditorWindow::asm_tracking_valid() const
{
    // The assembly must have produced tables, and check_tables_against_memory must not have found
    // the running program to differ from them.
    return m_tables.asm_tracking_valid && !m_tables_stale_for_run;
}

int AssemblerEditorWindow::asm_line_of_address(std::uint16_t a) const
{
    if (a >= m_tables.asm_line_of_address.size()) return 0;
    return m_tables.asm_line_of_address[a];
}

int AssemblerEditorWindow::asm_row_of_address(std::uint16_t a) const
{
    if (a >= m_tables.asm_row_of_address.size()) return 0;
    return m_tables.asm_row_of_address[a];
}

void AssemblerEditorWindow::marks_clear()
{
    m_source->clear_tracking_marks();
    m_listing->clear_tracking_marks();
}

// The address is recorded so that Keep In Focus can scroll to it later. The listing is marked only
// when its marks column is visible, which set_marks_column_mode records in
// m_listing_tracking_marks.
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

// Does nothing unless Mark Next is on. Only the source pane is marked, and the recorded address
// becomes the next instruction, so a later Keep In Focus scrolls to that one.
void AssemblerEditorWindow::marks_set_next(std::uint16_t address)
{
    if (!m_asm_mark_next) return;
    const int line = asm_line_of_address(address);
    if (m_asm_keep_in_focus) m_source->scroll_to_line(line);
    m_asm_mark_address = address;
    m_source->mark_next_instruction(line);
}

// Describes each pane's lookup table, line count and visible window, and passes them with the
// breakpoint addresses and the focus option to m_tracking_stops, returning the byte table it
// builds.
const std::uint8_t* AssemblerEditorWindow::asm_tracking_stops()
{
    const auto pane = [](const std::vector<std::int32_t>& lines, const auto& e) {
        return shell::TrackingStops::Pane{lines, e.lines(), e.first_visible_line(),
                                          e.lines_on_screen()};
    };
    // While tracking is not valid, shown stays 0 and an empty span is passed, so neither pane
    // takes part.
    std::array<shell::TrackingStops::Pane, 2> panes;
    std::size_t shown = 0;
    if (asm_tracking_valid()) {   // else marks_set and marks_set_next are not called
        panes = {pane(m_tables.asm_line_of_address, *m_source),
                 pane(m_tables.asm_row_of_address, *m_listing)};
        shown = panes.size();
    }
    return m_tracking_stops.table({panes.data(), shown}, m_break_addrs, m_asm_keep_in_focus);
}

// A marks column is needed when bookmarks or breakpoints are enabled. If no modes are returned,
// both panes keep their current modes, but the listing flag is always recomputed from the
// listing's actual mode.
void AssemblerEditorWindow::set_marks_column_mode()
{
    const bool marks = m_bookmarks_enabled || m_breakpoints_enabled;
    const auto modes = marks_column_modes(marks, m_asm_tracking, m_tracking_display);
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
        m_tables.asm_tracking_valid = false;
        m_tables.asm_line_of_address.assign(1, 0);
        m_tables.asm_row_of_address.assign(1, 0);
        m_tracking_stops.reset();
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

// The prompt offers the current mode counted from 1. When no mode is set yet, the stored index is
// used, defaulting to 3, which is shown as 4.
void AssemblerEditorWindow::change_display_mode()
{
    const QString answer = m_ctx.dialogs.input_box(
        QStringLiteral("Please select display mode\r\nfor assembler code tracking [1-4]:\r\n"
                       "1 - Display mode 1 (source panel only)\r\n"
                       "2 - Display mode 1 (listing panel included; slower)\r\n"
                       "3 - Display mode 2 (source panel only)\r\n"
                       "4 - Display mode 2 (listing panel included; slower)\r\n"),
        QString::number(
            m_tracking_display
                ? static_cast<int>(*m_tracking_display) + 1
                : m_ctx.settings.get_setting_long("Assembler Code Tracking Display Mode", 3) + 1));
    const int v = platform::rounded_int(platform::leading_number(platform::latin1_bytes(answer)));
    // An answer outside 1 to 4 changes nothing; for example, an answer of 4 stores index 3.
    if (v < 1 || v > 4) return;
    m_tracking_display = tracking_display(v - 1);
    m_ctx.settings.save_setting_long("Assembler Code Tracking Display Mode", v - 1);
    set_marks_column_mode();
}

// The stale flag is reset on every call and is set again only when a running program's memory
// differs from the new listing's code. Listing lines are numbered from 1, hence the index line -
// 1.
void AssemblerEditorWindow::check_tables_against_memory(const assembler::AssemblyListing& listing)
{
    // An assembly during a run: its tables describe the new source, while memory holds
    // the program that runs. Where they differ, lines would be marked wrongly.
    m_tables_stale_for_run = false;
    if (!m_shell.sim_running() || !m_tables.asm_tracking_valid) return;
    const int count = static_cast<int>(listing.lines.size());
    for (int line = 1; line <= count; ++line) {
        const std::int32_t address = listing.lines[static_cast<std::size_t>(line - 1)].address;
        const std::span<const std::uint8_t> bytes = assembler::line_code(listing, line);
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            // The address wraps at 16 bits, so a line at 0xFFFF with two bytes is compared at
            // 0xFFFF and then 0x0000.
            const auto a = static_cast<std::uint16_t>(address + static_cast<std::int32_t>(k));
            // The first mismatching byte ends the check, because one difference is enough to stop
            // the tables being trusted for this run.
            if (m_ctx.machine.memory[a] != bytes[k]) {
                m_tables_stale_for_run = true;
                marks_clear();
                return;
            }
        }
    }
}

}   // namespace asmedit
