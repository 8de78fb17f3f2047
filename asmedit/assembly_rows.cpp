/*
 * Answers each listing pane query by passing it, together with the owned listing, to the matching
 * assembler listing function. The marked rows are the listing's error rows, as the assembler
 * reports them.
 */
#include "asmedit/assembly_rows.h"

#include "asm/assembly_listing.h"

namespace asmedit {

int AssemblyRows::row_count() const
{
    return assembler::listing_row_count(m_listing);
}

void AssemblyRows::row(int row, std::string& out) const
{
    assembler::listing_row(m_listing, row, out);
}

std::string AssemblyRows::text() const
{
    return assembler::listing_text(m_listing);
}

bool AssemblyRows::marked(int row) const
{
    return assembler::is_error_row(m_listing, row);
}

int AssemblyRows::next_marked(int row) const
{
    return assembler::next_error_row(m_listing, row);
}

}   // namespace asmedit
