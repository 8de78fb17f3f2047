/*
 * Pure helpers behind the byte grids: taking a 256-byte snapshot of memory, formatting it as 16
 * text lines, mapping pixels and the stack pointer to cells, choosing scroll rows, and moving or
 * advancing the entry place. The window calls them and the grid widget paints their text, so none
 * of them touches Qt or the machine.
 */
#include "views/memory_editor_model.h"

#include "core/hex_text.h"

#include <algorithm>
#include <cmath>

namespace views {

MemorySnapshot take_memory_snapshot(const std::array<std::uint8_t, 0x10000>& memory, int top_row,
                                    std::uint16_t sp)
{
    MemorySnapshot s;
    // The clamp keeps the copy inside memory: at 4080 the view starts at 4080 * 16 = 0xFF00, and
    // 0xFF00 + 256 = 0x10000.
    s.top_row = std::clamp(top_row, 0, max_top_row);
    std::copy_n(memory.begin() + s.top_row * 16, s.bytes.size(), s.bytes.begin());
    s.sp = sp;
    return s;
}

std::string memory_grid_line(std::uint16_t address, std::span<const std::uint8_t, 16> bytes,
                             bool show_ascii)
{
    std::string line = core::hex4(address) + ": ";
    for (std::uint8_t b : bytes) {
        line += core::hex2(b);
        line += ' ';
    }
    if (show_ascii) {
        line += ' ';
        // Byte 127 and bytes above are passed through as they are. shown_text later turns any that
        // have no glyph into the dot.
        for (std::uint8_t b : bytes) line += static_cast<char>(b < 32 ? control_char_shown : b);
    }
    return line;
}

std::string memory_grid_text(const MemorySnapshot& s, bool show_ascii)
{
    std::string text;
    for (int r = 0; r < grid_lines; ++r) {
        if (r > 0) text += "\r\n";
        const auto line = std::span<const std::uint8_t, 16>(s.bytes.data() + r * 16, 16);
        text +=
            memory_grid_line(static_cast<std::uint16_t>((s.top_row + r) * 16), line, show_ascii);
    }
    return text;
}

std::optional<Cell> cell_at(const GridGeometry& g, int x, int y)
{
    // This guard avoids dividing by zero before the font metrics are known.
    if (g.cell_width <= 0 || g.row_height <= 0) return std::nullopt;
    if (x <= g.grid_left || y < 0 || y >= grid_lines * g.row_height) return std::nullopt;
    // With grid_left 42 and cell_width 21, x = 90 gives 48 / 21 = column 2. Any x in the character
    // column gives a column above 15.
    const int column = (x - g.grid_left) / g.cell_width;
    if (column > 15) return std::nullopt;
    return Cell{y / g.row_height, column};
}

std::optional<Cell> sp_cell(int top_row, std::uint16_t sp)
{
    const int b = top_row * 16;
    if (sp < b || sp > b + 255) return std::nullopt;
    // With top_row 4080 (b = 0xFF00) and sp 0xFFFE, the difference is 254, which gives row 15,
    // column 14.
    return Cell{(sp - b) / 16, (sp - b) % 16};
}

int focus_sp_row(std::uint16_t sp)
{
    // std::nearbyint rounds half to even in the default rounding mode.
    const double v = std::nearbyint(sp / 16.0 - 8.0);
    // For sp 0x88 the value is 8.5 - 8 = 0.5, which rounds to row 0; for 0x98 it is 1.5, which
    // rounds to 2. For 0xFFFF it is 4087.94, which rounds to 4088 and is clamped to 4080.
    return static_cast<int>(std::clamp(v, 0.0, double(max_top_row)));
}

int wheel_row(int top_row, int rotation)
{
    return std::clamp(top_row + (rotation < 0 ? 3 : -3), 0, max_top_row);
}

EntryPlace move_entry(EntryPlace p, NavKey key, int max_top)
{
    switch (key) {
    case NavKey::left:
        if (p.column > 0) --p.column;
        break;
    case NavKey::right:
        if (p.column < 15) ++p.column;
        break;
    case NavKey::up:
        if (p.row > 0) --p.row;
        else if (p.top_row > 0) --p.top_row;
        break;
    case NavKey::down:
        if (p.row < 15) ++p.row;
        else if (p.top_row < max_top) ++p.top_row;
        break;
    }
    return p;
}

EntryPlace advance_entry(EntryPlace p, int max_top)
{
    if (p.column < 15) {
        ++p.column;
    } else if (p.row < 15) {
        p.column = 0;
        ++p.row;
    } else if (p.top_row < max_top) {
        p.column = 0;
        ++p.top_row;
    } else {
        // At the very last cell (top_row 4080, row 15, column 15) the view is kept and only the
        // box wraps.
        p.column = 0;
        p.row = 0;
    }
    return p;
}

int entry_value(std::string_view text)
{
    std::string t(text);
    // Either case is accepted: "a" becomes "0A" and "ff" becomes "FF" before conversion.
    if (t.empty()) t = "00";
    if (t.size() == 1) t.insert(t.begin(), '0');
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return core::hex2_value(t);
}

}   // namespace views
