#include "asm/assembly_listing.h"

#include "platform/plain_text.h"

#include <algorithm>
#include <cstring>
#include <memory>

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

int line_count(const AssemblyListing& a)
{
    return static_cast<int>(a.lines.size());
}

std::size_t line_bytes(const AssemblyListing& a, int line)
{
    const auto i = static_cast<std::size_t>(line);   // the next line's index
    const std::size_t end = i < a.lines.size() ? a.lines[i].code_begin : a.code.size();
    return end - a.lines[i - 1].code_begin;
}

std::string_view line_text(const AssemblyListing& a, int line)
{
    const auto i = static_cast<std::size_t>(line);   // the next line's index
    const std::size_t start = a.line_starts[i - 1];
    if (i == a.line_starts.size())
        return std::string_view(a.source).substr(start, text::line_end(a.source, start) - start);
    // The next line starts right after this one's line end.
    std::size_t end = a.line_starts[i];
    if (end > start && a.source[end - 1] == '\n') --end;
    else if (end > start && a.source[end - 1] == '\r') --end;
    if (end > start && a.source[end - 1] == '\r' && a.source[end] == '\n') --end;
    return std::string_view(a.source).substr(start, end - start);
}

// A row of a line's bytes is these columns, then on its first row the line's text: the
// line's number, three blanks, the address of the row's first byte, a blank and four
// bytes' columns of three.
constexpr std::size_t code_columns = 24;
constexpr std::string_view error_label = " Error: ";

// Line numbers wrap at 10000: the column has four digits.
char* put_number(char* at, int line)
{
    line %= 10000;
    for (int i = 3; i >= 0; --i, line /= 10) at[i] = static_cast<char>('0' + line % 10);
    return at + 4;
}

char* put_text(char* at, std::string_view text)
{
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The columns of the `k`-th row of line `line`, whose bytes are `n`: its number, the
// address of the row's first byte (the last four hex digits) and up to four bytes.
char* put_code_columns(const AssemblyListing& a, int line, std::size_t k, std::size_t n, char* at)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const LineRecord& r = a.lines[static_cast<std::size_t>(line - 1)];
    std::memset(at, ' ', code_columns);
    put_number(at, line);
    std::uint32_t address =
        static_cast<std::uint32_t>(r.address) + static_cast<std::uint32_t>(4 * k);
    for (int i = 10; i >= 7; --i, address >>= 4) at[i] = hex[address & 0xF];
    const std::uint8_t* bytes = a.code.data() + r.code_begin + 4 * k;
    for (std::size_t b = 0; b < 4 && 4 * k + b < n; ++b) {
        at[12 + 3 * b] = hex[bytes[b] >> 4];
        at[13 + 3 * b] = hex[bytes[b] & 0xF];
    }
    return at + code_columns;
}

// Every row of line `line` (its bytes four to a row, the text on the first, its error
// row with `message`), each with its line end, at `at`; `size` tells how many bytes
// that is beforehand.
struct LineRows {
    std::size_t bytes = 0, rows = 0;
    std::string_view text, message;
    bool error = false;
    std::size_t size() const
    {
        return rows * (code_columns + crlf.size()) + text.size()
               + (error ? 4 + error_label.size() + message.size() + crlf.size() : 0);
    }
};

LineRows line_rows_of(const AssemblyListing& a, int line)
{
    LineRows l;
    l.bytes = line_bytes(a, line);
    l.rows = code_rows(l.bytes);
    l.text = line_text(a, line);
    l.error = a.lines[static_cast<std::size_t>(line - 1)].has_error;
    return l;
}

char* put_line_rows(const AssemblyListing& a, int line, const LineRows& l, char* at)
{
    for (std::size_t k = 0; k < l.rows; ++k) {
        at = put_code_columns(a, line, k, l.bytes, at);
        if (k == 0) at = put_text(at, l.text);
        at = put_text(at, crlf);
    }
    if (l.error) {
        at = put_text(put_number(at, line), error_label);
        at = put_text(put_text(at, l.message), crlf);
    }
    return at;
}

std::string footer(const AssemblyListing& a)
{
    return "Number of errors = " + std::to_string(a.error_count);
}

