#pragma once

#include "asm/assembler.h"

#include <functional>
#include <string>
#include <string_view>

// The listing of an assembly, made row by row from its records (the source as read,
// the line records and bytes, the messages and the row tables) when a row is asked
// for: the listing file is written from it in pieces, and the assembler editor shows
// the rows on screen, so the listing is never held as one text beside the records it
// is made of. Rows count from 1: four rows of heading, each line's rows (its bytes four
// to a row, its error row after them), the row of the error count.
namespace assembler {

// The rows of a line of `bytes` bytes, four to a row (one for a line without any),
// without its error row.
constexpr std::size_t code_rows(std::size_t bytes)
{
    return bytes == 0 ? 1 : (bytes + 3) / 4;
}

int listing_row_count(const AssemblyListing& a);
// Row `row` without its line end (empty outside the listing).
void listing_row(const AssemblyListing& a, int row, std::string& out);
// The whole listing, each row ended by CR LF, handed to `put` in pieces of about
// `piece` bytes (at most, but for a line longer than that) made in one buffer of that
// size; false as soon as `put` is.
bool write_listing_pieces(const AssemblyListing& a,
                          const std::function<bool(std::string_view)>& put,
                          std::size_t piece = std::size_t{1} << 18);
// The whole listing as one text, as the file holds it.
std::string listing_text(const AssemblyListing& a);

// The error row of line `line` (from 1), 0 when the line has no error.
int error_row(const AssemblyListing& a, int line);
// Whether `row` is an error row; the first error row after `row`, 0 when none.
bool is_error_row(const AssemblyListing& a, int row);
int next_error_row(const AssemblyListing& a, int row);

}   // namespace assembler
