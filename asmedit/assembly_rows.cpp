#include "asmedit/assembly_rows.h"

#include "asm/listing_rows.h"

namespace asmedit {

int AssemblyRows::row_count() const
{
    return assembler::listing_row_count(*m_assembly);
}

void AssemblyRows::row(int row, std::string& out) const
{
    assembler::listing_row(*m_assembly, row, out);
}

std::string AssemblyRows::text() const
{
    return assembler::listing_text(*m_assembly);
}

bool AssemblyRows::marked(int row) const
{
    return assembler::is_error_row(*m_assembly, row);
}

int AssemblyRows::next_marked(int row) const
{
    return assembler::next_error_row(*m_assembly, row);
}

}   // namespace asmedit
