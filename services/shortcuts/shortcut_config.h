#pragma once

#include "services/shortcuts/shortcut_commands.h"
#include "services/shortcuts/shortcut_layout.h"

#include <array>
#include <string>
#include <vector>

namespace platform {
class SettingsStore;
}   // namespace platform

// The rules of the "Shortcuts Panel Configuration" dialog: adding commands to a line,
// deleting buttons, the line count and the command list. Every change is saved at
// once; the dialog has no Cancel.
namespace services {

enum class ConfigMode { none = 0, add_line1 = 1, add_line2 = 2, add_line3 = 3, deleting = 4 };

class ShortcutConfig {
public:
    static constexpr int list_rows = 12;

    // The dialog's load: the table, the preview, no pending action, the full list.
    ShortcutConfig(const platform::SettingsStore& store, PanelMetrics metrics, int preview_width);

    // A click on the dialog's background or on the status line: cancels a pending
    // add or delete.
    void status_reset();
    void set_lines(int lines);                // "OFF", "1 Lines" ... "3 Lines"
    void add_check(int line);                 // "Add Line 1 Shortcut" ... (1 to 3)
    void row_click(int row);                  // list row 0 to 11
    void delete_mode();                       // "Delete Shortcut"
    void preview_click(int line, int slot);   // line 1 to 3, slot 0 to 8
    void delete_all();                        // "Delete All Shortcuts"
    // "Update Main Window" and the close: empty lines dropped, saved; the caller lays
    // the main window's panel out afterwards.
    void update_main();
    void close();

    // The list's scroll bar: 1 to the number of entries.
    void set_scroll(int value);
    void wheel(int rotation);
    int scroll_value() const { return m_scroll; }
    int scroll_max() const { return m_scroll_max; }
    // The texts of the twelve list rows for the scroll bar's value.
    std::array<std::string, list_rows> visible_rows() const;

    // The preview panel's width, read at every preview layout.
    void set_preview_width(int width) { m_preview_width = width; }

    ConfigMode config_mode() const { return m_mode; }
    const std::string& status() const { return m_status; }
    const ShortcutSlots& panel() const { return m_slots; }
    const ShortcutTable& table() const { return m_table; }
    const ShortcutPanelLayout& preview() const { return m_preview; }
    const std::array<int, shortcut_line_count>& row_widths() const { return m_row_widths; }

private:
    void save_and_layout();
    void layout_preview();

    const platform::SettingsStore& m_store;
    PanelMetrics m_metrics;
    int m_preview_width;
    ShortcutTable m_table;
    ShortcutSlots m_slots;
    ShortcutPanelLayout m_preview;
    std::array<int, shortcut_line_count> m_row_widths{};
    ConfigMode m_mode = ConfigMode::none;
    std::string m_status;
    std::vector<std::string> m_items;   // config_items: entry k is command k
    int m_scroll = 1;
    int m_scroll_max = 1;
};

}   // namespace services
