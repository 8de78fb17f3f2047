#pragma once

#include "platform/text_rows.h"

#include <algorithm>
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

// TABs become blanks up to the next multiple of eight characters; at most `columns`.
std::string expand_tabs(std::string_view line, std::size_t columns = std::string::npos);

// The address of an instruction row (four upper-case hex digits in columns 8-11
// and two in columns 13-14 of the shown text), or -1.
int instruction_row_address(std::string_view shown);

// The listing held as its text and where each line starts in it. Only the shown rows
// are expanded.
struct ListingLines {
    platform::TextRows rows;
    // For each address, the first line (from 1) whose columns 8-11 hold it; 0 for
    // none. Built once, so following PC costs one look-up per step.
    std::vector<int> first_line_of_address;
    // For each address, the last instruction row (line from 1) that carries it and
    // how many do: the PC marker's row is found without scanning the rows.
    std::vector<int> last_row_of_address;
    std::vector<std::uint8_t> rows_of_address;
    // The line count of a listing over the lines of shell::listing_bound, which is
    // then left unread (the listing is empty); 0 otherwise.
    std::int64_t refused_lines = 0;

    // Line n (from 1) as written, its CR gone, and as shown (TABs expanded, at most
    // `columns` of them).
    std::string_view raw_line(int n) const;
    std::string line(int n, std::size_t columns = std::string::npos) const;
    // Line n's instruction_row_address.
    int row_address(int n) const;
    // The address in line n's columns 8-11, or -1.
    int line_address(int n) const;

    // The row (from 0) of the PC marker when line `first` is on row 0, or -1.
    int marker_row(int pc, int first) const;

    int listing_count() const { return rows.row_count(); }
    // The scroll bar's maximum: the first line of the last full page.
    int scroll_max() const
    {
        return listing_count() > listing_rows_shown ? listing_count() - 19 : 1;
    }
};

inline int ListingLines::marker_row(int pc, int first) const
{
    if (pc < 0 || pc > 0xFFFF) return -1;
    const auto a = static_cast<std::size_t>(pc);
    const int shown = std::min(listing_count() - first + 1, listing_rows_shown);
    if (rows_of_address[a] == 0) return -1;
    if (rows_of_address[a] == 1) {
        const int row = last_row_of_address[a] - first;
        return row >= 0 && row < shown ? row : -1;
    }
    int found = -1;   // several rows carry the address: the last one shown
    for (int r = 0; r < shown; ++r)
        if (row_address(first + r) == pc) found = r;
    return found;
}

// The lines of a listing, or none (with refused_lines) for one of more lines than
// shell::listing_bound has.
ListingLines read_listing_lines(std::string text);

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
inline int hold_pc_position(const ListingLines& listing, int pc, int pc_row)
{
    if (pc_row >= 2 && pc_row <= 17) return 0;   // rows 3 to 18 counted from 1
    if (pc < 0 || pc > 0xFFFF) return 0;
    const int line = listing.first_line_of_address[static_cast<std::size_t>(pc)];
    if (line == 0) return 0;
    return std::clamp(line - 3, 1, listing.scroll_max());
}

// Whether drawlines, with PC at `pc` and line `first` on row 0, moves the view to
// keep PC in focus (while a run is active).
inline bool hold_pc_moves(const ListingLines& listing, int pc, int first)
{
    const int position = hold_pc_position(listing, pc, listing.marker_row(pc, first));
    return position != 0 && position != first;
}

// The addresses at which a step needs drawlines with "Hold PC In Focus": where
// hold_pc_moves holds for the view's first line, and where PC's rows are too many
// to tell without the whole drawlines. Only around the first line does that
// depend on it: moving the view re-decides those few addresses.
class HoldPcStops {
public:
    // For a newly read listing.
    void reset(const ListingLines& listing);
    // The table of 65536 bytes for the view with line `first` on row 0.
    const std::uint8_t* table(const ListingLines& listing, int first);

private:
    // Decides the addresses on the view's own lines (only those can leave the
    // view where it is), or sets them back as reset leaves them.
    void set_near(const ListingLines& listing, int first, bool decide);

    std::vector<std::uint8_t> m_table;
    int m_first = 0;   // 0: no line decided yet
};

// A listing of memory 0 to program_size - 1 with its opcode columns, made by the
// disassembler for a program that came without one.
std::string disassembled_listing(const std::array<std::uint8_t, 0x10000>& memory, int program_size);

}   // namespace debug
