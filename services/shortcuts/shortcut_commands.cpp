#include "services/shortcuts/shortcut_commands.h"

#include "platform/settings_store.h"

namespace services {

const std::array<ShortcutCommand, shortcut_command_total> shortcut_commands = {{
    {"File - Clear Memory", "menuclear"},
    {"File - Load Program", "menuload"},
    {"File - Save Memory", "menusave"},
    {"Simulation - Start", "menustart"},
    {"Simulation - Step", "menustep"},
    {"Simulation - Stop", "menustop"},
    {"Simulation - Run To Next BASIC Statement", "menustep4"},
    {"Rate - Step By Step", "menuspeed1"},
    {"Rate - Slow", "menuspeed2"},
    {"Rate - Normal", "menuspeed3"},
    {"Rate - Fast", "menuspeed4"},
    {"Rate - Extremely Fast", "menuspeed5"},
    {"Rate - Ultimate", "menuspeed6"},
    {"Tools - Memory Editor", "menueditor"},
    {"Tools - Disassembler", "menudisassembler"},
    {"Tools - Peripheral Devices", "menuperipheral"},
    {"Tools - I/O Ports Editor", "menuio"},
    {"Tools - Memory Editor 2", "menueditor2"},
    {"Tools - Memory Editor 3", "menueditor3"},
    {"Tools - Assembler", "menuassembler"},
    {"Tools - Breakpoints Manager", "menubreak"},
    {"Tools - BASIC Compiler", "menucompiler"},
    {"Tools - IEEE 754 Conversion Tool", "menuieee754"},
    {"Tools - Simulation Log Viewer", "menulogviewer"},
    {"Tools - Interactive Assembler Editor", "menuinteractive"},
    {"Tools - Watch Variables", "menuwatch"},
    {"Tools - External Modules", "menuexternal"},
    {"Options - Resize Windows", "menuresize"},
    {"Options - Shortcuts Panel Configuration", "menushortcuts"},
    {"Options - Enable Logging", "menuenablelogging"},
    {"Options - HALT Stops Simulation", "menuhaltstopssimulation"},
    {"Options - FF Power On Defaults", "menuffpowerondefaults"},
    {"Options - Refresh Memory Editor", "menurefreshmemoryeditor"},
    {"Options - Refresh Breakpoints Manager", "menurefreshbreakpointsmanager"},
    {"Options - Save Positions", "menusavepositions"},
    {"Options - Save Always On Top", "menuontop"},
    {"Options - Auto Start Options", "menuautostart"},
    {"Options - Change Clock Frequency", "menuclock"},
    {"Options - Change Starting Address", "menuaddress"},
    {"Options - Change Offset Address For OBJ Files Loading", "menuoffset"},
    {"Options - Enable Unofficial Instructions", "menuunofficial"},
    {"Options - Prompt For Value Before IN Instruction", "menuinprompt"},
    {"Options - Enable IN/OUT Instructions Logging", "menuinlog"},
    {"Options - Show Confirmation Boxes", "menuconfirm"},
    {"Options - Change Registers Arrangement", "menuarrange"},
    {"Options - Change Ultimate Rate Refresh Interval", "menuultimaterefresh"},
    {"Options - Basic Program Tracking", "menutracking"},
    {"Options - Editor Setup", "menueditorsetup"},
    {"Options - Change Color Theme", "menucolors"},
    {"Help - Help Topics", "menuhelptopics"},
    {"Help - BASIC Compiler Reference Manual", "menubasiccompilerreferencemanual"},
    {"Help - External Modules Manual", "menuexternalmodulesmanual"},
    {"Help - Check For Updates", "menuupdates"},
    {"Help - Bug Report Interface", "menubugreport"},
    {"Help - About Z80 Corvantis", "menuabout"},
}};

std::string short_name(std::string_view text)
{
    const std::size_t dash = text.find(" - ");
    return std::string(dash == std::string_view::npos ? text : text.substr(dash + 3));
}

void ShortcutTable::add_shortcut_command(std::string_view text, std::string_view item)
{
    ++command_count;
    command_texts.emplace_back(text);
    command_names.push_back(short_name(text));
    command_items.emplace_back(item);
}

const std::string& ShortcutTable::name(int index) const
{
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
            if (!stored || stored->rows[l][k] != panel.rows[l][k])
                store.save_setting_long(slot_setting_name(line, i), panel.rows[l][k]);
        }
    if (!stored || stored->shortcut_lines != panel.shortcut_lines)
        store.save_setting_long(lines_setting, panel.shortcut_lines);
}
}   // namespace

ShortcutSlots shortcuts_load(const platform::SettingsStore& store, int command_count)
{
    ShortcutSlots read;   // as stored, before cleaning
    ShortcutSlots s;
    for (int i = 0; i < shortcut_slot_count; ++i) {
        for (int line = 0; line < shortcut_line_count; ++line) {
            const auto l = static_cast<std::size_t>(line), k = static_cast<std::size_t>(i);
            const int v = store.get_setting_long(slot_setting_name(line, i), 0);
            read.rows[l][k] = v;
            s.rows[l][k] = v < 0 || v > command_count ? 0 : v;
        }
    }
    read.shortcut_lines = store.get_setting_long(lines_setting, 0);
    s.shortcut_lines = read.shortcut_lines < 0 || read.shortcut_lines > shortcut_line_count
                           ? 0
                           : read.shortcut_lines;
    // The stored values are always the cleaned and compacted ones.
    shortcuts_compact(s);
    write_slots(store, s, &read);
    return s;
}

void shortcuts_save(const platform::SettingsStore& store, ShortcutSlots& panel)
{
    shortcuts_compact(panel);
    write_slots(store, panel, nullptr);
}

void shortcuts_compact(ShortcutSlots& panel)
{
    for (ShortcutLine& line : panel.rows) {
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
