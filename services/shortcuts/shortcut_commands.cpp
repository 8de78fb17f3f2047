/*
 * Builds the table of commands a shortcut button can run, and reads and writes the panel's slot
 * settings. A slot holds an index into that table, with 0 meaning empty. build_shortcut_commands
 * appends every entry of shortcut_commands after the table's empty entry at index 0, so slot value
 * k runs array entry k-1. shortcuts_load reads the 27 slots and the line count, zeroes values out
 * of range, compacts each line and writes back only what changed. shortcuts_save compacts and then
 * writes everything, and shortcuts_drop_empty_lines pulls lines up over empty ones and lowers the
 * count.
 */
#include "services/shortcuts/shortcut_commands.h"

#include "platform/settings_store.h"
#include "shell/command_ids.h"

namespace services {

// The order here fixes each command's stored slot value (entry i is saved as i+1), so inserting or
// reordering entries changes which command an already saved slot runs.
const std::array<ShortcutCommand, shortcut_command_total> shortcut_commands = {{
    {"File - Clear Memory", shell::cmd::menuclear},
    {"File - Load Program", shell::cmd::menuload},
    {"File - Save Memory", shell::cmd::menusave},
    {"Simulation - Start", shell::cmd::menustart},
    {"Simulation - Step", shell::cmd::menustep},
    {"Simulation - Stop", shell::cmd::menustop},
    {"Simulation - Run To Next BASIC Statement", shell::cmd::menustep4},
    {"Rate - Step By Step", shell::cmd::menuspeed1},
    {"Rate - Slow", shell::cmd::menuspeed2},
    {"Rate - Normal", shell::cmd::menuspeed3},
    {"Rate - Fast", shell::cmd::menuspeed4},
    {"Rate - Extremely Fast", shell::cmd::menuspeed5},
    {"Rate - Ultimate", shell::cmd::menuspeed6},
    {"Tools - Memory Editor", shell::cmd::menueditor},
    {"Tools - Disassembler", shell::cmd::menudisassembler},
    {"Tools - Peripheral Devices", shell::cmd::menuperipheral},
    {"Tools - I/O Ports Editor", shell::cmd::menuio},
    {"Tools - Memory Editor 2", shell::cmd::menueditor2},
    {"Tools - Memory Editor 3", shell::cmd::menueditor3},
    {"Tools - Assembler", shell::cmd::menuassembler},
    {"Tools - Breakpoints Manager", shell::cmd::menubreak},
    {"Tools - BASIC Compiler", shell::cmd::menucompiler},
    {"Tools - IEEE 754 Conversion Tool", shell::cmd::menuieee754},
    {"Tools - Simulation Log Viewer", shell::cmd::menulogviewer},
    {"Tools - Interactive Assembler Editor", shell::cmd::menuinteractive},
    {"Tools - Watch Variables", shell::cmd::menuwatch},
    {"Tools - External Modules", shell::cmd::menuexternal},
    {"Options - Resize Windows", shell::cmd::menuresize},
    {"Options - Shortcuts Panel Configuration", shell::cmd::menushortcuts},
    {"Options - Enable Logging", shell::cmd::menuenablelogging},
    {"Options - HALT Stops Simulation", shell::cmd::menuhaltstopssimulation},
    {"Options - FF Power On Defaults", shell::cmd::menuffpowerondefaults},
    {"Options - Refresh Memory Editor", shell::cmd::menurefreshmemoryeditor},
    {"Options - Refresh Breakpoints Manager", shell::cmd::menurefreshbreakpointsmanager},
    {"Options - Save Positions", shell::cmd::menusavepositions},
    {"Options - Save Always On Top", shell::cmd::menuontop},
    {"Options - Auto Start Options", shell::cmd::menuautostart},
    {"Options - Change Clock Frequency", shell::cmd::menuclock},
    {"Options - Change Starting Address", shell::cmd::menuaddress},
    {"Options - Change Offset Address For OBJ Files Loading", shell::cmd::menuoffset},
    {"Options - Enable Unofficial Instructions", shell::cmd::menuunofficial},
    {"Options - Prompt For Value Before IN Instruction", shell::cmd::menuinprompt},
    {"Options - Enable IN/OUT Instructions Logging", shell::cmd::menuinlog},
    {"Options - Show Confirmation Boxes", shell::cmd::menuconfirm},
    {"Options - Change Registers Arrangement", shell::cmd::menuarrange},
    {"Options - Change Ultimate Rate Refresh Interval", shell::cmd::menuultimaterefresh},
    {"Options - Basic Program Tracking", shell::cmd::menutracking},
    {"Options - Editor Setup", shell::cmd::menueditorsetup},
    {"Options - Change Color Theme", shell::cmd::menucolors},
    {"Help - Help Topics", shell::cmd::menuhelptopics},
    {"Help - BASIC Compiler Reference Manual", shell::cmd::menubasiccompilerreferencemanual},
    {"Help - External Modules Manual", shell::cmd::menuexternalmodulesmanual},
    {"Help - Check For Updates", shell::cmd::menuupdates},
    {"Help - Bug Report Interface", shell::cmd::menubugreport},
    {"Help - About Z80 Corvantis", shell::cmd::menuabout},
}};

std::string short_name(std::string_view text)
{
    // Only the first " - " counts: "File - Clear Memory" has it at 4, so substr(7) gives "Clear
    // Memory", and a text without one is returned whole.
    const std::size_t dash = text.find(" - ");
    return std::string(dash == std::string_view::npos ? text : text.substr(dash + 3));
}

void ShortcutTable::add_shortcut_command(std::string_view text, std::string_view item)
{
    // command_count counts added commands, not vector entries; every vector starts with the empty
    // entry, so after n additions each holds n+1 entries and index command_count is the last one.
    ++command_count;
    command_texts.emplace_back(text);
    command_names.push_back(short_name(text));
    command_items.emplace_back(item);
}

const std::string& ShortcutTable::name(int index) const
{
    // Index 0 and any index outside 1 to command_count fall back to entry 0, the empty slot's
    // caption; with 55 commands, name(56) and name(-1) both give it.
    return index > 0 && index <= command_count ? command_names[static_cast<std::size_t>(index)]
                                               : command_names[0];
}

const std::string& ShortcutTable::text(int index) const
{
    return index > 0 && index <= command_count ? command_texts[static_cast<std::size_t>(index)]
                                               : command_texts[0];
}

ShortcutTable build_shortcut_commands()
{
    ShortcutTable t;
    for (const ShortcutCommand& c : shortcut_commands) t.add_shortcut_command(c.text, c.item);
    return t;
}

bool ShortcutSlots::line_used(int line) const
{
    // The line is not checked, so callers pass 0 to 2.
    for (int v : rows[static_cast<std::size_t>(line)])
        if (v != 0) return true;
    return false;
}

std::string slot_setting_name(int line, int slot)
{
    return "Shortcut Frame Line" + std::to_string(line + 1) + " " + std::to_string(slot);
}

namespace {
// Writes the slots and the line count; with `stored`, only the values that differ
// from it, so a load that changes nothing writes nothing.
void write_slots(const platform::SettingsStore& store, const ShortcutSlots& panel,
                 const ShortcutSlots* stored)
{
    for (int i = 0; i < shortcut_slot_count; ++i)
        for (int line = 0; line < shortcut_line_count; ++line) {
            const auto l = static_cast<std::size_t>(line), k = static_cast<std::size_t>(i);
            // Without a stored copy, each of the 27 values is written; with one, only those that
            // differ.
            if (!stored || stored->rows[l][k] != panel.rows[l][k])
                store.save_setting_long(slot_setting_name(line, i), panel.rows[l][k]);
        }
    if (!stored || stored->shortcut_lines != panel.shortcut_lines)
        store.save_setting_long(lines_setting, panel.shortcut_lines);
}
}   // namespace

ShortcutSlots shortcuts_load(const platform::SettingsStore& store, int command_count)
{
    // The raw values are kept so that write_slots can compare against them; any slot that was
    // cleaned or moved by compaction differs and is rewritten.
    ShortcutSlots read;   // as stored, before cleaning
    ShortcutSlots s;
    for (int i = 0; i < shortcut_slot_count; ++i) {
        for (int line = 0; line < shortcut_line_count; ++line) {
            const auto l = static_cast<std::size_t>(line), k = static_cast<std::size_t>(i);
            const int v = store.get_setting_long(slot_setting_name(line, i), 0);
            read.rows[l][k] = v;
            // With 55 commands, a stored 60 or -3 reads as 0, an empty slot.
            s.rows[l][k] = v < 0 || v > command_count ? 0 : v;
        }
    }
    read.shortcut_lines = store.get_setting_long(lines_setting, 0);
    // A count outside 0 to 3 reads as 0, which turns the panel off.
    s.shortcut_lines = read.shortcut_lines < 0 || read.shortcut_lines > shortcut_line_count
                           ? 0
                           : read.shortcut_lines;
    // The stored values are always the cleaned and compacted ones.
    shortcuts_compact(s);
    // Passing the raw values means a store that was already clean and compact gets no writes.
    // Stored [0,5,0,...] loads as [5,0,0,...], so slots 0 and 1 are rewritten.
    write_slots(store, s, &read);
    return s;
}

void shortcuts_save(const platform::SettingsStore& store, ShortcutSlots& panel)
{
    // Compaction happens in the caller's panel, so after the call the caller sees the compacted
    // order it was saved in.
    shortcuts_compact(panel);
    write_slots(store, panel, nullptr);
}

void shortcuts_compact(ShortcutSlots& panel)
{
    for (ShortcutLine& line : panel.rows) {
        // `to` is the next place a used slot is written, so used slots keep their order:
        // [0,3,0,7,...] becomes [3,7,0,0,...].
        std::size_t to = 0;
        for (int v : line)
            if (v != 0) line[to++] = v;
        while (to < line.size()) line[to++] = 0;
    }
}

void shortcuts_drop_empty_lines(ShortcutSlots& panel)
{
    auto& r = panel.rows;
    if (!panel.line_used(1)) {
        r[1] = r[2];
        r[2] = {};
    }
    if (!panel.line_used(0)) {
        r[0] = r[1];
        r[1] = r[2];
        r[2] = {};
    }
    if (!panel.line_used(2) && panel.shortcut_lines == 3) panel.shortcut_lines = 2;
    if (!panel.line_used(1) && panel.shortcut_lines == 2) panel.shortcut_lines = 1;
    if (!panel.line_used(0) && panel.shortcut_lines == 1) panel.shortcut_lines = 0;
}

}   // namespace services
