#pragma once

#include "asm/assembler.h"
#include "platform/text_rows.h"

namespace asmedit {

// The listing pane's rows of an assembly, made from its records when they are shown;
// its error rows are the marked ones. The records are the rows' own: they go with them.
class AssemblyRows : public platform::ListingRows {
public:
    explicit AssemblyRows(assembler::AssemblyListing listing) : m_listing(std::move(listing)) {}
    const assembler::AssemblyListing& listing() const { return m_listing; }
    int row_count() const override;
    void row(int row, std::string& out) const override;
    std::string text() const override;
    bool marked(int row) const override;
    int next_marked(int row) const override;

private:
    assembler::AssemblyListing m_listing;
};

}   // namespace asmedit
