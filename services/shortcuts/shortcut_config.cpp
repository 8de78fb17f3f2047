#include "services/shortcuts/shortcut_config.h"

#include <algorithm>

namespace services {

ShortcutConfig::ShortcutConfig(const platform::SettingsStore& store, PanelMetrics metrics,
                               int preview_width)
    : m_store(store), m_metrics(std::move(metrics)), m_preview_width(preview_width),
      m_table(build_shortcut_commands())
{
    layout_preview();
    // Index 0, the empty slot, is skipped, so m_items entry k-1 is command k.
    for (int k = 1; k <= m_table.command_count; ++k)
        m_items.push_back(m_table.command_texts[static_cast<std::size_t>(k)]);
    // The maximum is at least 1 even with no commands; with 55 commands it is 55, where one row
    // shows the last entry.
    m_scroll_max = std::max(1, static_cast<int>(m_items.size()));
}

void ShortcutConfig::layout_preview()
{
    // The settings are the truth: a layout starts from what was saved.
    m_slots = shortcuts_load(m_store, m_table.command_count);
    m_preview = shortcuts_layout(m_slots, m_table, m_metrics, ShortcutPanelKind::preview);
    // Row widths are kept from the last layout that measured them.
    if (m_preview.widths_measured) m_row_widths = m_preview.row_widths;
}

void ShortcutConfig::save_and_layout()
{
    shortcuts_save(m_store, m_slots);
    layout_preview();
}

void ShortcutConfig::status_reset()
{
    m_mode = ConfigMode::none;
    m_status.clear();
}

void ShortcutConfig::set_lines(int lines)
{
    static const char* const texts[] = {
        "Shortcuts panel turned off...", "Shortcuts panel with 1 line selected...",
        "Shortcuts panel with 2 lines selected...", "Shortcuts panel with 3 lines selected..."};
    // A count outside 0 to 3 is ignored, and the status and mode stay as they were.
    if (lines < 0 || lines > shortcut_line_count) return;
    status_reset();
    m_slots.shortcut_lines = lines;
    save_and_layout();
    m_status = texts[lines];
}

void ShortcutConfig::add_check(int line)
{
    status_reset();
    const std::string n = std::to_string(line);
    // A line beyond the current line count is refused.
    if (m_slots.shortcut_lines < line) {
        m_status = "Shortcuts panel line not available...";
        return;
    }
    const double used = m_row_widths[static_cast<std::size_t>(line - 1)];
    // A line already filling more than 95% of the preview is refused: with width 600 and 580 used,
    // 0.967 is too long. A width of 0 or less refuses every line.
    if (m_preview_width <= 0 || used / m_preview_width > 0.95) {
        m_status = "Shortcuts panel line " + n + " too long...";
        return;
    }
    // ConfigMode values 1 to 3 equal the line numbers, so the cast starts the add mode for this
    // line.
    m_mode = static_cast<ConfigMode>(line);
    m_status = "Select menu item shortcut from the list for line " + n
               + "! Or click here to cancel action...";
}

void ShortcutConfig::row_click(int row)
{
    // k is the 1-based command number: row 0 at scroll 1 is command 1.
    const int k = row + m_scroll;
    const int line = static_cast<int>(m_mode);
    if (line < 1 || line > shortcut_line_count || row < 0 || row >= list_rows
        || k > static_cast<int>(m_items.size()))
        return;
    ShortcutLine& panel = m_slots.rows[static_cast<std::size_t>(line - 1)];
    // Lines are compacted on load, so the first zero lies just past the last button.
    const auto free = std::find(panel.begin(), panel.end(), 0);
    if (free == panel.end()) return;   // a full line: the prompt stays
    *free = k;
    save_and_layout();
    // Checking again keeps the add mode for further picks, or ends it with "too long" once the
    // line has filled.
    add_check(line);
}

void ShortcutConfig::delete_mode()
{
    m_mode = ConfigMode::deleting;
    m_status = "Select shortcut from the panel to delete! Or click here to cancel action...";
}

void ShortcutConfig::preview_click(int line, int slot)
{
    // The mode stays deleting after a deletion, so several buttons can be removed in a row; lines
    // arrive from 1.
    if (m_mode != ConfigMode::deleting || line < 1 || line > shortcut_line_count || slot < 0
        || slot >= shortcut_slot_count)
        return;
    m_slots.rows[static_cast<std::size_t>(line - 1)][static_cast<std::size_t>(slot)] = 0;
    save_and_layout();
}

void ShortcutConfig::delete_all()
{
    status_reset();
    // The line count is left as it is, so the panel keeps its lines, now empty.
    for (ShortcutLine& line : m_slots.rows) line.fill(0);
    save_and_layout();
}

void ShortcutConfig::update_main()
{
    status_reset();
    shortcuts_drop_empty_lines(m_slots);
    save_and_layout();
}

void ShortcutConfig::close()
{
    update_main();
}

void ShortcutConfig::set_scroll(int value)
{
    m_scroll = std::clamp(value, 1, m_scroll_max);
}

void ShortcutConfig::wheel(int rotation)
{
    // A negative rotation moves two entries down the list, a positive one two up, clamped by
    // set_scroll.
    set_scroll(rotation < 0 ? m_scroll + 2 : m_scroll - 2);
}

std::array<std::string, ShortcutConfig::list_rows> ShortcutConfig::visible_rows() const
{
    std::array<std::string, list_rows> rows;
    for (int r = 0; r < list_rows; ++r) {
        const int k = m_scroll + r;
        // Rows past the last entry stay empty strings.
        if (k <= static_cast<int>(m_items.size()))
            rows[static_cast<std::size_t>(r)] = m_items[static_cast<std::size_t>(k - 1)];
    }
    return rows;
}

}   // namespace services
