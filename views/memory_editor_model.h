#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What the byte grids of the memory editors and the I/O ports editor show and how
// their entry box moves: 16 lines of 16 bytes, edited in place two digits at a time.
namespace views {

inline constexpr int grid_lines = 16;
inline constexpr int grid_columns = 16;
// Characters of a grid line: the address field and the 16 bytes; with the
// character column a blank and 16 characters more.
inline constexpr int hex_columns = 6 + 16 * 3;
inline constexpr int ascii_columns = hex_columns + 1 + 16;
inline constexpr int max_top_row = 4080;   // the last view shows FFF0h-FFFFh
inline constexpr char grid_header[] = " 0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F";
inline constexpr unsigned char control_char_shown = 183;   // the middle dot

// The bytes a memory editor shows, taken when a redraw is asked for; it paints
// from this copy, never from the machine.
struct MemorySnapshot {
    int top_row = 0;
    std::array<std::uint8_t, 256> bytes{};
    std::uint16_t sp = 0;
};

MemorySnapshot take_memory_snapshot(const std::array<std::uint8_t, 0x10000>& memory, int top_row,
                                    std::uint16_t sp);

// One grid line: "ADDR: " and 16 times two digits and a blank; with the character
// column one more blank and 16 characters (bytes below 32 as the middle dot).
std::string memory_grid_line(std::uint16_t address, std::span<const std::uint8_t, 16> bytes,
                             bool show_ascii);
// The 16 lines joined with CR LF, none after the last.
std::string memory_grid_text(const MemorySnapshot& s, bool show_ascii);

// Cell sizes of a grid, in pixels: the address field's width, three characters,
// one line.
struct GridGeometry {
    int grid_left = 0, cell_width = 0, row_height = 0;
};

struct Cell {
    int row = 0, column = 0;
    bool operator==(const Cell&) const = default;
};

// The byte cell under a click; none in the address field, the character column or
// below the last line.
std::optional<Cell> cell_at(const GridGeometry& g, int x, int y);

// Where the stack-pointer marker stands in the view, or none when SP is outside it.
std::optional<Cell> sp_cell(int top_row, std::uint16_t sp);

// The first row Focus SP shows: SP / 16 - 8 rounded half to even, within 0..4080.
int focus_sp_row(std::uint16_t sp);

// One wheel notch: three rows towards higher addresses for a negative rotation.
int wheel_row(int top_row, int rotation);

// The entry box's cell in a view that may scroll up to max_top (0: never scrolls).
struct EntryPlace {
    int top_row = 0, row = 0, column = 0;
    int address() const { return (top_row + row) * 16 + column; }
    bool operator==(const EntryPlace&) const = default;
};

enum class NavKey { left, up, right, down };

// An arrow key: the box moves one cell; on the first or last line the view
// scrolls instead while it can.
EntryPlace move_entry(EntryPlace p, NavKey key, int max_top);
// After an accepted byte: the next cell in reading order; past the last cell of
// the last view the box goes to line 0, column 0 of the same view.
EntryPlace advance_entry(EntryPlace p, int max_top);

// The typed text of an entry box: empty counts as 00, one digit gets a leading 0,
// either case; -1 when it is not a byte.
int entry_value(std::string_view text);

}   // namespace views
