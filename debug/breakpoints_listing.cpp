/*
 * Turns a listing's text into per-address look-ups (first line naming each address, last
 * instruction row carrying it and how many rows do), so placing the PC marker and "Hold PC In
 * Focus" need no scan per step. HoldPcStops builds on those look-ups: it keeps a 65536-byte table
 * of addresses whose step must redraw, and when the view moves it re-decides only the addresses on
 * the shown page. The file also derives the listing's path beside the program file and keeps the
 * ten breakpoint slots sorted with empty ones last. It can also make a listing from memory by
 * disassembly.
 */
#include "debug/breakpoints_listing.h"

#include "core/hex_text.h"
#include "disasm/listing.h"
#include "platform/plain_text.h"
#include "shell/files/file_bounds.h"

#include <algorithm>
#include <memory>

namespace debug {

std::string expand_tabs(std::string_view line, std::size_t columns)
{
    std::string out;
    out.reserve(std::min(line.size(), columns));
    for (std::size_t i = 0; i < line.size() && out.size() < columns; ++i) {
        // The padding counts from the text already written, so a TAB reaches the next multiple of
        // eight: "AB\tC" becomes "AB", six blanks and "C", nine characters.
        if (line[i] == '\t') out.append(8 - out.size() % 8, ' ');
        else out += line[i];
    }
    // One TAB can overshoot the limit by up to seven blanks, so the result is cut back to
    // `columns`.
    if (out.size() > columns) out.resize(columns);
    return out;
}

int instruction_row_address(std::string_view shown)
{
    if (shown.size() < 14) return -1;
    const int address = core::hex4_value(shown.substr(7, 4));
    // Both fields must read as hex, so a line with the four-digit address but no opcode byte is
    // not an instruction row.
    if (address < 0 || core::hex2_value(shown.substr(12, 2)) < 0) return -1;
    return address;
}

namespace {

// Enough of a line to find its addresses: columns 8-11 and 13-14.
constexpr std::size_t address_columns = 14;

int shown_line_address(std::string_view shown)
{
    // Needs only columns 8-11, so lines shorter than an instruction row can still name an address.
    return shown.size() >= 11 ? core::hex4_value(shown.substr(7, 4)) : -1;
}

}   // namespace

std::string_view ListingLines::raw_line(int n) const
{
    return rows.line(n);
}

std::string ListingLines::line(int n, std::size_t columns) const
{
    return expand_tabs(raw_line(n), columns);
}

int ListingLines::row_address(int n) const
{
    // Only the first 14 columns are expanded, which is enough to cover both address fields.
    return instruction_row_address(line(n, address_columns));
}

int ListingLines::line_address(int n) const
{
    return shown_line_address(line(n, address_columns));
}

ListingLines read_listing_lines(std::string text)
{
    ListingLines l;
    // The tables get their 65536 entries before the bound check, so a refused listing still has
    // them at full size and a look-up by any 16-bit PC stays in range.
    l.first_line_of_address.assign(0x10000, 0);
    l.last_row_of_address.assign(0x10000, 0);
    l.rows_of_address.assign(0x10000, 0);
    const auto count = static_cast<std::int64_t>(text::line_count(text));
    if (count > *shell::listing_bound.line_limit) {
        l.refused_lines = count;
        return l;
    }
    l.rows = platform::TextRows(std::move(text));
    const int lines = l.rows.row_count();
    for (int n = 1; n <= lines; ++n) {
        const std::string shown = expand_tabs(l.rows.line(n), address_columns);
        if (const int a = instruction_row_address(shown); a >= 0) {
            // Overwritten on each matching row, so the last row carrying the address wins; the
            // count stops at 255 to fit its byte.
            l.last_row_of_address[static_cast<std::size_t>(a)] = n;
            auto& rows = l.rows_of_address[static_cast<std::size_t>(a)];
            if (rows < 255) ++rows;
        }
        const int address = shown_line_address(shown);
        // Only the first line naming the address keeps its place; 0 can mean none because lines
        // count from 1.
        if (address >= 0 && l.first_line_of_address[static_cast<std::size_t>(address)] == 0)
            l.first_line_of_address[static_cast<std::size_t>(address)] = n;
    }
    return l;
}

void HoldPcStops::reset(const ListingLines& listing)
{
    // Far from the first line every address on a line moves the view: its rows
    // are not shown and its line is not where the view would go.
    m_table.assign(0x10000, 0);
    m_first = 0;
    if (listing.first_line_of_address.size() != m_table.size()) return;   // no listing read
    for (std::size_t a = 0; a < m_table.size(); ++a)
        m_table[a] = listing.first_line_of_address[a] != 0 || listing.rows_of_address[a] != 0;
}

void HoldPcStops::set_near(const ListingLines& listing, int first, bool decide)
{
    const int from = std::max(1, first);
    const int to = std::min(listing.listing_count(), first + listing_rows_shown - 1);
    for (int line = from; line <= to; ++line) {
        const int a = listing.line_address(line);
        // Addresses on several rows keep the 1 that reset gave them, since only the whole
        // drawlines can find their marker row.
        if (a < 0 || listing.rows_of_address[static_cast<std::size_t>(a)] > 1) continue;
        m_table[static_cast<std::size_t>(a)] = decide ? hold_pc_moves(listing, a, first) : 1;
    }
}

const std::uint8_t* HoldPcStops::table(const ListingLines& listing, int first)
{
    if (m_table.empty()) reset(listing);
    if (first != m_first) {
        // The old page's addresses go back to 1 before the new page is decided, so no decision
        // made for another first line lingers.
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
        // The min keeps the cut inside names shorter than the extension, such as "x".
        const std::size_t keep = base.size() - std::min(ext.size(), base.size());
        if (text::equals_ignore_case(std::string_view(base).substr(keep), ext)) base.resize(keep);
    };
    // ".hex" is cut before ".obj", so "a.obj.hex" becomes "a.lst" and "prog.HEX" becomes
    // "prog.lst".
    cut(".hex");
    cut(".obj");
    return base + ".lst";
}

void sort_breakpoints(std::array<int, 10>& slots)
{
    // empty_slot is above any 16-bit address, so the set addresses sort first in ascending order
    // and the empty slots go last.
    std::sort(slots.begin(), slots.end());
}

bool toggle_breakpoint(std::array<int, 10>& slots, int address)
{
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
    // A negative or oversized program size is clamped to 0..65536 bytes.
    const int size = std::clamp(program_size, 0, 0x10000);
    std::copy_n(memory.begin(), size, d->dis_image.begin());
    d->dis_size = size;
    return disasm::disassemble_listing(*d, disasm::ListingForm::listing);
}

}   // namespace debug
