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

// The 12 columns of one row's bytes: up to four, two digits and a blank each.
void put_piece(char* at, const std::uint8_t* bytes, std::size_t n)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < n; ++i) {
        at[3 * i] = digits[bytes[i] >> 4];
        at[3 * i + 1] = digits[bytes[i] & 0xF];
    }
}

std::size_t rows_of(std::size_t bytes)
{
    return bytes == 0 ? 1 : (bytes + 3) / 4;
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
    a.error_list_lines.clear();

    // The rows are written into a buffer of their exact size: the listing is the
    // biggest output and is made once per assembly. The line texts are the source's.
    const std::string rule(45, '-');
    const std::string header = rule + crlf + "Z80 ASSEMBLER LISTING" + crlf
                               + "Line   Addr Opcode      Label   Instruction" + crlf + rule + crlf;
    const std::string footer = "Number of errors = " + std::to_string(a.error_count) + crlf;
    const int count = static_cast<int>(a.lines.size());
    auto code_end = [&a, count](int i) {   // one past line i's bytes
        return i < count ? a.lines[static_cast<std::size_t>(i)].code_begin
                         : static_cast<std::uint32_t>(a.code.size());
    };
    std::size_t size = header.size() + footer.size();
    {
        SourceLines lines(run.source);
        std::string_view text;
        for (int i = 1; i <= count && lines.next(text); ++i)
            size += rows_of(code_end(i) - run.record(i).code_begin) * 26 + text.size();
        for (const LineError& e : a.errors) size += 14 + e.size;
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
    Scrambler scrambler;   // the key positions of pass 1, for the plain text of an error line
    SourceLines lines(run.source);
    std::string_view text;
    auto error = a.errors.cbegin();
    for (int i = 1; i <= count && lines.next(text); ++i) {
        const LineRecord& r = run.record(i);
        if (tables && r.address >= 0 && r.address <= 0xFFFF) {
            a.asm_line_of_address[static_cast<std::size_t>(r.address)] = i;
            a.asm_row_of_address[static_cast<std::size_t>(r.address)] = row;
        }
        const std::string number = line_number4(i);
        const std::uint8_t* bytes = a.code.data() + r.code_begin;
        const std::size_t n = code_end(i) - r.code_begin;
        for (std::size_t k = 0; k == 0 || k < n; k += 4) {
            put(number);
            out += 3;   // the blanks are there already
            put_hex4(out, std::uint32_t(r.address) + std::uint32_t(k));
            out += 5;
            put_piece(out, bytes + k, std::min<std::size_t>(4, n - k));
            out += 12;
            if (k == 0) put(text);
            put(crlf);
            ++row;
        }
        if (!r.has_error) {
            scrambler.pass_over(text);
            continue;
        }
        // The plain text of pass 1 stands in the error list, so a protected line is
        // shown readable there and the row keeps what was read.
        const std::string shown = strip_comment(scrambler.decrypt_line(text));
        const std::string_view stands = trim(shown);
        const std::string_view message =
            std::string_view(a.error_texts).substr(error->begin, error->size);
        ++error;
        a.error_list.push_back({i, row, static_cast<std::uint32_t>(a.error_list_lines.size()),
                                static_cast<std::uint32_t>(stands.size())});
        a.error_list_lines += stands;
        put(number);
        put(" Error: ");
        put(message);
        put(crlf);
        ++row;
    }
    put(footer);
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
    write_listing(run);
    run.yield();
    build_image(run);
    build_hex(run);
}

}   // namespace assembler
