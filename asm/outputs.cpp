#include "asm/assembly_run.h"
#include "asm/assembly_listing.h"
#include "asm/source_text.h"
#include "core/hex_text.h"

#include <algorithm>
#include <cassert>

namespace assembler {
namespace {

// The listing's tables, made in one pass over the lines: where each line's text starts
// and the row its rows start at, the error list and the address tables. Its rows are
// made from them when they are written or shown (assembly_listing.h).
void index_listing(AssemblyRun& run)
{
    Assembly& a = run.out;
    run.show("Writing LST file.", "");
    a.asm_mark_address = 0;
    const bool tables = run.interactive && run.options.tracking && a.error_count == 0;
    a.asm_line_of_address.assign(tables ? 65536 : 1, 0);
    a.asm_row_of_address.assign(tables ? 65536 : 1, 0);
    a.asm_tracking_valid = tables;
    a.error_list.clear();
    a.error_list_lines.clear();
    const int count = static_cast<int>(a.lines.size());
    a.line_starts.assign(static_cast<std::size_t>(count), 0);
    a.line_rows.assign(static_cast<std::size_t>(count), 0);
    auto code_end = [&a, count](int i) {   // one past line i's bytes
        return i < count ? a.lines[static_cast<std::size_t>(i)].code_begin
                         : static_cast<std::uint32_t>(a.code.size());
    };
    std::uint32_t row = 5;   // after the four rows of the heading
    Scrambler scrambler;     // the key positions of pass 1, for the plain text of an error line
    // The rows show the lines where the assembly holds them.
    assert(run.source.data() >= a.source.data()
           && run.source.data() + run.source.size() <= a.source.data() + a.source.size());
    SourceLines lines(run.source);
    std::string_view text;
    for (int i = 1; i <= count && lines.next(text); ++i) {
        const LineRecord& r = run.record(i);
        const auto at = static_cast<std::size_t>(i - 1);
        a.line_starts[at] = static_cast<std::uint32_t>(text.data() - a.source.data());
        a.line_rows[at] = row;
        if (tables && r.address >= 0 && r.address <= 0xFFFF) {
            a.asm_line_of_address[static_cast<std::size_t>(r.address)] = i;
            a.asm_row_of_address[static_cast<std::size_t>(r.address)] =
                static_cast<std::int32_t>(row);
        }
        row += static_cast<std::uint32_t>(code_rows(code_end(i) - r.code_begin));
        if (!r.has_error) {
            scrambler.pass_over(text);
            continue;
        }
        // The plain text of pass 1 stands in the error list, so a protected line is
        // shown readable there and the row keeps what was read.
        const std::string shown = strip_comment(scrambler.decrypt_line(text));
        const std::string_view stands = trim(shown);
        a.error_list.push_back({i, static_cast<int>(row),
                                static_cast<std::uint32_t>(a.error_list_lines.size()),
                                static_cast<std::uint32_t>(stands.size())});
        a.error_list_lines += stands;
        ++row;
    }
    a.listing_rows = row;   // the last row: the count of errors
}

void build_image(AssemblyRun& run)
{
    Assembly& a = run.out;
    run.show("Writing OBJ file.", "");
    run.yield();
    a.last_address = -1;
    const std::size_t count = a.lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t address = a.lines[i].address;
        const std::size_t begin = a.lines[i].code_begin;
        const std::size_t end = i + 1 < count ? a.lines[i + 1].code_begin : a.code.size();
        for (std::size_t k = begin; k < end; ++k) {
            const std::int64_t at = address + std::int64_t(k - begin);
            if (at < 0 || at > 0xFFFF) continue;   // refused in pass 2; kept out regardless
            a.image[static_cast<std::size_t>(at)] = a.code[k];
            a.last_address = static_cast<std::int32_t>(at);
        }
    }
    a.obj.clear();
    const int start = run.options.obj_start;
    if (a.last_address >= start && start >= 0)
        a.obj.assign(a.image.begin() + start, a.image.begin() + a.last_address + 1);
}

void build_hex(AssemblyRun& run)
{
    Assembly& a = run.out;
    a.hex.clear();
    if (!run.options.gen_hex) return;
    const std::uint8_t fill = static_cast<std::uint8_t>(run.options.obj_fill);
    const std::int32_t last = a.last_address;
    for (std::int32_t at = run.options.obj_start; at >= 0 && at <= last;) {
        const std::int32_t end = at + 15 <= last ? at + 15 : last;
        const std::uint8_t* data = a.image.data() + at;
        const int count = end - at + 1;
        // A full record of nothing but the fill byte is left out.
        const bool only_fill =
            std::all_of(data, data + count, [fill](std::uint8_t b) { return b == fill; });
        if (count != 16 || !only_fill) a.hex += core::intel_hex_record(at, data, count);
        at = end + 1;
    }
    a.hex += core::intel_hex_end_record;
}

}   // namespace

void write_outputs(AssemblyRun& run)
{
    index_listing(run);
    run.yield();
    build_image(run);
    build_hex(run);
}

}   // namespace assembler
