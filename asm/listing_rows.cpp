/*
 * Builds the rows of the assembly listing on demand from the tables index_listing fills. The rows
 * are four heading rows, then each line's code rows followed by an error row when it has one, and
 * last a footer with the error count. listing_row renders any single row, finding its line by a
 * binary search over line_rows. write_listing_pieces renders every row in order and passes them on
 * in pieces of at least a given size. The error-row helpers work out where a line's error row
 * falls, so a viewer can step from one error to the next.
 */
#include "asm/listing_rows.h"

#include "platform/plain_text.h"

#include <algorithm>

namespace assembler {
namespace {

constexpr std::string_view crlf = "\r\n";
constexpr int heading_rows = 4;

std::string_view heading_row(int row)
{
    static const std::string rule(45, '-');
    switch (row) {
    case 1:
    case 4: return rule;
    case 2: return "Z80 ASSEMBLER LISTING";
    default: return "Line   Addr Opcode      Label   Instruction";
    }
}

int line_count(const Assembly& a)
{
    return static_cast<int>(a.lines.size());
}

std::size_t line_bytes(const Assembly& a, int line)
{
    const auto i = static_cast<std::size_t>(line);   // the next line's index
    const std::size_t end = i < a.lines.size() ? a.lines[i].code_begin : a.code.size();
    // A line's byte count is the gap between its code_begin and the next line's, or the end of
    // code for the last line.
    return end - a.lines[i - 1].code_begin;
}

std::string_view line_text(const Assembly& a, int line)
{
    const std::size_t start = a.line_starts[static_cast<std::size_t>(line - 1)];
    return std::string_view(a.source).substr(start, text::line_end(a.source, start) - start);
}

// Line numbers wrap at 10000: the column has four digits.
void put_number(std::string& out, int line)
{
    // The number shows as four digits: 12345 shows as 2345 and 7 as 0007.
    line %= 10000;
    char digits[4];
    for (int i = 3; i >= 0; --i, line /= 10) digits[i] = static_cast<char>('0' + line % 10);
    out.append(digits, 4);
}

// The `k`-th row of line `line`'s bytes: its number, the address of the row's first
// byte (the last four hex digits), up to four bytes, and on the first row the line.
void put_code_row(const Assembly& a, int line, std::size_t k, std::string& out)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const LineRecord& r = a.lines[static_cast<std::size_t>(line - 1)];
    put_number(out, line);
    out.append(3, ' ');
    // Each row holds four bytes, so row k starts 4*k bytes past the line's address. Only the low
    // four hex digits are written, and the fifth column stays blank.
    std::uint32_t at = static_cast<std::uint32_t>(r.address) + static_cast<std::uint32_t>(4 * k);
    char address[5] = {' ', ' ', ' ', ' ', ' '};
    for (int i = 3; i >= 0; --i, at >>= 4) address[i] = hex[at & 0xF];
    out.append(address, 5);
    const std::size_t n = line_bytes(a, line);
    // On the last row this points at the line's remaining bytes; the test against n keeps reads
    // within them.
    const std::uint8_t* bytes = a.code.data() + r.code_begin + 4 * k;
    for (std::size_t b = 0; b < 4; ++b) {
        if (4 * k + b < n) {
            out += hex[bytes[b] >> 4];
            out += hex[bytes[b] & 0xF];
            out += ' ';
        } else {
            out.append(3, ' ');
        }
    }
    // Only the first row carries the source text; continuation rows end after the byte columns.
    if (k == 0) out.append(line_text(a, line));
}

void put_error_row(const Assembly& a, int line, std::string& out)
{
    put_number(out, line);
    out.append(" Error: ");
    out.append(line_error(a, line));
}

void put_footer(const Assembly& a, std::string& out)
{
    out.append("Number of errors = ");
    out.append(std::to_string(a.error_count));
}

// The line whose rows hold `row`, 0 for the heading and the last row.
int line_of_row(const Assembly& a, int row)
{
    // Rows 1..4 are the heading, and the row equal to the count is the footer.
    if (row <= heading_rows || row >= listing_row_count(a)) return 0;
    const auto after =
        std::upper_bound(a.line_rows.begin(), a.line_rows.end(), static_cast<std::uint32_t>(row));
    return static_cast<int>(after - a.line_rows.begin());
}

}   // namespace

