#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class SettingsStore;
}   // namespace platform

// The shortcuts panel of the main window: the table of the commands a button can
// run, the 27 panel that say which command sits where, and their settings.
//
//     ShortcutTable t = build_shortcut_commands();   // 55 commands, index 0 the empty slot
//     ShortcutSlots s = shortcuts_load(store, t.command_count);   // cleaned, compacted, saved
//     s.rows[0][0] = 4;  shortcuts_save(store, s);    // compacts first, then writes
namespace services {

// The caption of an empty slot.
inline constexpr std::string_view empty_caption = "   ";

// A command of the panel: its full text ("File - Clear Memory") and the name of the
// main-window menu item it runs.
struct ShortcutCommand {
    std::string_view text;
    std::string_view item;
};

inline constexpr std::size_t shortcut_command_total = 55;
extern const std::array<ShortcutCommand, shortcut_command_total> shortcut_commands;

// The part of a full text after its first " - ", or the whole text without one.
std::string short_name(std::string_view text);

// The command table, indexed by the value a slot holds; index 0 is the empty slot.
struct ShortcutTable {
    int command_count = 0;
    std::vector<std::string> command_names{std::string(empty_caption)};
    std::vector<std::string> command_texts{std::string(empty_caption)};
    std::vector<std::string> command_items{std::string()};

    void add_shortcut_command(std::string_view text, std::string_view item);
    // The short name of a slot's command; an index outside the table is the empty slot.
    const std::string& name(int index) const;
    const std::string& text(int index) const;
};

ShortcutTable build_shortcut_commands();

inline constexpr int shortcut_line_count = 3;
inline constexpr int shortcut_slot_count = 9;
using ShortcutLine = std::array<int, shortcut_slot_count>;

// shortcut_row1 to shortcut_row3 and shortcut_lines (0 turns the panel off).
struct ShortcutSlots {
    std::array<ShortcutLine, shortcut_line_count> rows{};
    int shortcut_lines = 0;

    bool line_used(int line) const;   // line 0 to 2 holds a command
};

// "Shortcut Frame Line1 0" ... "Shortcut Frame Line3 8".
std::string slot_setting_name(int line, int slot);
inline constexpr std::string_view lines_setting = "Shortcut Frame Lines";

// Reads the 27 panel and the line count (a slot outside 0 to command_count and a
// count outside 0 to 3 read as 0), then saves them compacted.
ShortcutSlots shortcuts_load(const platform::SettingsStore& store, int command_count);
// Compacts, then writes the 27 panel and the line count.
void shortcuts_save(const platform::SettingsStore& store, ShortcutSlots& panel);
// Moves the used panel of each line to its front, keeping their order.
void shortcuts_compact(ShortcutSlots& panel);
// Moves lines up over empty ones and lowers the line count past empty lines.
void shortcuts_drop_empty_lines(ShortcutSlots& panel);

}   // namespace services
