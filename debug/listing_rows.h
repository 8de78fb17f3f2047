#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The breakpoints manager's model: a program's listing held as lines, its
// instruction rows, the line of each address, and the ten address breakpoints.
namespace debug {

inline constexpr int empty_slot = 100000000;
inline constexpr int listing_rows_shown = 20;

// TABs become blanks up to the next multiple of eight characters.
std::string expand_tabs(std::string_view line);

// The address of an instruction row (four upper-case hex digits in columns 8-11
// and two in columns 13-14 of the shown text), or -1.
int instruction_row_address(std::string_view shown);

struct ListingLines {
    std::vector<std::string> lines;   // line n is lines[n - 1], TABs expanded
    // For each address, the first line (from 1) whose columns 8-11 hold it; 0 for
    // none. Built once, so following PC costs one look-up per step.
    std::vector<int> first_line_of_address;
    // For each line, its instruction_row_address.
    std::vector<int> row_address;
    // For each address, the last instruction row (line from 1) that carries it and
    // how many do: the PC marker's row is found without scanning the rows.
    std::vector<int> last_row_of_address;
    std::vector<std::uint8_t> rows_of_address;

    // The row (from 0) of the PC marker when line `first` is on row 0, or -1.
    int marker_row(int pc, int first) const;

    int listing_count() const { return static_cast<int>(lines.size()); }
    // The scroll bar's maximum: the first line of the last full page.
    int scroll_max() const { return listing_count() > listing_rows_shown ? listing_count() - 19 : 1; }
};

ListingLines read_listing_lines(std::string_view text);

// The listing of the loaded program: beside the program file, with its name less
// ".hex" or ".obj" (any case) and ".lst" added.
std::string listing_path_for(const std::string& program_file);

// Sets a breakpoint at the address, or removes it when set; false when all ten
// slots are taken (nothing changes). The slots are kept sorted.
bool toggle_breakpoint(std::array<int, 10>& slots, int address);
void sort_breakpoints(std::array<int, 10>& slots);

// "Hold PC In Focus": the first shown line that puts PC's line on the fourth row,
// or 0 when the view stays (PC on rows 3..18, counted from 1, or PC in no line).
// `pc_row` is the row (from 0) showing the PC marker, -1 for none.
int hold_pc_position(const ListingLines& listing, int pc, int pc_row);

// A listing of memory 0 to program_size - 1 with its opcode columns, made by the
// disassembler for a program that came without one.
std::string disassembled_listing(const std::array<std::uint8_t, 0x10000>& memory, int program_size);

}  // namespace debug