int listing_row_count(const Assembly& a)
{
    return static_cast<int>(a.listing_rows);
}

void listing_row(const Assembly& a, int row, std::string& out)
{
    out.clear();
    const int count = listing_row_count(a);
    if (row < 1 || row > count) return;
    if (row <= heading_rows) {
        out.append(heading_row(row));
        return;
    }
    if (row == count) {
        put_footer(a, out);
        return;
    }
    const int line = line_of_row(a, row);
    const std::size_t k =
        static_cast<std::size_t>(row) - a.line_rows[static_cast<std::size_t>(line - 1)];
    // Any row past a line's code rows is its single error row.
    if (k < code_rows(line_bytes(a, line))) put_code_row(a, line, k, out);
    else put_error_row(a, line, out);
}

bool write_listing_pieces(const Assembly& a, const std::function<bool(std::string_view)>& put,
                          std::size_t piece)
{
    // An empty assembly still makes one call, with an empty piece.
    if (listing_row_count(a) == 0) return put({});
    std::string out;
    // flush only runs after whole lines, so the buffer can pass piece by one line's rows; the
    // margin covers that.
    out.reserve(piece + 4096);
    const auto flush = [&](bool last) {
        // Text is held back until it reaches piece bytes, except at the end. A false return from
        // put stops the writing.
        if (out.size() < piece && !last) return true;
        const bool done = put(out);
        out.clear();
        return done;
    };
    for (int row = 1; row <= heading_rows; ++row) {
        out.append(heading_row(row));
        out.append(crlf);
    }
    const int count = line_count(a);
    for (int line = 1; line <= count; ++line) {
        const std::size_t rows = code_rows(line_bytes(a, line));
        for (std::size_t k = 0; k < rows; ++k) {
            put_code_row(a, line, k, out);
            out.append(crlf);
        }
        if (a.lines[static_cast<std::size_t>(line - 1)].has_error) {
            put_error_row(a, line, out);
            out.append(crlf);
        }
        // Pieces therefore end only at line boundaries.
        if (!flush(false)) return false;
    }
    put_footer(a, out);
    out.append(crlf);
    return flush(true);
}

std::string listing_text(const Assembly& a)
{
    std::string text;
    // put always accepts, so the whole listing is gathered into one string.
    write_listing_pieces(a, [&text](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return text;
}

int error_row(const Assembly& a, int line)
{
    // Gives 0 when the line is out of range or when the row table was not built for these lines.
    if (line < 1 || line > line_count(a) || a.line_rows.size() != a.lines.size()) return 0;
    const auto i = static_cast<std::size_t>(line - 1);
    if (!a.lines[i].has_error) return 0;
    // The error row comes right after the line's code rows.
    return static_cast<int>(a.line_rows[i] + code_rows(line_bytes(a, line)));
}

bool is_error_row(const Assembly& a, int row)
{
    const int line = line_of_row(a, row);
    return line != 0 && error_row(a, line) == row;
}

int next_error_row(const Assembly& a, int row)
{
    // Nothing at or past the footer can have a later error row.
    if (row >= listing_row_count(a)) return 0;
    // The error rows follow the lines: the first line with an error from the row's own.
    const int from = std::max(line_of_row(a, row), row > heading_rows ? 0 : 1);
    // errors is sorted by line, since run merges it into source order. The loop skips an error row
    // at or before row itself.
    auto e = std::lower_bound(a.errors.begin(), a.errors.end(), from,
                              [](const LineError& x, int l) { return x.line < l; });
    for (; e != a.errors.end(); ++e)
        if (const int r = error_row(a, e->line); r > row) return r;
    return 0;
}

}   // namespace assembler