// The line whose rows hold `row`, 0 for the heading and the last row.
int line_of_row(const AssemblyListing& a, int row)
{
    if (row <= heading_rows || row >= listing_row_count(a)) return 0;
    const auto after =
        std::upper_bound(a.line_rows.begin(), a.line_rows.end(), static_cast<std::uint32_t>(row));
    return static_cast<int>(after - a.line_rows.begin());
}

}   // namespace

int listing_row_count(const AssemblyListing& a)
{
    return static_cast<int>(a.listing_rows);
}

void listing_row(const AssemblyListing& a, int row, std::string& out)
{
    out.clear();
    const int count = listing_row_count(a);
    if (row < 1 || row > count) return;
    if (row <= heading_rows) {
        out.append(heading_row(row));
        return;
    }
    if (row == count) {
        out = footer(a);
        return;
    }
    const int line = line_of_row(a, row);
    const std::size_t k =
        static_cast<std::size_t>(row) - a.line_rows[static_cast<std::size_t>(line - 1)];
    const std::size_t n = line_bytes(a, line);
    if (k < code_rows(n)) {
        const std::string_view text = k == 0 ? line_text(a, line) : std::string_view();
        out.resize(code_columns + text.size());
        put_text(put_code_columns(a, line, k, n, out.data()), text);
    } else {
        const std::string_view message = line_error(a, line);
        out.resize(4 + error_label.size() + message.size());
        put_text(put_text(put_number(out.data(), line), error_label), message);
    }
}

bool write_listing_pieces(const AssemblyListing& a,
                          const std::function<bool(std::string_view)>& put, std::size_t piece)
{
    if (listing_row_count(a) == 0) return put({});
    // The rows go into one buffer of the piece's size, each line's at their known
    // places; a line longer than a piece gets a buffer of its own size.
    std::size_t room = std::max<std::size_t>(piece, 4096);
    auto buffer = std::make_unique_for_overwrite<char[]>(room);
    char* at = buffer.get();
    const auto flush = [&] {
        const bool done =
            put(std::string_view(buffer.get(), static_cast<std::size_t>(at - buffer.get())));
        at = buffer.get();
        return done;
    };
    for (int row = 1; row <= heading_rows; ++row)
        at = put_text(put_text(at, heading_row(row)), crlf);
    auto error = a.errors.begin();
    const int count = line_count(a);
    for (int line = 1; line <= count; ++line) {
        LineRows l = line_rows_of(a, line);
        if (l.error) {
            // The messages are in line order, one for each line with an error.
            while (error != a.errors.end() && error->line < line) ++error;
            if (error != a.errors.end() && error->line == line)
                l.message = std::string_view(a.error_texts).substr(error->begin, error->size);
        }
        const std::size_t size = l.size();
        if (size > room - static_cast<std::size_t>(at - buffer.get())) {
            if (at != buffer.get() && !flush()) return false;
            if (size > room) {
                room = size;
                buffer = std::make_unique_for_overwrite<char[]>(room);
                at = buffer.get();
            }
        }
        at = put_line_rows(a, line, l, at);
    }
    const std::string last = footer(a) + std::string(crlf);
    if (last.size() > room - static_cast<std::size_t>(at - buffer.get()) && !flush()) return false;
    at = put_text(at, last);
    return flush();
}

std::string listing_text(const AssemblyListing& a)
{
    std::string text;
    write_listing_pieces(a, [&text](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return text;
}

int error_row(const AssemblyListing& a, int line)
{
    if (line < 1 || line > line_count(a) || a.line_rows.size() != a.lines.size()) return 0;
    const auto i = static_cast<std::size_t>(line - 1);
    if (!a.lines[i].has_error) return 0;
    return static_cast<int>(a.line_rows[i] + code_rows(line_bytes(a, line)));
}

bool is_error_row(const AssemblyListing& a, int row)
{
    const int line = line_of_row(a, row);
    return line != 0 && error_row(a, line) == row;
}

int next_error_row(const AssemblyListing& a, int row)
{
    if (row >= listing_row_count(a)) return 0;
    // The error rows follow the lines: the first line with an error from the row's own.
    const int from = std::max(line_of_row(a, row), row > heading_rows ? 0 : 1);
    auto e = std::lower_bound(a.errors.begin(), a.errors.end(), from,
                              [](const LineError& x, int l) { return x.line < l; });
    for (; e != a.errors.end(); ++e)
        if (const int r = error_row(a, e->line); r > row) return r;
    return 0;
}

}   // namespace assembler
