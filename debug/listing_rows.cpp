#include "debug/listing_rows.h"

#include "core/hex_text.h"
#include "disasm/listing.h"

#include <memory>

#include <algorithm>

namespace debug {

std::string expand_tabs(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '\t') out.append(8 - out.size() % 8, ' ');
        else out += c;
    }
    return out;
}

int instruction_row_address(std::string_view shown)
{
    if (shown.size() < 14) return -1;
    const int address = core::hex4_value(shown.substr(7, 4));
    if (address < 0 || core::hex2_value(shown.substr(12, 2)) < 0) return -1;
    return address;
}

ListingLines read_listing_lines(std::string_view text)
{
    ListingLines l;
    l.first_line_of_address.assign(0x10000, 0);
    l.last_row_of_address.assign(0x10000, 0);
    l.rows_of_address.assign(0x10000, 0);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        l.lines.push_back(expand_tabs(line));
        const std::string& s = l.lines.back();
        l.row_address.push_back(instruction_row_address(s));
        if (const int a = l.row_address.back(); a >= 0) {
            l.last_row_of_address[static_cast<std::size_t>(a)] = l.listing_count();
            auto& n = l.rows_of_address[static_cast<std::size_t>(a)];
            if (n < 255) ++n;
        }
        const int address = s.size() >= 11 ? core::hex4_value(std::string_view(s).substr(7, 4)) : -1;
        if (address >= 0 && l.first_line_of_address[static_cast<std::size_t>(address)] == 0)
            l.first_line_of_address[static_cast<std::size_t>(address)] = l.listing_count();
    }
    return l;
}

int ListingLines::marker_row(int pc, int first) const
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
        if (row_address[static_cast<std::size_t>(first - 1 + r)] == pc) found = r;
    return found;
}

std::string listing_path_for(const std::string& program_file)
{
    std::string base = program_file;
    auto cut = [&base](std::string_view ext) {
        if (base.size() < ext.size()) return;
        std::string tail = base.substr(base.size() - ext.size());
        for (char& c : tail)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (tail == ext) base.resize(base.size() - ext.size());
    };
    cut(".hex");
    cut(".obj");
    return base + ".lst";
}

void sort_breakpoints(std::array<int, 10>& slots)
{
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

int hold_pc_position(const ListingLines& listing, int pc, int pc_row)
{
    if (pc_row >= 2 && pc_row <= 17) return 0;   // rows 3 to 18 counted from 1
    if (pc < 0 || pc > 0xFFFF) return 0;
    const int line = listing.first_line_of_address[static_cast<std::size_t>(pc)];
    if (line == 0) return 0;
    return std::clamp(line - 3, 1, listing.scroll_max());
}

}  // namespace debug

namespace debug {

std::string disassembled_listing(const std::array<std::uint8_t, 0x10000>& memory, int program_size)
{
    auto d = std::make_unique<disasm::Disassembler>();
    const int size = std::clamp(program_size, 0, 0x10000);
    std::copy_n(memory.begin(), size, d->dis_image.begin());
    d->dis_size = size;
    return disasm::disassemble_listing(*d, disasm::ListingForm::listing);
}

}  // namespace debug
