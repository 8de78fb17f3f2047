/*
 * Builds the breakpoints manager's model from listing text: lines with TABs expanded, per-line
 * addresses, and per-address tables of 65536 entries. HoldPcStops keeps one byte per address
 * telling the step where it must redraw. It is reset from the listing and then patched only for
 * the lines of the shown page. The remaining helpers derive the listing's path, keep the
 * breakpoint slots sorted and make a disassembled listing.
 */
#include "debug/listing_rows.h"

#include "core/hex_text.h"
#include "disasm/listing.h"
#include "platform/plain_text.h"

#include <algorithm>
#include <memory>

namespace debug {

std::string expand_tabs(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        // A TAB pads to the next multiple of eight of the output so far: after "ab" it adds 6
        // blanks (length 8); at length 8 it adds a full 8.
        if (c == '\t') out.append(8 - out.size() % 8, ' ');
        else out += c;
    }
    return out;
}

int instruction_row_address(std::string_view shown)
{
    // Needs at least 14 characters: the address at offset 7 and a two-digit byte at offset 12.
    if (shown.size() < 14) return -1;
    const int address = core::hex4_value(shown.substr(7, 4));
    if (address < 0 || core::hex2_value(shown.substr(12, 2)) < 0) return -1;
    return address;
}

ListingLines read_listing_lines(std::string_view text)
{
    ListingLines l;
    // Indexed by address; 0 means none, since lines count from 1.
    l.first_line_of_address.assign(0x10000, 0);
    l.last_row_of_address.assign(0x10000, 0);
    l.rows_of_address.assign(0x10000, 0);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // A last line without a newline is still read, and a trailing newline adds no empty line
        // because the loop stops when start reaches the end.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        l.lines.push_back(expand_tabs(line));
        const std::string& s = l.lines.back();
        l.row_address.push_back(instruction_row_address(s));
        if (const int a = l.row_address.back(); a >= 0) {
            // The line was just pushed, so listing_count() is its number counted from 1.
            l.last_row_of_address[static_cast<std::size_t>(a)] = l.listing_count();
            auto& n = l.rows_of_address[static_cast<std::size_t>(a)];
            // The count stops at 255 so it fits a byte.
            if (n < 255) ++n;
        }
        // Only the four address digits are checked here, so lines that are not instruction rows
        // still give an address; the first such line is kept.
        const int address =
            s.size() >= 11 ? core::hex4_value(std::string_view(s).substr(7, 4)) : -1;
        l.line_address.push_back(address);
        if (address >= 0 && l.first_line_of_address[static_cast<std::size_t>(address)] == 0)
            l.first_line_of_address[static_cast<std::size_t>(address)] = l.listing_count();
    }
    return l;
}

void HoldPcStops::reset(const ListingLines& listing)
{
    // Far from the first line every address on a line moves the view: its rows
    // are not shown and its line is not where the view would go.
    m_table.assign(0x10000, 0);
    m_first = 0;
    // If the listing's tables are not 65536 entries long, the table stays all zero.
    if (listing.first_line_of_address.size() != m_table.size()) return;   // no listing read
    for (std::size_t a = 0; a < m_table.size(); ++a)
        m_table[a] = listing.first_line_of_address[a] != 0 || listing.rows_of_address[a] != 0;
}

void HoldPcStops::set_near(const ListingLines& listing, int first, bool decide)
{
    const int from = std::max(1, first);
    const int to = std::min(listing.listing_count(), first + listing_rows_shown - 1);
    for (int line = from; line <= to; ++line) {
        const int a = listing.line_address[static_cast<std::size_t>(line - 1)];
        // Addresses on several instruction rows keep the value reset gave them.
        if (a < 0 || listing.rows_of_address[static_cast<std::size_t>(a)] > 1) continue;
        // On the new page each entry is decided by hold_pc_moves; on leaving a page it returns to
        // 1.
        m_table[static_cast<std::size_t>(a)] = decide ? hold_pc_moves(listing, a, first) : 1;
    }
}

const std::uint8_t* HoldPcStops::table(const ListingLines& listing, int first)
{
    // Built on first use; reset sets m_first to 0, so no page is undone the first time.
    if (m_table.empty()) reset(listing);
    // The table is patched only when the first shown line changes, so repeated steps at the same
    // scroll cost nothing.
    if (first != m_first) {
        if (m_first != 0) set_near(listing, m_first, false);
        set_near(listing, first, true);
        m_first = first;
    }
    return m_table.data();
}

std::string listing_path_for(const std::string& program_file)
{
    std::string base = program_file;
    auto cut = [&base](std::string_view ext) {
        // Removes ext, ignoring case, when base ends with it. "a.obj.hex" becomes "a.obj" and then
        // "a", giving "a.lst"; "a.hex.obj" gives "a.hex.lst".
        const std::size_t keep = base.size() - std::min(ext.size(), base.size());
        if (text::equals_ignore_case(std::string_view(base).substr(keep), ext)) base.resize(keep);
    };
    cut(".hex");
    cut(".obj");
    return base + ".lst";
}

void sort_breakpoints(std::array<int, 10>& slots)
{
    // empty_slot is larger than any address, so set slots sort to the front.
    std::sort(slots.begin(), slots.end());
}

bool toggle_breakpoint(std::array<int, 10>& slots, int address)
{
    // A set address is removed; otherwise the first empty slot takes it. When all ten slots are
    // full, nothing changes and the call returns false.
    if (auto it = std::find(slots.begin(), slots.end(), address); it != slots.end()) {
        *it = empty_slot;
    } else if (auto free = std::find(slots.begin(), slots.end(), empty_slot); free != slots.end()) {
        *free = address;
    } else {
        return false;
    }
    sort_breakpoints(slots);
    return true;
}

std::string disassembled_listing(const std::array<std::uint8_t, 0x10000>& memory, int program_size)
{
    auto d = std::make_unique<disasm::Disassembler>();
    // The size is clamped to 0..65536, so a negative size copies nothing.
    const int size = std::clamp(program_size, 0, 0x10000);
    std::copy_n(memory.begin(), size, d->dis_image.begin());
    d->dis_size = size;
    return disasm::disassemble_listing(*d, disasm::ListingForm::listing);
}

}   // namespace debug
