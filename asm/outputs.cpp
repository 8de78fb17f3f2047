#include "asm/assembly_run.h"
#include "asm/source_text.h"
#include "core/hex_text.h"

#include <algorithm>
#include <cstring>

namespace assembler {
namespace {

constexpr const char* crlf = "\r\n";

std::string line_number4(int line)
{
    line %= 10000;
    std::string t(4, '0');
    for (int i = 3; i >= 0; --i, line /= 10)
        t[static_cast<std::size_t>(i)] = static_cast<char>('0' + line % 10);
    return t;
}

// The last four hex digits of an address, as hex4 writes them.
void put_hex4(char* at, std::uint32_t v)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int i = 3; i >= 0; --i, v >>= 4) at[i] = digits[v & 0xF];
}

void write_listing(AssemblyRun& run)
{
    Assembly& a = run.out;
    run.show("Writing LST file.", "");
    a.asm_mark_address = 0;
    const bool tables = run.interactive && run.options.tracking && a.error_count == 0;
    a.asm_line_of_address.assign(tables ? 65536 : 1, 0);
    a.asm_row_of_address.assign(tables ? 65536 : 1, 0);
    a.asm_tracking_valid = tables;
    a.error_list.clear();

    // The rows are written into a buffer of their exact size: the listing is
    // the biggest output and is made once per assembly.
    const std::string rule(45, '-');
    const std::string header = rule + crlf + "Z80 ASSEMBLER LISTING" + crlf
                               + "Line   Addr Opcode      Label   Instruction" + crlf + rule + crlf;
    const std::string footer = "Number of errors = " + std::to_string(a.error_count) + crlf;
    std::size_t size = header.size() + footer.size();
    for (LineRecord& r : a.lines) {
        r.opcodes.append(12 - r.opcodes.size() % 12, ' ');
        size += r.opcodes.size() / 12 * 26 + r.text.size();
        if (r.has_error) size += 14 + r.error.size();
    }
    std::string& lst = a.listing;
    lst.assign(size, ' ');
    char* out = lst.data();
    auto put = [&out](std::string_view t) {
        std::memcpy(out, t.data(), t.size());
        out += t.size();
    };
    put(header);
    int row = 5;
    const int count = static_cast<int>(a.lines.size());
    for (int i = 1; i <= count; ++i) {
        const LineRecord& r = run.record(i);
        if (tables && r.address >= 0 && r.address <= 0xFFFF) {
            a.asm_line_of_address[static_cast<std::size_t>(r.address)] = i;
            a.asm_row_of_address[static_cast<std::size_t>(r.address)] = row;
        }
        const std::string number = line_number4(i);
        for (std::size_t k = 0; k < r.opcodes.size(); k += 12) {
            put(number);
            out += 3;   // the blanks are there already
            put_hex4(out, std::uint32_t(r.address) + std::uint32_t(k / 3));
            out += 5;
            put(std::string_view(r.opcodes).substr(k, 12));
            if (k == 0) put(r.text);
            put(crlf);
            ++row;
        }
        if (r.has_error) {
            // The plain text of pass 1 stands in the error list, so a protected
            // line is shown readable there and the row keeps what was read.
            const std::string_view source = r.plain.empty() ? r.text : r.plain;
            a.error_list.push_back({i, row,
                                    "Line " + std::to_string(i) + ":     "
                                        + std::string(trim(strip_comment(source)))
                                        + "          Error: " + r.error});
            put(number);
            put(" Error: ");
            put(r.error);
            put(crlf);
            ++row;
        }
    }
    put(footer);
}

void build_image(AssemblyRun& run)
{
    Assembly& a = run.out;
    run.show("Writing OBJ file.", "");
    run.yield();
    a.last_address = -1;
    for (const LineRecord& r : a.lines) {
        std::int64_t address = r.address;
        for (std::size_t i = 0; i + 1 < r.opcodes.size(); i += 3, ++address) {
            const int hi = text::hex_digit_value(r.opcodes[i]);
            const int lo = text::hex_digit_value(r.opcodes[i + 1]);
            if (hi < 0 || lo < 0) break;
            if (address < 0 || address > 0xFFFF)   // refused in pass 2; kept out regardless
                continue;
            a.image[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(hi * 16 + lo);
            a.last_address = static_cast<std::int32_t>(address);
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
    write_listing(run);
    run.yield();
    build_image(run);
    build_hex(run);
}

}   // namespace assembler
